// The dialogs of the universal-file import and the global node assignment,
// offscreen: numbering of local points without a node, a number typed twice
// refused and put back, the 60 local points a row shows, cells of missing
// local points closed to typing, the scale factor the import dialog refuses,
// files added once, and the wizard menu kept as one instance.
#include "core/bands/OctaveManager.h"
#include "core/elements/StdioFile.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/UFDaqData.h"
#include "core/planning/UFIndex.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UFNodeMap.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/planning/DlgAssignGlobalNode.h"
#include "gui/planning/DlgWizHALVMenu.h"
#include "gui/planning/PreprocessingSteps.h"
#include "gui/planning/UFImportDialogs.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// A project whose root measures "Dash" (2 local points) and "Side" (3) into
// the target "Cabin" (1); the grid lists them sorted: Cabin, Dash, Side.
class GlobalNodeDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing_support::UseEnglishBundle());
        m_open = InstallHook(SetOpenProjectDocument, &doc);
        CVARNOProject* root = doc.GetProject();
        root->GetSubsystemTable()->Add(QStringLiteral("Side"));
        root->GetSubsystemTable()->Add(QStringLiteral("Dash"));
        root->SetTargetSubsystem(QStringLiteral("Cabin"));
        SetCounts({{"Cabin", 1}, {"Dash", 2}, {"Side", 3}});
    }
    void TearDown() override { m_open.Restore(); }

    void SetCounts(std::initializer_list<std::pair<const char*, int>> counts)
    {
        CSensorAssignment* a = doc.GetProject()->GetSensorAssignment();
        CZuSubsystemTable table;
        for (const auto& c : counts)
            table.Add(QString::fromLatin1(c.first));
        a->AddSubsystems(&table);
        for (const auto& c : counts)
            a->SetLocalPointCount(a->FindSubsystem(QString::fromLatin1(c.first)), c.second);
    }

    static QStringList Row(const CDlgAssignGlobalNode& dlg, int row)
    {
        QStringList cells;
        for (int c = CDlgAssignGlobalNode::kFirstPointColumn; c < dlg.Grid()->GetCols(); ++c) {
            const QString text = dlg.Grid()->GetTextMatrix(row, c);
            if (text.isEmpty())
                break;
            cells << text;
        }
        return cells;
    }

    // Types into a cell as the grid's editor does.
    static void Type(CDlgAssignGlobalNode& dlg, int row, int col, const QString& text)
    {
        CMSFlexGrid* grid = dlg.Grid();
        grid->Model()->setData(grid->Model()->index(row - grid->GetFixedRows(), col - grid->GetFixedCols()), text,
                               Qt::EditRole);
    }

    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CUFNodeMap map;

private:
    CScopedHook m_open;
};

TEST_F(GlobalNodeDialog, LocalPointsWithoutANodeAreNumberedInRowOrder)
{
    {
        CDlgAssignGlobalNode dlg(map);
        ASSERT_EQ(dlg.Subsystems(), (QStringList{QStringLiteral("Cabin"), QStringLiteral("Dash"), QStringLiteral("Side")}));
        EXPECT_EQ(dlg.Grid()->GetTextMatrix(0, 1), QStringLiteral("Subsystem"));
        EXPECT_EQ(dlg.Grid()->GetTextMatrix(0, 2), QStringLiteral("LP\n#01"));
        EXPECT_EQ(dlg.Grid()->GetTextMatrix(0, 61), QStringLiteral("LP\n#60"));
        EXPECT_EQ(Row(dlg, 1), QStringList{QStringLiteral("1")});
        EXPECT_EQ(Row(dlg, 2), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        EXPECT_EQ(Row(dlg, 3), (QStringList{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}));
        EXPECT_EQ(map.GetCount(), 6) << "the new nodes are in the map at once";
    }
    // A map that holds 1 and 3 (points of a subsystem not listed) gives 2, 4, 5, ...
    map.RemoveAll();
    map.SetAt(1, CUFNode(1, QStringLiteral("Gone"), 0));
    map.SetAt(3, CUFNode(3, QStringLiteral("Gone"), 1));
    CDlgAssignGlobalNode dlg(map);
    EXPECT_EQ(Row(dlg, 1), QStringList{QStringLiteral("2")});
    EXPECT_EQ(Row(dlg, 2), (QStringList{QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_EQ(Row(dlg, 3), (QStringList{QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}));
    // OK makes the map from the grid alone: the points of "Gone" go.
    dlg.accept();
    EXPECT_EQ(map.GetCount(), 6);
    CUFNode gone;
    EXPECT_FALSE(map.Lookup(1, gone));
}

TEST_F(GlobalNodeDialog, ANumberTypedTwiceIsRefusedAndPutBack)
{
    CDlgAssignGlobalNode dlg(map);
    // Dash's first local point (2) takes Side's second number (5).
    Type(dlg, 2, 2, QStringLiteral("5"));
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], FormatResString(GlobalNodeIds::DuplicateNode, {5, 3, QStringLiteral("Side"), 2}));
    EXPECT_EQ(env.ui().Calls()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 2), QStringLiteral("2"));

    // A free number passes without a word.
    env.ui().Clear();
    Type(dlg, 2, 3, QStringLiteral("42"));
    EXPECT_TRUE(env.ui().Calls().empty());
    EXPECT_EQ(dlg.Grid()->GetTextMatrix(2, 3), QStringLiteral("42"));
    dlg.accept();
    CUFNode n;
    ASSERT_TRUE(map.Lookup(42, n));
    EXPECT_EQ(n.m_strName, QStringLiteral("Dash"));
    EXPECT_EQ(n.m_nIndex, 1);
    EXPECT_FALSE(map.Lookup(3, n)) << "the number it replaced";
}

// A cell takes a whole node number from 1 to 2147483647 or nothing; any
// other text is refused with that range and the cell gets back the number it
// had, also one typed before: none is read by its leading digits ("7abc" was
// node 7, "abc" node 0, 4294967296 the largest int), and two cells refused
// leave every node in the map on OK.
TEST_F(GlobalNodeDialog, ACellTakesAWholeNodeNumberOrIsRefusedWithTheRangeAndGetsItsNumberBack)
{
    CDlgAssignGlobalNode dlg(map);
    // Side's second local point: 5, then 17 typed and taken.
    Type(dlg, 3, 3, QStringLiteral("17"));
    ASSERT_TRUE(env.ui().Calls().empty());
    const QString range = QStringLiteral("Enter an integer between 1 and 2147483647.");
    const QString integer = QStringLiteral("Enter an integer.");
    const struct {
        const char* text;
        QString refusal; // empty: taken
        const char* shown;
    } cases[] = {
        {"7abc", integer, "17"},  {"1e3", integer, "17"},        {"abc", integer, "17"},
        {"0x10", integer, "17"},  {"inf", integer, "17"},        {",", integer, "17"},
        {"-1e308", integer, "17"}, {"12.5", integer, "17"},      {" ", integer, "17"},
        {"0", range, "17"},       {"-1", range, "17"},           {"2147483648", range, "17"},
        {"4294967296", range, "17"},
        {" +21 ", {}, "21"},      {"2147483647", {}, "2147483647"}, {"1", FormatResString(GlobalNodeIds::DuplicateNode, {1, 1, QStringLiteral("Cabin"), 1}), "2147483647"},
        {"", {}, ""},             {"8", {}, "8"},
    };
    for (const auto& c : cases) {
        env.ui().Clear();
        Type(dlg, 3, 3, QString::fromLatin1(c.text));
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(env.ui().Calls().empty()) << c.text;
        } else {
            ASSERT_EQ(env.ui().Messages().size(), 1u) << c.text;
            EXPECT_EQ(env.ui().Messages()[0], c.refusal) << c.text;
        }
        EXPECT_EQ(dlg.Grid()->GetTextMatrix(3, 3), QString::fromLatin1(c.shown)) << c.text;
    }
    // Two refused cells leave Dash's numbers as they were: OK keeps all six
    // nodes, Side's second as 8.
    env.ui().Clear();
    Type(dlg, 2, 2, QStringLiteral("abc"));
    Type(dlg, 2, 3, QStringLiteral("0"));
    EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{integer, range}));
    EXPECT_EQ(Row(dlg, 2), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    dlg.accept();
    EXPECT_EQ(map.GetCount(), 6);
    CUFNode n;
    ASSERT_TRUE(map.Lookup(8, n));
    EXPECT_EQ(n.m_strName, QStringLiteral("Side"));
    EXPECT_EQ(n.m_nIndex, 1);
    EXPECT_FALSE(map.Lookup(0, n));
}

// A pasted node table with a field that is no node number is refused with
// its line, field and the range, and the grid and map stay as they were.
TEST_F(GlobalNodeDialog, APastedTableWithAFieldThatIsNoNodeNumberIsRefusedAndChangesNothing)
{
    CDlgAssignGlobalNode dlg(map);
    QGuiApplication::clipboard()->setText(QStringLiteral("Dash\t9\t8abc\r\nSide\t\t7\r\n"));
    dlg.Paste();
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], FormatResString(UFNodeIds::NotANodeNumber, {1, 3, QStringLiteral("8abc")}));
    EXPECT_EQ(env.ui().Calls()[0].detail, QStringLiteral("Enter an integer."));
    EXPECT_EQ(Row(dlg, 2), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(map.GetCount(), 6);
    EXPECT_FALSE(doc.IsModified());
}

// A node table that cannot be written: "The operation failed." with the
// file and the system's reason below it, never "finished", the old file
// as it was and the project not marked changed; a table written says
// "finished".
TEST_F(GlobalNodeDialog, ATableThatCannotBeWrittenNamesTheFileAndTheSystemsReason)
{
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("UFNodeTable.txt"));
    const QByteArray old = QByteArray("#@ the user's table\r\n").repeated(10);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    const QString noFolder = QDir(env.tempPath()).filePath(QStringLiteral("no such folder/UFNodeTable.txt"));
    const struct {
        QString file;
        long long limit; // a file size limit, or -1 for none
        int error;
    } cases[] = {{path, 8, EFBIG}, {noFolder, -1, ENOENT}};
    CDlgAssignGlobalNode dlg(map);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        env.ui().Clear();
        env.ui().QueueFiles({c.file});
        {
            std::optional<testing_support::FileSizeLimit> full;
            if (c.limit >= 0)
                full.emplace(c.limit);
            dlg.SaveNodeTable();
        }
        EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(GlobalNodeIds::Failed)});
        EXPECT_EQ(env.ui().Calls().back().detail,
                  FormatResString(FileWriteIds::NotWritten, {QDir::toNativeSeparators(c.file),
                                                             QString::fromLocal8Bit(std::strerror(c.error))}));
        EXPECT_FALSE(doc.IsModified());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    file.close();
    EXPECT_EQ(QDir(env.tempPath()).entryList({QStringLiteral("UFNodeTable.txt*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("UFNodeTable.txt")});

    env.ui().Clear();
    env.ui().QueueFiles({path});
    dlg.SaveNodeTable();
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(GlobalNodeIds::Done)});
    QString header;
    CUFNodeMap back;
    ASSERT_TRUE(back.ReadFile(path, header).ok());
    EXPECT_EQ(back.GetNodes(), map.GetNodes());
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(GlobalNodeDialog, SeventyLocalPointsKeepSixtyAndMissingOnesTakeNoTyping)
{
    SetCounts({{"Side", 70}});
    CDlgAssignGlobalNode dlg(map);
    EXPECT_EQ(Row(dlg, 3).size(), 60);
    dlg.accept();
    std::vector<CUFNode> side;
    EXPECT_EQ(map.GetNodesByName(QStringLiteral("Side"), side, TRUE), 60);
    EXPECT_EQ(side.back().m_nIndex, 59);

    // Cabin has one local point: its second cell is closed, its first open.
    CMSFlexGrid* grid = dlg.Grid();
    QSignalSpy started(dlg.Grid(), &CEmbeddedGridWnd::StartEditing);
    grid->edit(grid->Model()->index(1 - grid->GetFixedRows(), 3 - grid->GetFixedCols()));
    EXPECT_EQ(started.count(), 0);
    grid->edit(grid->Model()->index(1 - grid->GetFixedRows(), 2 - grid->GetFixedCols()));
    EXPECT_EQ(started.count(), 1);
}

TEST_F(GlobalNodeDialog, CopyAndPasteGoThroughTheClipboardAndCancelKeepsThePaste)
{
    CDlgAssignGlobalNode dlg(map);
    dlg.Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Cabin\t1\r\nDash\t2\t3\r\nSide\t4\t5\t6\r\n"));
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(GlobalNodeIds::Copied));

    env.ui().Clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("Dash\t9\t8\r\nSide\t\t7\r\n"));
    dlg.Paste();
    EXPECT_EQ(env.ui().Messages().back(), ResString(GlobalNodeIds::Pasted));
    // Dash as pasted; Side's first and Cabin's point numbered anew.
    EXPECT_EQ(Row(dlg, 1), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Row(dlg, 2), (QStringList{QStringLiteral("9"), QStringLiteral("8")}));
    EXPECT_EQ(Row(dlg, 3), (QStringList{QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("3")}));
    EXPECT_TRUE(doc.IsModified());
    dlg.reject();
    CUFNode n;
    ASSERT_TRUE(map.Lookup(9, n));
    EXPECT_EQ(n.m_strName, QStringLiteral("Dash"));
    EXPECT_EQ(map.GetCount(), 6);
}

// Ctrl+V in the node grid did nothing: it pastes as the paste button does.
TEST_F(GlobalNodeDialog, CtrlVInTheGridPastesAsTheButtonDoes)
{
    CDlgAssignGlobalNode dlg(map);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.Grid()->setFocus();
    env.ui().Clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("Dash\t9\t8\r\n"));
    QTest::keyClick(dlg.Grid(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_FALSE(env.ui().Messages().empty());
    EXPECT_EQ(env.ui().Messages().back(), ResString(GlobalNodeIds::Pasted));
    EXPECT_EQ(Row(dlg, 2), (QStringList{QStringLiteral("9"), QStringLiteral("8")}));
    EXPECT_TRUE(doc.IsModified());
}

// A node table read from a file shows every subsystem it numbers that the
// assignment knows, with all its numbered local points, and OK keeps them;
// a subsystem the assignment does not know stays out.
TEST_F(GlobalNodeDialog, AReadNodeTableShowsAllItsSubsystemsAndOkKeepsThem)
{
    SetCounts({{"Floor", 0}});
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("UFNodeTable.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#@test\r\n# table\r\n#\r\nDash\t1\t2\t3\t4\r\nFloor\t20\t21\r\nCabin\t9\r\nTrunk\t30\r\n");
    file.close();
    CDlgAssignGlobalNode dlg(map);
    ASSERT_EQ(dlg.Subsystems().size(), 3);
    env.ui().QueueFiles({path});
    ASSERT_TRUE(dlg.LoadNodeTable());
    dlg.Refresh();
    ASSERT_EQ(dlg.Subsystems(), (QStringList{QStringLiteral("Cabin"), QStringLiteral("Dash"), QStringLiteral("Floor"),
                                            QStringLiteral("Side")}));
    EXPECT_EQ(Row(dlg, 1), QStringList{QStringLiteral("9")});
    EXPECT_EQ(Row(dlg, 2), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(Row(dlg, 3), (QStringList{QStringLiteral("20"), QStringLiteral("21")}));
    EXPECT_EQ(Row(dlg, 4), (QStringList{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}))
        << "Side is not in the table: numbered anew";
    // The cells of the widened rows take typing.
    CMSFlexGrid* grid = dlg.Grid();
    QSignalSpy started(dlg.Grid(), &CEmbeddedGridWnd::StartEditing);
    grid->edit(grid->Model()->index(2 - grid->GetFixedRows(), 5 - grid->GetFixedCols()));
    EXPECT_EQ(started.count(), 1);
    dlg.accept();
    // The sensor assignment takes the widened rows' local points with OK.
    const CSensorAssignment* a = doc.GetProject()->GetSensorAssignment();
    EXPECT_EQ(a->GetLocalPointCount(a->FindSubsystem(QStringLiteral("Dash"))), 4);
    EXPECT_EQ(a->GetLocalPointCount(a->FindSubsystem(QStringLiteral("Floor"))), 2);
    EXPECT_EQ(a->GetLocalPointCount(a->FindSubsystem(QStringLiteral("Side"))), 3);
    CUFNode n;
    for (int number : {1, 2, 3, 4, 9, 20, 21})
        EXPECT_TRUE(map.Lookup(number, n)) << number;
    ASSERT_TRUE(map.Lookup(21, n));
    EXPECT_EQ(n, CUFNode(21, QStringLiteral("Floor"), 1));
    EXPECT_FALSE(map.Lookup(30, n)) << "no subsystem of the project";
}

// A node table read or pasted widens the rows of the grid only: until OK the
// sensor assignment keeps its local-point counts, and Cancel leaves them as
// they were.
TEST_F(GlobalNodeDialog, CancelAfterAReadOrPastedTableLeavesTheSensorAssignmentAsItWas)
{
    SetCounts({{"Floor", 0}});
    const QByteArray table = "Dash\t1\t2\t3\t4\r\nFloor\t20\t21\r\nCabin\t9\r\n";
    const QString path = QDir(env.tempPath()).filePath(QStringLiteral("UFNodeTable.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#@test\r\n# table\r\n#\r\n" + table);
    file.close();

    const CSensorAssignment* a = doc.GetProject()->GetSensorAssignment();
    const auto counts = [a] {
        std::vector<int> n;
        for (const char* s : {"Cabin", "Dash", "Floor", "Side"})
            n.push_back(a->GetLocalPointCount(a->FindSubsystem(QString::fromLatin1(s))));
        return n;
    };
    const std::vector<int> before{1, 2, 0, 3};
    ASSERT_EQ(counts(), before);

    for (const char* how : {"read", "pasted"}) {
        SCOPED_TRACE(how);
        map.RemoveAll();
        CDlgAssignGlobalNode dlg(map);
        if (QByteArray(how) == "read") {
            env.ui().QueueFiles({path});
            ASSERT_TRUE(dlg.LoadNodeTable());
            dlg.Refresh();
        } else {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(table));
            dlg.Paste();
        }
        // The grid shows the table's local points; the assignment is untouched.
        EXPECT_EQ(Row(dlg, 2), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        EXPECT_EQ(Row(dlg, 3), (QStringList{QStringLiteral("20"), QStringLiteral("21")}));
        EXPECT_EQ(counts(), before);
        dlg.reject();
        EXPECT_EQ(counts(), before);
    }
}

// ---------------------------------------------------------------- import dialog

class ImportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing_support::UseEnglishBundle());
        files.Add(QStringLiteral("/data/run/a.unv"));
        settings.files = &files;
        settings.scaleText = QStringLiteral("0.332113");
    }
    testing_support::TestEnvironment env;
    CZuStringList files;
    UFImportSettings settings;
};

TEST_F(ImportDialog, AScaleFactorThatIsNoNumberAboveZeroIsRefused)
{
    CDlgImportUFDaqData dlg(settings);
    ASSERT_TRUE(dlg.OkButton()->isEnabled());
    for (const char* text : {"0", "-1", "abc", ""}) {
        env.ui().Clear();
        dlg.setResult(0);
        dlg.ScaleEdit()->setText(QString::fromLatin1(text));
        dlg.accept();
        EXPECT_EQ(dlg.result(), 0) << text;
        ASSERT_EQ(env.ui().Messages().size(), 1u) << text;
        EXPECT_EQ(env.ui().Messages()[0], ResString(PlanningIds::BadSpectrumScale));
    }
    EXPECT_EQ(settings.scaleText, QStringLiteral("0.332113")) << "nothing read back while refused";
    env.ui().Clear();
    dlg.ScaleEdit()->setText(QStringLiteral("0.5"));
    dlg.FixedRadio()->setChecked(true);
    dlg.FixedRpmEdit()->setText(QStringLiteral("2500"));
    dlg.FirstRpmsCheck()->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_TRUE(env.ui().Calls().empty());
    EXPECT_EQ(settings.scaleText, QStringLiteral("0.5"));
    EXPECT_EQ(settings.rpmMode, 0);
    EXPECT_EQ(settings.fixedRpm, 2500);
    EXPECT_EQ(settings.useFirstRpmList, 1);
}

// The fixed RPM is the whole number the field shows, from 1 to 10000 as the
// engine rotation set-up takes it; any other text is refused with the
// field's message, the dialog stays open and nothing is read back.
TEST_F(ImportDialog, TheFixedRpmIsTheNumberShownOrRefusedWithItsRange)
{
    const QString range = QStringLiteral("Enter an integer between 1 and 10000.");
    const QString integer = QStringLiteral("Enter an integer.");
    const struct {
        const char* text;
        int taken; // 0: refused
        QString message;
    } cases[] = {
        {"3000,5", 0, integer}, {"", 0, integer},        {"3000.0", 0, integer}, {"1e3", 0, integer},
        {"0x10", 0, integer},   {"4294967296", 0, range}, {"0", 0, range},       {"-1", 0, range},
        {"10001", 0, range},    {"1", 1, {}},            {" 2500 ", 2500, {}},  {"10000", 10000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        settings.fixedRpm = 777;
        settings.rpmMode = 1;
        CDlgImportUFDaqData dlg(settings);
        dlg.FixedRadio()->setChecked(true);
        dlg.FixedRpmEdit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(dlg.FixedRpmEdit()->text(), QString::fromLatin1(c.text)) << "the field shows what was typed";
        env.ui().Clear();
        dlg.setResult(0);
        dlg.accept();
        if (c.taken == 0) {
            EXPECT_EQ(dlg.result(), 0);
            EXPECT_EQ(env.ui().Messages(), std::vector<QString>{c.message});
            EXPECT_EQ(settings.fixedRpm, 777);
            EXPECT_EQ(settings.rpmMode, 1) << "nothing read back while refused";
        } else {
            EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
            EXPECT_TRUE(env.ui().Calls().empty());
            EXPECT_EQ(settings.fixedRpm, c.taken);
            EXPECT_EQ(settings.rpmMode, 0);
        }
    }
}

TEST_F(ImportDialog, FilesAreAddedOnceAndAReadOnlyDialogNeverOffersOk)
{
    CDlgImportUFDaqData dlg(settings);
    env.ui().QueueFiles({QStringLiteral("/data/run/a.unv"), QStringLiteral("/data/run/b.unv")});
    dlg.OnAdd();
    EXPECT_EQ(files.Names(), (QStringList{QStringLiteral("/data/run/a.unv"), QStringLiteral("/data/run/b.unv")}));
    ASSERT_EQ(dlg.FileList()->topLevelItemCount(), 2);
    EXPECT_EQ(dlg.FileList()->topLevelItem(1)->text(0), QStringLiteral("b.unv"));
    EXPECT_EQ(dlg.FileList()->topLevelItem(1)->text(1), QStringLiteral("/data/run"));
    // Removing the first after "Yes".
    dlg.FileList()->topLevelItem(0)->setSelected(true);
    env.ui().QueueAnswer(IDYES);
    dlg.OnRemove();
    EXPECT_EQ(files.Names(), QStringList{QStringLiteral("/data/run/b.unv")});

    settings.readOnly = 1;
    CDlgImportUFDaqData locked(settings);
    EXPECT_FALSE(locked.OkButton()->isEnabled());
    EXPECT_FALSE(locked.AddButton()->isEnabled());
    EXPECT_FALSE(locked.ScaleEdit()->isEnabled());
}

// ---------------------------------------------------------------- data check

// An entry of a subsystem with measurements at the local points given.
std::unique_ptr<CUFDaqData> Entry(const QString& name, std::initializer_list<int> localPoints)
{
    static const COctaveManager bands(0, 100.0, 1000.0);
    auto entry = std::make_unique<CUFDaqData>();
    entry->m_strName = name;
    for (int lp : localPoints) {
        CHALVUFIndex index;
        index.SetFirstNumber(lp);
        auto data = std::make_unique<CHALVFreqData>();
        data->SetIndex(index);
        EXPECT_TRUE(entry->AddDataset(std::move(data), bands, 59));
    }
    entry->m_nTime = 1200000000;
    return entry;
}

QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

TEST(DataCheckDialog, RecordsSitAtTheirSubsystemsPlaceAndTicksAreUseFlags)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    std::vector<std::unique_ptr<CUFDaqData>> owned;
    owned.push_back(Entry(QStringLiteral("Dash"), {0, 1}));
    owned.push_back(Entry(QStringLiteral("Dash"), {}));
    owned.push_back(Entry(QStringLiteral("Cabin"), {0}));
    owned.push_back(Entry(QStringLiteral("Dash"), {2}));
    std::vector<CUFDaqData*> entries;
    for (auto& e : owned)
        entries.push_back(e.get());
    CZuSubsystemTable table;
    table.Add(QStringLiteral("Dash"));
    table.Add(QStringLiteral("Cabin"));

    CDlgUFDataCheck dlg(entries, table, 0);
    // Each row goes in at its subsystem's place in the table: Dash's at 0
    // (the later record above the earlier), Cabin's at 1, between them; the
    // empty second record of Dash is left out.
    EXPECT_EQ(Column(dlg.RecordList(), 0),
              (QStringList{QStringLiteral("Dash"), QStringLiteral("Cabin"), QStringLiteral("Dash")}));
    EXPECT_EQ(Column(dlg.RecordList(), 1),
              (QStringList{QStringLiteral("03-1"), QStringLiteral("01-1"), QStringLiteral("01-2")}));
    EXPECT_EQ(dlg.RecordOf(dlg.RecordList()->topLevelItem(0)), owned[3].get());
    EXPECT_EQ(dlg.RecordOf(dlg.RecordList()->topLevelItem(2)), owned[0].get());
    EXPECT_TRUE(dlg.MeasurementList()->topLevelItemCount() == 0) << "nothing selected, nothing listed";

    dlg.RecordList()->topLevelItem(2)->setSelected(true);
    QTreeWidget* list = dlg.MeasurementList();
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("Dash - LP#1"), QStringLiteral("Dash - LP#2")}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(list->topLevelItem(0)->text(1)).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(list->topLevelItem(0)->text(2)).hasMatch());
    EXPECT_EQ(owned[0]->UseFlags(), (std::vector<int>{1, 1})) << "filling changes no flag";
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(owned[0]->UseFlags(), (std::vector<int>{1, 0}));

    // Another record and back: the list shows the flags.
    dlg.RecordList()->topLevelItem(2)->setSelected(false);
    dlg.RecordList()->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(Column(dlg.MeasurementList(), 0), QStringList{QStringLiteral("Cabin - LP#1")});
    dlg.RecordList()->topLevelItem(1)->setSelected(false);
    dlg.RecordList()->topLevelItem(2)->setSelected(true);
    EXPECT_EQ(dlg.MeasurementList()->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(owned[0]->UseFlags(), (std::vector<int>{1, 0}));

    dlg.ClearAllCheck()->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.GetClearAll(), 1);
}

// ---------------------------------------------------------------- wizard

TEST(PreprocessingWizard, OneMenuAndStepsWithoutTheirWindowDisabled)
{
    ASSERT_TRUE(testing_support::UseEnglishBundle());
    CDlgWizHALVMenu* menu = CDlgWizHALVMenu::CreateInstance();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CDlgWizHALVMenu::CreateInstance(), menu);
    EXPECT_EQ(CDlgWizHALVMenu::GetInstance(), menu);
    // Without a project the steps on it are closed.
    menu->UpdateDialogControls();
    EXPECT_TRUE(menu->StepButtonOf(WizardIds::SensorConfigStep)->isEnabled());
    EXPECT_FALSE(menu->StepButtonOf(WizardIds::ImportStep)->isEnabled());

    int opened = 0;
    CScopedHook opener = InstallHook(
        [](PreprocessingStepOpener o) { return SetPreprocessingStepOpener(PreprocessingStep::PlanList, std::move(o)); },
        [&](CExtUFDaqProject*, QWidget*) { ++opened; });
    CExtUFDaqProject project(QStringLiteral("UF"));
    CDlgWizExpPlan withProject(&project, nullptr);
    EXPECT_FALSE(withProject.Action(2001)->isEnabled()) << "no maximum channel dialog registered";
    EXPECT_FALSE(withProject.Action(2002)->isEnabled());
    ASSERT_TRUE(withProject.Action(2003)->isEnabled());
    withProject.RunAction(2003);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(withProject.result(), int(QDialog::Accepted));
    withProject.RunAction(2001);
    EXPECT_EQ(opened, 1);
    opener.Restore();
    EXPECT_FALSE(HasPreprocessingStepOpener(PreprocessingStep::PlanList));

    CDlgWizHALVMenu::DestroyInstance();
    EXPECT_EQ(CDlgWizHALVMenu::GetInstance(), nullptr);
}

} // namespace
