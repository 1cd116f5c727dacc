// The sensor database: sensors in folders, bundles, groups, the archive
// form and the sensor text file.
#include "core/channels/SensorProject.h"

#include "core/common/ChannelCount.h"
#include "platform/Resources.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <limits>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;

namespace {

SENSORINFO Info(const char* id, int unitCode, float sensitivity = 1.0f, int gFlag = 0, float limit = 0.0f)
{
    SENSORINFO s = SENSORINFO::NewSensor();
    s.strID = QString::fromLatin1(id);
    s.channel.nUnitCode = unitCode;
    s.channel.fSensitivity = sensitivity;
    s.channel.nGFlag = gFlag;
    s.channel.fLimit = limit;
    return s;
}

SENSORGROUPMEMBER Member(const QString& id, int bundle, int position, int channel)
{
    SENSORGROUPMEMBER m;
    m.strSensorID = id;
    m.nBundle = bundle;
    m.nPosition = position;
    m.nChannel = channel;
    return m;
}

QStringList SensorIds(const CSensorProject& p)
{
    QStringList ids;
    for (const CSensor* s : p.GetSensors())
        ids << s->GetID();
    return ids;
}

using testing_support::ToldIds;

// "name:number:id,id,..." for each bundle.
QStringList BundleTexts(const CSensorProject& p)
{
    QStringList out;
    for (int i = 0; i < p.GetBundleCount(); ++i) {
        const CSensorBundle* b = p.GetBundle(i);
        out << QStringLiteral("%1:%2:%3").arg(b->GetName()).arg(b->GetNumber()).arg(b->GetSensorIDs().join(u','));
    }
    return out;
}

// "channel=id/bundle/position ..." for each group.
QStringList GroupTexts(const CSensorProject& p)
{
    QStringList out;
    for (int g = 0; g < p.GetGroupCount(); ++g) {
        QStringList members;
        const CSensorGroup* group = p.GetGroup(g);
        for (int i = 0; group && i < group->GetMemberCount(); ++i)
            members << QStringLiteral("%1=%2/%3/%4")
                           .arg(group->GetMemberChannel(i))
                           .arg(group->GetMemberName(i))
                           .arg(group->GetMemberBundle(i))
                           .arg(group->GetMemberPosition(i));
        out << members.join(u' ');
    }
    return out;
}

class SensorDatabase : public ::testing::Test {
protected:
    void SetUp() override { SetTestChannelCount(16); }
    void TearDown() override { SetTestChannelCount(16); }

    QString PathOf(const char* name) const { return env.tempPath() + QLatin1Char('/') + QString::fromLatin1(name); }
    QString WriteFile(const char* name, const QByteArray& content) const
    {
        const QString path = PathOf(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    testing_support::TestEnvironment env;
};

// ---------------------------------------------------------------- sensors, bundles, groups

TEST_F(SensorDatabase, NewProjectHasThreeFoldersInOrder)
{
    CSensorProject p;
    EXPECT_EQ(p.GetName(), QStringLiteral("Sensor Project"));
    EXPECT_EQ(p.GetKind(), ElementKind::Project);
    ASSERT_EQ(p.GetChildCount(), 3);
    EXPECT_EQ(p.GetChild(0), p.GetAccelerometerFolder());
    EXPECT_EQ(p.GetChild(1), p.GetMicrophoneFolder());
    EXPECT_EQ(p.GetChild(2), p.GetHammerFolder());
    EXPECT_EQ(p.GetChild(0)->GetName(), ResString(6003));
    EXPECT_EQ(p.GetChild(2)->GetKind(), ElementKind::Project);
}

TEST_F(SensorDatabase, AddSensorFilesByUnitCodeAndRefusesDuplicates)
{
    CSensorProject p;
    const struct {
        const char* id;
        int unitCode;
        CMElement* folder;
        int kind;
    } cases[] = {
        {"A1", 7, p.GetAccelerometerFolder(), ElementKind::Accelerometer},
        {"M1", 15, p.GetMicrophoneFolder(), ElementKind::Microphone},
        {"H1", 8, p.GetHammerFolder(), ElementKind::ImpactHammer},
        {"A2", 7, p.GetAccelerometerFolder(), ElementKind::Accelerometer},
    };
    for (const auto& c : cases) {
        CSensor* s = p.AddSensor(Info(c.id, c.unitCode));
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_EQ(s->GetOwner(), c.folder) << c.id;
        EXPECT_EQ(s->GetKind(), c.kind) << c.id;
        EXPECT_EQ(s->GetName(), QString::fromLatin1(c.id));
        EXPECT_EQ(p.FindSensor(QString::fromLatin1(c.id)), s);
    }
    EXPECT_EQ(p.GetAccelerometerFolder()->GetChild(1)->GetName(), QStringLiteral("A2"));
    EXPECT_TRUE(env.ui().Messages().empty());

    CoreStatus status;
    EXPECT_EQ(p.AddSensor(Info("P1", 9), &status), nullptr); // pressure has no folder: silently skipped
    EXPECT_EQ(status.id(), 0u);
    EXPECT_EQ(p.AddSensor(Info("M1", 7), &status), nullptr); // the ID is taken, whatever the folder
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.Text(), ResString(CSensorProject::kDuplicateSensorMessage));
    EXPECT_TRUE(env.ui().Messages().empty()) << "the caller shows the status";
    EXPECT_EQ(p.GetAllChildCount(), 3 + 4);
    EXPECT_EQ(p.FindSensor(QStringLiteral("P1")), nullptr);
}

TEST_F(SensorDatabase, BundleNumbersFollowTheLargest)
{
    CSensorProject p;
    // An empty name becomes the decimal text of the number + 1.
    CSensorBundle* first = p.AddBundle(QString());
    EXPECT_EQ(first->GetNumber(), 1);
    EXPECT_EQ(first->GetName(), QStringLiteral("2"));
    first->GetNumber() = 5;
    CSensorBundle* second = p.AddBundle(QStringLiteral("U-1"));
    EXPECT_EQ(second->GetNumber(), 6);
    EXPECT_EQ(second->GetName(), QStringLiteral("U-1"));
    EXPECT_EQ(p.FindBundleByNumber(5), first);
    EXPECT_EQ(p.FindBundle(QStringLiteral("U-1")), second);
    EXPECT_EQ(p.FindBundle(QStringLiteral("u-1")), nullptr);
    EXPECT_EQ(p.GetBundle(2), nullptr);
    CSensorBundle* third = p.AddBundle(QString());
    EXPECT_EQ(third->GetNumber(), 7);
    EXPECT_EQ(third->GetName(), QStringLiteral("8"));
    third->GetNumber() = INT_MAX; // a number read from a file
    CSensorBundle* last = p.AddBundle(QString());
    EXPECT_EQ(last->GetNumber(), INT_MAX);
    EXPECT_EQ(last->GetName(), QStringLiteral("2147483648"));
}

TEST_F(SensorDatabase, InsertGroupShiftsOrLeavesEmptySlots)
{
    CSensorProject p;
    EXPECT_EQ(p.InsertGroup(-1), nullptr);
    CSensorGroup* a = p.InsertGroup(0);
    CSensorGroup* b = p.InsertGroup(0);
    EXPECT_EQ(p.GetGroup(0), b);
    EXPECT_EQ(p.GetGroup(1), a);
    CSensorGroup* c = p.InsertGroup(4);
    EXPECT_EQ(p.GetGroupCount(), 5);
    EXPECT_EQ(p.GetGroup(2), nullptr);
    EXPECT_EQ(p.GetGroup(3), nullptr);
    EXPECT_EQ(p.GetGroup(4), c);
}

TEST_F(SensorDatabase, GroupUnitCode)
{
    CSensorProject p;
    p.AddSensor(Info("A1", 7));
    p.AddSensor(Info("A2", 7));
    p.AddSensor(Info("M1", 15));
    CSensorGroup g;
    CoreStatus status;
    EXPECT_EQ(p.GetGroupUnitCode(&g, &status), 0);
    EXPECT_EQ(status.id(), 0u);
    EXPECT_EQ(p.GetGroupUnitCode(nullptr, &status), 0);
    EXPECT_EQ(status.id(), 0u);
    g.AddMember(Member(QStringLiteral("A1"), 1, 0, 0));
    g.AddMember(Member(QStringLiteral("A2"), 1, 1, 1));
    EXPECT_EQ(p.GetGroupUnitCode(&g, &status), 7);
    EXPECT_TRUE(status.ok());
    g.AddMember(Member(QStringLiteral("M1"), 1, 2, 2));
    EXPECT_EQ(p.GetGroupUnitCode(&g, &status), 0); // codes differ
    EXPECT_EQ(status.id(), 0u);

    CSensorGroup missing;
    missing.AddMember(Member(QStringLiteral("GONE"), 1, 0, 0));
    EXPECT_EQ(p.GetGroupUnitCode(&missing), 0);
    EXPECT_EQ(p.GetGroupUnitCode(&missing, &status), 0);
    EXPECT_EQ(status.Text(), FormatResString(CSensorProject::kUnknownSensorMessage, {QStringLiteral("GONE")}));
    EXPECT_TRUE(env.ui().Messages().empty()) << "the caller shows the status";

    CSensorGroup folder; // a member naming a folder, which is no sensor
    folder.AddMember(Member(ResString(6003), 1, 0, 0));
    EXPECT_EQ(p.GetGroupUnitCode(&folder), 0);
}

TEST_F(SensorDatabase, ClearKeepsTheFolders)
{
    CSensorProject p;
    p.AddSensor(Info("A1", 7));
    p.AddBundle(QString());
    p.InsertGroup(0);
    p.Clear();
    EXPECT_EQ(p.GetChildCount(), 3);
    EXPECT_EQ(p.GetAllChildCount(), 3);
    EXPECT_EQ(p.GetBundleCount(), 0);
    EXPECT_EQ(p.GetGroupCount(), 0);
    EXPECT_NE(p.AddSensor(Info("A1", 7)), nullptr);
}

// ---------------------------------------------------------------- archive

// A project of the given version byte: the three folders, sensor "A1" in the
// accelerometer folder, one group (A1 on channel 2) and one bundle "U-1"
// number 4 holding A1.
QByteArray ProjectBytes(unsigned version)
{
    Bytes b;
    b.u8(version);
    b.str("Sensor Project").i32(ElementKind::Project).u16(3);
    // accelerometer folder (class 1, object 2) with the sensor (class 3, object 4)
    b.newClass(1, "CMElement").str("Accelerometer").i32(ElementKind::Project).u16(1);
    b.newClass(0, "CSensor").u8(0).str("A1").i32(ElementKind::Accelerometer).u16(0);
    b.str("A1").str("Mk").str("Md").str("SN");
    b.i32(-1).str("").str("").i32(7).f32(2.5f).i32(0).f32(0.0f).i32(0).i32(0).f32(1.0f).f32(0.0f);
    // microphone folder (object 5), hammer folder (object 6)
    b.classRef(1).str("Microphone").i32(ElementKind::Project).u16(0);
    b.classRef(1).str("Impact Hammer").i32(ElementKind::Project).u16(0);
    // groups
    b.i32(1);
    b.newClass(0, "CSensorGroup").u8(0).i32(1).i32(4).i32(1).str("A1").i32(2).i32(0).i32(4).i32(0);
    // bundles
    b.i32(1);
    b.newClass(0, "CSensorBundle").u8(1).i32(1).str("A1").i32(4).str("U-1");
    return b;
}

TEST_F(SensorDatabase, ArchiveOfVersionOne)
{
    CSensorProject p;
    p.AddSensor(Info("OLD", 15));
    Load(ProjectBytes(1), [&](CArchive& ar) { p.Serialize(ar); });

    EXPECT_EQ(SensorIds(p), QStringList{QStringLiteral("A1")});
    ASSERT_NE(p.FindSensor(QStringLiteral("A1")), nullptr);
    EXPECT_EQ(p.FindSensor(QStringLiteral("A1"))->GetOwner(), p.GetAccelerometerFolder());
    EXPECT_FLOAT_EQ(p.FindSensor(QStringLiteral("A1"))->GetChannelInfo().fSensitivity, 2.5f);
    EXPECT_EQ(p.GetChildCount(), 3);
    EXPECT_EQ(BundleTexts(p), QStringList{QStringLiteral("U-1:4:A1")});
    EXPECT_EQ(GroupTexts(p), QStringList{QStringLiteral("2=A1/4/0")});

    EXPECT_EQ(Store([&](CArchive& ar) { p.Serialize(ar); }), ProjectBytes(1));
}

TEST_F(SensorDatabase, VersionZeroRenumbersBundlesByPosition)
{
    CSensorProject p;
    Load(ProjectBytes(0), [&](CArchive& ar) { p.Serialize(ar); });
    EXPECT_EQ(BundleTexts(p), QStringList{QStringLiteral("1:0:A1")});
}

TEST_F(SensorDatabase, ArchiveWithImpossibleGroupCountIsRefused)
{
    QByteArray bytes = ProjectBytes(1);
    // The group count follows the element part; replace it by a huge count.
    const QByteArray head = Bytes().i32(1).newClass(0, "CSensorGroup");
    const qsizetype at = bytes.indexOf(head);
    ASSERT_GT(at, 0);
    bytes.replace(at, 4, Bytes().i32(0x10000000).data());
    CSensorProject p;
    EXPECT_THROW(Load(bytes, [&](CArchive& ar) { p.Serialize(ar); }, false), CArchiveException);
}

// ---------------------------------------------------------------- text file

TEST_F(SensorDatabase, WritesTheTextFileLineByLine)
{
    SetTestChannelCount(4);
    CSensorProject p;
    SENSORINFO a = Info("A1", 7, 10.2f, 1, 50.0f);
    a.strManufacturer = QStringLiteral("Mk");
    a.strModel = QStringLiteral("Md");
    a.strSerialNumber = QStringLiteral("S 1");
    p.AddSensor(Info("H1", 8, 2.25f, 0, 0.0f));
    p.AddSensor(a);
    p.AddSensor(Info("M1", 15, 50.0f, 0, 140.0f));
    CSensorBundle* b = p.AddBundle(QStringLiteral("A-1"));
    b->AddSensor(QStringLiteral("A1"));
    b->AddSensor(QStringLiteral("M1"));
    CSensorGroup* g = p.InsertGroup(0);
    g->AddMember(Member(QStringLiteral("M1"), 1, 1, 0));
    g->AddMember(Member(QStringLiteral("A1"), 1, 0, 2));
    g->AddMember(Member(QStringLiteral("X"), 99, 0, 3)); // its bundle is gone: no cell

    const QString path = PathOf("sensors.dat");
    ASSERT_TRUE(p.WriteText(path, QStringLiteral("My sensors")).ok());

    const QByteArray expected = QByteArray("#@My sensors\r\n# ") + path.toUtf8() +
                                "\r\n"
                                "#\r\n"
                                "[Sensor List]\r\n"
                                "A1\tMk\tMd\tS 1\t10.2\t7\t1\t50\r\n"
                                "M1\t\t\t\t50\t15\t0\t140\r\n"
                                "H1\t\t\t\t2.25\t8\t0\t0\r\n"
                                "\r\n"
                                "[Sensor Bundle]\r\n"
                                "Bundle ID\tSensor 1\tSensor 2\tSensor 3\tSensor 4\tSensor 5\tSensor 6\tSensor 7\tSensor 8\r\n"
                                "A-1\t1\tA1\tM1\t\t\t\t\t\t\r\n"
                                "\r\n"
                                "[Sensor Grouping]\r\n"
                                "Group #\tChannel 1\tChannel 2\tChannel 3\tChannel 4\r\n"
                                "1\tA-1 #2\t\tA-1 #1\t\r\n";
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(SensorDatabase, TextRoundTrip)
{
    CSensorProject p;
    SENSORINFO a = Info("A1", 7, 10.2f, 1, 50.0f);
    a.strManufacturer = QStringLiteral("Mk");
    a.strModel = QStringLiteral("Md");
    a.strSerialNumber = QStringLiteral("S 1");
    p.AddSensor(a);
    p.AddSensor(Info("A2", 7, 0.0981f));
    p.AddSensor(Info("M1", 15, 50.0f, 0, 140.0f));
    p.AddSensor(Info("H1", 8, 2.25f));
    CSensorBundle* u1 = p.AddBundle(QStringLiteral("U-1"));
    u1->GetNumber() = 3;
    for (int i = 1; i <= 8; ++i)
        u1->AddSensor(QStringLiteral("S%1").arg(i));
    CSensorBundle* u2 = p.AddBundle(QStringLiteral("mics"));
    u2->AddSensor(QStringLiteral("M1"));
    u2->AddSensor(QStringLiteral("A2"));
    CSensorGroup* g1 = p.InsertGroup(0);
    g1->AddMember(Member(QStringLiteral("S8"), 3, 7, 15));
    g1->AddMember(Member(QStringLiteral("S1"), 3, 0, 0));
    g1->AddMember(Member(QStringLiteral("A2"), 4, 1, 4));
    CSensorGroup* g2 = p.InsertGroup(1);
    g2->AddMember(Member(QStringLiteral("M1"), 4, 0, 1));

    const QString path = PathOf("round.dat");
    ASSERT_TRUE(p.WriteText(path, QStringLiteral("T")).ok());

    CSensorProject q;
    QString title = QStringLiteral("before");
    const CoreStatus status = q.ReadText(path, title);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(title, QStringLiteral("T"));
    EXPECT_TRUE(ToldIds(status).empty());
    EXPECT_TRUE(env.ui().Messages().empty());

    EXPECT_EQ(SensorIds(q), (QStringList{"A1", "A2", "M1", "H1"}));
    const CSensor* qa = q.FindSensor(QStringLiteral("A1"));
    ASSERT_NE(qa, nullptr);
    EXPECT_EQ(qa->GetSensorInfo().strManufacturer, QStringLiteral("Mk"));
    EXPECT_EQ(qa->GetSensorInfo().strSerialNumber, QStringLiteral("S 1"));
    EXPECT_FLOAT_EQ(qa->GetChannelInfo().fSensitivity, 10.2f);
    EXPECT_EQ(qa->GetChannelInfo().nGFlag, 1);
    EXPECT_FLOAT_EQ(qa->GetChannelInfo().fLimit, 50.0f);
    EXPECT_EQ(qa->GetChannelInfo().nIndex, -1);
    EXPECT_EQ(qa->GetChannelInfo().fInputRange, 1.0f);
    EXPECT_FLOAT_EQ(q.FindSensor(QStringLiteral("A2"))->GetChannelInfo().fSensitivity, 0.0981f);
    EXPECT_EQ(q.FindSensor(QStringLiteral("H1"))->GetKind(), ElementKind::ImpactHammer);

    EXPECT_EQ(BundleTexts(q), BundleTexts(p));
    EXPECT_EQ(GroupTexts(q), GroupTexts(p));
    EXPECT_EQ(GroupTexts(q), (QStringList{"0=S1/3/0 4=A2/4/1 15=S8/3/7", "1=M1/4/0"}));
}

// Export then import gives every sensor back as it was held: the texts
// and the values to the last bit of their floats (10.197162 was written
// "10.1972" with six digits).
TEST_F(SensorDatabase, ExportThenImportGivesEverySensorBackExactly)
{
    CSensorProject p;
    const float values[] = {10.197162f,
                            490.3325f,
                            0.1f,
                            123456.79f,
                            16777216.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::nextafter(1.0f, 2.0f),
                            -3.0e-7f};
    const int codes[] = {7, 15, 8};
    int n = 0;
    for (float v : values) {
        // A sensitivity and a limit are above 0.
        SENSORINFO s = Info("", codes[n % 3], std::fabs(v), n % 3 == 0 ? n % 2 : 0,
                            std::fabs(values[(n + 3) % std::size(values)]));
        s.strID = QStringLiteral("S %1 #\u5927\u200f").arg(n);
        s.strManufacturer = QStringLiteral("Mk, \"x\"");
        s.strModel = QStringLiteral("  spaced  ");
        s.strSerialNumber = QString(255, QLatin1Char('9'));
        ASSERT_NE(p.AddSensor(s), nullptr);
        ++n;
    }
    const QString path = PathOf("exact.dat");
    ASSERT_TRUE(p.WriteText(path, QStringLiteral("T")).ok());
    CSensorProject q;
    QString title;
    const CoreStatus read = q.ReadText(path, title);
    ASSERT_TRUE(read.ok()) << read.Text().toStdString();
    ASSERT_EQ(SensorIds(q), SensorIds(p));
    for (const CSensor* s : p.GetSensors()) {
        const CSensor* back = q.FindSensor(s->GetID());
        ASSERT_NE(back, nullptr);
        const SENSORINFO& a = s->GetSensorInfo();
        const SENSORINFO& b = back->GetSensorInfo();
        EXPECT_EQ(b.strManufacturer, a.strManufacturer);
        EXPECT_EQ(b.strModel, a.strModel);
        EXPECT_EQ(b.strSerialNumber, a.strSerialNumber);
        EXPECT_EQ(b.channel.nUnitCode, a.channel.nUnitCode);
        EXPECT_EQ(b.channel.nGFlag, a.channel.nGFlag);
        EXPECT_EQ(b.channel.fSensitivity, a.channel.fSensitivity) << a.strID.toStdString();
        EXPECT_EQ(b.channel.fLimit, a.channel.fLimit) << a.strID.toStdString();
    }
}

// A sensor whose texts the reader would split or cut is not written: the
// export is refused with the sensor named, and the file there stays as
// it was.
TEST_F(SensorDatabase, ExportRefusesATextTheImportWouldNotGiveBack)
{
    struct Case {
        QString id, manufacturer, model, serial, shownId;
    };
    const QString ok = QStringLiteral("x");
    const Case cases[] = {
        {QStringLiteral("A\tB"), ok, ok, ok, QStringLiteral("A\\tB")},
        {QStringLiteral("A\nB"), ok, ok, ok, QStringLiteral("A\\nB")},
        {QStringLiteral("C1"), QStringLiteral("M\r"), ok, ok, QStringLiteral("C1")},
        {QStringLiteral("C2"), ok, QStringLiteral("a\tb"), ok, QStringLiteral("C2")},
        {QStringLiteral("C3"), ok, ok, QString(256, QLatin1Char('9')), QStringLiteral("C3")},
        {QString(256, QLatin1Char('L')), ok, ok, ok, QString(255, QLatin1Char('L'))},
    };
    const QByteArray before("#@old\r\n# x\r\n#\r\n[Sensor List]\r\n");
    for (const Case& c : cases) {
        CSensorProject p;
        p.AddSensor(Info("Good", 7, 1.0f, 0, 1.0f));
        SENSORINFO s = Info("", 15, 50.0f, 0, 140.0f);
        s.strID = c.id;
        s.strManufacturer = c.manufacturer;
        s.strModel = c.model;
        s.strSerialNumber = c.serial;
        ASSERT_NE(p.AddSensor(s), nullptr);
        const QString path = WriteFile("kept.dat", before);
        const CoreStatus written = p.WriteText(path, QStringLiteral("T"));
        EXPECT_EQ(written.id(), CSensorProject::kSensorNotWritableMessage) << c.shownId.toStdString();
        EXPECT_EQ(written.Text(), FormatResString(CSensorProject::kSensorNotWritableMessage, {c.shownId}));
        EXPECT_EQ(ReadFile(path), before);
    }
}

// A row of the sensor file is read by its first eight fields: a field it
// lacks reads as empty text or 0 (a row without its limit holds no
// limit), one after the eighth is passed over; texts the sensor list keeps
// (never cut), each number read whole within the one range of its field
// (the sensitivity a float above 0, the limit 0 (no limit) or above, the
// G flag 0, 1 or 2: the values shown "m/s2", "G", "m/s2") and a unit code
// of a sensor kind. A row that is not read is named with its line and why
// in the one message of rows not read; the other rows are read. A row
// refused for a field it lacks says so; a refused row of more than eight
// fields says a tab or a line break inside a text cuts a row apart.
TEST_F(SensorDatabase, ARowNotReadIsNamedWithItsLineAndWhy)
{
    const QString number = QStringLiteral("Enter a number.");
    const QString integer = QStringLiteral("Enter an integer.");
    const QString positive = QStringLiteral("Enter a number between 1.4013e-45 and 3.4028235e+38.");
    const QString limitRange = QStringLiteral("Enter a number between 0 and 3.4028235e+38.");
    const QString gFlag = QStringLiteral("Enter an integer between 0 and 2.");
    const QString unitCode =
        QStringLiteral("no sensor kind has this unit code: 7 (accelerometer), 15 (microphone) or 8 (hammer)");
    const QString notKept = QStringLiteral(
        "it holds a line break or is longer than 255 characters, which the sensor list does not keep (a text is never cut)");
    const auto cutApart = [](int fields) {
        return QStringLiteral("Line 3: the row has %1 fields where a sensor row has 8; a tab or a line break inside a "
                              "text cuts a row apart.")
            .arg(fields);
    };
    const auto lacks = [](int fields, int field) {
        return QStringLiteral("Line 3: the row lacks fields: it has %1 where a sensor row has 8, and a sensor needs "
                              "field %2, which it does not have.")
            .arg(fields)
            .arg(field);
    };
    const QByteArray id255(255, 'I');
    const QByteArray long256(256, 'L');
    constexpr int kRead = -1;
    constexpr int kWholeRow = 0;
    struct Case {
        QByteArray row; // the whole line
        int field;      // kRead, kWholeRow (why names the line), or the field refused
        QString shown;
        QString why;
        float sensitivity = 0.0f; // when read
        int gFlag = 0;
        float limit = 0.0f;
    };
    const Case cases[] = {
        // Read: numbers in their fields' ranges, blanks around allowed; an
        // empty G flag reads as 0; empty fields after the eighth are none;
        // texts of 255 characters.
        {"S\tM\tX\t1\t100.5\t7\t0\t50", kRead, {}, {}, 100.5f, 0, 50.0f},
        {"S\t\t\t\t 2.5e-3 \t7\t1\t 3 ", kRead, {}, {}, 0.0025f, 1, 3.0f},
        {"S\t\t\t\t1.4e-45\t7\t0\t1.4e-45", kRead, {}, {}, std::numeric_limits<float>::denorm_min(), 0,
         std::numeric_limits<float>::denorm_min()},
        {"S\t\t\t\t3.4028235e38\t15\t0\t3.4028235e38", kRead, {}, {}, std::numeric_limits<float>::max(), 0,
         std::numeric_limits<float>::max()},
        {"S\t\t\t\t10\t8\t\t5", kRead, {}, {}, 10.0f, 0, 5.0f},
        {"S\t\t\t\t10\t8\t0\t5\t\t", kRead, {}, {}, 10.0f, 0, 5.0f},
        {"S\t" + id255 + "\t" + id255 + "\t" + id255 + "\t1\t7\t0\t1", kRead, {}, {}, 1.0f, 0, 1.0f},
        // A limit of 0 is no limit: written 0, left empty or left out.
        {"S\t\t\t\t100\t7\t0\t0", kRead, {}, {}, 100.0f, 0, 0.0f},
        {"S\t\t\t\t100\t7\t1\t", kRead, {}, {}, 100.0f, 1, 0.0f},
        {"S\t\t\t\t10\t8\t0", kRead, {}, {}, 10.0f, 0, 0.0f},
        {"S\t\t\t\t10\t15", kRead, {}, {}, 10.0f, 0, 0.0f},
        // The G flag: 0 and 2 per m/s2, 1 per G, each kept as written.
        {"S\t\t\t\t0.5\t7\t2\t300", kRead, {}, {}, 0.5f, 2, 300.0f},
        {"S\t\t\t\t0.5\t7\t1\t30", kRead, {}, {}, 0.5f, 1, 30.0f},
        // A ninth field (and a tenth) after eight that read as a sensor.
        {"S\tM\tX\t1\t100\t7\t1\t50\tcomment", kRead, {}, {}, 100.0f, 1, 50.0f},
        {"S\t\t\t\t2\t15\t0\t0\tx\ty", kRead, {}, {}, 2.0f, 0, 0.0f},
        // Cut apart: a tab inside the model shifts the fields, so that the
        // first eight are no sensor's.
        {"S\tMk\tModel\tA\t12345\t100\t7\t0\t50", kWholeRow, {}, cutApart(9)},
        // Short of the fields a sensor needs: the sensitivity, the unit
        // code (a line break inside the manufacturer leaves its first line
        // so).
        {"S\tAcme", kWholeRow, {}, lacks(2, 5)},
        {"S", kWholeRow, {}, lacks(1, 5)},
        {"S\t\t\t\t10", kWholeRow, {}, lacks(5, 6)},
        // A short row refused for a field it has names that field.
        {"S\t\t\t\tabc\t7", 5, "abc", number},
        {"S\t\t\t\t10\t7\t9", 7, "9", gFlag},
        // A text the sensor list does not keep is refused, never cut.
        {long256 + "\t\t\t\t1\t7\t0\t1", 1, QString(40, QLatin1Char('L')) + "...", notKept},
        {"S\t" + long256 + "\t\t\t1\t7\t0\t1", 2, QString(40, QLatin1Char('L')) + "...", notKept},
        {"S\t\t" + long256 + "\t\t1\t7\t0\t1", 3, QString(40, QLatin1Char('L')) + "...", notKept},
        {"S\t\t\t" + long256 + "\t1\t7\t0\t1", 4, QString(40, QLatin1Char('L')) + "...", notKept},
        {"S\tAc\rme\t\t\t1\t7\t0\t1", 2, QStringLiteral("Ac\\rme"), notKept},
        // The sensitivity: above 0, a float.
        {"S\t\t\t\t1e39\t7\t0\t50", 5, "1e39", positive},
        {"S\t\t\t\t-5\t7\t0\t50", 5, "-5", positive},
        {"S\t\t\t\t0\t7\t0\t50", 5, "0", positive},
        {"S\t\t\t\t\t7\t0\t50", 5, "", positive},
        {"S\t\t\t\t1e-50\t7\t0\t50", 5, "1e-50", positive},
        {"S\t\t\t\tabc\t7\t0\t50", 5, "abc", number},
        {"S\t\t\t\tnan\t7\t0\t50", 5, "nan", number},
        {"S\t\t\t\tinf\t7\t0\t50", 5, "inf", number},
        {"S\t\t\t\t1,5\t7\t0\t50", 5, "1,5", number},
        {"S\t\t\t\t100.5abc\t7\t0\t50", 5, "100.5abc", number},
        {"S\t\t\t\t0x10\t7\t0\t50", 5, "0x10", number},
        // The unit code: an integer of a sensor kind.
        {"S\t\t\t\t100\t7.0\t0\t50", 6, "7.0", integer},
        {"S\t\t\t\t100\t7abc\t0\t50", 6, "7abc", integer},
        {"S\t\t\t\t100\t10\t0\t50", 6, "10", unitCode},
        {"S\t\t\t\t100\t3\t0\t50", 6, "3", unitCode},
        {"S\t\t\t\t100\t\t0\t50", 6, "", unitCode},
        // The G flag: 0, 1 or 2.
        {"S\t\t\t\t100\t7\t1.5\t50", 7, "1.5", integer},
        {"S\t\t\t\t100\t7\tyes\t50", 7, "yes", integer},
        {"S\t\t\t\t100\t7\t3\t50", 7, "3", gFlag},
        {"S\t\t\t\t100\t7\t-1\t50", 7, "-1", gFlag},
        // The limit: 0 or above, a float; never negative, NaN or infinite.
        {"S\t\t\t\t100\t7\t0\t50G", 8, "50G", number},
        {"S\t\t\t\t100\t7\t0\t1e39", 8, "1e39", limitRange},
        {"S\t\t\t\t100\t7\t0\t-5", 8, "-5", limitRange},
        {"S\t\t\t\t100\t7\t0\t-1e-45", 8, "-1e-45", limitRange},
        {"S\t\t\t\t100\t7\t0\tnan", 8, "nan", number},
        {"S\t\t\t\t100\t7\t0\tinf", 8, "inf", number},
        {"S\t\t\t\t100\t7\t0\t-inf", 8, "-inf", number},
        // The first field refused is named.
        {"S\t\t\t\tx\t7\ty\tz", 5, "x", number},
    };
    int line = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++line);
        // Line 3 is the row; "GOOD" on line 2 is read whatever follows it.
        const QString path = WriteFile("row.dat", "[Sensor List]\nGOOD\t\t\t\t1\t7\t0\t1\n" + c.row + "\n\n[Sensor Bundle]\n");
        CSensorProject p;
        QString title;
        const CoreStatus status = p.ReadText(path, title);
        ASSERT_TRUE(status.ok()) << status.Text().toStdString();
        EXPECT_NE(p.FindSensor(QStringLiteral("GOOD")), nullptr);
        if (c.field == kRead) {
            EXPECT_TRUE(ToldIds(status).empty()) << status.Detail().toStdString();
            ASSERT_EQ(p.GetSensors().size(), 2u);
            const CHANNELINFO& read = p.GetSensors().back()->GetChannelInfo();
            EXPECT_EQ(read.fSensitivity, c.sensitivity);
            EXPECT_EQ(read.nGFlag, c.gFlag);
            EXPECT_EQ(read.fLimit, c.limit);
            continue;
        }
        EXPECT_EQ(p.GetSensors().size(), 1u);
        EXPECT_EQ(ToldIds(status), std::vector<UINT>{CSensorProject::kRowsNotReadMessage});
        EXPECT_EQ(status.Text(), QStringLiteral("1 rows of the sensor file were not read, and the sensor database the "
                                                "file replaced does not hold their sensors. Each row named below holds "
                                                "a text or a value the sensor list does not keep, lacks a field a "
                                                "sensor needs, or was cut apart by a tab or a line break inside a text."));
        EXPECT_EQ(status.Detail(), c.field == kWholeRow
                                       ? c.why
                                       : QStringLiteral("Line 3, field %1, \"%2\": %3").arg(c.field).arg(c.shown, c.why));
    }

    // All of them in one file (but those of a long ID, whose ID is
    // replaced there): the rows not read are counted in one message, the
    // first twenty named, the others read.
    QByteArray text = "[Sensor List]\n";
    int refused = 0;
    int readRows = 0;
    int firstRefusedLine = 0;
    int lineOfRow = 1;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        if (cases[i].field == 1)
            continue;
        QByteArray row = cases[i].row;
        const qsizetype idEnd = row.indexOf('\t');
        row.replace(0, idEnd < 0 ? row.size() : idEnd, "R" + QByteArray::number(i));
        text += row + "\n";
        ++lineOfRow;
        (cases[i].field == kRead ? readRows : refused) += 1;
        if (cases[i].field != kRead && firstRefusedLine == 0)
            firstRefusedLine = lineOfRow;
    }
    text += "\n[Sensor Bundle]\n";
    CSensorProject all;
    QString title;
    const CoreStatus status = all.ReadText(WriteFile("rows.dat", text), title);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(ToldIds(status), std::vector<UINT>{CSensorProject::kRowsNotReadMessage});
    EXPECT_TRUE(status.Text().startsWith(QStringLiteral("%1 rows of the sensor file were not read").arg(refused)));
    ASSERT_GT(refused, 20);
    EXPECT_EQ(status.Detail().count(QLatin1Char('\n')), 20);
    EXPECT_TRUE(status.Detail().startsWith(QStringLiteral("Line %1: the row has 9 fields").arg(firstRefusedLine)))
        << status.Detail().toStdString();
    EXPECT_TRUE(status.Detail().endsWith(QStringLiteral("\n...")));
    EXPECT_EQ(static_cast<int>(all.GetSensors().size()), readRows);

    // A long text is quoted by its first 40 characters.
    const QByteArray longText(5000, '7');
    const QString one = WriteFile("one.dat", "[Sensor List]\nA\t\t\t\t1\t7\t0\t" + longText + "x\n\n[Sensor Bundle]\n");
    CSensorProject q;
    const CoreStatus told = q.ReadText(one, title);
    EXPECT_EQ(told.Detail(), QStringLiteral("Line 2, field 8, \"%1...\": Enter a number.").arg(QString(40, QLatin1Char('7'))));
    EXPECT_TRUE(q.GetSensors().empty());
}

// Two IDs of 300 characters that differ only after the 255th are both
// refused for their length, neither cut nor taken for the other.
TEST_F(SensorDatabase, LongIdsAreRefusedNotCutIntoOne)
{
    const QByteArray stem(255, 'X');
    const QString path = WriteFile("long.dat", "[Sensor List]\n" + stem + QByteArray(45, 'a') + "\t\t\t\t1\t7\t0\t1\n" + stem +
                                                   QByteArray(45, 'b') + "\t\t\t\t1\t7\t0\t1\n\n[Sensor Bundle]\n");
    CSensorProject p;
    QString title;
    const CoreStatus status = p.ReadText(path, title);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(ToldIds(status), std::vector<UINT>{CSensorProject::kRowsNotReadMessage});
    EXPECT_TRUE(status.Text().startsWith(QStringLiteral("2 rows")));
    EXPECT_EQ(status.Detail().count(QStringLiteral("field 1,")), 2);
    EXPECT_TRUE(p.GetSensors().empty());
}

// A sensor whose value the reader would refuse, one no sensor can have,
// is not written: the export is refused with the sensor, the field and
// why, and the file stays.
TEST_F(SensorDatabase, ExportRefusesAValueTheImportWouldNotGiveBack)
{
    struct Case {
        SENSORINFO info;
        QString detail;
    };
    const Case cases[] = {
        {Info("L-5", 15, 1.0f, 0, -5.0f), QStringLiteral("field 8, \"-5\": Enter a number between 0 and 3.4028235e+38.")},
        {Info("Lnan", 7, 1.0f, 0, std::numeric_limits<float>::quiet_NaN()),
         QStringLiteral("field 8, \"nan\": Enter a number.")},
        {Info("Linf", 8, 1.0f, 0, std::numeric_limits<float>::infinity()),
         QStringLiteral("field 8, \"inf\": Enter a number.")},
        {Info("S-1", 7, -1.0f, 0, 1.0f), QStringLiteral("field 5, \"-1\": Enter a number between 1.4013e-45 and 3.4028235e+38.")},
        {Info("S0", 7, 0.0f, 0, 1.0f), QStringLiteral("field 5, \"0\": Enter a number between 1.4013e-45 and 3.4028235e+38.")},
        {Info("G5", 7, 1.0f, 5, 1.0f), QStringLiteral("field 7, \"5\": Enter an integer between 0 and 2.")},
        {Info("G-1", 7, 1.0f, -1, 1.0f), QStringLiteral("field 7, \"-1\": Enter an integer between 0 and 2.")},
    };
    const QByteArray before("#@old\r\n# x\r\n#\r\n[Sensor List]\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.strID.toStdString());
        CSensorProject p;
        p.AddSensor(Info("Good", 7, 1.0f, 0, 1.0f));
        ASSERT_NE(p.AddSensor(c.info), nullptr);
        const QString path = WriteFile("kept.dat", before);
        const CoreStatus written = p.WriteText(path, QStringLiteral("T"));
        EXPECT_EQ(written.id(), CSensorProject::kSensorValueNotWritableMessage);
        EXPECT_EQ(written.Text(), QStringLiteral("The sensor \"%1\" cannot be written: the sensor file would not read it "
                                                 "back (%2). Nothing was written.")
                                      .arg(c.info.strID, c.detail));
        EXPECT_EQ(ReadFile(path), before);
    }
}

// A database of sensors with a limit of 0 (no limit: a new sensor's, an
// older project's) and every G flag a sensor shows (0 and 2 "m/s2", 1
// "G") is exported whole and imported back as it was held, nothing told.
TEST_F(SensorDatabase, ExportWithALimitOfZeroImportsBackAsTheDatabase)
{
    CSensorProject p;
    SENSORINFO named = Info("A0", 7, 10.197162f, 0, 0.0f);
    named.strManufacturer = QStringLiteral("Acme");
    named.strModel = QStringLiteral("M 1");
    named.strSerialNumber = QStringLiteral("0042");
    const SENSORINFO sensors[] = {named,
                                  Info("A1", 7, 100.0f, 1, 0.0f),
                                  Info("A2", 7, 0.5f, 2, 300.0f),
                                  Info("A2zero", 7, 0.5f, 2, 0.0f),
                                  Info("M0", 15, 50.0f, 0, 0.0f),
                                  Info("H0", 8, 2.25f, 0, 0.0f),
                                  Info("H1", 8, 2.25f, 0, 1000.0f)};
    for (const SENSORINFO& s : sensors)
        ASSERT_NE(p.AddSensor(s), nullptr);
    const QString path = PathOf("zero.dat");
    const CoreStatus written = p.WriteText(path, QStringLiteral("T"));
    ASSERT_TRUE(written.ok()) << written.Text().toStdString();
    EXPECT_TRUE(ReadFile(path).contains("A0\tAcme\tM 1\t0042\t10.197162\t7\t0\t0\r\n"));
    EXPECT_TRUE(ReadFile(path).contains("A2\t\t\t\t0.5\t7\t2\t300\r\n"));

    CSensorProject q;
    QString title;
    const CoreStatus read = q.ReadText(path, title);
    ASSERT_TRUE(read.ok()) << read.Text().toStdString();
    EXPECT_TRUE(ToldIds(read).empty()) << read.Text().toStdString() << read.Detail().toStdString();
    ASSERT_EQ(SensorIds(q), SensorIds(p));
    for (const CSensor* s : p.GetSensors()) {
        const CSensor* back = q.FindSensor(s->GetID());
        ASSERT_NE(back, nullptr);
        const SENSORINFO& a = s->GetSensorInfo();
        const SENSORINFO& b = back->GetSensorInfo();
        SCOPED_TRACE(a.strID.toStdString());
        EXPECT_EQ(b.strManufacturer, a.strManufacturer);
        EXPECT_EQ(b.strModel, a.strModel);
        EXPECT_EQ(b.strSerialNumber, a.strSerialNumber);
        EXPECT_EQ(b.channel.nUnitCode, a.channel.nUnitCode);
        EXPECT_EQ(b.channel.nGFlag, a.channel.nGFlag);
        EXPECT_EQ(b.channel.fSensitivity, a.channel.fSensitivity);
        EXPECT_EQ(b.channel.fLimit, a.channel.fLimit);
    }
}

TEST_F(SensorDatabase, ReadsLineFeedFileWithoutHeader)
{
    const QString path = WriteFile("plain.dat",
                                   "[Sensor List]\n"
                                   "A1\t\t\t\t1.5\t7\t0\t1\n"
                                   "P1\t\t\t\t1\t9\t0\t1\n" // unit code 9: not loaded
                                   "A1\t\t\t\t3\t7\t0\t1\n" // duplicate: refused, the first wins
                                   "\n"
                                   "[Sensor Bundle]\n"
                                   "Bundle ID\n"
                                   "A-1\t7\tX1\tX2\tX3\tX4\tX5\tX6\tX7\tX8\tX9\n"
                                   "B-2\t8\tY1\tY1\tY2\n"
                                   "\n"
                                   "[Sensor Grouping]\n"
                                   "Group #\n"
                                   "1\tA-1 #3\tA-1 #x\t#2\tA-1\tB #1\tA-1  #9\tA-1 #8\n");
    CSensorProject p;
    QString title = QStringLiteral("kept");
    const CoreStatus status = p.ReadText(path, title);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(title, QStringLiteral("kept"));
    EXPECT_EQ(SensorIds(p), QStringList{QStringLiteral("A1")});
    EXPECT_FLOAT_EQ(p.FindSensor(QStringLiteral("A1"))->GetChannelInfo().fSensitivity, 1.5f);
    // The duplicate told by its ID, the row of unit code 9 named by its line.
    EXPECT_EQ(ToldIds(status),
              (std::vector<UINT>{CSensorProject::kDuplicateSensorMessage, CSensorProject::kRowsNotReadMessage}));
    ASSERT_EQ(status.FollowOn().size(), 1u);
    EXPECT_EQ(status.FollowOn().front().Detail(),
              QStringLiteral("Line 3, field 6, \"9\": no sensor kind has this unit code: 7 (accelerometer), 15 "
                             "(microphone) or 8 (hammer)"));

    // Of nine IDs the ninth is ignored; a repeated ID is taken once.
    EXPECT_EQ(BundleTexts(p), (QStringList{"A-1:7:X1,X2,X3,X4,X5,X6,X7,X8", "B-2:8:Y1,Y2"}));
    // "A-1 #3" is the third ID; "A-1 #x" and "A-1 #9" give no position of
    // the bundle, "#2" has no name, "A-1" no "#", "B" is no bundle.
    EXPECT_EQ(GroupTexts(p), QStringList{QStringLiteral("0=X3/7/2 6=X8/7/7")});
}

TEST_F(SensorDatabase, GroupingWrittenWith16ChannelsReadWith8)
{
    CSensorProject p;
    CSensorBundle* b = p.AddBundle(QStringLiteral("U"));
    for (int i = 0; i < 8; ++i)
        b->AddSensor(QStringLiteral("S%1").arg(i));
    CSensorGroup* g = p.InsertGroup(0);
    for (int i = 0; i < 8; ++i)
        g->AddMember(Member(b->GetSensorID(i), b->GetNumber(), i, i * 2)); // channels 0, 2, ..., 14
    const QString path = PathOf("wide.dat");
    ASSERT_TRUE(p.WriteText(path, QString()).ok());

    SetTestChannelCount(8);
    CSensorProject q;
    QString title;
    ASSERT_TRUE(q.ReadText(path, title).ok());
    EXPECT_EQ(GroupTexts(q), QStringList{QStringLiteral("0=S0/1/0 2=S1/1/1 4=S2/1/2 6=S3/1/3")});
}

TEST_F(SensorDatabase, FailedReadLeavesTheDatabaseAsItWas)
{
    CSensorProject p;
    p.AddSensor(Info("OLD", 7));
    p.AddBundle(QStringLiteral("B"))->AddSensor(QStringLiteral("OLD"));
    p.InsertGroup(0)->AddMember(Member(QStringLiteral("OLD"), 1, 0, 0));

    // The sensors read, then no "[Sensor Bundle]" line.
    const QString bad = WriteFile("bad.dat",
                                  "#@new title\r\n# x\r\n#\r\n[Sensor List]\r\n"
                                  "NEW\t\t\t\t1\t7\t0\t1\r\n"
                                  "\r\n"
                                  "[Bundles]\r\n");
    QString title = QStringLiteral("old title");
    EXPECT_FALSE(p.ReadText(bad, title).ok());
    EXPECT_EQ(title, QStringLiteral("old title"));
    EXPECT_EQ(SensorIds(p), QStringList{QStringLiteral("OLD")});
    EXPECT_EQ(BundleTexts(p), QStringList{QStringLiteral("B:1:OLD")});
    EXPECT_EQ(GroupTexts(p), QStringList{QStringLiteral("0=OLD/1/0")});

    EXPECT_FALSE(p.ReadText(PathOf("missing.dat"), title).ok());
    EXPECT_FALSE(p.ReadText(WriteFile("empty.dat", ""), title).ok());
    EXPECT_EQ(SensorIds(p), QStringList{QStringLiteral("OLD")});
}

// The reader shows nothing: its status tells the refused rows once; a
// file that cannot be read is told alone (its rows were not read), with
// the path, and why below it: the section and the line.
TEST_F(SensorDatabase, ReadTellsRefusedRowsAndFailureInItsStatus)
{
    const QByteArray rows = "[Sensor List]\n"
                            "A1\t\t\t\t1\t7\t0\t1\n"
                            "A1\t\t\t\t2\t7\t0\t1\n"
                            "M1\t\t\t\t3\t15\t0\t1\n"
                            "M1\t\t\t\t4\t7\t0\t1\n"
                            "\n";
    constexpr UINT kTaken = CSensorProject::kDuplicateSensorMessage;
    constexpr UINT kNotRead = CSensorProject::kSensorFileNotReadMessage;
    const struct {
        const char* name;
        QByteArray text;
        bool ok;
        std::vector<UINT> told;
        const char* why;
    } cases[] = {
        {"good.dat", rows + "[Sensor Bundle]\n", true, {kTaken}, ""},
        // Line 7 is "[Bundles]".
        {"cut.dat", rows + "[Bundles]\n", false, {kNotRead}, "The section [Sensor Bundle] was expected at line 7."},
        {"ended.dat", rows, false, {kNotRead}, "The file ends after line 6, before the section [Sensor Bundle]."},
        {"plain.dat", "[Sensor List]\nA1\t\t\t\t1\t7\t0\t1\n\n[Sensor Bundle]\n", true, {}, ""},
        {"empty.dat", "", false, {kNotRead}, "The file is empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSensorProject p;
        const QString path = WriteFile(c.name, c.text);
        QString title;
        const CoreStatus status = p.ReadText(path, title);
        EXPECT_EQ(status.ok(), c.ok);
        EXPECT_EQ(ToldIds(status), c.told);
        if (!c.told.empty() && c.told.front() == kTaken) {
            EXPECT_EQ(status.Detail(), QStringLiteral("2 rows were not read because their ID is taken already. "
                                                      "The IDs (2): A1, M1"));
        }
        if (!c.ok) {
            EXPECT_TRUE(status.Text().contains(path));
            EXPECT_EQ(status.Detail(), QString::fromLatin1(c.why));
        }
        EXPECT_TRUE(env.ui().Messages().empty()) << "the caller shows the status";
    }
    // A file that cannot be opened says so.
    CSensorProject p;
    QString title;
    const CoreStatus missing = p.ReadText(PathOf("missing.dat"), title);
    EXPECT_EQ(ToldIds(missing), std::vector<UINT>{kNotRead});
    EXPECT_EQ(missing.Detail(), QStringLiteral("The file cannot be opened or read."));
}

// Rows of IDs taken already are told in one message, whatever their
// number: how many rows, how many IDs, and the first five IDs in the
// order of the file; the first row of each ID wins.
TEST_F(SensorDatabase, RowsOfTakenIdsAreToldOnceWithTheIds)
{
    struct Case {
        const char* what;
        QByteArray rows;
        QString detail;
    };
    // 20,000 rows of one ID: the first is read, 19,999 are refused.
    QByteArray oneId;
    for (int i = 0; i < 20000; ++i)
        oneId += "S1\t\t\t\t" + QByteArray::number(i + 1) + "\t7\t0\t1\n";
    // Seven IDs, each twice, after their first rows: 7 refused rows.
    QByteArray sevenIds;
    for (int round = 0; round < 2; ++round)
        for (const char* id : {"G", "B", "F", "A", "E", "C", "D"})
            sevenIds += QByteArray(id) + "\t\t\t\t" + QByteArray::number(round + 1) + "\t7\t0\t1\n";
    // An ID of each folder's kind, repeated across folders.
    const QByteArray mixed = "M\t\t\t\t1\t15\t0\t1\nH\t\t\t\t1\t8\t0\t1\nH\t\t\t\t2\t7\t0\t1\nM\t\t\t\t2\t8\t0\t1\n";
    const Case cases[] = {
        {"one ID", oneId, QStringLiteral("19999 rows were not read because their ID is taken already. The IDs (1): S1")},
        {"seven IDs",
         sevenIds,
         QStringLiteral("7 rows were not read because their ID is taken already. The IDs (7): G, B, F, A, E, ...")},
        {"across folders", mixed,
         QStringLiteral("2 rows were not read because their ID is taken already. The IDs (2): H, M")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteFile("taken.dat", "[Sensor List]\n" + c.rows + "\n[Sensor Bundle]\n");
        CSensorProject p;
        QString title;
        const CoreStatus status = p.ReadText(path, title);
        EXPECT_TRUE(status.ok());
        EXPECT_EQ(ToldIds(status), std::vector<UINT>{CSensorProject::kDuplicateSensorMessage});
        EXPECT_EQ(status.Text(), QStringLiteral("A sensor with this ID already exists."));
        EXPECT_EQ(status.Detail(), c.detail);
    }
    // The first row of each ID was read.
    CSensorProject p;
    QString title;
    EXPECT_TRUE(p.ReadText(WriteFile("taken.dat", "[Sensor List]\n" + sevenIds + "\n[Sensor Bundle]\n"), title).ok());
    EXPECT_EQ(p.GetSensors().size(), 7u);
    EXPECT_FLOAT_EQ(p.FindSensor(QStringLiteral("G"))->GetChannelInfo().fSensitivity, 1.0f);
}

// An ID is taken when any element below the database has it as its name,
// letter case counting: a folder's name too, but not the database's own;
// a row skipped for its unit code takes no ID.
TEST_F(SensorDatabase, AnIdIsTakenByAnyElementBelowTheDatabase)
{
    const QByteArray rows = "[Sensor List]\n"
                            "Accelerometer\t\t\t\t1\t15\t0\t1\n" // a folder's name
                            "Sensor Project\t\t\t\t1\t8\t0\t1\n" // the database's own name
                            "a1\t\t\t\t1\t7\t0\t1\n"
                            "A1\t\t\t\t2\t7\t0\t1\n"
                            "X\t\t\t\t1\t9\t0\t1\n" // no folder for unit code 9
                            "X\t\t\t\t2\t7\t0\t1\n"
                            "\t\t\t\t1\t8\t0\t1\n"
                            "\t\t\t\t2\t15\t0\t1\n"
                            "a1\t\t\t\t3\t15\t0\t1\n"
                            "\n[Sensor Bundle]\n";
    CSensorProject p;
    QString title;
    const CoreStatus status = p.ReadText(WriteFile("taken.dat", rows), title);
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(ToldIds(status),
              (std::vector<UINT>{CSensorProject::kDuplicateSensorMessage, CSensorProject::kRowsNotReadMessage}));
    EXPECT_EQ(status.Detail(), QStringLiteral("3 rows were not read because their ID is taken already. "
                                              "The IDs (3): Accelerometer, , a1"));
    EXPECT_EQ(SensorIds(p), (QStringList{QStringLiteral("a1"), QStringLiteral("A1"), QStringLiteral("X"),
                                         QStringLiteral("Sensor Project"), QString()}));
    EXPECT_FLOAT_EQ(p.FindSensor(QStringLiteral("X"))->GetChannelInfo().fSensitivity, 2.0f);
    EXPECT_FLOAT_EQ(p.FindSensor(QStringLiteral("a1"))->GetChannelInfo().fSensitivity, 1.0f);
    EXPECT_EQ(p.GetMicrophoneFolder()->GetChildCount(), 0);
}

TEST_F(SensorDatabase, SuccessfulReadReplacesEverything)
{
    CSensorProject p;
    p.AddSensor(Info("OLD", 7));
    p.AddBundle(QStringLiteral("B"));
    p.InsertGroup(0);
    CMElement* folder = p.GetAccelerometerFolder();
    const QString path = WriteFile("new.dat", "[Sensor List]\nNEW\t\t\t\t1\t7\t0\t1\n\n[Sensor Bundle]\n");
    QString title;
    ASSERT_TRUE(p.ReadText(path, title).ok());
    EXPECT_EQ(SensorIds(p), QStringList{QStringLiteral("NEW")});
    EXPECT_EQ(p.GetAccelerometerFolder(), folder); // the folders stay
    EXPECT_EQ(p.FindSensor(QStringLiteral("NEW"))->GetOwner(), folder);
    EXPECT_EQ(p.GetBundleCount(), 0);
    EXPECT_EQ(p.GetGroupCount(), 0);
}

TEST_F(SensorDatabase, WriteToAnUnwritablePlaceFails)
{
    CSensorProject p;
    EXPECT_FALSE(p.WriteText(PathOf("no-such-folder/x.dat"), QString()).ok());
}

} // namespace
