// The sensor window: one window at a time, the lists of the three kinds,
// deleting, editing and entering sensors through the property dialog, and
// the sensor file's import and export.
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuStdData.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/ExperimentShell.h"
#include "core/project/DataFileReaders.h"
#include "core/project/SyntheticRunUp.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectFolders.h"
#include "gui/planning/DlgSensorProperty.h"
#include "gui/planning/SensorWindow.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgProgress.h"
#include "core/channels/SensorProperties.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/Progress.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

SENSORINFO Sensor(const char* id, int unitCode, float sensitivity, float limit, int gFlag = 0)
{
    SENSORINFO info = SENSORINFO::NewSensor();
    info.strID = QString::fromLatin1(id);
    info.strManufacturer = QStringLiteral("Maker");
    info.strModel = QStringLiteral("M1");
    info.strSerialNumber = QStringLiteral("S1");
    info.channel.nUnitCode = unitCode;
    info.channel.fSensitivity = sensitivity;
    info.channel.fLimit = limit;
    info.channel.nGFlag = gFlag;
    return info;
}

QStringList Column0(const CSensorListCtrl* list)
{
    QStringList ids;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        ids << list->topLevelItem(i)->text(0);
    return ids;
}

// A progress that presses the Cancel of the open progress window once its
// text was set to one text so many times: the press waits among the events
// until something runs them, as one made while a file is being written.
class PressCancelAtText : public CRecordingProgressSink {
public:
    void SetText(const QString& t) override
    {
        CRecordingProgressSink::SetText(t);
        if (text.isEmpty() || t != text || ++m_seen != times)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<CDlgProgress*>(w); window && window->isVisible()) {
                QPushButton* cancel = window->CancelButton();
                QMetaObject::invokeMethod(cancel, [cancel] { cancel->click(); }, Qt::QueuedConnection);
                ++pressed;
            }
    }

    QString text;
    int times = 0;
    int pressed = 0;

private:
    int m_seen = 0;
};

// A progress that reports a cancel once its text was set to one text so
// many times (none without a text).
class CancelAtText : public CRecordingProgressSink {
public:
    void SetText(const QString& t) override
    {
        CRecordingProgressSink::SetText(t);
        if (!text.isEmpty() && t == text)
            ++m_seen;
    }
    bool IsCancelled() const override { return times > 0 && m_seen >= times; }

    QString text;
    int times = 0;

private:
    int m_seen = 0;
};

// A sensor window over a database of three accelerometers, a microphone
// and a hammer, with the project document it belongs to.
class SensorWindow : public ::testing::Test {
protected:
    SensorWindow()
    {
        project = doc.GetProject()->GetSensorProject();
        project->AddSensor(Sensor("ACC1", 7, 10.2f, 490.0f));
        project->AddSensor(Sensor("ACC2", 7, 100.0f, 50.0f, 1));
        project->AddSensor(Sensor("ACC3", 7, 5.0f, 100.0f));
        project->AddSensor(Sensor("MIC1", 15, 50.0f, 140.0f));
        project->AddSensor(Sensor("HAM1", 8, 2.25f, 2200.0f));
        frame.GetDocument()->SetSensorProject(project);
        frame.GetDocument()->SetProjectDocument(&doc);
        frame.GetView()->OnInitialUpdate();
        frame.GetDocument()->UpdateAllViews();
    }
    CSensorListView* view() { return frame.GetView(); }
    CSensorListCtrl* list(int tab) { return view()->List(tab); }
    void Select(int tab, std::initializer_list<int> rows)
    {
        view()->SetActiveTab(tab);
        list(tab)->clearSelection();
        for (int r : rows)
            list(tab)->topLevelItem(r)->setSelected(true);
    }

    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CScopedHook open = InstallHook(SetOpenProjectDocumentLink, &doc);
    CSensorProject* project = nullptr;
    CSensorFrame frame;
};

TEST_F(SensorWindow, ListsFollowTheKindsWithTheirColumns)
{
    ASSERT_EQ(view()->Tabs()->count(), 3);
    EXPECT_EQ(view()->Tabs()->tabText(0), ResString(CSensorProject::kAccelerometerFolderName));
    EXPECT_EQ(view()->Tabs()->tabText(1), ResString(CSensorProject::kMicrophoneFolderName));
    EXPECT_EQ(view()->Tabs()->tabText(2), ResString(CSensorProject::kHammerFolderName));
    EXPECT_EQ(Column0(list(0)), (QStringList{"ACC1", "ACC2", "ACC3"}));
    EXPECT_EQ(Column0(list(1)), (QStringList{"MIC1"}));
    EXPECT_EQ(Column0(list(2)), (QStringList{"HAM1"}));

    const QTreeWidgetItem* header = list(0)->headerItem();
    const QStringList titles{"Sensor ID", "Manufacturer", "Model", "Serial #", "Sensitivity", "Unit", "Limit"};
    ASSERT_EQ(header->columnCount(), 7);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(header->text(c), titles[c]);
    EXPECT_EQ(list(0)->columnWidth(0), 100);
    EXPECT_EQ(list(0)->columnWidth(6), 60);

    // The unit follows the unit code and the G flag; the limit is "%g".
    EXPECT_EQ(list(0)->topLevelItem(0)->text(5), QStringLiteral("mV/m/s2"));
    EXPECT_EQ(list(0)->topLevelItem(1)->text(5), QStringLiteral("mV/G"));
    EXPECT_EQ(list(0)->topLevelItem(1)->text(6), QStringLiteral("50"));
    EXPECT_EQ(list(1)->topLevelItem(0)->text(5), QStringLiteral("mV/Pa"));
    EXPECT_EQ(list(2)->topLevelItem(0)->text(5), QStringLiteral("mV/N"));
    EXPECT_EQ(list(2)->topLevelItem(0)->text(6), QStringLiteral("2200"));
    // The row's image is the sensor's kind.
    EXPECT_EQ(list(1)->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 2);
}

// The sensitivity shows with three decimals where they read back as the
// sensitivity held, else as the float it is: the smallest float above 0
// shows as itself, not as "0.000".
TEST_F(SensorWindow, TheSensitivityShowsTheValueHeld)
{
    project->AddSensor(Sensor("ACC4", 7, std::numeric_limits<float>::denorm_min(), 490.0f));
    project->AddSensor(Sensor("ACC5", 7, 0.0123456f, 490.0f));
    frame.GetDocument()->UpdateAllViews();
    const std::pair<const char*, const char*> cases[] = {
        {"ACC1", "10.200"}, {"ACC3", "5.000"}, {"ACC4", "1.4013e-45"}, {"ACC5", "0.0123456"}};
    for (const auto& [id, shown] : cases) {
        const QList<QTreeWidgetItem*> rows = list(0)->findItems(QString::fromLatin1(id), Qt::MatchExactly, 0);
        ASSERT_EQ(rows.size(), 1) << id;
        EXPECT_EQ(rows[0]->text(4), QString::fromLatin1(shown)) << id;
    }
}

TEST_F(SensorWindow, EveryCellIsWideEnoughForItsText)
{
    // Texts wider than the columns' own widths (60 pixels for all but the
    // ID): the unit per G or per m/s2, a long maker and model.
    SENSORINFO wide = Sensor("ACC-LONG-IDENTIFIER-0001", 7, 1234.5678f, 123456.0f);
    wide.strManufacturer = QStringLiteral("Precision Transducers International");
    wide.strModel = QStringLiteral("Triaxial 356A45/NC");
    wide.strSerialNumber = QStringLiteral("SN-2024-000123");
    project->AddSensor(wide);
    frame.GetDocument()->UpdateAllViews();
    CSensorListCtrl* accelerometers = list(0);
    ASSERT_EQ(accelerometers->topLevelItemCount(), 4);
    const QFontMetrics metrics(accelerometers->font());
    // The text is drawn inside the item's margins on either side; the first
    // column also holds the kind's image.
    const int textMargin = accelerometers->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, accelerometers) + 1;
    for (int c = 0; c < CSensorListCtrl::ColumnCount; ++c) {
        const int image = c == 0 ? accelerometers->iconSize().width() + textMargin : 0;
        for (int r = 0; r < accelerometers->topLevelItemCount(); ++r) {
            const QString text = accelerometers->topLevelItem(r)->text(c);
            EXPECT_GE(accelerometers->columnWidth(c), metrics.horizontalAdvance(text) + 2 * textMargin + image)
                << c << " \"" << text.toStdString() << "\"";
        }
    }
    // A narrow column keeps its own width.
    EXPECT_EQ(list(2)->columnWidth(6), 60);
}

TEST_F(SensorWindow, DeletingTwoSelectedRowsDeletesBothAfterTheQuestion)
{
    Select(0, {0, 2});
    env.ui().QueueAnswer(IDNO);
    frame.ExecuteCommand(SensorWindowCmd::DeleteSensors);
    EXPECT_EQ(Column0(list(0)).size(), 3) << "No keeps every sensor";
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(SensorWindowIds::ConfirmDelete));

    Select(0, {0, 2});
    env.ui().QueueAnswer(IDYES);
    frame.ExecuteCommand(SensorWindowCmd::DeleteSensors);
    EXPECT_EQ(project->FindSensor(QStringLiteral("ACC1")), nullptr);
    EXPECT_EQ(project->FindSensor(QStringLiteral("ACC3")), nullptr);
    EXPECT_NE(project->FindSensor(QStringLiteral("ACC2")), nullptr);
    EXPECT_EQ(Column0(list(0)), (QStringList{"ACC2"}));
    EXPECT_EQ(Column0(list(1)), (QStringList{"MIC1"})) << "other tabs keep their sensors";
    EXPECT_TRUE(doc.IsModified());

    // Without a selection nothing is asked.
    env.ui().Clear();
    list(0)->clearSelection();
    frame.ExecuteCommand(SensorWindowCmd::DeleteSensors);
    EXPECT_TRUE(env.ui().Calls().empty());
}

TEST_F(SensorWindow, EditingASensorStoredPerGStoresItPerMetrePerSecondSquared)
{
    bool ran = false;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        auto& dlg = dynamic_cast<CDlgSensorProperty&>(d);
        ran = true;
        // Type 0 (per G), its list disabled; 100 mV/G and 50 G shown.
        EXPECT_EQ(dlg.TypeList()->currentIndex(), 0);
        EXPECT_FALSE(dlg.TypeList()->isEnabled());
        EXPECT_FALSE(dlg.GToggle()->isEnabled()) << "the toggle serves sensitivities per m/s2";
        EXPECT_EQ(dlg.SensitivityEdit()->text(), QStringLiteral("100"));
        dlg.ModelEdit()->setText(QStringLiteral("M2"));
        dlg.accept();
        return dlg.result();
    });
    Select(0, {1});
    frame.ExecuteCommand(SensorWindowCmd::EditSensor);
    ASSERT_TRUE(ran);
    const CSensor* s = project->FindSensor(QStringLiteral("ACC2"));
    ASSERT_NE(s, nullptr);
    // 100 / 9.80665 = 10.19716 mV/(m/s2); 50 * 9.80665 = 490.3325 m/s2.
    EXPECT_NEAR(s->GetChannelInfo().fSensitivity, 10.19716, 1e-4);
    EXPECT_NEAR(s->GetChannelInfo().fLimit, 490.3325, 1e-3);
    EXPECT_EQ(s->GetChannelInfo().nGFlag, 0);
    EXPECT_EQ(s->GetSensorInfo().strModel, QStringLiteral("M2"));
    EXPECT_EQ(list(0)->topLevelItem(1)->text(5), QStringLiteral("mV/m/s2"));
    EXPECT_TRUE(doc.IsModified());
}

// The distinct colours of the part of a row's first cell right of its icon.
static int ColoursRightOfTheIcon(CSensorListCtrl* list, int row)
{
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    const QImage image = list->viewport()->grab(cell.adjusted(22, 2, -2, -2)).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST_F(SensorWindow, ASelectedRowKeepsItsTextVisibleAfterItsPropertiesAreCancelled)
{
    frame.resize(800, 400);
    frame.show();
    const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        d.reject();
        return d.result();
    });
    Select(0, {1});
    frame.ExecuteCommand(SensorWindowCmd::EditSensor);
    QCoreApplication::processEvents();
    ASSERT_TRUE(list(0)->topLevelItem(1)->isSelected());
    EXPECT_EQ(list(0)->topLevelItem(1)->text(0), QStringLiteral("ACC2"));
    // Drawn text brings the anti-aliased shades of its glyphs; a blank
    // cell has its fill alone.
    EXPECT_GT(ColoursRightOfTheIcon(list(0), 1), 3) << "the selected row's ID is drawn";
    EXPECT_GT(ColoursRightOfTheIcon(list(0), 0), 3) << "an unselected row's ID is drawn";
}

TEST_F(SensorWindow, EditingRefusesAnIdAnotherSensorHolds)
{
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        auto& dlg = dynamic_cast<CDlgSensorProperty&>(d);
        dlg.IdEdit()->setText(QStringLiteral("MIC1"));
        dlg.accept();
        return dlg.result();
    });
    Select(0, {0});
    frame.ExecuteCommand(SensorWindowCmd::EditSensor);
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(CSensorProject::kDuplicateSensorMessage));
    ASSERT_NE(project->FindSensor(QStringLiteral("ACC1")), nullptr) << "the sensor keeps its ID";
    EXPECT_EQ(project->FindSensor(QStringLiteral("MIC1"))->GetUnitCode(), 15);
    EXPECT_FALSE(doc.IsModified());
}

// An ID with a tab or a line break is refused where it is typed, in a new
// sensor and in an edit: said, the ID field selected, nothing stored.
TEST_F(SensorWindow, AnIdWithATabOrALineBreakIsRefusedWhereItIsTyped)
{
    CSensorIdProposer proposer;
    const CScopedHook idProposer = InstallHook(&CDlgSensorProperty::SetIdProposer, &proposer);
    view()->SetActiveTab(1);
    frame.ExecuteCommand(SensorWindowCmd::NewSensor);
    CDlgSensorProperty* dlg = view()->PropertyDialog();
    ASSERT_NE(dlg, nullptr);
    const std::pair<QString, QString> typed[] = {{QStringLiteral("M\tX"), QStringLiteral("M\\tX")},
                                                 {QStringLiteral("M\nX"), QStringLiteral("M\\nX")}};
    for (const auto& [id, shown] : typed) {
        env.ui().Clear();
        dlg->IdEdit()->setText(id);
        dlg->LimitEdit()->setText(QStringLiteral("140"));
        dlg->accept();
        EXPECT_EQ(env.ui().Messages(),
                  std::vector<QString>{FormatResString(SensorPropertyIds::IdHoldsControlCharacter, {shown})});
        EXPECT_EQ(project->GetSensors().size(), 5u);
        EXPECT_EQ(view()->PropertyDialog(), dlg) << "the dialog stays";
        EXPECT_EQ(dlg->IdEdit()->selectedText(), dlg->IdEdit()->text());
    }
    dlg->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    env.ui().Clear();
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        auto& edit = dynamic_cast<CDlgSensorProperty&>(d);
        edit.IdEdit()->setText(QStringLiteral("ACC1\r\n"));
        edit.accept();
        return edit.result();
    });
    Select(0, {0});
    frame.ExecuteCommand(SensorWindowCmd::EditSensor);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(SensorPropertyIds::IdHoldsControlCharacter,
                                                                         {QStringLiteral("ACC1\\r\\n")})});
    EXPECT_NE(project->FindSensor(QStringLiteral("ACC1")), nullptr) << "the sensor keeps its ID";
    EXPECT_FALSE(doc.IsModified());
}

// A manufacturer, model or serial number with a tab or a line break, or
// an ID or text longer than the sensor file keeps, is refused on OK with
// the field named, which takes the focus with its text selected; nothing
// is added, and the export of the database goes on being possible.
TEST_F(SensorWindow, ATextTheSensorFileCannotKeepIsRefusedWhereItIsTyped)
{
    CSensorIdProposer proposer;
    const CScopedHook idProposer = InstallHook(&CDlgSensorProperty::SetIdProposer, &proposer);
    view()->SetActiveTab(1);
    frame.ExecuteCommand(SensorWindowCmd::NewSensor);
    CDlgSensorProperty* dlg = view()->PropertyDialog();
    ASSERT_NE(dlg, nullptr);
    const QString tooLong(256, QLatin1Char('9'));
    struct Case {
        QLineEdit* edit;
        QString typed;
        const char* label;
        QString quoted;
    };
    const Case cases[] = {
        {dlg->ManufacturerEdit(), QStringLiteral("Mk\tX"), "Manufacturer", QStringLiteral("Mk\\tX")},
        {dlg->ModelEdit(), QStringLiteral("M\r\n1"), "Model", QStringLiteral("M\\r\\n1")},
        {dlg->SerialEdit(), tooLong, "Serial #", QString(40, QLatin1Char('9')) + QStringLiteral("...")},
        {dlg->IdEdit(), QString(256, QLatin1Char('M')), "Sensor ID", QString(40, QLatin1Char('M')) + QStringLiteral("...")},
    };
    for (const Case& c : cases) {
        env.ui().Clear();
        dlg->IdEdit()->setText(QStringLiteral("MIC9"));
        dlg->ManufacturerEdit()->setText(QStringLiteral("Maker"));
        dlg->ModelEdit()->setText(QStringLiteral("M1"));
        dlg->SerialEdit()->setText(QStringLiteral("S1"));
        dlg->LimitEdit()->setText(QStringLiteral("140"));
        c.edit->setText(c.typed);
        dlg->accept();
        EXPECT_EQ(env.ui().Messages(),
                  std::vector<QString>{FormatResString(SensorPropertyIds::TextNotKept,
                                                       {QString::fromLatin1(c.label), c.quoted, 255, 255})})
            << c.label;
        EXPECT_EQ(project->GetSensors().size(), 5u) << c.label;
        EXPECT_EQ(c.edit->selectedText(), c.typed) << c.label;
    }
    // 255 characters are kept.
    env.ui().Clear();
    dlg->IdEdit()->setText(QStringLiteral("MIC9"));
    dlg->SerialEdit()->setText(QString(255, QLatin1Char('9')));
    dlg->accept();
    EXPECT_TRUE(env.ui().Messages().empty());
    ASSERT_NE(project->FindSensor(QStringLiteral("MIC9")), nullptr);
    dlg->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("sensors.dat"));
    EXPECT_TRUE(project->WriteText(path, QStringLiteral("T")).ok());
}

// A sensor that an older project holds with a tab in its ID cannot be
// written to the sensor file: the export says which, and writes nothing.
TEST_F(SensorWindow, AnExportThatWouldLoseASensorIsRefusedAndSaid)
{
    SENSORINFO odd = Sensor("", 15, 50.0f, 140.0f);
    odd.strID = QStringLiteral("MIC\t2");
    ASSERT_NE(project->AddSensor(odd), nullptr);
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("sensors.dat"));
    env.ui().QueueFiles({path});
    EXPECT_EQ(frame.GetDocument()->OnFileSave(), 0);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(CSensorProject::kSensorNotWritableMessage,
                                                                         {QStringLiteral("MIC\\t2")})});
    EXPECT_FALSE(QFile::exists(path));
}

// The G toggle converts what the fields show: a sensitivity it cannot read
// as a number, or one not above 0, is refused there with the field's one
// range (the floats above 0), the toggle and the values staying as they
// were; one it reads is converted.
TEST(SensorPropertyDialog, TheGToggleConvertsTheNumberShownOrRefusesTheText)
{
    testing_support::TestEnvironment env;
    const QString number = QStringLiteral("Enter a number.");
    const QString floats = QStringLiteral("Enter a number between 1.4013e-45 and 3.4028235e+38.");
    const struct {
        const char* typed;
        float read;             // the float the text is, when it is taken
        const QString* refusal; // null: taken
    } cases[] = {
        {"12abc", 0.0f, &number}, {"1,5", 0.0f, &number},    {"", 0.0f, &number},
        {",", 0.0f, &number},     {"0x10", 0.0f, &number},   {"inf", 0.0f, &number},
        {"-1e308", 0.0f, &floats}, {"0", 0.0f, &floats},      {"-2", 0.0f, &floats},
        {"1e39", 0.0f, &floats},   {"1e3", 1000.0f, nullptr}, {" 2.5 ", 2.5f, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CDlgSensorProperty dlg(0, nullptr, 0, 1);
        SensorDialogValues v;
        v.nTypeIndex = 1; // per m/s2
        v.strID = QStringLiteral("ACC9");
        v.fSensitivity = 10.0f;
        v.fLimit = 490.0f;
        dlg.SetValues(v);
        dlg.OnInitDialog();
        ASSERT_TRUE(dlg.GToggle()->isEnabled());
        dlg.SensitivityEdit()->setText(QString::fromLatin1(c.typed));
        env.ui().Clear();
        dlg.GToggle()->click();
        if (c.refusal) {
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{*c.refusal});
            EXPECT_FALSE(dlg.GToggle()->isChecked());
            EXPECT_EQ(dlg.Values().nTypeIndex, 1);
            EXPECT_EQ(dlg.Values().fSensitivity, 10.0f);
            EXPECT_EQ(dlg.SensitivityEdit()->text(), QString::fromLatin1(c.typed));
            continue;
        }
        // Per g: the value per m/s2 times 9.80665, the limit divided by it.
        EXPECT_TRUE(env.ui().Messages().empty());
        EXPECT_TRUE(dlg.GToggle()->isChecked());
        EXPECT_EQ(dlg.Values().nTypeIndex, 0);
        EXPECT_EQ(dlg.Values().fSensitivity, static_cast<float>(c.read * 9.80665));
        EXPECT_EQ(dlg.Values().fLimit, static_cast<float>(490.0f / 9.80665));
        // What the fields show reads back as the values held.
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.Values().fSensitivity, static_cast<float>(c.read * 9.80665));
        EXPECT_EQ(dlg.Values().fLimit, static_cast<float>(490.0f / 9.80665));
    }
}

// A toggle whose conversion takes a value the fields hold beyond the float
// range ("inf") or to 0 (which OK then refused) is refused with the reason;
// the unit, the values and the texts of the fields stay as they were.
TEST(SensorPropertyDialog, AGToggleWhoseConversionLeavesTheFieldsRangeIsRefusedAndLeavesThem)
{
    testing_support::TestEnvironment env;
    const QString lowest = QStringLiteral("1.4013e-45");
    const QString highest = QStringLiteral("3.4028235e+38");
    const struct {
        bool first;          // toggled once to per G before the typing
        const char* sensitivity;
        const char* limit;
        UINT refusal;
        const char* value;
        const char* becomes;
    } cases[] = {
        {false, "3.4028235e38", "490", SensorPropertyIds::SensitivityNotConverted, "3.4028235e+38", "inf"},
        {false, "10", "1e-45", SensorPropertyIds::LimitNotConverted, "1.4013e-45", "0"},
        {true, "10", "3.4028235e38", SensorPropertyIds::LimitNotConverted, "3.4028235e+38", "inf"},
        {true, "1e-45", "50", SensorPropertyIds::SensitivityNotConverted, "1.4013e-45", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sensitivity);
        CDlgSensorProperty dlg(0, nullptr, 0, 1);
        SensorDialogValues v;
        v.nTypeIndex = 1; // per m/s2
        v.strID = QStringLiteral("ACC9");
        v.fSensitivity = 10.0f;
        v.fLimit = 490.0f;
        dlg.SetValues(v);
        dlg.OnInitDialog();
        if (c.first)
            dlg.GToggle()->click();
        const SensorDialogValues before = dlg.Values();
        const bool checked = dlg.GToggle()->isChecked();
        dlg.SensitivityEdit()->setText(QString::fromLatin1(c.sensitivity));
        dlg.LimitEdit()->setText(QString::fromLatin1(c.limit));
        env.ui().Clear();
        dlg.GToggle()->click();
        EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{FormatResString(
                                           c.refusal, {QString::fromLatin1(c.value), QString::fromLatin1(c.becomes),
                                                       lowest, highest})}));
        EXPECT_EQ(dlg.GToggle()->isChecked(), checked);
        EXPECT_EQ(dlg.Values().nTypeIndex, before.nTypeIndex);
        EXPECT_EQ(dlg.Values().fSensitivity, before.fSensitivity);
        EXPECT_EQ(dlg.Values().fLimit, before.fLimit);
        EXPECT_EQ(dlg.SensitivityEdit()->text(), QString::fromLatin1(c.sensitivity));
        EXPECT_EQ(dlg.LimitEdit()->text(), QString::fromLatin1(c.limit));
    }
}

TEST_F(SensorWindow, GToggleShowsTheValuesPerGAndBack)
{
    const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        auto& dlg = dynamic_cast<CDlgSensorProperty&>(d);
        EXPECT_EQ(dlg.TypeList()->currentIndex(), 1);
        EXPECT_TRUE(dlg.GToggle()->isEnabled());
        dlg.GToggle()->click();
        // 10.2 * 9.80665 = 100.02783; 490 / 9.80665 = 49.96610.
        EXPECT_EQ(dlg.Values().nTypeIndex, 0);
        EXPECT_NEAR(dlg.Values().fSensitivity, 100.02783, 1e-3);
        EXPECT_NEAR(dlg.Values().fLimit, 49.96610, 1e-3);
        EXPECT_EQ(dlg.TypeList()->currentIndex(), 0);
        dlg.GToggle()->click();
        EXPECT_EQ(dlg.Values().nTypeIndex, 1);
        EXPECT_NEAR(dlg.Values().fSensitivity, 10.2, 1e-3);
        dlg.reject();
        return dlg.result();
    });
    Select(0, {0});
    frame.ExecuteCommand(SensorWindowCmd::EditSensor);
    EXPECT_FLOAT_EQ(project->FindSensor(QStringLiteral("ACC1"))->GetChannelInfo().fSensitivity, 10.2f)
        << "Cancel changes nothing";
}

TEST_F(SensorWindow, NewSensorDialogStartsWithTheTypeOfTheTabAndAddsEachOk)
{
    CSensorIdProposer proposer;
    const CScopedHook idProposer = InstallHook(&CDlgSensorProperty::SetIdProposer, &proposer);
    view()->SetActiveTab(2);
    frame.ExecuteCommand(SensorWindowCmd::NewSensor);
    CDlgSensorProperty* dlg = view()->PropertyDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->TypeList()->currentIndex(), 3);
    EXPECT_EQ(dlg->TypeList()->currentText(), QStringLiteral("mV/N   (Hammer)"));
    EXPECT_EQ(dlg->SensitivityEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dlg->IdEdit()->text(), QStringLiteral("Sensor1"));
    EXPECT_EQ(dlg->OkButton()->text(), ResString(CDlgSensorProperty::kAddButtonText));

    // A second command while it is open does nothing.
    frame.ExecuteCommand(SensorWindowCmd::NewSensor);
    EXPECT_EQ(view()->PropertyDialog(), dlg);

    // A limit of 0 is refused with the field's one range; nothing is added
    // and the dialog stays.
    dlg->LimitEdit()->setText(QStringLiteral("0"));
    dlg->accept();
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], QStringLiteral("Enter a number between 1.4013e-45 and 3.4028235e+38."));
    EXPECT_EQ(project->FindSensor(QStringLiteral("Sensor1")), nullptr);
    EXPECT_EQ(view()->PropertyDialog(), dlg);

    // An accelerometer entered per G: 100 mV/G with a limit of 50 G.
    dlg->TypeList()->setCurrentIndex(0);
    dlg->SensitivityEdit()->setText(QStringLiteral("100"));
    dlg->LimitEdit()->setText(QStringLiteral("50"));
    dlg->accept();
    const CSensor* s = project->FindSensor(QStringLiteral("Sensor1"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetUnitCode(), 7);
    EXPECT_NEAR(s->GetChannelInfo().fSensitivity, 10.19716, 1e-4);
    EXPECT_NEAR(s->GetChannelInfo().fLimit, 490.3325, 1e-3);
    EXPECT_EQ(s->GetChannelInfo().nGFlag, 0);
    // The new sensor is shown selected on its tab; the next ID is proposed.
    EXPECT_EQ(view()->ActiveTab(), 0);
    ASSERT_EQ(list(0)->selectedItems().size(), 1);
    EXPECT_EQ(list(0)->selectedItems()[0]->text(0), QStringLiteral("Sensor1"));
    EXPECT_EQ(dlg->IdEdit()->text(), QStringLiteral("Sensor2"));
    EXPECT_EQ(view()->PropertyDialog(), dlg);

    // Cancel closes it; the next command makes a new one.
    dlg->reject();
    EXPECT_EQ(view()->PropertyDialog(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view()->SetActiveTab(1);
    frame.ExecuteCommand(SensorWindowCmd::NewSensor);
    ASSERT_NE(view()->PropertyDialog(), nullptr);
    EXPECT_EQ(view()->PropertyDialog()->TypeList()->currentIndex(), 2);
    EXPECT_EQ(view()->PropertyDialog()->IdEdit()->text(), QStringLiteral("Sensor3"));
}

// New Sensor per G: a sensitivity or limit whose value per m/s2 would leave
// its field's range (1e-45 mV/G becomes 0 mV/(m/s2), 3.4e38 G becomes
// inf m/s2) is refused on OK with the range, as the import list refuses
// it; the field takes the focus, nothing is added, the dialog stays, and
// the database goes on being written whole to the sensor file.
TEST_F(SensorWindow, ANewSensorPerGWhoseValuesLeaveTheirRangeIsRefusedWithTheRange)
{
    CSensorIdProposer proposer;
    const CScopedHook idProposer = InstallHook(&CDlgSensorProperty::SetIdProposer, &proposer);
    view()->SetActiveTab(0);
    frame.ExecuteCommand(SensorWindowCmd::NewSensor);
    CDlgSensorProperty* dlg = view()->PropertyDialog();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->TypeList()->currentIndex(), 0) << "per G";
    const struct {
        const char* sensitivity;
        const char* limit;
        QLineEdit* edit;
        QString said;
    } cases[] = {
        {"1e-45", "50", dlg->SensitivityEdit(),
         QStringLiteral("The sensor \"Sensor1\" cannot be taken: its sensitivity 1.4013e-45 mV/G would become 0 "
                        "mV/(m/s2), and a sensitivity is a number from 1.4013e-45 to 3.4028235e+38.")},
        {"100", "3.4e38", dlg->LimitEdit(),
         QStringLiteral("The sensor \"Sensor1\" cannot be taken: its limit 3.4e+38 G would become inf m/s2, and a "
                        "limit is a number from 1.4013e-45 to 3.4028235e+38.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        env.ui().Clear();
        dlg->SensitivityEdit()->setText(QString::fromLatin1(c.sensitivity));
        dlg->LimitEdit()->setText(QString::fromLatin1(c.limit));
        dlg->accept();
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{c.said});
        EXPECT_EQ(project->GetSensors().size(), 5u);
        EXPECT_EQ(project->FindSensor(QStringLiteral("Sensor1")), nullptr);
        EXPECT_EQ(view()->PropertyDialog(), dlg) << "the dialog stays";
        EXPECT_EQ(dlg->IdEdit()->text(), QStringLiteral("Sensor1"));
        EXPECT_EQ(c.edit->selectedText(), c.edit->text());
        EXPECT_FALSE(doc.IsModified());
    }
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("sensors.dat"));
    const CoreStatus written = project->WriteText(path, QStringLiteral("T"));
    EXPECT_TRUE(written.ok()) << written.Text().toStdString();
    dlg->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A sensor held with a limit of 0 (no limit: read from a sensor file or
// an older project) is shown per G and back by the G toggle, its limit
// staying 0.
TEST(SensorPropertyDialog, TheGToggleConvertsASensorWithoutALimit)
{
    testing_support::TestEnvironment env;
    CDlgSensorProperty dlg(0, nullptr, 0, 1);
    SensorDialogValues v;
    v.nTypeIndex = 1; // per m/s2
    v.strID = QStringLiteral("ACC0");
    v.fSensitivity = 10.0f;
    v.fLimit = 0.0f;
    dlg.SetValues(v);
    dlg.OnInitDialog();
    dlg.GToggle()->click();
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_TRUE(dlg.GToggle()->isChecked());
    EXPECT_EQ(dlg.Values().nTypeIndex, 0);
    EXPECT_EQ(dlg.Values().fSensitivity, static_cast<float>(10.0 * 9.80665));
    EXPECT_EQ(dlg.Values().fLimit, 0.0f);
    dlg.GToggle()->click();
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_EQ(dlg.Values().nTypeIndex, 1);
    EXPECT_EQ(dlg.Values().fLimit, 0.0f);
}

TEST(SensorPropertyDialog, ReadOnlyValuesAreStillChecked)
{
    testing_support::TestEnvironment env;
    CDlgSensorProperty dlg(0, nullptr, 1, 0);
    SensorDialogValues v;
    v.nTypeIndex = 2;
    v.strID = QStringLiteral("MIC1");
    v.fSensitivity = 50.0f;
    v.fLimit = 0.0f;
    dlg.m_nChannel = 3;
    dlg.SetValues(v);
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.SensitivityEdit()->isReadOnly());
    EXPECT_TRUE(dlg.LimitEdit()->isReadOnly());
    EXPECT_FALSE(dlg.ChannelPart()->isHidden());
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Rejected) << "the dialog stays open";
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(kSensorValuesInvalidMessage));
}

TEST_F(SensorWindow, ImportOfAnUnreadableFileKeepsTheDatabase)
{
    env.ui().QueueAnswer(IDYES);
    const QString missing = QDir(env.tempPath()).filePath(QStringLiteral("missing.dat"));
    env.ui().QueueFiles({missing});
    frame.ExecuteCommand(SensorWindowCmd::ImportText);
    EXPECT_EQ(project->GetSensors().size(), 5u);
    EXPECT_EQ(Column0(list(0)).size(), 3);
    const auto messages = env.ui().Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], ResString(SensorWindowIds::ConfirmImport));
    EXPECT_TRUE(messages[1].contains(missing));
    EXPECT_EQ(doc.GetProject()->GetZuStdDataList()->GetCount(), 0) << "no header is recorded";
    EXPECT_FALSE(doc.IsModified());
}

// A file with rows of an ID taken already: the refused rows are told in
// one box that names their IDs; a file that cannot be read to its end is
// told alone, with the section and the line below; the database changes
// only when it could be read.
TEST_F(SensorWindow, ImportTellsTheRefusedRowsThenWhetherTheFileWasRead)
{
    const QByteArray rows = "[Sensor List]\n"
                            "N1\t\t\t\t1\t7\t0\t1\n"
                            "N1\t\t\t\t2\t7\t0\t1\n"
                            "N2\t\t\t\t3\t15\t0\t1\n"
                            "N2\t\t\t\t4\t15\t0\t1\n"
                            "\n";
    const struct {
        const char* name;
        QByteArray text;
        bool read;
    } cases[] = {{"cut.dat", rows + "[Bundles]\n", false}, {"good.dat", rows + "[Sensor Bundle]\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(env.tempPath()).filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        env.ui().Clear();
        env.ui().QueueAnswer(IDYES);
        env.ui().QueueFiles({path});
        frame.ExecuteCommand(SensorWindowCmd::ImportText);
        const auto& calls = env.ui().Calls();
        std::vector<QString> texts;
        for (const auto& call : calls)
            if (call.kind == CRecordingUiSink::Call::Message)
                texts.push_back(call.text);
        const QString taken = ResString(CSensorProject::kDuplicateSensorMessage);
        // A file that was not read counts no rows: it is told alone.
        std::vector<QString> expected{ResString(SensorWindowIds::ConfirmImport)};
        expected.push_back(c.read ? taken : FormatResString(CSensorProject::kSensorFileNotReadMessage, {path}));
        EXPECT_EQ(texts, expected);
        if (!c.read) {
            EXPECT_EQ(calls.back().detail, QStringLiteral("The section [Sensor Bundle] was expected at line 7."));
        }
        for (const auto& call : calls) {
            if (call.text == taken) {
                EXPECT_EQ(call.detail, QStringLiteral("2 rows were not read because their ID is taken already. "
                                                      "The IDs (2): N1, N2"));
            }
        }
        for (const auto& call : calls) {
            if (call.kind == CRecordingUiSink::Call::Message && call.text != expected[0]) {
                EXPECT_EQ(call.type, UINT(MB_OK | MB_ICONEXCLAMATION)) << call.text.toStdString();
            }
        }
        // A file that was not read leaves the five sensors of the window.
        const std::size_t count = c.read ? 2u : 5u;
        EXPECT_EQ(project->GetSensors().size(), count);
    }
}

// An export the disk cannot hold says so, with the file and the system's
// reason, and leaves the old file as it was.
TEST_F(SensorWindow, AnExportOnAFullDiskSaysWhyAndKeepsTheOldFile)
{
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("sensors.dat"));
    const QByteArray old = QByteArray("#@ the user's sensors\r\n").repeated(30);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    env.ui().QueueFiles({path});
    int saved = -1;
    {
        testing_support::FileSizeLimit full(8);
        saved = frame.GetDocument()->OnFileSave();
    }
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(env.ui().Messages(),
              std::vector<QString>{FormatResString(FileWriteIds::NotWritten,
                                                   {QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(EFBIG))})});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
}

TEST_F(SensorWindow, ExportedFileImportsBackWithItsTitleRecorded)
{
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("sensors.dat"));
    env.ui().QueueFiles({path});
    EXPECT_EQ(frame.GetDocument()->OnFileSave(), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString first = QString::fromUtf8(file.readLine()).trimmed();
    file.close();
    EXPECT_TRUE(first.startsWith(QStringLiteral("#@"))) << first.toStdString();
    EXPECT_TRUE(first.endsWith(QStringLiteral("[Sensor Info.]"))) << first.toStdString();

    // Delete one, then import the file: the database is that of the file.
    Select(2, {0});
    env.ui().QueueAnswer(IDYES);
    frame.ExecuteCommand(SensorWindowCmd::DeleteSensors);
    ASSERT_EQ(project->GetSensors().size(), 4u);
    env.ui().QueueAnswer(IDYES);
    env.ui().QueueFiles({path});
    frame.ExecuteCommand(SensorWindowCmd::ImportText);
    EXPECT_EQ(project->GetSensors().size(), 5u);
    EXPECT_EQ(Column0(list(2)), (QStringList{"HAM1"}));
    const CZuStdDataList* properties = doc.GetProject()->GetZuStdDataList();
    ASSERT_EQ(properties->GetCount(), 1);
    EXPECT_EQ(properties->GetAt(0)->GetKey(), SensorWindowIds::HeaderPropertyKey);
    EXPECT_EQ(properties->GetAt(0)->GetText(), first.mid(2));

    // No: nothing is asked for and nothing changes.
    env.ui().Clear();
    env.ui().QueueAnswer(IDNO);
    frame.ExecuteCommand(SensorWindowCmd::ImportText);
    ASSERT_EQ(env.ui().Calls().size(), 1u);
}

TEST_F(SensorWindow, UpdateOfMeasuredDataAsksFirstAndSaysWhenDone)
{
    env.ui().QueueAnswer(IDNO);
    frame.ExecuteCommand(SensorWindowCmd::UpdateMeasuredData);
    EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{ResString(SensorWindowIds::ConfirmUpdate)}));

    env.ui().Clear();
    env.ui().QueueAnswer(IDYES);
    frame.ExecuteCommand(SensorWindowCmd::UpdateMeasuredData);
    // The project has no measured data: none needed the update.
    EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{ResString(SensorWindowIds::ConfirmUpdate),
                                                         ResString(SensorWindowIds::NothingToUpdate)}));

    // Without a project nothing is asked.
    env.ui().Clear();
    frame.GetDocument()->SetProjectDocument(nullptr);
    frame.ExecuteCommand(SensorWindowCmd::UpdateMeasuredData);
    EXPECT_TRUE(env.ui().Calls().empty());
}

// Update Measured Data writes the database's sensitivities into the
// project's data files. When other project files of the folder read a file
// it would change, it asks first, naming the file and them (one that
// cannot be read as one that may read it): No writes nothing, Yes writes.
// Alone in its folder it asks nothing more than before.
TEST(SensorUpdateOfSharedData, OtherProjectFilesReadingAChangedFileAreAskedAboutFirst)
{
    const struct {
        const char* name;
        bool bBeside;     // B.vrn, a copy of A.vrn, reads the data files
        bool notesBeside; // notes.vrn, cut short: it cannot be read
        int answer;       // to the question of the shared files; 0: none asked
    } cases[] = {
        {"alone in the folder", false, false, 0},
        {"B beside, No", true, false, IDNO},
        {"B beside, Yes", true, false, IDYES},
        {"an unreadable notes.vrn beside, No", false, true, IDNO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestEnvironment env;
        synthetic::Spec spec = synthetic::MakeSpec(2, 1, 1);
        spec.fileName = QStringLiteral("A.vrn");
        synthetic::Experiment x(env.tempPath(), spec);
        ASSERT_TRUE(x.SaveFiles());
        const QString a = QDir(env.tempPath()).filePath(QStringLiteral("A.vrn"));
        ASSERT_TRUE(x.m_doc.DoSave(a, TRUE));
        if (c.bBeside) {
            ASSERT_TRUE(QFile::copy(a, QDir(env.tempPath()).filePath(QStringLiteral("B.vrn"))));
        }
        if (c.notesBeside) {
            QFile whole(a);
            ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
            QFile notes(QDir(env.tempPath()).filePath(QStringLiteral("notes.vrn")));
            ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
            ASSERT_EQ(notes.write(whole.read(64)), 64);
        }
        // The first floor's sensor has another sensitivity in the database
        // now: only the first experiment's file would change.
        CSensorProject* sensors = x.m_doc.GetProject()->GetSensorProject();
        CSensor* sensor = sensors->FindSensor(QStringLiteral("F1-1"));
        ASSERT_NE(sensor, nullptr);
        SENSORINFO info = sensor->GetSensorInfo();
        info.channel.fSensitivity *= 2.0f;
        sensor->SetSensorInfo(info);
        const QString changed = CDAQIO::GetDAQFilePath(x.experiments[0]);
        const QString other = CDAQIO::GetDAQFilePath(x.experiments[1]);
        const QByteArray changedBefore = FileBytes(changed);
        const QByteArray otherBefore = FileBytes(other);
        ASSERT_FALSE(changedBefore.isEmpty());

        CSensorFrame frame;
        frame.GetDocument()->SetSensorProject(sensors);
        frame.GetDocument()->SetProjectDocument(&x.m_doc);
        env.ui().QueueAnswer(IDYES);
        if (c.answer)
            env.ui().QueueAnswer(c.answer);
        frame.ExecuteCommand(SensorWindowCmd::UpdateMeasuredData);

        std::vector<QString> told{ResString(SensorWindowIds::ConfirmUpdate)};
        if (c.answer) {
            const QString readers =
                c.bBeside ? QStringLiteral("B.vrn")
                          : FormatResString(DataFileReaderIds::UnreadableProjectFileMayRead, {"notes.vrn"});
            told.push_back(FormatResString(SensorWindowIds::UpdateIntoSharedData,
                                           {QDir::toNativeSeparators(DataFolderBeside(a)),
                                            CDAQIO::GetDAQFileName(x.experiments[0]), readers}));
        }
        const bool written = c.answer != IDNO;
        if (written)
            told.push_back(ResString(SensorWindowIds::UpdateFinished));
        EXPECT_EQ(env.ui().Messages(), told);
        EXPECT_EQ(FileBytes(changed) != changedBefore, written);
        EXPECT_EQ(FileBytes(other), otherBefore);
    }
}

// The last word of Update Measured Data says what was written, what was
// not and why, and nothing after a cancel but what was written before it.
// Two experiments, each in its own file, whose sensors both take another
// sensitivity.
TEST(SensorUpdateOfMeasuredData, TheLastWordSaysWhatWasWrittenWhatWasNotAndWhy)
{
    enum class Run { Whole, FullDisk, CancelFirst, CancelSecond, PressedWhileFirstWritten };
    const struct {
        const char* name;
        Run run;
        bool firstWritten;
    } cases[] = {
        {"written whole", Run::Whole, true},
        {"a disk that takes no file", Run::FullDisk, false},
        {"cancelled before the first file", Run::CancelFirst, false},
        {"cancelled after the first file", Run::CancelSecond, true},
        {"Cancel pressed in the progress window while the first file is written", Run::PressedWhileFirstWritten,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestEnvironment env;
        synthetic::Spec spec = synthetic::MakeSpec(2, 1, 1);
        spec.fileName = QStringLiteral("A.vrn");
        synthetic::Experiment x(env.tempPath(), spec);
        ASSERT_TRUE(x.SaveFiles());
        ASSERT_TRUE(x.m_doc.DoSave(QDir(env.tempPath()).filePath(QStringLiteral("A.vrn")), TRUE));
        CSensorProject* sensors = x.m_doc.GetProject()->GetSensorProject();
        for (const char* id : {"F1-1", "F2-1"}) {
            CSensor* sensor = sensors->FindSensor(QString::fromLatin1(id));
            ASSERT_NE(sensor, nullptr) << id;
            SENSORINFO info = sensor->GetSensorInfo();
            info.channel.fSensitivity *= 2.0f;
            sensor->SetSensorInfo(info);
        }
        const QString first = CDAQIO::GetDAQFilePath(x.experiments[0]);
        const QString second = CDAQIO::GetDAQFilePath(x.experiments[1]);
        const QString firstName = CDAQIO::GetDAQFileName(x.experiments[0]);
        const QString secondName = CDAQIO::GetDAQFileName(x.experiments[1]);
        const QByteArray firstBefore = FileBytes(first);
        const QByteArray secondBefore = FileBytes(second);
        ASSERT_FALSE(firstBefore.isEmpty());

        CSensorFrame frame;
        frame.GetDocument()->SetSensorProject(sensors);
        frame.GetDocument()->SetProjectDocument(&x.m_doc);
        env.ui().QueueAnswer(IDYES);
        // The files to write are found first, one experiment after the
        // other; the writes go through them again: the cancel comes as
        // the writes reach the first, or the second, experiment.
        CancelAtText progress;
        if (c.run == Run::CancelFirst || c.run == Run::CancelSecond) {
            const CDAQExperiment* at = x.experiments[c.run == Run::CancelFirst ? 0 : 1];
            progress.text = at->GetOwner()->GetName() + QLatin1Char('-') + at->GetName();
            progress.times = 2;
        }
        // The press comes as the first file is written, and waits among
        // the events until something runs them: before the second file.
        PressCancelAtText press;
        if (c.run == Run::PressedWhileFirstWritten) {
            press.text = x.experiments[1]->GetOwner()->GetName() + QLatin1Char('-') + x.experiments[1]->GetName();
            press.times = 2;
        }
        const CScopedHook sink =
            InstallHook(SetProgressSink, c.run == Run::PressedWhileFirstWritten ? static_cast<IProgressSink*>(&press)
                                                                                : static_cast<IProgressSink*>(&progress));
        {
            std::unique_ptr<testing_support::FileSizeLimit> full;
            if (c.run == Run::FullDisk)
                full = std::make_unique<testing_support::FileSizeLimit>(64);
            frame.ExecuteCommand(SensorWindowCmd::UpdateMeasuredData);
        }

        std::vector<QString> told{ResString(SensorWindowIds::ConfirmUpdate)};
        switch (c.run) {
        case Run::Whole:
            told.push_back(ResString(SensorWindowIds::UpdateFinished));
            break;
        case Run::FullDisk:
            told.push_back(FormatResString(SensorWindowIds::UpdatedInNoFile, {firstName + QLatin1Char('\n') + secondName}));
            break;
        case Run::CancelFirst:
            break;
        case Run::CancelSecond:
        case Run::PressedWhileFirstWritten:
            told.push_back(FormatResString(SensorWindowIds::UpdateCancelledAfterFiles, {firstName}));
            break;
        }
        if (c.run == Run::PressedWhileFirstWritten) {
            EXPECT_EQ(press.pressed, 1);
        }
        EXPECT_EQ(env.ui().Messages(), told);
        if (c.run == Run::FullDisk) {
            // Why, below: each file's message with what the system said.
            const QString detail = env.ui().Calls().back().detail;
            EXPECT_TRUE(detail.startsWith(FormatResString(CDAQIO::kMsgCannotWrite, {firstName}) + QLatin1Char('\n')))
                << detail.toStdString();
            EXPECT_TRUE(detail.contains(FormatResString(CDAQIO::kMsgCannotWrite, {secondName}))) << detail.toStdString();
        }
        EXPECT_EQ(FileBytes(first) != firstBefore, c.firstWritten);
        EXPECT_EQ(FileBytes(second) != secondBefore, c.run == Run::Whole);
    }
}

// The last word of Update Measured Data is true: a file is written only
// where a measured channel's sensitivity is not the database's, and when
// none is, the word says that no measured data needed the update (a new
// maker or limit alone writes nothing); "updated" only when files were. A
// channel whose sensor the database does not hold keeps its own
// sensitivity, and the word names that sensor rather than call its
// sensitivity the database's.
TEST(SensorUpdateOfMeasuredData, TheLastWordSaysWhenNoMeasuredDataNeededTheUpdate)
{
    const struct {
        const char* name;
        bool sensitivity;    // the database's sensitivity of F1-1 changes
        bool makerAndLimit;  // its manufacturer and limit change
        bool removed = false; // F1-1 is taken out of the database
    } cases[] = {
        {"nothing changed", false, false},
        {"a new manufacturer and limit alone", false, true},
        {"a new sensitivity", true, false},
        {"a sensor the database does not hold", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestEnvironment env;
        synthetic::Spec spec = synthetic::MakeSpec(2, 1, 1);
        spec.fileName = QStringLiteral("A.vrn");
        synthetic::Experiment x(env.tempPath(), spec);
        ASSERT_TRUE(x.SaveFiles());
        ASSERT_TRUE(x.m_doc.DoSave(QDir(env.tempPath()).filePath(QStringLiteral("A.vrn")), TRUE));
        CSensorProject* sensors = x.m_doc.GetProject()->GetSensorProject();
        CSensor* sensor = sensors->FindSensor(QStringLiteral("F1-1"));
        ASSERT_NE(sensor, nullptr);
        SENSORINFO info = sensor->GetSensorInfo();
        if (c.sensitivity)
            info.channel.fSensitivity *= 2.0f;
        if (c.makerAndLimit) {
            info.strManufacturer = QStringLiteral("Another maker");
            info.channel.fLimit += 100.0f;
        }
        sensor->SetSensorInfo(info);
        if (c.removed) {
            ASSERT_TRUE(sensor->GetOwner()->DeleteChild(sensor, TRUE));
            ASSERT_EQ(sensors->FindSensor(QStringLiteral("F1-1")), nullptr);
        }
        const QString first = CDAQIO::GetDAQFilePath(x.experiments[0]);
        const QString second = CDAQIO::GetDAQFilePath(x.experiments[1]);
        const QByteArray firstBefore = FileBytes(first);
        const QByteArray secondBefore = FileBytes(second);
        ASSERT_FALSE(firstBefore.isEmpty());

        CSensorFrame frame;
        frame.GetDocument()->SetSensorProject(sensors);
        frame.GetDocument()->SetProjectDocument(&x.m_doc);
        env.ui().QueueAnswer(IDYES);
        frame.ExecuteCommand(SensorWindowCmd::UpdateMeasuredData);

        const QString last = c.removed ? FormatResString(SensorWindowIds::NothingToUpdateSomeNotInDatabase,
                                                         {QStringLiteral("F1-1")})
                                       : ResString(c.sensitivity ? SensorWindowIds::UpdateFinished
                                                                 : SensorWindowIds::NothingToUpdate);
        EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{ResString(SensorWindowIds::ConfirmUpdate), last}));
        EXPECT_EQ(FileBytes(first) != firstBefore, c.sensitivity);
        EXPECT_EQ(FileBytes(second), secondBefore);
    }
}

// An experiment window that shows a file the update would write and could
// not read it again (a new measurement) stops the update before anything
// is written, named with the file, as one with unsaved changes does, and
// by its DAQ project and experiment, as every such window has one title.
TEST(SensorUpdateOfMeasuredData, AWindowThatCannotReadItsFileAgainIsNamedAndNothingIsWritten)
{
    class NewMeasurementShell : public IExperimentShell {
    public:
        IDAQSystemDocument* NewDAQSystemDocument(BOOL) override { return nullptr; }
        IDAQSystemDocument* OpenDAQSystemDocumentFor(CMElement*) override { return nullptr; }
        void DestroyProgressForm() override {}
        void SendMainWindowCommand(UINT) override {}
        bool IsShuttingDown() const override { return false; }
        std::vector<DataWriteOfWindow> WindowsThatCannotReadAgain(const QStringList& files) const override
        {
            if (!files.contains(shown))
                return {};
            return {DataWriteOfWindow{QStringLiteral("DAQ System"), {shown}, {}, QStringLiteral("DAQ1: Floor-2")}};
        }
        CoreStatus ReadAgainWindowsShowing(const QStringList&) override
        {
            ++readAgain;
            return {};
        }
        QString shown;
        int readAgain = 0;
    };
    testing_support::TestEnvironment env;
    synthetic::Spec spec = synthetic::MakeSpec(2, 1, 1);
    spec.fileName = QStringLiteral("A.vrn");
    synthetic::Experiment x(env.tempPath(), spec);
    ASSERT_TRUE(x.SaveFiles());
    ASSERT_TRUE(x.m_doc.DoSave(QDir(env.tempPath()).filePath(QStringLiteral("A.vrn")), TRUE));
    CSensorProject* sensors = x.m_doc.GetProject()->GetSensorProject();
    for (const char* id : {"F1-1", "F2-1"}) {
        CSensor* sensor = sensors->FindSensor(QString::fromLatin1(id));
        ASSERT_NE(sensor, nullptr) << id;
        SENSORINFO info = sensor->GetSensorInfo();
        info.channel.fSensitivity *= 2.0f;
        sensor->SetSensorInfo(info);
    }
    const QString first = CDAQIO::GetDAQFilePath(x.experiments[0]);
    const QString second = CDAQIO::GetDAQFilePath(x.experiments[1]);
    const QByteArray firstBefore = FileBytes(first);
    const QByteArray secondBefore = FileBytes(second);
    NewMeasurementShell shell;
    shell.shown = CDAQIO::GetDAQFileName(x.experiments[1]);
    const CScopedHook installed = InstallHook(SetExperimentShell, static_cast<IExperimentShell*>(&shell));

    CSensorFrame frame;
    frame.GetDocument()->SetSensorProject(sensors);
    frame.GetDocument()->SetProjectDocument(&x.m_doc);
    env.ui().QueueAnswer(IDYES);
    frame.ExecuteCommand(SensorWindowCmd::UpdateMeasuredData);
    EXPECT_EQ(env.ui().Messages(),
              (std::vector<QString>{ResString(SensorWindowIds::ConfirmUpdate),
                                    FormatResString(SensorWindowIds::UpdateUnderWindowsThatCannotReadAgain,
                                                    {QStringLiteral("DAQ System (DAQ1: Floor-2)"), shell.shown})}));
    EXPECT_EQ(FileBytes(first), firstBefore);
    EXPECT_EQ(FileBytes(second), secondBefore);
    EXPECT_EQ(shell.readAgain, 0);

    // Without that window the update writes both and the windows read
    // them again.
    shell.shown = QStringLiteral("none.daq");
    env.ui().Clear();
    env.ui().QueueAnswer(IDYES);
    frame.ExecuteCommand(SensorWindowCmd::UpdateMeasuredData);
    EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{ResString(SensorWindowIds::ConfirmUpdate),
                                                         ResString(SensorWindowIds::UpdateFinished)}));
    EXPECT_NE(FileBytes(first), firstBefore);
    EXPECT_NE(FileBytes(second), secondBefore);
    EXPECT_EQ(shell.readAgain, 1);
}

TEST(SensorWindowOpening, OneWindowAtATime)
{
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    const CScopedHook open = InstallHook(SetOpenProjectDocumentLink, &doc);
    CSensorProject* project = doc.GetProject()->GetSensorProject();
    QMdiArea area;
    area.setViewMode(QMdiArea::SubWindowView);
    int made = 0;
    const SensorFrameMaker maker = [&](CSensorFrame* frame) {
        ++made;
        QMdiSubWindow* window = area.addSubWindow(frame);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return window;
    };
    QMdiSubWindow* first = OpenSensorWindow(project, &doc, maker);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetSensorViewFrame(), first);
    first->showMinimized();
    EXPECT_EQ(OpenSensorWindow(project, &doc, maker), first);
    EXPECT_FALSE(first->isMinimized()) << "brought back restored";
    EXPECT_EQ(made, 1);
    EXPECT_EQ(area.subWindowList().size(), 1);

    first->close();
    EXPECT_EQ(GetSensorViewFrame(), nullptr);
    QMdiSubWindow* second = OpenSensorWindow(project, &doc, maker);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(area.subWindowList().size(), 1);
    second->close();

    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A window that cannot be made is not remembered.
    EXPECT_EQ(OpenSensorWindow(project, &doc, [](CSensorFrame*) { return static_cast<QMdiSubWindow*>(nullptr); }),
              nullptr);
    EXPECT_EQ(GetSensorViewFrame(), nullptr);
}

TEST(SensorWindowOpening, WindowOfAClosedProjectIsReplaced)
{
    testing_support::TestEnvironment env;
    QMdiArea area;
    const SensorFrameMaker maker = [&](CSensorFrame* frame) {
        QMdiSubWindow* window = area.addSubWindow(frame);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return window;
    };
    auto first = std::make_unique<CVARNODoc>();
    first->GetProject()->GetSensorProject()->AddSensor(Sensor("ACC1", 7, 10.0f, 100.0f));
    QMdiSubWindow* window = nullptr;
    CSensorFrame* frame = nullptr;
    {
        const CScopedHook open = InstallHook(SetOpenProjectDocumentLink, first.get());
        window = OpenSensorWindow(first->GetProject()->GetSensorProject(), first.get(), maker);
        ASSERT_NE(window, nullptr);
        frame = dynamic_cast<CSensorFrame*>(window->widget());
        ASSERT_NE(frame, nullptr);
    }
    // The project closed: the window's commands no longer reach its sensors.
    first.reset();
    frame->GetView()->SetActiveTab(0);
    frame->GetView()->List(0)->topLevelItem(0)->setSelected(true);
    frame->ExecuteCommand(SensorWindowCmd::DeleteSensors);
    frame->ExecuteCommand(SensorWindowCmd::ImportText);
    EXPECT_TRUE(env.ui().Calls().empty());

    CVARNODoc second;
    const CScopedHook open = InstallHook(SetOpenProjectDocumentLink, &second);
    QMdiSubWindow* next = OpenSensorWindow(second.GetProject()->GetSensorProject(), &second, maker);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, window);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(area.subWindowList().size(), 1);
    next->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// OK states the one range of the sensitivity and limit fields, the floats
// above 0, for each value it does not take, on the field itself; it never
// takes a value the field's range would refuse and then refuses it with
// another message.
TEST(SensorPropertyDialog, OkStatesTheOneRangeTheFieldsKeep)
{
    testing_support::TestEnvironment env;
    const QString range = QStringLiteral("Enter a number between 1.4013e-45 and 3.4028235e+38.");
    const struct {
        const char* sensitivity;
        const char* limit;
        bool taken;
    } cases[] = {
        {"0", "490", false}, {"-1", "490", false}, {"10", "0", false}, {"10", "-3.4e38", false},
        {"1.4013e-45", "490", true}, {"10", "3.4028235e+38", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sensitivity) + " " + c.limit);
        CDlgSensorProperty dlg(0, nullptr, 0, 1);
        SensorDialogValues v;
        v.nTypeIndex = 1;
        v.strID = QStringLiteral("ACC9");
        v.fSensitivity = 10.0f;
        v.fLimit = 490.0f;
        dlg.SetValues(v);
        dlg.OnInitDialog();
        dlg.SensitivityEdit()->setText(QString::fromLatin1(c.sensitivity));
        dlg.LimitEdit()->setText(QString::fromLatin1(c.limit));
        env.ui().Clear();
        dlg.accept();
        if (c.taken) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_TRUE(env.ui().Messages().empty());
        } else {
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{range});
        }
    }
}
