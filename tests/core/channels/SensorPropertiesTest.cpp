// The sensor property rules without a dialog: the per-G conversion on entry
// and in the toggle, the types of tabs and stored sensors, the check before
// OK, proposed IDs, adding and updating sensors (a taken ID refused) and the
// import of the sensor text file keeping the database when it fails.
#include "core/channels/SensorProject.h"
#include "core/channels/SensorProperties.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

SensorDialogValues Values(int type, const char* id, float sensitivity, float limit)
{
    SensorDialogValues v;
    v.nTypeIndex = type;
    v.strID = QString::fromLatin1(id);
    v.strManufacturer = QStringLiteral("Maker");
    v.strModel = QStringLiteral("M-1");
    v.strSerialNumber = QStringLiteral("S42");
    v.fSensitivity = sensitivity;
    v.fLimit = limit;
    return v;
}

} // namespace

TEST(SensorProperties, PerGValuesAreStoredPerMetrePerSecondSquared)
{
    SENSORINFO info;
    ASSERT_TRUE(MakeSensorInfo(Values(0, "A1", 100.0f, 50.0f), info));
    // 100 / 9.80665 = 10.19716...; 50 x 9.80665 = 490.3325.
    EXPECT_FLOAT_EQ(info.channel.fSensitivity, 10.197162f);
    EXPECT_FLOAT_EQ(info.channel.fLimit, 490.3325f);
    EXPECT_EQ(info.channel.nUnitCode, 7);
    EXPECT_EQ(info.channel.nGFlag, 0);
    EXPECT_EQ(info.channel.nIndex, -1);
    EXPECT_FLOAT_EQ(info.channel.fInputRange, 1.0f);
    EXPECT_EQ(info.strSerialNumber, "S42");

    struct Case {
        int type;
        int unitCode;
    };
    for (const Case& c : {Case{1, 7}, Case{2, 15}, Case{3, 8}}) {
        ASSERT_TRUE(MakeSensorInfo(Values(c.type, "X", 2.5f, 30.0f), info)) << c.type;
        EXPECT_EQ(info.channel.nUnitCode, c.unitCode) << c.type;
        EXPECT_FLOAT_EQ(info.channel.fSensitivity, 2.5f) << c.type;
        EXPECT_FLOAT_EQ(info.channel.fLimit, 30.0f) << c.type;
    }
    SENSORINFO untouched;
    untouched.strID = QStringLiteral("keep");
    EXPECT_FALSE(MakeSensorInfo(Values(-1, "X", 1.0f, 1.0f), untouched));
    EXPECT_FALSE(MakeSensorInfo(Values(4, "X", 1.0f, 1.0f), untouched));
    EXPECT_EQ(untouched.strID, "keep");
}

TEST(SensorProperties, GToggleConvertsBothWays)
{
    SensorDialogValues v = Values(1, "A1", 10.0f, 490.3325f);
    EXPECT_TRUE(ToggleSensorG(v, true).ok());
    EXPECT_EQ(v.nTypeIndex, 0);
    EXPECT_FLOAT_EQ(v.fSensitivity, 98.0665f);
    EXPECT_FLOAT_EQ(v.fLimit, 50.0f);
    EXPECT_TRUE(ToggleSensorG(v, false).ok());
    EXPECT_EQ(v.nTypeIndex, 1);
    EXPECT_FLOAT_EQ(v.fSensitivity, 10.0f);
    EXPECT_FLOAT_EQ(v.fLimit, 490.3325f);
    // Checked while the type is already per G: converted to per m/s2.
    v = Values(0, "A1", 98.0665f, 50.0f);
    EXPECT_TRUE(ToggleSensorG(v, true).ok());
    EXPECT_EQ(v.nTypeIndex, 1);
    EXPECT_FLOAT_EQ(v.fSensitivity, 10.0f);
}

// A conversion that takes a value beyond the float range ("inf") or a value
// other than 0 to 0 is refused with the value, what it would become and the
// range, and the values stay as they were; the largest and smallest values
// that survive are converted.
TEST(SensorProperties, AGToggleThatLeavesTheFloatRangeIsRefusedAndChangesNothing)
{
    testing_support::TestEnvironment env;
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kTiny = std::numeric_limits<float>::denorm_min();
    const QString lowest = QStringLiteral("1.4013e-45");
    const QString highest = QStringLiteral("3.4028235e+38");
    const struct {
        int type;
        bool checked;
        float sensitivity, limit;
        UINT refusal; // 0: converted
        const char* value;
        const char* becomes;
    } cases[] = {
        // Per G back to per m/s2: the limit times 9.80665, the sensitivity divided.
        {0, false, 1.0f, kMax, SensorPropertyIds::LimitNotConverted, "3.4028235e+38", "inf"},
        {0, false, kTiny, 1.0f, SensorPropertyIds::SensitivityNotConverted, "1.4013e-45", "0"},
        {0, false, 1.0f, kMax / 10.0f, 0, nullptr, nullptr},
        // Per m/s2 to per G: the sensitivity times 9.80665, the limit divided.
        {1, true, kMax, 1.0f, SensorPropertyIds::SensitivityNotConverted, "3.4028235e+38", "inf"},
        {1, true, 1.0f, kTiny, SensorPropertyIds::LimitNotConverted, "1.4013e-45", "0"},
        {1, true, kMax, kTiny, SensorPropertyIds::SensitivityNotConverted, "3.4028235e+38", "inf"},
        {1, true, 1e-30f, 1e30f, 0, nullptr, nullptr},
        {1, true, 0.0f, 0.0f, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SensorDialogValues v = Values(c.type, "A1", c.sensitivity, c.limit);
        const CoreStatus status = ToggleSensorG(v, c.checked);
        EXPECT_EQ(status.id(), c.refusal) << c.sensitivity << ' ' << c.limit;
        if (c.refusal) {
            EXPECT_FALSE(status.ok());
            EXPECT_EQ(status.Text(), FormatResString(c.refusal, {QString::fromLatin1(c.value),
                                                                 QString::fromLatin1(c.becomes), lowest, highest}));
            EXPECT_EQ(v.nTypeIndex, c.type);
            EXPECT_EQ(v.fSensitivity, c.sensitivity);
            EXPECT_EQ(v.fLimit, c.limit);
            continue;
        }
        EXPECT_TRUE(status.ok());
        EXPECT_EQ(v.nTypeIndex, c.checked ? 0 : 1);
        EXPECT_TRUE(std::isfinite(v.fSensitivity) && std::isfinite(v.fLimit));
        EXPECT_EQ(v.fSensitivity, static_cast<float>(c.checked ? c.sensitivity * 9.80665 : c.sensitivity / 9.80665));
        EXPECT_EQ(v.fLimit, static_cast<float>(c.checked ? c.limit / 9.80665 : c.limit * 9.80665));
    }
}

TEST(SensorProperties, TypesOfTabsAndStoredSensors)
{
    EXPECT_EQ(SensorTypeIndexOfKind(1), 0);
    EXPECT_EQ(SensorTypeIndexOfKind(2), 2);
    EXPECT_EQ(SensorTypeIndexOfKind(3), 3);
    EXPECT_EQ(SensorTypeIndexOfKind(0), -1);
    EXPECT_EQ(SensorTypeNames()[3], "mV/N   (Hammer)");

    CSensorIdProposer proposer;
    const SensorDialogValues hammer = NewSensorDialogValues(3, proposer);
    EXPECT_EQ(hammer.nTypeIndex, 3);
    EXPECT_FLOAT_EQ(hammer.fSensitivity, 1.0f);
    EXPECT_EQ(hammer.strID, "Sensor1");
    EXPECT_EQ(NewSensorDialogValues(1, proposer).strID, "Sensor2");

    struct Case {
        int unitCode, gFlag, type;
    };
    for (const Case& c : {Case{7, 0, 1}, Case{7, 1, 0}, Case{7, 2, 0}, Case{15, 1, 2}, Case{8, 0, 3}, Case{9, 0, -1}}) {
        SENSORINFO info = SENSORINFO::NewSensor();
        info.channel.nUnitCode = c.unitCode;
        info.channel.nGFlag = c.gFlag;
        EXPECT_EQ(SensorTypeIndexOf(info), c.type) << c.unitCode << "/" << c.gFlag;
    }
}

TEST(SensorProperties, CheckBeforeOk)
{
    struct Case {
        SensorDialogValues values;
        UINT message;
    };
    for (const Case& c : {Case{Values(1, "A", 1.0f, 1.0f), 0}, Case{Values(1, "A", 1.0f, 0.0f), 6027},
                          Case{Values(1, "", 1.0f, 1.0f), 6027}, Case{Values(1, "A", 0.0f, 1.0f), 6027},
                          Case{Values(1, "A", -1.0f, 1.0f), 6027}, Case{Values(-1, "A", 1.0f, 1.0f), 6027},
                          Case{Values(3, "A", 0.001f, 1e-6f), 0}})
        EXPECT_EQ(CheckSensorDialogValues(c.values), c.message) << c.values.strID.toStdString() << " "
                                                                 << c.values.fSensitivity << " " << c.values.fLimit;
}

// A text of a sensor is refused where it is typed or imported when the
// sensor file would not keep it: a tab or a line break, or more than 255
// characters; the message names the field and quotes the text's first
// characters, its tabs and line breaks written out.
TEST(SensorProperties, ATextTheSensorFileCannotKeepIsRefused)
{
    testing_support::TestEnvironment env;
    const QString longest(255, QLatin1Char('m'));
    struct Case {
        SensorText which;
        QString text;
        const char* quoted; // null: taken
    };
    const Case cases[] = {
        {SensorText::Manufacturer, QStringLiteral("Maker, \"x\" #1"), nullptr},
        {SensorText::Model, longest, nullptr},
        {SensorText::SerialNumber, QString(), nullptr},
        {SensorText::Model, QStringLiteral("A\x01" "B"), nullptr}, // kept: the file splits at tabs and line ends only
        {SensorText::Manufacturer, QStringLiteral("A\tB"), "A\\tB"},
        {SensorText::Model, QStringLiteral("A\rB"), "A\\rB"},
        {SensorText::SerialNumber, QStringLiteral("A\nB"), "A\\nB"},
        {SensorText::Id, longest + QLatin1Char('m'), nullptr},
        {SensorText::Model, longest + QLatin1Char('m'), nullptr},
    };
    const char* labels[] = {"Sensor ID", "Manufacturer", "Model", "Serial #"};
    for (const Case& c : cases) {
        const CoreStatus checked = CheckSensorText(c.which, c.text);
        const bool tooLong = c.text.size() > 255;
        if (!c.quoted && !tooLong) {
            EXPECT_TRUE(checked.ok()) << c.text.toStdString();
            continue;
        }
        const QString quoted = tooLong ? QString(40, c.text[0]) + QStringLiteral("...") : QString::fromLatin1(c.quoted);
        EXPECT_EQ(checked.Text(),
                  QStringLiteral("The %1 \"%2\" holds a tab or a line break, or is longer than 255 characters, which "
                                 "the sensor file cannot keep. Enter it without a tab or a line break, in at most "
                                 "255 characters.")
                      .arg(QString::fromLatin1(labels[static_cast<int>(c.which)]), quoted))
            << c.text.toStdString();
    }
}

TEST(SensorProperties, UpdateRefusesAnIdAnotherSensorHolds)
{
    testing_support::TestEnvironment env;
    CSensorProject project;
    CSensor* a = project.AddSensorFromDialog(Values(0, "A1", 100.0f, 50.0f));
    CSensor* b = project.AddSensorFromDialog(Values(2, "M1", 50.0f, 140.0f));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(a->GetChannelInfo().fSensitivity, 10.197162f);
    CoreStatus status;
    EXPECT_EQ(project.AddSensorFromDialog(Values(1, "A1", 1.0f, 1.0f), &status), nullptr);
    EXPECT_EQ(status.Text(), ResString(6201));

    status = project.UpdateSensorFromDialog(b, Values(2, "A1", 60.0f, 140.0f));
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.Text(), ResString(6201));
    EXPECT_TRUE(env.ui().Messages().empty()) << "the caller shows the status";
    EXPECT_EQ(b->GetID(), "M1");
    EXPECT_FLOAT_EQ(b->GetChannelInfo().fSensitivity, 50.0f);

    // Its own ID, and a free one, are taken.
    EXPECT_TRUE(project.UpdateSensorFromDialog(b, Values(2, "M1", 60.0f, 140.0f)).ok());
    EXPECT_FLOAT_EQ(b->GetChannelInfo().fSensitivity, 60.0f);
    EXPECT_TRUE(project.UpdateSensorFromDialog(b, Values(2, "M2", 60.0f, 140.0f)).ok());
    EXPECT_EQ(project.FindSensor(QStringLiteral("M2")), b);
    EXPECT_EQ(project.FindSensor(QStringLiteral("M1")), nullptr);
    EXPECT_TRUE(env.ui().Messages().empty());

    // A sensor stored per G is stored per m/s2 once updated.
    SENSORINFO perG = a->GetSensorInfo();
    perG.channel.nGFlag = 1;
    perG.channel.fSensitivity = 100.0f;
    perG.channel.fLimit = 50.0f;
    a->SetSensorInfo(perG);
    EXPECT_TRUE(project.UpdateSensorFromDialog(a, SensorDialogValuesOf(a->GetSensorInfo())).ok());
    EXPECT_EQ(a->GetSensorInfo().channel.nGFlag, 0);
    EXPECT_FLOAT_EQ(a->GetChannelInfo().fSensitivity, 10.197162f);
    EXPECT_FLOAT_EQ(a->GetChannelInfo().fLimit, 490.3325f);
}

TEST(SensorProperties, FailedTextImportKeepsTheDatabase)
{
    testing_support::TestEnvironment env;
    CSensorProject project;
    project.AddSensorFromDialog(Values(1, "A1", 10.0f, 50.0f));
    project.AddBundle(QStringLiteral("B"))->AddSensor(QStringLiteral("A1"));
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("bad.dat"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Sensor List]\nX1\tm\tm\ts\t1\t7\t0\t1\n"); // no "[Sensor Bundle]" line
    f.close();
    QString title = QStringLiteral("before");
    const CoreStatus status = project.ReadText(path, title);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), CSensorProject::kSensorFileNotReadMessage);
    EXPECT_TRUE(status.Text().contains(path));
    EXPECT_EQ(title, "before");
    EXPECT_NE(project.FindSensor(QStringLiteral("A1")), nullptr);
    EXPECT_EQ(project.FindSensor(QStringLiteral("X1")), nullptr);
    EXPECT_EQ(project.GetBundleCount(), 1);
    EXPECT_TRUE(project.ReadText(QDir(env.tempPath()).filePath(QStringLiteral("missing.dat")), title).id() ==
                CSensorProject::kSensorFileNotReadMessage);
}

// New sensor values typed per G are stored per m/s2: a sensitivity the
// division by 9.80665 takes to 0 (1e-45 mV/G, the float 1.4e-45, would be
// 1.43e-46) or a limit the product takes beyond the largest float (3.4e38
// G would be 3.33e39 m/s2) is refused with the range, as the import list
// refuses it; nothing is added or changed. Values just inside are stored
// (1e-44 mV/G is 1.02e-45, the float 1.4e-45; 3.4e37 G is 3.33e38 m/s2).
TEST(SensorProperties, APerGValueStoredOutOfItsRangeIsRefusedWithTheRange)
{
    testing_support::TestEnvironment env;
    const struct {
        float sensitivity, limit;
        UINT refused; // 0: stored
        const char* text;
    } cases[] = {
        {1e-45f, 50.0f, SensorPropertyIds::PerGSensitivityNotStored,
         "The sensor \"A9\" cannot be taken: its sensitivity 1.4013e-45 mV/G would become 0 mV/(m/s2), and a "
         "sensitivity is a number from 1.4013e-45 to 3.4028235e+38."},
        {100.0f, 3.4e38f, SensorPropertyIds::PerGLimitNotStored,
         "The sensor \"A9\" cannot be taken: its limit 3.4e+38 G would become inf m/s2, and a limit is a number "
         "from 1.4013e-45 to 3.4028235e+38."},
        {1e-45f, 3.4e38f, SensorPropertyIds::PerGSensitivityNotStored, nullptr},
        {1e-44f, 3.4e37f, 0, nullptr},
        {100.0f, 0.0f, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::number(c.sensitivity).toStdString() + " mV/G, " + QString::number(c.limit).toStdString() + " G");
        const SensorDialogValues v = Values(0, "A9", c.sensitivity, c.limit);
        const CoreStatus checked = CheckSensorDialogConversion(v);
        EXPECT_EQ(checked.id(), c.refused);
        if (c.text) {
            EXPECT_EQ(checked.Text(), QString::fromLatin1(c.text));
        }
        SENSORINFO info;
        EXPECT_EQ(MakeSensorInfo(v, info) != FALSE, c.refused == 0);

        CSensorProject project;
        CSensor* kept = project.AddSensorFromDialog(Values(1, "K1", 5.0f, 7.0f));
        ASSERT_NE(kept, nullptr);
        CoreStatus added;
        const CSensor* sensor = project.AddSensorFromDialog(v, &added);
        const CoreStatus updated = project.UpdateSensorFromDialog(kept, Values(0, "K1", c.sensitivity, c.limit));
        if (c.refused != 0) {
            EXPECT_EQ(sensor, nullptr);
            EXPECT_EQ(added.id(), c.refused);
            EXPECT_EQ(updated.id(), c.refused);
            EXPECT_EQ(project.GetSensors().size(), 1u);
            EXPECT_EQ(kept->GetChannelInfo().fSensitivity, 5.0f);
            EXPECT_EQ(kept->GetChannelInfo().fLimit, 7.0f);
            continue;
        }
        ASSERT_NE(sensor, nullptr) << added.Text().toStdString();
        EXPECT_TRUE(updated.ok());
        for (const CSensor* s : {sensor, static_cast<const CSensor*>(kept)}) {
            EXPECT_GT(s->GetChannelInfo().fSensitivity, 0.0f);
            EXPECT_TRUE(std::isfinite(s->GetChannelInfo().fLimit));
            EXPECT_EQ(s->GetChannelInfo().fLimit, static_cast<float>(c.limit * 9.80665));
        }
        // What was stored is written to the sensor file.
        const QString path = QDir(env.tempPath()).filePath(QStringLiteral("stored.dat"));
        EXPECT_TRUE(project.WriteText(path, QStringLiteral("T")).ok());
    }
}
