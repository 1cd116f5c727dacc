// The database check's dialogs against a stand-in MARLO on the session
// bus: the RPM list, the mapping grid sorted by common name with extra rows
// for unmapped subsystems, cut and switch, the confirmation, a database
// that does not open and a project without model subsystems.
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/DatabaseLimitCheck.h"
#include "core/office/DispatchClient.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "gui/measurement/DatabaseCheckDialogs.h"
#include "platform/ScopedHook.h"
#include "support/FakeMarlo.h"
#include "support/ShownTexts.h"
#include "support/TestSupport.h"
#include "platform/Progress.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(DaqDbCheckDialog, RpmListOfTheSweepOrTheFixedRpm)
{
    TestEnvironment env;
    CDaqProject project;
    CDAQConfig* config = project.GetDAQConfig();
    config->SetStartRpm(1000);
    config->SetEndRpm(6000);
    config->SetRpmStep(50);
    const struct {
        int mode;
        int step;
        double stored;
        int entries;
        QString selected;
        bool averaging;
    } cases[] = {
        {0, 50, 3000.0, 101, QStringLiteral("3000"), true},
        {0, 50, 0.0, 101, QStringLiteral("1000"), true},
        {0, 0, 3000.0, 1, QStringLiteral("1000"), true},
        {0, -5, 3000.0, 1, QStringLiteral("1000"), true},
        {1, 50, 0.0, 1, QStringLiteral("3000"), false},
    };
    for (const auto& c : cases) {
        config->SetRpmMode(c.mode);
        config->SetRpmStep(c.step);
        config->SetFixedRpm(3000);
        project.SetDBCheckRpm(c.stored);
        CDlgDaqDbCheck dlg(project);
        EXPECT_EQ(dlg.RpmCombo()->count(), c.entries) << c.mode << " " << c.step;
        EXPECT_EQ(dlg.RpmCombo()->currentText(), c.selected) << c.mode << " " << c.step;
        EXPECT_EQ(dlg.AverageCheck()->isEnabled(), c.averaging);
        EXPECT_EQ(dlg.RangeEdit()->isEnabled(), c.averaging);
    }
}

TEST(DaqDbCheckDialog, BrowsingWithoutModelSubsystemsIsRefusedWithAMessage)
{
    TestEnvironment env;
    CDaqProject project;
    project.SetDBCheckItems({4, 5});
    CDlgDaqDbCheck dlg(project);
    dlg.ChooseDatabase(QStringLiteral("/somewhere/else.db"));
    EXPECT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_TRUE(dlg.PathEdit()->text().isEmpty());
    EXPECT_EQ(dlg.GetMapping(), (std::vector<int>{4, 5}));
}

TEST(DaqDbCheckDialog, AMissingDatabaseFileKeepsTheDialogAndStoresNothing)
{
    TestEnvironment env;
    CDaqProject project;
    project.SetDBCheckRpm(1500.0);
    CDlgDaqDbCheck dlg(project);
    dlg.PathEdit()->setText(QDir(env.tempPath()).filePath(QStringLiteral("none.db")));
    EXPECT_FALSE(dlg.Apply());
    EXPECT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_TRUE(project.GetDBCheckFile().isEmpty());
    EXPECT_EQ(project.GetDBCheckRpm(), 1500.0);
}

// The RPM, an entry of the list, reads as its leading number; the
// averaging range is a number field: a text that is not wholly a number is
// refused there with its message and nothing is stored. Taken, the
// settings are stored before the check runs (here without MARLO, so it
// fails). Without averaging, or in fixed mode, the range is not read.
TEST(DaqDbCheckDialog, TheRangeFieldTakesOnlyAWholeNumber)
{
    TestEnvironment env;
    const QString db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
    ASSERT_TRUE(QFile(db).open(QIODevice::WriteOnly));
    const QString number = QStringLiteral("Enter a number.");
    const struct {
        int mode;
        bool averaging;
        const char* rpm;
        const char* range;
        bool taken;
        double storedRpm, storedRange;
    } cases[] = {
        {0, true, "3000", "100", true, 3000.0, 100.0},
        {0, true, " 2500.5 ", "1.5e2", true, 2500.5, 150.0},
        {0, true, "3000", " 75 ", true, 3000.0, 75.0},
        {0, true, "3000", "inf", false, 1234.0, 1.0},
        {0, true, "3000", "nan", false, 1234.0, 1.0},
        {0, true, "3000", "100 rpm", false, 1234.0, 1.0},
        {0, true, "3000", "about 100", false, 1234.0, 1.0},
        {0, true, "3000", "", false, 1234.0, 1.0},
        {0, false, "3000", "inf", true, 3000.0, 0.0},
        {1, true, "3000", "inf", true, 3000.0, 0.0},
    };
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.mode) + " " + c.rpm + " / " + c.range;
        CDaqProject project;
        project.GetDAQConfig()->SetRpmMode(c.mode);
        project.SetDBCheckRpm(1234.0);
        project.SetDBCheckValue(1.0);
        CDlgDaqDbCheck dlg(project);
        dlg.PathEdit()->setText(db);
        dlg.RpmCombo()->setEditText(QString::fromLatin1(c.rpm));
        dlg.AverageCheck()->setChecked(c.averaging);
        dlg.RangeEdit()->setText(QString::fromLatin1(c.range));
        env.ui().Clear();
        EXPECT_EQ(dlg.Apply(), c.taken) << where;
        if (!c.taken) {
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{number}) << where;
            EXPECT_EQ(dlg.RangeEdit()->selectedText(), dlg.RangeEdit()->text()) << where;
        }
        EXPECT_EQ(project.GetDBCheckRpm(), c.storedRpm) << where;
        EXPECT_EQ(project.GetDBCheckValue(), c.storedRange) << where;
    }
}

// The RPM box lists the sweep's RPMs; an entry chosen is its RPM, a typed
// text is the number it shows or is refused with the number message, the
// box's text selected, and nothing is stored.
TEST(DaqDbCheckDialog, ATypedRpmIsTheNumberItShowsOrIsRefused)
{
    TestEnvironment env;
    const QString db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
    ASSERT_TRUE(QFile(db).open(QIODevice::WriteOnly));
    const struct {
        const char* rpm;
        bool taken;
        double stored;
    } cases[] = {
        {"abc", false, 1234.0},      {"3000 rpm", false, 1234.0}, {"rpm 3000", false, 1234.0},
        {"12abc", false, 1234.0},    {",", false, 1234.0},        {"1,5", false, 1234.0},
        {"0x10", false, 1234.0},     {"inf", false, 1234.0},      {"", false, 1234.0},
        {"1e309", false, 1234.0},    {"1e3", true, 1000.0},       {" 2500.5 ", true, 2500.5},
        {"-1e308", true, -1e308},    {"1234567", true, 1234567.0}, {"3050", true, 3050.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpm);
        CDaqProject project;
        project.GetDAQConfig()->SetRpmMode(0);
        project.GetDAQConfig()->SetStartRpm(1000);
        project.GetDAQConfig()->SetEndRpm(6000);
        project.GetDAQConfig()->SetRpmStep(50);
        project.SetDBCheckRpm(1234.0);
        project.SetDBCheckValue(1.0);
        CDlgDaqDbCheck dlg(project);
        dlg.PathEdit()->setText(db);
        dlg.RpmCombo()->setEditText(QString::fromLatin1(c.rpm));
        dlg.AverageCheck()->setChecked(false);
        env.ui().Clear();
        EXPECT_EQ(dlg.Apply(), c.taken);
        EXPECT_EQ(project.GetDBCheckRpm(), c.stored);
        if (!c.taken) {
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{QStringLiteral("Enter a number.")});
            EXPECT_EQ(dlg.RpmCombo()->lineEdit()->selectedText(), dlg.RpmCombo()->lineEdit()->text());
        }
    }
}

class MappingDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HasSessionBus())
            GTEST_SKIP() << "no D-Bus session bus: the stand-in MARLO cannot run here";
        state = std::make_shared<FakeMarloState>();
        state->commonNames = {QStringLiteral("Roof"), QStringLiteral("Door"), QStringLiteral("Floor")};
        fake = StartFakeMarlo(state);
        ASSERT_TRUE(fake->ok());
        db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
        QFile(db).open(QIODevice::WriteOnly);
        for (const char* s : {"Hood", "Panel", "Cabin", "Trunk"})
            model.Add(QString::fromLatin1(s));
        hooks.Install(CDatabaseLimitCheck::SetMarloAccess, CDatabaseLimitCheck::MarloAccess{[this](const QString& p, BOOL visible, CoreStatus& status) -> CMARLOWrapper* {
                                                 if (!marlo.Create() || (marlo.SetVisible(visible), !marlo.OpenFile(p))) {
                                                     ++openFailures;
                                                     status = CoreStatus::Failed();
                                                     return nullptr;
                                                 }
                                                 return &marlo;
                                             },
                                             [this] { marlo.Terminate(); }});
    }
    void TearDown() override { hooks.RestoreAll(); }

    TestEnvironment env;
    std::shared_ptr<FakeMarloState> state;
    std::unique_ptr<FakeBusService> fake;
    CMARLOWrapper marlo;
    CZuSubsystemTable model;
    QString db;
    int openFailures = 0;
    CHookInstallations hooks;
};

TEST_F(MappingDialog, RowsAreSortedCommonNamesAndUnmappedSubsystemsFollow)
{
    CDlgExpDatabaseMapping dlg;
    dlg.SetDatabasePath(db);
    dlg.SetModelSubsystemTable(&model);
    // Hood -> Roof (0), Panel -> Floor (2), Cabin none, Trunk 3: no such name.
    dlg.SetMapping({0, 2, -1, 3});
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(state->quitCalls.load(), 1) << "MARLO is ended after reading";
    ASSERT_EQ(dlg.GetRowCount(), 5);
    const QStringList common = {QStringLiteral("Door"), QStringLiteral("Floor"), QStringLiteral("Roof"), QString(), QString()};
    const QStringList subsystems = {QString(), QStringLiteral("Panel"), QStringLiteral("Hood"), QStringLiteral("Cabin"), QStringLiteral("Trunk")};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(dlg.CellText(r, 0), QString::number(r));
        EXPECT_EQ(dlg.CellText(r, 1), common[r - 1]) << r;
        EXPECT_EQ(dlg.CellText(r, 2), subsystems[r - 1]) << r;
    }
    EXPECT_EQ(dlg.CellText(0, 1), QStringLiteral("Common Name"));
}

TEST_F(MappingDialog, CutAndSwitchExchangeTwoSubsystemsAndConfirmMapsThem)
{
    CDlgExpDatabaseMapping dlg;
    dlg.SetDatabasePath(db);
    dlg.SetModelSubsystemTable(&model);
    dlg.SetMapping({0, 2, -1, -1});
    ASSERT_TRUE(dlg.OnInitDialog());
    // Only subsystem names can be cut; header row and name columns refuse.
    dlg.Cut(0, 2);
    dlg.Cut(3, 1);
    dlg.Switch(1);
    EXPECT_EQ(dlg.CellText(1, 2), QString());
    // Hood (row 3, Roof) and Cabin (row 4, none) change places.
    dlg.Cut(3, 2);
    EXPECT_EQ(dlg.CellText(3, 2), QString());
    dlg.Switch(4);
    EXPECT_EQ(dlg.CellText(3, 2), QStringLiteral("Cabin"));
    EXPECT_EQ(dlg.CellText(4, 2), QStringLiteral("Hood"));
    // Panel moves onto the empty row of Door.
    dlg.Cut(2, 2);
    dlg.Switch(1);
    EXPECT_EQ(dlg.CellText(1, 2), QStringLiteral("Panel"));
    EXPECT_EQ(dlg.CellText(2, 2), QString());
    dlg.OnConfirm();
    // MARLO's order: Roof 0, Door 1, Floor 2.
    EXPECT_EQ(dlg.GetMapping(), (std::vector<int>{-1, 1, 0, -1}));
}

TEST_F(MappingDialog, ADatabaseThatDoesNotOpenLeavesTheGridEmptyAndTheMappingAlone)
{
    CDlgExpDatabaseMapping dlg;
    dlg.SetDatabasePath(db + QStringLiteral(".missing"));
    dlg.SetModelSubsystemTable(&model);
    dlg.SetMapping({1, 1, 1, 1});
    EXPECT_FALSE(dlg.OnInitDialog());
    EXPECT_EQ(openFailures, 1);
    EXPECT_EQ(dlg.GetRowCount(), 0);
    EXPECT_EQ(dlg.GetMapping(), (std::vector<int>{1, 1, 1, 1}));
}

// OK stores the settings and the check's results with the project: the
// document is marked modified when either changed, also when the check
// fails after the settings were stored; an OK that changes nothing leaves
// the flag as it was.
class DaqDbCheckOk : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!HasSessionBus())
            GTEST_SKIP() << "no D-Bus session bus: the stand-in MARLO cannot run here";
        state = std::make_shared<FakeMarloState>();
        state->commonNames = {QStringLiteral("Roof"), QStringLiteral("Floor")};
        fake = StartFakeMarlo(state);
        ASSERT_TRUE(fake->ok());
        const QString path = demo::MakeDemoProjectFile(env.tempPath(), TestDataPath("/models/small_car.xml"));
        ASSERT_TRUE(doc.OnOpenDocument(path));
        daq = doc.GetProject()->GetDaqProject(0);
        ASSERT_NE(daq, nullptr);
        db = QDir(env.tempPath()).filePath(QStringLiteral("limits.db"));
        ASSERT_TRUE(QFile(db).open(QIODevice::WriteOnly));
        const CZuSubsystemTable* table = doc.GetProject()->GetModelSubsystemTable();
        ASSERT_NE(table, nullptr);
        daq->SetDBCheckFile(db);
        daq->SetDBCheckItems(std::vector<std::int32_t>(static_cast<size_t>(table->GetCount()), 1));
        daq->GetDAQConfig()->SetRpmMode(0);
        daq->GetDAQConfig()->SetRpmStep(50);
        daq->SetDBCheckRpm(3000.0);
        daq->SetDBCheckValue(0.0);
        hooks.Install(CDatabaseLimitCheck::SetMarloAccess, CDatabaseLimitCheck::MarloAccess{[this](const QString& p, BOOL visible, CoreStatus& status) -> CMARLOWrapper* {
                                                 if (!marlo.Create() || (marlo.SetVisible(visible), !marlo.OpenFile(p))) {
                                                     status = CoreStatus::Failed();
                                                     return nullptr;
                                                 }
                                                 return &marlo;
                                             },
                                             [this] { marlo.Terminate(); }});
        // A first check made the results; the project was saved since.
        Ok([](CDlgDaqDbCheck&) {});
        ASSERT_NE(FirstResult(), nullptr);
        doc.SetModifiedFlag(FALSE);
        env.ui().Clear();
    }
    void TearDown() override
    {
        hooks.RestoreAll();
        doc.OnCloseDocument();
    }
    // Opens the dialog on the project, lets the change edit it and presses OK.
    void Ok(const std::function<void(CDlgDaqDbCheck&)>& change)
    {
        CDlgDaqDbCheck dlg(*daq);
        change(dlg);
        EXPECT_TRUE(dlg.Apply());
    }
    CMultiVectorFunction* FirstResult() const
    {
        for (int i = 0; i < daq->GetChildCount(); ++i)
            if (auto* group = dynamic_cast<CVARNOExp*>(daq->GetChild(i)))
                for (int j = 0; j < group->GetChildCount(); ++j)
                    if (auto* e = dynamic_cast<CDAQExperiment*>(group->GetChild(j))) {
                        CMElementList found;
                        e->Find(CDatabaseLimitCheck::CheckFunctionName(e->GetFirstSubsystemName()), found, TRUE);
                        if (found.GetSize() > 0)
                            return dynamic_cast<CMultiVectorFunction*>(found[0]);
                    }
        return nullptr;
    }

    TestEnvironment env;
    std::shared_ptr<FakeMarloState> state;
    std::unique_ptr<FakeBusService> fake;
    CMARLOWrapper marlo;
    CVARNODoc doc;
    CDaqProject* daq = nullptr;
    QString db;
    CHookInstallations hooks;
};

TEST_F(DaqDbCheckOk, MarksTheProjectModifiedWhenSettingsOrResultsChanged)
{
    const struct {
        const char* what;
        std::function<void(DaqDbCheckOk&, CDlgDaqDbCheck&)> change;
        bool modified;
    } cases[] = {
        {"nothing changed", [](DaqDbCheckOk&, CDlgDaqDbCheck&) {}, false},
        {"another check RPM",
         [](DaqDbCheckOk&, CDlgDaqDbCheck& dlg) { dlg.RpmCombo()->setCurrentIndex(dlg.RpmCombo()->currentIndex() + 1); }, true},
        {"averaging switched on",
         [](DaqDbCheckOk&, CDlgDaqDbCheck& dlg) {
             dlg.AverageCheck()->setChecked(true);
             dlg.RangeEdit()->setText(QStringLiteral("100"));
         },
         true},
        {"another mapping",
         [](DaqDbCheckOk&, CDlgDaqDbCheck& dlg) {
             std::vector<int> mapping = dlg.GetMapping();
             std::fill(mapping.begin(), mapping.end(), 0);
             dlg.SetMapping(mapping);
         },
         true},
        // The stored limits differ from the database's: the check writes them again.
        {"results written again",
         [](DaqDbCheckOk& t, CDlgDaqDbCheck&) {
             CMultiVectorFunction* result = t.FirstResult();
             for (int k = 0; k < result->GetDataCount(); ++k)
                 result->DataValue(k, 2) = -1.0;
         },
         true},
        // The settings are stored before the check, which fails here.
        {"another database that does not open",
         [](DaqDbCheckOk& t, CDlgDaqDbCheck& dlg) {
             const QString other = QDir(t.env.tempPath()).filePath(QStringLiteral("other.db"));
             QFile(other).open(QIODevice::WriteOnly);
             dlg.PathEdit()->setText(other);
             t.hooks.Install(CDatabaseLimitCheck::SetMarloAccess, CDatabaseLimitCheck::MarloAccess{[](const QString&, BOOL, CoreStatus& status) -> CMARLOWrapper* {
                                                      status = CoreStatus::Failed();
                                                      return nullptr;
                                                  },
                                                  [] {}});
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc.SetModifiedFlag(FALSE);
        Ok([&](CDlgDaqDbCheck& dlg) { c.change(*this, dlg); });
        EXPECT_EQ(doc.IsModified() != FALSE, c.modified);
    }
}

// Ends every wait for MARLO's answer as soon as the wait window is up.
struct CancellingWait : IDispatchWait {
    void Begin(const QString&) override { ++begun; }
    bool IsCancelled() override { return begun > 0; }
    void End() override {}
    int begun = 0;
};

// Notes the cursor in use whenever the check shows progress.
class CursorNotingProgress : public CRecordingProgressSink {
public:
    void Show() override
    {
        Note();
        CRecordingProgressSink::Show();
    }
    void SetText(const QString& text) override
    {
        Note();
        CRecordingProgressSink::SetText(text);
    }
    std::vector<int> shapes; // -1: no cursor of the program's own

private:
    void Note()
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        shapes.push_back(cursor ? static_cast<int>(cursor->shape()) : -1);
    }
};

// What the user is told after OK, in every way the check can end: one last
// word that says what happened.
TEST_F(DaqDbCheckOk, TheLastWordSaysHowTheCheckEnded)
{
    const QString finished = ResString(6168);
    const QString cancelled = ResString(6171);
    const int mapped = static_cast<int>(daq->GetDBCheckItems().size());

    {
        SCOPED_TRACE("the wait for MARLO's answer cancelled");
        CancellingWait wait;
        const CScopedHook waitView = InstallHook(&CDispatch::SetWaitView, &wait);
        // The limit only stops a broken test; the cancel ends the wait.
        CScopedHook limit = InstallHook(&CDispatch::SetCallTimeout, 120000);
        state->hangOnLimits = true;
        env.ui().Clear();
        Ok([](CDlgDaqDbCheck&) {});
        state->hangOnLimits = false;
        limit.Restore();
        EXPECT_GE(wait.begun, 1) << "the wait window came up";
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{cancelled});
    }
    {
        SCOPED_TRACE("no subsystem mapped");
        env.ui().Clear();
        Ok([mapped](CDlgDaqDbCheck& dlg) { dlg.SetMapping(std::vector<int>(static_cast<size_t>(mapped), -1)); });
        ASSERT_EQ(env.ui().Messages().size(), 1u);
        EXPECT_EQ(env.ui().Messages()[0], ResString(7391));
        EXPECT_EQ(daq->GetDBCheckItems(), std::vector<std::int32_t>(static_cast<size_t>(mapped), -1)) << "the settings are kept";
    }
    {
        SCOPED_TRACE("no experiment has data at the check RPM");
        env.ui().Clear();
        Ok([mapped](CDlgDaqDbCheck& dlg) {
            dlg.SetMapping(std::vector<int>(static_cast<size_t>(mapped), 1));
            dlg.RpmCombo()->setEditText(QStringLiteral("99000"));
        });
        ASSERT_EQ(env.ui().Messages().size(), 1u);
        EXPECT_TRUE(env.ui().Messages()[0].contains(QStringLiteral("99000"))) << env.ui().Messages()[0].toStdString();
        EXPECT_NE(env.ui().Messages()[0], finished);
    }
    {
        SCOPED_TRACE("a check that compared");
        env.ui().Clear();
        Ok([](CDlgDaqDbCheck& dlg) { dlg.RpmCombo()->setEditText(QStringLiteral("3000")); });
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{finished});
    }
}

TEST_F(DaqDbCheckOk, TheCheckRunsUnderTheWaitCursor)
{
    CursorNotingProgress progress;
    const CScopedHook sink = InstallHook(SetProgressSink, &progress);
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Ok([](CDlgDaqDbCheck&) {});
    ASSERT_FALSE(progress.shapes.empty());
    for (int shape : progress.shapes)
        EXPECT_EQ(shape, static_cast<int>(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is restored after the run";
}

// Under the Japanese bundle neither dialog shows a text of the English one.
TEST(DaqDbCheckDialog, BothDialogsSpeakTheLanguageOfTheBundle)
{
    TestEnvironment env;
    CDaqProject project;
    const auto texts = [&project] {
        CDlgExpDatabaseMapping mapping;
        CDlgDaqDbCheck check(project);
        return ShownTexts(mapping) + ShownTexts(check);
    };
    const QStringList english = texts();
    ASSERT_TRUE(english.contains(QStringLiteral("Cur Subsystem (CTRL+X)"))) << english.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(english.contains(QStringLiteral("Experimental Database Check")));
    const CScopedHook japanese = UseBundle(Language::Japanese);
    const QStringList shown = texts();
    EXPECT_EQ(UntranslatedTexts(english, shown).join(QLatin1Char('|')).toStdString(), "") << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("実験データベースのチェック")));
}

} // namespace
