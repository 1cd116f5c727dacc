// The input-power editor: sets and subsystems of the model project with the
// tree messages they send, its close and solve modes, and the project
// window's handling of Msg::InputPowerEditor.
#include "core/analysis/AnalysisFixtures.h"
#include "core/analysis/HSEAResultData.h"
#include "core/elements/MElement.h"
#include "core/elements/ZuFunc.h"
#include "core/model/HSEAGeneralData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/model/ModelProjectFixtures.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/model/DlgInputPowerData.h"
#include "gui/project/DialogRunner.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/DlgRename.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/NotingTemplate.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/ShownTexts.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// All bits set. The tests expect this wParam on the tree messages that a solve sends about its
// result, and 0 on those for sets and subsystems.
constexpr WPARAM kActive = static_cast<WPARAM>(-1);

// Copies the band values into a vector, so that a whole input can be compared in one expectation,
// as with {5, 6, 7} in the cancel test.
std::vector<double> ValuesOfInput(const CZuPowerFunc* f)
{
    std::vector<double> values;
    for (int b = 0; b < f->GetDataCount(); ++b)
        values.push_back(f->DataValue(b));
    return values;
}

// Records the messages the editor sends to its parent window, and whether
// the element named was still in its owner's child list when it arrived.
class Recorder : public CMessageTarget {
public:
    // What was known when the message arrived. After a RemoveElement the element may already be
    // deleted when a test reads the entry, so the pointer is there to be compared, not followed.
    struct Entry {
        UINT message;
        WPARAM wParam;
        CMElement* element;
        bool attached;
    };
    // In order of arrival. Tests clear it after their preparation, so that entries[0] is the first
    // message of the action under test.
    std::vector<Entry> entries;

protected:
    // Takes the LParam of whatever message gets here as an element and reads its owner. A message
    // sent to a recorder must therefore carry an element pointer or null.
    bool OnUnhandledMessage(CMessageEvent& m) override
    {
        auto* e = reinterpret_cast<CMElement*>(m.LParam());
        // Has to be worked out now: once the sender has deleted the element there is no owner left
        // to ask. A null element, as in the editor's close request, counts as not attached.
        const bool attached = e && e->GetOwner() && e->GetOwner()->GetChildIndex(e) >= 0;
        entries.push_back({m.Message(), m.WParam(), e, attached});
        return true;
    }
};

// Gives each test a document whose project holds one model project, with the small model file read
// into it. The editor's messages go to a recorder instead of a project window, so a test sees what
// was sent without any tree acting on it.
class InputPowerEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = new CModelProject(QStringLiteral("Model"));
        doc.GetProject()->AddProject(model);
        // The subsystems offered by the picker and the three bands of a new set come from this
        // model. If it can't be read, the fatal failure ends SetUp and the test body is not run.
        ASSERT_NE(model->CreateASEAModelData(model_project_test::WriteSmallModel(env.tempPath())), nullptr);
        // The editor is not handed the document: the hook makes this one the open project
        // document, whose modified flag the tests then read.
        m_open = InstallHook(SetOpenProjectDocument, &doc);
        // Comes last, so that a flag raised by the preparation is not taken for a change made by
        // the test.
        doc.SetModifiedFlag(FALSE);
    }
    void TearDown() override { m_open.Restore(); }

    // Makes a fresh editor that the test owns. With the recorder as its parent window a close is
    // only a message here, and the dialog can still be used after it. The project window's fixture
    // hides this method with one of its own.
    std::unique_ptr<CDlgInputPowerData> Editor()
    {
        return std::make_unique<CDlgInputPowerData>(model, nullptr, &parent);
    }
    // The input-power sets below the model project, in tree order.
    std::vector<CHSEAGeneralData*> Sets() const
    {
        // TRUE makes the search go down through all levels, so a set that hangs below another set
        // is found too.
        CMElementList list;
        model->Find(CModelProject::kKindInputPower, list, TRUE);
        std::vector<CHSEAGeneralData*> out;
        for (CMElement* e : list)
            out.push_back(dynamic_cast<CHSEAGeneralData*>(e));
        return out;
    }
    static QStringList ComboItems(const CDlgInputPowerData& dlg)
    {
        QStringList items;
        for (int i = 0; i < dlg.SetCombo()->count(); ++i)
            items << dlg.SetCombo()->itemText(i);
        return items;
    }
    static QStringList ListItems(const CDlgInputPowerData& dlg)
    {
        QStringList items;
        for (int i = 0; i < dlg.SubsystemList()->count(); ++i)
            items << dlg.SubsystemList()->item(i)->text();
        return items;
    }
    // True only when all four buttons are in the asked state. A mixed state is therefore false for
    // both values of enabled, and neither expectation can pass on it by accident.
    static bool SetButtonsEnabled(const CDlgInputPowerData& dlg, bool enabled)
    {
        // The buttons that need a chosen set: as the tests below use them, 1000 adds a subsystem,
        // 1101 removes one, 3027 shows one and 1103 deletes the set. Button 1001, which makes a
        // set, is left out because it works without one.
        for (int id : {1000, 1101, 3027, 1103})
            if (dlg.Button(id)->isEnabled() != enabled)
                return false;
        return true;
    }
    std::vector<QString> Messages() { return env.ui().Messages(); }

    // Declared first and so destroyed last: the document, the recorder and the hook all live
    // within it.
    testing_support::TestEnvironment env;
    CVARNODoc doc;
    // A plain pointer to the project handed to the document's project in SetUp. The fixture does
    // not delete it.
    CModelProject* model = nullptr;
    Recorder parent;
    // Declared after doc, so even without TearDown the hook would go before the document it points
    // to.
    CScopedHook m_open;
};

// ---------------------------------------------------------------- sets

TEST_F(InputPowerEditorTest, StartsWithTheSetsInTreeOrderNoneChosenAndTheSetButtonsOff)
{
    auto* a = new CHSEAGeneralData(QStringLiteral("A"), nullptr, ElementKind::InputPowerData, 0, 100.0, 160.0);
    // A set of another kind. Its own name must stay out of the box, while the input-power set
    // below it must still appear.
    auto* clfs = new CHSEAGeneralData(QStringLiteral("C"), nullptr, ElementKind::ClfData, 0, 100.0, 160.0);
    auto* b = new CHSEAGeneralData(QStringLiteral("B"), nullptr, ElementKind::InputPowerData, 0, 100.0, 160.0);
    model->AddChild(a);
    model->AddChild(clfs);
    clfs->AddChild(b); // found below another set as well
    auto dlg = Editor();
    EXPECT_EQ(ComboItems(*dlg), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(dlg->SetCombo()->currentIndex(), -1);
    EXPECT_EQ(dlg->GetSelectedSet(), nullptr);
    EXPECT_TRUE(SetButtonsEnabled(*dlg, false));
    EXPECT_TRUE(dlg->Button(1001)->isEnabled());
    // Neither close (0) nor solve (1): the mode is open until SetMode is called.
    EXPECT_EQ(dlg->GetMode(), -1);

    // Choosing a set in the box lists it and switches the buttons on.
    dlg->SetCombo()->setCurrentIndex(1);
    // Qt sends activated() for a choice made by the user, not for setCurrentIndex(), so the signal
    // is emitted by hand to stand for the user's click.
    emit dlg->SetCombo()->activated(1);
    EXPECT_EQ(dlg->GetSelectedSet(), b);
    EXPECT_TRUE(SetButtonsEnabled(*dlg, true));
}

TEST_F(InputPowerEditorTest, NewSetTakesTheModelBandsIsAnnouncedAndChosen)
{
    auto dlg = Editor();
    dlg->Button(1001)->click();
    const auto sets = Sets();
    ASSERT_EQ(sets.size(), 1u);
    CHSEAGeneralData* set = sets[0];
    EXPECT_EQ(set->GetOwner(), model);
    EXPECT_EQ(set->GetKind(), ElementKind::InputPowerData);
    // The number in the name is the set's own serial number as long as no other set has that name.
    // The test on kept sets below covers the other case.
    EXPECT_EQ(set->GetName(), QStringLiteral("Input Power Data #%1").arg(set->GetSerialNumber()));
    EXPECT_EQ(set->GetSetType(), 0); // until its first subsystem
    // The small model's bands: one-third octaves 100, 125 and 160 Hz.
    ASSERT_EQ(set->GetFreqCount(), 3);
    EXPECT_NEAR(set->GetFreq(0), 100.0, 1e-9);
    EXPECT_NEAR(set->GetFreq(1), 125.0, 1e-9);
    EXPECT_NEAR(set->GetFreq(2), 160.0, 1e-9);

    ASSERT_EQ(parent.entries.size(), 1u);
    EXPECT_EQ(parent.entries[0].message, Msg::AddElement);
    // 0 and not kActive: a new set is announced without the value that a solve uses for its
    // result.
    EXPECT_EQ(parent.entries[0].wParam, 0u);
    EXPECT_EQ(parent.entries[0].element, set);
    // The set was in the project's child list before the message went out, so a receiver can look
    // up its place.
    EXPECT_TRUE(parent.entries[0].attached);

    EXPECT_EQ(ComboItems(*dlg), QStringList{set->GetName()});
    EXPECT_EQ(dlg->GetSelectedSet(), set);
    EXPECT_TRUE(SetButtonsEnabled(*dlg, true));
}

TEST_F(InputPowerEditorTest, RenameTakesTheDialogsNameOnOkOnly)
{
    auto dlg = Editor();
    CHSEAGeneralData* set = dlg->NewSet();
    const QString before = set->GetName();
    parent.entries.clear();
    {
        // The hook stands in for running the dialog: the lambda acts as the user and its return
        // value is the dialog's result. Here a name is typed and then cancelled, so the new name
        // must stay in the dialog.
        const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
            auto& rename = dynamic_cast<CDlgRename&>(d);
            rename.SetName(QStringLiteral("Idle run"));
            return int(QDialog::Rejected);
        });
        dlg->Button(3024)->click();
    }
    EXPECT_EQ(set->GetName(), before);
    EXPECT_TRUE(parent.entries.empty());

    QString offered;
    {
        // Can be installed because the block above has ended and its hook is gone. This time the
        // name found in the dialog is noted before it is overwritten, to show that the dialog
        // starts from the present name.
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            auto& rename = dynamic_cast<CDlgRename&>(d);
            offered = rename.GetName();
            rename.SetName(QStringLiteral("Idle run"));
            return int(QDialog::Accepted);
        });
        dlg->Button(3024)->click();
    }
    EXPECT_EQ(offered, before);
    EXPECT_EQ(set->GetName(), QStringLiteral("Idle run"));
    ASSERT_EQ(parent.entries.size(), 1u);
    // A rename is announced with the same message as a new set, although the set is in the tree
    // already. A receiver must be ready for an element it knows.
    EXPECT_EQ(parent.entries[0].message, Msg::AddElement);
    EXPECT_EQ(parent.entries[0].wParam, 0u);
    EXPECT_EQ(parent.entries[0].element, set);
    EXPECT_EQ(ComboItems(*dlg), QStringList{QStringLiteral("Idle run")});
    EXPECT_EQ(dlg->GetSelectedSet(), set);
}

// The editor finds a set by its name in the list: no two sets may share one.
TEST_F(InputPowerEditorTest, RenameToTheNameOfAnotherSetIsRefusedWithAMessage)
{
    auto dlg = Editor();
    CHSEAGeneralData* first = dlg->NewSet();
    CHSEAGeneralData* second = dlg->NewSet();
    const QString firstName = first->GetName();
    const QString secondName = second->GetName();
    ASSERT_EQ(dlg->GetSelectedSet(), second);
    parent.entries.clear();
    // Captured by reference below, so one hook serves all three renames: the test changes the
    // string between the clicks.
    QString asked = firstName;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&asked](QDialog& d) {
        dynamic_cast<CDlgRename&>(d).SetName(asked);
        return int(QDialog::Accepted);
    });

    dlg->Button(3024)->click();
    EXPECT_EQ(Messages(), std::vector<QString>{
                              QStringLiteral("Another input-power set is named \"%1\" already. Choose another name.").arg(firstName)});
    EXPECT_EQ(first->GetName(), firstName);
    EXPECT_EQ(second->GetName(), secondName);
    // A refused rename must not announce anything, since the set keeps its old name.
    EXPECT_TRUE(parent.entries.empty());
    EXPECT_EQ(ComboItems(*dlg), (QStringList{firstName, secondName}));
    EXPECT_EQ(dlg->GetSelectedSet(), second);

    // Its own name, or a free one, is taken without a word.
    env.ui().Clear();
    // The set's own name is in the list as well, but on its own line. The check for a name in use
    // must leave out the set being renamed.
    asked = secondName;
    dlg->Button(3024)->click();
    asked = QStringLiteral("Idle run");
    dlg->Button(3024)->click();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(second->GetName(), QStringLiteral("Idle run"));
    EXPECT_EQ(ComboItems(*dlg), (QStringList{firstName, QStringLiteral("Idle run")}));
}

TEST_F(InputPowerEditorTest, ANewSetTakesTheNextNumberNoOtherSetsNameHas)
{
    // Sets kept from an earlier session carry the numbers the next two new
    // sets would get.
    const int next = CHSEAGeneralData(QString(), nullptr, ElementKind::InputPowerData, 0, 100.0, 160.0).GetSerialNumber() + 3;
    // With 10 as the number of the throwaway set, next is 13. The two kept sets use up serial
    // numbers 11 and 12 but are named #13 and #14. The set made by the editor then gets serial
    // number 13, finds #13 and #14 in use and is named #15, which is next + 2.
    for (int k : {next, next + 1}) {
        auto* kept = new CHSEAGeneralData(QString(), nullptr, ElementKind::InputPowerData, 0, 100.0, 160.0);
        kept->SetName(QStringLiteral("Input Power Data #%1").arg(k));
        model->AddChild(kept);
    }
    auto dlg = Editor();
    CHSEAGeneralData* made = dlg->NewSet();
    ASSERT_NE(made, nullptr);
    // The serial number itself does not skip: only the number in the name moves on past the names
    // in use.
    EXPECT_EQ(made->GetSerialNumber(), next);
    EXPECT_EQ(made->GetName(), QStringLiteral("Input Power Data #%1").arg(next + 2));
    EXPECT_EQ(dlg->GetSelectedSet(), made);
    // The new set stands behind the two kept ones, on the third line.
    EXPECT_EQ(dlg->SetCombo()->currentIndex(), 2);
}

// A file written before names were checked may hold two sets of one name:
// the chosen line is the set that is renamed or deleted.
TEST_F(InputPowerEditorTest, TwoSetsOfOneNameAreToldApartByTheirLine)
{
    auto* a = new CHSEAGeneralData(QStringLiteral("Same"), nullptr, ElementKind::InputPowerData, 0, 100.0, 160.0);
    auto* b = new CHSEAGeneralData(QStringLiteral("Same"), nullptr, ElementKind::InputPowerData, 0, 100.0, 160.0);
    model->AddChild(a);
    model->AddChild(b);
    auto dlg = Editor();
    // The second of two equal lines is chosen on purpose: a lookup by name would find the first.
    dlg->SetCombo()->setCurrentIndex(1);
    emit dlg->SetCombo()->activated(1);
    EXPECT_EQ(dlg->GetSelectedSet(), b);

    dlg->Button(1103)->click();
    // Had the delete gone by name, a would be gone and b left. The vector compares pointers, so it
    // tells the two apart in spite of their equal names.
    EXPECT_EQ(Sets(), std::vector<CHSEAGeneralData*>{a});
    EXPECT_EQ(a->GetName(), QStringLiteral("Same"));
}

TEST_F(InputPowerEditorTest, DeleteAnnouncesTheSetWhileItIsStillThereThenDeletesIt)
{
    auto dlg = Editor();
    CHSEAGeneralData* first = dlg->NewSet();
    CHSEAGeneralData* second = dlg->NewSet();
    ASSERT_EQ(dlg->GetSelectedSet(), second);
    parent.entries.clear();
    dlg->Button(1103)->click();
    ASSERT_EQ(parent.entries.size(), 1u);
    EXPECT_EQ(parent.entries[0].message, Msg::RemoveElement);
    EXPECT_EQ(parent.entries[0].wParam, 0u);
    // Compares addresses only: second has been deleted by now and must not be followed.
    EXPECT_EQ(parent.entries[0].element, second);
    // The message comes before the removal. A receiver needs the element still in its owner's list
    // to find the line that goes.
    EXPECT_TRUE(parent.entries[0].attached);
    ASSERT_EQ(Sets().size(), 1u);
    EXPECT_EQ(Sets()[0], first);
    EXPECT_EQ(ComboItems(*dlg), QStringList{first->GetName()});
    // The remaining set is not chosen in place of the deleted one, so a second click on delete
    // can't take it unasked.
    EXPECT_EQ(dlg->GetSelectedSet(), nullptr);
    // Nothing chosen: a second delete does nothing.
    EXPECT_FALSE(dlg->DeleteSet());
    EXPECT_EQ(Sets().size(), 1u);
}

// ---------------------------------------------------------------- subsystems

TEST_F(InputPowerEditorTest, AddSubsystemFromThePickerMakesAUnitInputPowerWithTheWaveSuffix)
{
    auto dlg = Editor();
    CHSEAGeneralData* set = dlg->NewSet();
    parent.entries.clear();
    QStringList offered;
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            auto& picker = dynamic_cast<CDlgSelectSubsystem&>(d);
            offered = picker.GetSubsystems();
            // An EXPECT, because the fatal ASSERT macros return without a value and can't be used
            // in a lambda that returns int.
            EXPECT_TRUE(picker.SelectSubsystem(QStringLiteral("Floor-L")));
            return int(QDialog::Accepted);
        });
        dlg->Button(1000)->click();
    }
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"), QStringLiteral("Floor-R"),
                                    QStringLiteral("Cabin")}));
    // The picker offers plain names and the function is kept under the name with the wave suffix:
    // Floor-L becomes Floor-L-F. Lookups in the set need the long form, calls of AddSubsystem the
    // short one.
    CZuPowerFunc* f = set->FindInputPower(QStringLiteral("Floor-L-F"), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetName(), QStringLiteral("Input Power [Floor-L-F]"));
    EXPECT_EQ(f->GetSubsystemName(), QStringLiteral("Floor-L-F"));
    EXPECT_EQ(f->GetKind(), ElementKind::InputPower);
    ASSERT_EQ(f->GetDataCount(), 3);
    const double freqs[] = {100.0, 125.0, 160.0};
    for (int b = 0; b < 3; ++b) {
        EXPECT_NEAR(f->DataIndex(b), freqs[b], 1e-9);
        // Compared exactly, since 1.0 is a plain starting value. The band frequencies above get a
        // tolerance instead.
        EXPECT_EQ(f->DataValue(b), 1.0);
    }
    // The set had type 0 when it was made: its first input is what settles the type.
    EXPECT_EQ(set->GetSetType(), CHSEAGeneralData::kInputPowers);
    ASSERT_EQ(parent.entries.size(), 1u);
    EXPECT_EQ(parent.entries[0].message, Msg::AddElement);
    EXPECT_EQ(parent.entries[0].wParam, 0u);
    EXPECT_EQ(parent.entries[0].element, f);
    EXPECT_TRUE(parent.entries[0].attached);

    // An acoustic subsystem takes "-".
    dlg->AddSubsystem(QStringLiteral("Cabin"));
    EXPECT_EQ(ListItems(*dlg), (QStringList{QStringLiteral("Floor-L-F"), QStringLiteral("Cabin-")}));

    // A cancelled picker adds nothing.
    const CScopedHook cancel = InstallHook(SetDialogRunner, [](QDialog&) { return int(QDialog::Rejected); });
    dlg->Button(1000)->click();
    // Floor-L and Cabin from above, and nothing from the cancelled picker.
    EXPECT_EQ(set->GetChildCount(), 2);
}

TEST_F(InputPowerEditorTest, AddingAnExistingSubsystemAsksBeforeResettingEveryBand)
{
    auto dlg = Editor();
    CHSEAGeneralData* set = dlg->NewSet();
    CZuPowerFunc* f = dlg->AddSubsystem(QStringLiteral("Dash Panel"));
    ASSERT_NE(f, nullptr);
    // Gives the bands 5, 6 and 7. They differ from the starting value 1 and from each other, so a
    // reset of only some bands would show.
    for (int b = 0; b < 3; ++b)
        f->DataValue(b) = 5.0 + b;
    doc.SetModifiedFlag(FALSE);
    parent.entries.clear();
    // Built from the same string resource that the editor is expected to use, with the function's
    // name filled in, so the test does not depend on the wording.
    const QString question = FormatResString(GeneralDataIds::ReplaceInputPower, {f->GetName()});

    struct Case {
        int answer;
        double expected[3];
        bool modified;
    };
    // The order matters, because the function and the modified flag carry over from one case to
    // the next. Cancel has to come first, while the values are still 5, 6 and 7 and the document
    // is unmarked. OK then changes both.
    const Case cases[] = {{IDCANCEL, {5.0, 6.0, 7.0}, false}, {IDOK, {1.0, 1.0, 1.0}, true}};
    for (const Case& c : cases) {
        env.ui().Clear();
        // The answer has to be waiting before the call, because the question is asked and answered
        // inside AddSubsystem.
        env.ui().QueueAnswer(c.answer);
        // The existing function comes back after either answer. The return value therefore does
        // not tell whether the bands were reset.
        EXPECT_EQ(dlg->AddSubsystem(QStringLiteral("Dash Panel")), f);
        ASSERT_EQ(Messages().size(), 1u) << c.answer;
        EXPECT_EQ(Messages()[0], question);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(f->DataValue(b), c.expected[b]) << c.answer << " band " << b;
        EXPECT_EQ(doc.IsModified() != FALSE, c.modified) << c.answer;
    }
    // Still one function, and the tree was not told of it again.
    EXPECT_EQ(set->GetChildCount(), 1);
    EXPECT_TRUE(parent.entries.empty());
    EXPECT_EQ(ListItems(*dlg), QStringList{QStringLiteral("Dash Panel-F")});
}

TEST_F(InputPowerEditorTest, RemoveTakesTheSelectedLinesFunction)
{
    auto dlg = Editor();
    CHSEAGeneralData* set = dlg->NewSet();
    CZuPowerFunc* keep = dlg->AddSubsystem(QStringLiteral("Dash Panel"));
    CZuPowerFunc* gone = dlg->AddSubsystem(QStringLiteral("Floor-R"));
    parent.entries.clear();

    // Without a chosen line nothing goes.
    dlg->Button(1101)->click();
    // Adding a subsystem does not choose its line, so after two additions there is still nothing
    // to remove.
    EXPECT_EQ(set->GetChildCount(), 2);

    // The second line is taken, so that removing simply the first function would be noticed.
    ASSERT_TRUE(dlg->SelectSubsystemLine(QStringLiteral("Floor-R-F")));
    EXPECT_EQ(dlg->GetSelectedFunction(), gone);
    dlg->Button(1101)->click();
    ASSERT_EQ(parent.entries.size(), 1u);
    EXPECT_EQ(parent.entries[0].message, Msg::RemoveElement);
    EXPECT_EQ(parent.entries[0].wParam, 0u);
    EXPECT_EQ(parent.entries[0].element, gone);
    EXPECT_TRUE(parent.entries[0].attached);
    ASSERT_EQ(set->GetChildCount(), 1);
    // Follows keep, which must still be alive, but not gone, which was deleted with the click.
    EXPECT_EQ(set->GetChild(0), keep);
    EXPECT_EQ(ListItems(*dlg), QStringList{QStringLiteral("Dash Panel-F")});
}

TEST_F(InputPowerEditorTest, ShowOpensTheSelectedFunctionInItsResultWindow)
{
    std::vector<CMElement*> opened;
    std::vector<std::unique_ptr<CDocTemplate>> templates;
    // This template only notes the element it is asked to open in the list opened, so no real
    // result window is needed.
    templates.push_back(std::make_unique<testing_support::NotingTemplate>(opened));
    // The context holds a pointer to the local vector of templates, which is declared before the
    // hook and so outlives it.
    CScopedHook contextProvider = InstallHook(SetResultViewContextProvider, [&] {
        ResultViewContext c;
        c.templates = &templates;
        return c;
    });
    auto dlg = Editor();
    dlg->NewSet();
    // A first line that must not be opened: the function shown has to follow the chosen line and
    // not the start of the list.
    dlg->AddSubsystem(QStringLiteral("Dash Panel"));
    CZuPowerFunc* f = dlg->AddSubsystem(QStringLiteral("Floor-L"));
    dlg->Button(3027)->click(); // no line chosen
    EXPECT_TRUE(opened.empty());
    ASSERT_TRUE(dlg->SelectSubsystemLine(QStringLiteral("Floor-L-F")));
    dlg->Button(3027)->click();
    // A double click on the line takes the same road as the button, which is why f is expected
    // twice.
    emit dlg->SubsystemList()->itemDoubleClicked(dlg->SubsystemList()->currentItem());
    EXPECT_EQ(opened, (std::vector<CMElement*>{f, f}));
    // Restored before the end of the test, so that the next click runs without a context that
    // names templates.
    contextProvider.Restore();
    dlg->Button(3027)->click(); // no templates: nothing happens
    EXPECT_EQ(opened.size(), 2u);
}

// ---------------------------------------------------------------- modes and solve

TEST_F(InputPowerEditorTest, ModeSetsTheButtons)
{
    auto dlg = Editor();
    dlg->SetMode(1);
    // Asks isHidden() and not isVisible(): the dialog itself is never shown here, and in Qt a
    // child of an unshown window is not visible whatever its own setting.
    EXPECT_FALSE(dlg->CancelButton()->isHidden());
    EXPECT_EQ(dlg->OkButton()->text(), QStringLiteral("Solve"));
    dlg->SetMode(0);
    EXPECT_TRUE(dlg->CancelButton()->isHidden());
    EXPECT_EQ(dlg->OkButton()->text(), QStringLiteral("Close"));
    // A mode other than 0 and 1 is ignored: the editor stays in the mode it had, here close mode.
    dlg->SetMode(7);
    EXPECT_EQ(dlg->GetMode(), 0);
    EXPECT_EQ(dlg->OkButton()->text(), QStringLiteral("Close"));
}

// Under the Japanese bundle the editor in both modes and its rename dialog
// show no text of the English ones.
TEST_F(InputPowerEditorTest, TheEditorAndItsRenameDialogSpeakTheLanguageOfTheBundle)
{
    // Called once under each bundle and builds the dialogs anew each time, so the texts come from
    // the bundle in force at that moment. After the change to close mode only the OK button's text
    // is added, since that button is what reads differently.
    const auto texts = [this] {
        auto dlg = Editor();
        dlg->SetMode(1);
        QStringList shown = testing_support::ShownTexts(*dlg);
        dlg->SetMode(0);
        shown << dlg->OkButton()->text();
        CDlgRename rename(QStringLiteral("Set"));
        return shown + testing_support::ShownTexts(rename);
    };
    const QStringList english = texts();
    // Makes sure the collection really caught the button texts. With an empty English list the
    // comparison below would pass without testing anything.
    ASSERT_TRUE(english.contains(QStringLiteral("Solve"))) << english.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(english.contains(QStringLiteral("Rename")));
    const CScopedHook japanese = testing_support::UseBundle(Language::Japanese);
    const QStringList shown = texts();
    // The texts left in English are joined into one string, so a failure names them and does not
    // just give a count.
    EXPECT_EQ(testing_support::UntranslatedTexts(english, shown).join(QLatin1Char('|')).toStdString(), "")
        << shown.join(QLatin1Char('|')).toStdString();
    // The comparison above would also pass if nothing at all had been collected the second time.
    // This asks for a text that must be there.
    EXPECT_TRUE(shown.contains(QString::fromUtf8("求解")));
}

// Adds an element to solve in, with a hybrid model as its first child. It stands outside the
// document's project, and the editor reaches it only through SetSolveElement.
class InputPowerSolveTest : public InputPowerEditorTest {
protected:
    void SetUp() override
    {
        InputPowerEditorTest::SetUp();
        analysis = std::make_unique<CMElement>(QStringLiteral("Analysis1"), nullptr, ElementKind::Project);
        hybrid = new CHSEAModelData();
        analysis->AddChild(hybrid);
    }
    // Looks for the editor's request to be closed: the editor message with the destroy code and no
    // element. The editor leaves its destruction to its parent window, and the recorder only notes
    // the request, so the dialog is still there afterwards.
    bool ClosedItself()
    {
        for (const Recorder::Entry& e : parent.entries)
            if (e.message == Msg::InputPowerEditor && e.wParam == Msg::InputPowerEditorDestroy && e.element == nullptr)
                return true;
        return false;
    }
    // Adds straight to the child list, without the editor, so no message about it reaches the
    // recorder.
    CMElement* AddResult(const QString& name)
    {
        auto* r = new CMElement(name, nullptr, ElementKind::HybridResult);
        analysis->AddChild(r);
        return r;
    }

    std::unique_ptr<CMElement> analysis;
    CHSEAModelData* hybrid = nullptr;
};

TEST_F(InputPowerSolveTest, OkInCloseModeOnlyCloses)
{
    auto dlg = Editor();
    // Everything but a set is ready for solving, and OK must still not try: the mode decides, not
    // the presence of an element.
    dlg->SetSolveElement(analysis.get());
    dlg->SetMode(0);
    dlg->OkButton()->click();
    // One message in all, the close request itself: close mode announces no result.
    ASSERT_EQ(parent.entries.size(), 1u);
    EXPECT_TRUE(ClosedItself());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(InputPowerSolveTest, CancelClosesInSolveMode)
{
    auto dlg = Editor();
    dlg->SetMode(1);
    dlg->CancelButton()->click();
    EXPECT_TRUE(ClosedItself());
}

// Takes the conditions of a solve in the order in which they are checked: an element, a chosen
// set, a hybrid model below the element. Each step supplies what the one before lacked, so the
// next refusal comes up.
TEST_F(InputPowerSolveTest, SolveRefusalsKeepTheDialogOpen)
{
    auto dlg = Editor();
    dlg->SetMode(1);
    // No element to solve in: nothing shown, nothing closed.
    dlg->OkButton()->click();
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(ClosedItself());

    // No set chosen: 6097.
    dlg->SetSolveElement(analysis.get());
    dlg->OkButton()->click();
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6097)});
    EXPECT_FALSE(ClosedItself());

    // No hybrid model below the element: 6088.
    env.ui().Clear();
    dlg->NewSet();
    CMElement empty(QStringLiteral("Empty"), nullptr, ElementKind::Project);
    dlg->SetSolveElement(&empty);
    dlg->OkButton()->click();
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6088)});
    // NewSet has put its own announcement into the recorder, so the list is not empty here. The
    // check asks for the close request alone.
    EXPECT_FALSE(ClosedItself());
}

// No solver is installed in this fixture. A solve then counts as failed, and a result left from
// before under the name of this set is taken away with it.
TEST_F(InputPowerSolveTest, WithoutTheSolverTheSolveFailsAndRemovesTheResultOfThatName)
{
    auto dlg = Editor();
    CHSEAGeneralData* set = dlg->NewSet();
    dlg->AddSubsystem(QStringLiteral("Floor-L"));
    // Differs only in the name in the brackets. It must survive, which shows that the result is
    // matched by its full name and not by its kind.
    CMElement* other = AddResult(QStringLiteral("Result [Other]"));
    CMElement* result = AddResult(QStringLiteral("Result [%1]").arg(set->GetName()));
    dlg->SetSolveElement(analysis.get());
    dlg->SetMode(1);
    parent.entries.clear();
    dlg->OkButton()->click();
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6076)});
    ASSERT_EQ(parent.entries.size(), 1u);
    EXPECT_EQ(parent.entries[0].message, Msg::RemoveElement);
    EXPECT_EQ(parent.entries[0].wParam, kActive);
    // An address to compare: the result has been deleted after the message.
    EXPECT_EQ(parent.entries[0].element, result);
    EXPECT_TRUE(parent.entries[0].attached);
    ASSERT_EQ(analysis->GetChildCount(), 2);
    EXPECT_EQ(analysis->GetChild(0), hybrid);
    EXPECT_EQ(analysis->GetChild(1), other);
    EXPECT_FALSE(ClosedItself());

    // Without such a result the failure removes nothing.
    env.ui().Clear();
    parent.entries.clear();
    // Solve returns 0 for a failure. Called directly, it gives the same message as the OK button.
    EXPECT_EQ(dlg->Solve(), 0);
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6076)});
    EXPECT_TRUE(parent.entries.empty());
}

TEST_F(InputPowerSolveTest, TheInstalledSolverWritesTheResultAndTheDialogCloses)
{
    // Notes what the editor hands to the two solver functions, to be compared after the click.
    struct Seen {
        CMElement* element = nullptr;
        CHSEAModelData* model = nullptr;
        CHSEAGeneralData* set = nullptr;
        QString name;
    } seen;
    BOOL outcome = TRUE;
    CDlgInputPowerData::Solver solver;
    // Makes a new result on each call, even if one of that name exists. The second solve below
    // therefore leaves two results of one name until its failure removes the newer.
    solver.findOrMakeResult = [&](CMElement* element, CHSEAModelData* m, const QString& name) -> CMElement* {
        seen.element = element;
        seen.model = m;
        seen.name = name;
        auto* r = new CMElement(name, nullptr, ElementKind::HybridResult);
        element->AddChild(r);
        return r;
    };
    // Reads outcome by reference, so the solver installed once can succeed first and fail later.
    solver.solve = [&](CMElement*, CHSEAModelData*, CHSEAGeneralData* set) {
        seen.set = set;
        return outcome;
    };
    // Declared after the locals that the lambdas refer to, so the solver is uninstalled before
    // they go.
    const CScopedHook installed = InstallHook(&CDlgInputPowerData::SetSolver, solver);

    auto dlg = Editor();
    CHSEAGeneralData* set = dlg->NewSet();
    dlg->AddSubsystem(QStringLiteral("Floor-L"));
    dlg->SetSolveElement(analysis.get());
    dlg->SetMode(1);
    parent.entries.clear();
    dlg->OkButton()->click();
    EXPECT_EQ(seen.element, analysis.get());
    EXPECT_EQ(seen.model, hybrid);
    EXPECT_EQ(seen.set, set);
    EXPECT_EQ(seen.name, QStringLiteral("Result [%1]").arg(set->GetName()));
    ASSERT_EQ(analysis->GetChildCount(), 2);
    // The new result and then the close request. The result is announced first, while the editor
    // still has its parent window's attention.
    ASSERT_EQ(parent.entries.size(), 2u);
    EXPECT_EQ(parent.entries[0].message, Msg::AddElement);
    EXPECT_EQ(parent.entries[0].wParam, kActive);
    EXPECT_EQ(parent.entries[0].element, analysis->GetChild(1));
    EXPECT_TRUE(ClosedItself());
    EXPECT_TRUE(Messages().empty());

    // A failing solve: 6076, the result withdrawn and deleted, the dialog stays.
    outcome = FALSE;
    parent.entries.clear();
    dlg->OkButton()->click();
    EXPECT_EQ(Messages(), std::vector<QString>{ResString(6076)});
    ASSERT_EQ(parent.entries.size(), 1u);
    EXPECT_EQ(parent.entries[0].message, Msg::RemoveElement);
    EXPECT_EQ(parent.entries[0].wParam, kActive);
    // The hybrid model and the first result.
    EXPECT_EQ(analysis->GetChildCount(), 2); // the first result stays; the new one went
    EXPECT_FALSE(ClosedItself());
}

// ---------------------------------------------------------------- the analysis engine's solve

// The editor with the analysis engine's solver on the chain model (shells
// S1, S2 and cavity S3 at 1000 Hz), solving in the model project.
class EngineSolveTest : public ::testing::Test {
protected:
    // Without the chain's analytical model there is nothing to solve, so the test stops here.
    void SetUp() override { ASSERT_TRUE(chain.analytical); }
    CHSEAResultData* ResultOf(const CHSEAGeneralData* set) const
    {
        // Searches the whole model project and gives null if there is no such element or if it is
        // of another class.
        return dynamic_cast<CHSEAResultData*>(chain.model->FindOne(QStringLiteral("Result [%1]").arg(set->GetName()), TRUE));
    }
    // A new input starts at 1.0 in its bands, so adding S1 is all it takes to feed in one watt.
    // The element to solve in is the model project itself, and the result becomes its child.
    CHSEAGeneralData* SetOfOneWattIntoS1(CDlgInputPowerData& dlg)
    {
        CHSEAGeneralData* set = dlg.NewSet();
        // An EXPECT, since ASSERT can't be used in a function that returns a value. The set is
        // handed back even if the addition failed.
        EXPECT_NE(dlg.AddSubsystem(QStringLiteral("S1")), nullptr);
        dlg.SetSolveElement(chain.model);
        dlg.SetMode(1);
        return set;
    }

    testing_support::TestEnvironment env;
    // Needs the temporary path of env when it is built, so it has to stay declared after env.
    analysis_test::ChainProject chain{env.tempPath()};
    Recorder parent;
    // Installed while the fixture is built, and as the last member the first to go again.
    CScopedHook engine = InstallHook(&CDlgInputPowerData::SetSolver, CDlgInputPowerData::AnalysisSolver());
};

TEST_F(EngineSolveTest, OneWattIntoS1GivesTheChainEnergies)
{
    CDlgInputPowerData dlg(chain.model, nullptr, &parent);
    CHSEAGeneralData* set = SetOfOneWattIntoS1(dlg);
    parent.entries.clear();
    dlg.OkButton()->click();
    EXPECT_TRUE(env.ui().Messages().empty());
    CHSEAResultData* result = ResultOf(set);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetOwner(), chain.model);
    // The expected energies are written with six digits, so the tolerance is relative: 0.0116419 *
    // 1e-5 is about 1.2e-7. One fixed tolerance would be far looser for the small value of S3 than
    // for S1.
    EXPECT_NEAR(result->GetSubsystemEnergy(QStringLiteral("S1-F"), 0, FALSE), 0.0116419, 0.0116419 * 1e-5);
    EXPECT_NEAR(result->GetSubsystemEnergy(QStringLiteral("S2-F"), 0, FALSE), 0.00191575, 0.00191575 * 1e-5);
    EXPECT_NEAR(result->GetSubsystemEnergy(QStringLiteral("S3-"), 0, FALSE), 0.000884194, 0.000884194 * 1e-5);
    ASSERT_FALSE(parent.entries.empty());
    EXPECT_EQ(parent.entries[0].message, Msg::AddElement);
    EXPECT_EQ(parent.entries[0].element, result);

    // Solving again writes into the same result.
    dlg.SetMode(1);
    dlg.OkButton()->click();
    EXPECT_EQ(ResultOf(set), result);
    CMElementList named;
    chain.model->Find(result->GetName(), named, TRUE);
    // The equal pointer above would not reveal a second result added behind the first. Counting
    // the elements of that name does.
    EXPECT_EQ(named.GetSize(), 1);
}

TEST_F(EngineSolveTest, AModelWithAnUncoupledSubsystemGives6076AndNoResult)
{
    // Clears row 2 and column 2 of the 3 by 3 block, the diagonal element with them: at k = 2 both
    // sides are the same element. After that no entry ties index 2 to the other two. It has to be
    // done before the solve reads the matrix.
    CZuMatFunc* eta = chain.hybrid->GetEtaMatrix(1);
    for (int k = 0; k < 3; ++k)
        eta->DataValue(0, 2, k) = eta->DataValue(0, k, 2) = 0.0;
    CDlgInputPowerData dlg(chain.model, nullptr, &parent);
    CHSEAGeneralData* set = SetOfOneWattIntoS1(dlg);
    dlg.OkButton()->click();
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(6076)});
    // The failed solve leaves no half-made result behind in the model project.
    EXPECT_EQ(ResultOf(set), nullptr);
}

// ---------------------------------------------------------------- project window

class ProjectWindowEditorTest : public InputPowerEditorTest {
protected:
    // Puts a real project window in the recorder's place: the editor is made by the window on
    // request, sends its messages to it and is destroyed by it. The recorder here serves as the
    // main window.
    void SetUp() override
    {
        InputPowerEditorTest::SetUp();
        // The model feature's entry installs it in the running program.
        CDlgInputPowerData::InstallEditorFactory();
        window.SetMainWindow(&mainWindow);
        // The model project becomes tab 0, the index under which the tests fetch its tree.
        window.AddProjectTab(model);
        // Belongs to no project of the document, so a tab going does not count as the going of the
        // project it is in.
        analysis = std::make_unique<CMElement>(QStringLiteral("Analysis1"), nullptr, ElementKind::Project);
    }
    // The tabs go first, while the document and its hook are still in place. The base class then
    // takes the hook away.
    void TearDown() override
    {
        window.RemoveAllTabs();
        InputPowerEditorTest::TearDown();
    }
    // The editor that the window holds at this moment, or null if there is none. Tests ask again
    // after each request instead of relying on an old pointer.
    CDlgInputPowerData* Editor() const { return dynamic_cast<CDlgInputPowerData*>(window.GetInputPowerEditor()); }
    // SendMessage returns after the window has dealt with the message, so a test can look at the
    // editor on the next line.
    LRESULT Request(WPARAM w, CMElement* e)
    {
        return SendMessage(window.Handle(), Msg::InputPowerEditor, w, reinterpret_cast<LPARAM>(e));
    }

    // Declared before window, which keeps a pointer to it, and so destroyed after it.
    Recorder mainWindow;
    CDockTreeWnd window;
    std::unique_ptr<CMElement> analysis;
};

TEST_F(ProjectWindowEditorTest, MadeOnFirstUseForTheModelProjectThenReused)
{
    // Without an element to solve in no editor is made.
    Request(Cmd::InputPowerEditor, nullptr);
    EXPECT_EQ(Editor(), nullptr);

    Request(Cmd::InputPowerEditor, analysis.get());
    CDlgInputPowerData* first = Editor();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetModelProject(), model);
    EXPECT_EQ(first->GetSolveElement(), analysis.get());
    EXPECT_EQ(first->GetMode(), 0);
    EXPECT_TRUE(first->isVisible());

    CMElement other(QStringLiteral("Analysis2"), nullptr, ElementKind::Project);
    Request(Cmd::InputPowerSolve, &other);
    // The same dialog serves the second request, with its element and mode exchanged. The pointer
    // first therefore stays good until the destroy request.
    EXPECT_EQ(Editor(), first);
    EXPECT_EQ(first->GetSolveElement(), &other);
    EXPECT_EQ(first->GetMode(), 1);
    EXPECT_EQ(first->OkButton()->text(), QStringLiteral("Solve"));

    // Other wParam values change nothing.
    Request(Cmd::InputPowerEditor + 1, analysis.get());
    EXPECT_EQ(first->GetSolveElement(), &other);

    QPointer<QDialog> dialog(first);
    // The window drops its pointer at once, but the dialog itself is deleted later. This lets an
    // editor ask for its own end from inside a click handler.
    Request(Msg::InputPowerEditorDestroy, nullptr);
    EXPECT_EQ(Editor(), nullptr);
    // No event loop runs in the test, so the deferred deletion is delivered by hand. The QPointer
    // then turns null and proves that the dialog is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(ProjectWindowEditorTest, NoEditorWithoutAnOpenProject)
{
    // Covers the fixture's hook for the length of this test and is gone again before TearDown.
    const CScopedHook noProject = InstallHook(SetOpenProjectDocument, nullptr);
    Request(Cmd::InputPowerEditor, analysis.get());
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(ProjectWindowEditorTest, TheEditorsMessagesReachTheTreeAndItsCloseDestroysIt)
{
    Request(Cmd::InputPowerEditor, analysis.get());
    CDlgInputPowerData* editor = Editor();
    ASSERT_NE(editor, nullptr);
    CHSEAGeneralData* set = editor->NewSet();
    CMTreeCtrlEx* tree = window.GetTreeAt(0);
    ASSERT_NE(tree, nullptr);
    // The new set has its line as soon as NewSet returns. The line count after the delete below is
    // asked for only after the posted events have run.
    EXPECT_TRUE(tree->IndexOf(set).isValid());
    EXPECT_TRUE(doc.IsModified());

    // Unmarked again, so that the mark seen after the delete can only come from the delete.
    doc.SetModifiedFlag(FALSE);
    ASSERT_TRUE(editor->DeleteSet());
    EXPECT_TRUE(Sets().empty());
    EXPECT_TRUE(doc.IsModified());
    QCoreApplication::processEvents(); // the tree reads its elements again
    EXPECT_EQ(tree->rowCount(tree->IndexOf(model)), model->GetChildCount());

    QPointer<QDialog> dialog(editor);
    // The close request now reaches a real window, which answers it by letting go of the editor.
    // The solve tests with the recorder see only the request.
    editor->OkButton()->click();
    EXPECT_EQ(Editor(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(ProjectWindowEditorTest, GoesWithTheProjectItWouldSolveInAndWithTheClosedProject)
{
    // A second child project holding the element to solve in.
    auto* daq = new CModelProject(QStringLiteral("DAQ2"));
    doc.GetProject()->AddProject(daq);
    auto* analysisInDaq = new CMElement(QStringLiteral("Analysis"), nullptr, ElementKind::Project);
    daq->AddChild(analysisInDaq);
    // Tab 1, behind the model project at 0. The third project becomes tab 2 further down.
    window.AddProjectTab(daq);

    // The editor works on the sets of one project and solves in an element of another. It is the
    // second that decides which tab takes the editor with it.
    Request(Cmd::InputPowerSolve, analysisInDaq);
    ASSERT_NE(Editor(), nullptr);
    // Another project's tab going leaves it.
    auto* third = new CModelProject(QStringLiteral("DAQ3"));
    doc.GetProject()->AddProject(third);
    window.AddProjectTab(third);
    window.RemoveTab(2);
    EXPECT_NE(Editor(), nullptr);
    // The tab of the project it solves in takes it.
    window.RemoveTab(1);
    EXPECT_EQ(Editor(), nullptr);

    // Closing the project (every tab at once) takes it too.
    Request(Cmd::InputPowerEditor, analysis.get());
    ASSERT_NE(Editor(), nullptr);
    window.RemoveAllTabs();
    EXPECT_EQ(Editor(), nullptr);
    // Deletes the closed editors before the fixture goes, since their deletion was only posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Cancel puts the project back as the editor found it when it opened: the
// set New made and the inputs Add made go, a set renamed, filled again or
// deleted comes back as it was, in its place, and the document is unmarked
// again unless something besides the editor marked it meanwhile. Close
// (close mode, where Cancel is hidden) keeps every change.
TEST_F(ProjectWindowEditorTest, CancelLeavesTheProjectAsItWasBeforeTheEditorOpened)
{
    struct Case {
        const char* name;
        WPARAM request;
        bool cancel;        // the Cancel road (the button, Escape), else OK
        bool markedBesides; // another window marks the document meanwhile
        bool restored;
        bool modified;
    };
    // Only Cancel in solve mode restores. Escape in close mode takes the cancel road too but keeps
    // the changes, because that mode offers no Cancel. In the second case the contents come back
    // and the mark stays, since it is not the editor's own.
    const Case cases[] = {
        {"cancel in solve mode", Cmd::InputPowerSolve, true, false, true, false},
        {"cancel while another window marked the project", Cmd::InputPowerSolve, true, true, true, true},
        {"escape in close mode closes", Cmd::InputPowerEditor, true, false, false, true},
        {"close in close mode", Cmd::InputPowerEditor, false, false, false, true},
    };
    // The cases share one window and one model, as SetUp runs once for all of them. Each therefore
    // builds its own sets and has to clear them away at the end.
    for (const Case& c : cases) {
        // Two sets made before the editor opens: one with an input of its own.
        auto* kept = new CHSEAGeneralData(QStringLiteral("Kept"), nullptr, ElementKind::InputPowerData, 0, 100.0, 160.0);
        auto* other = new CHSEAGeneralData(QStringLiteral("Other"), nullptr, ElementKind::InputPowerData, 0, 100.0, 160.0);
        model->AddElement(model, kept);
        model->AddElement(model, other);
        auto* dash = dynamic_cast<CZuPowerFunc*>(
            model->AddElementMadeBy([&] { return kept->CreateInputPower(QStringLiteral("Dash Panel-F"), 0); }));
        ASSERT_NE(dash, nullptr);
        // 5, 6 and 7 again: the refill with 1 below must be told from values that were truly put
        // back.
        for (int b = 0; b < dash->GetDataCount(); ++b)
            dash->DataValue(b) = 5.0 + b;
        window.GetViewAt(0)->expandAll();
        CMTreeCtrlEx* tree = window.GetTreeAt(0);
        // Watches the tree's model for the whole case and ends the program at once if its signals
        // and its rows disagree, for example when a set comes back without its row being
        // announced.
        const QAbstractItemModelTester tester(tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Reads the lines from the tree and not from the project, so a tree that missed a change
        // is noticed even when the project is right.
        auto shownNames = [&] {
            QStringList names;
            const QModelIndex top = tree->IndexOf(model);
            for (int r = 0; r < tree->rowCount(top); ++r)
                names << tree->data(tree->index(r, 0, top)).toString();
            return names;
        };
        // What a save writes of each element of the model project (the
        // project's own count of data made goes on: serial numbers stay
        // unique).
        auto stored = [&] {
            // One entry for each child, in order. A set that comes back with the right contents in
            // the wrong place therefore makes the lists differ.
            std::vector<QByteArray> bytes;
            for (int i = 0; i < model->GetChildCount(); ++i)
                bytes.push_back(model->GetChild(i)->StoredBytes());
            return bytes;
        };
        const std::vector<QByteArray> before = stored();
        const QStringList shownBefore = shownNames();
        const int childrenBefore = model->GetChildCount();
        // After the preparation, which may mark the document itself: the editor must find it
        // unmarked, or there would be no clean state to return to.
        doc.SetModifiedFlag(FALSE);

        Request(c.request, analysis.get());
        CDlgInputPowerData* editor = Editor();
        ASSERT_NE(editor, nullptr) << c.name;
        CHSEAGeneralData* made = editor->NewSet();
        ASSERT_NE(editor->AddSubsystem(QStringLiteral("Floor-L")), nullptr) << c.name;
        ASSERT_TRUE(editor->SelectSet(QStringLiteral("Kept")));
        ASSERT_NE(editor->AddSubsystem(QStringLiteral("Cabin")), nullptr);
        env.ui().QueueAnswer(IDOK); // every band of Dash Panel back to 1
        ASSERT_NE(editor->AddSubsystem(QStringLiteral("Dash Panel")), nullptr);
        // Renamed and then deleted, so Cancel has to undo two steps on one set: it must come back,
        // and under its first name.
        ASSERT_TRUE(editor->SelectSet(QStringLiteral("Other")));
        ASSERT_TRUE(editor->RenameSet(QStringLiteral("Renamed")));
        ASSERT_TRUE(editor->DeleteSet());
        // The editor's own edits have marked the document by now, so the flag's value does not
        // change here. The editor must notice that it was set once more from elsewhere.
        if (c.markedBesides)
            doc.SetModifiedFlag(TRUE);
        // Makes sure the edits did change what a save would write. Otherwise the restored cases
        // would pass without anything to restore.
        ASSERT_NE(stored(), before);
        // Kept as a string, because after a cancel the set made here is gone and its pointer can't
        // be followed.
        const QString madeName = made->GetName();

        // The two modes need different roads to a cancel: the button is hidden in close mode,
        // where reject() does what Escape does in a Qt dialog.
        if (!c.cancel)
            editor->OkButton()->click();
        else if (c.request == Cmd::InputPowerSolve)
            editor->CancelButton()->click();
        else
            editor->reject();
        EXPECT_EQ(Editor(), nullptr) << c.name;
        // The posted deletion of the editor first, then the other events, so that the tree has
        // settled before its rows are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        EXPECT_EQ(stored() == before, c.restored) << c.name;

        EXPECT_EQ(doc.IsModified() != FALSE, c.modified) << c.name;
        EXPECT_EQ(tree->rowCount(tree->IndexOf(model)), model->GetChildCount()) << c.name;
        if (c.restored) {
            EXPECT_EQ(model->GetChildCount(), childrenBefore) << c.name;
            EXPECT_EQ(shownNames(), shownBefore) << c.name;
            EXPECT_EQ(model->FindOne(madeName, TRUE), nullptr) << c.name;
            // Looked up by name and not through kept, since the test does not count on the
            // restored set being the same object.
            auto* back = dynamic_cast<CHSEAGeneralData*>(model->FindOne(QStringLiteral("Kept"), TRUE));
            ASSERT_NE(back, nullptr) << c.name;
            CZuPowerFunc* input = back->FindInputPower(QStringLiteral("Dash Panel-F"), 0);
            ASSERT_NE(input, nullptr) << c.name;
            // Only Dash Panel: the input for Cabin, added in the editor, is gone again.
            EXPECT_EQ(back->GetChildCount(), 1) << c.name;
            EXPECT_EQ(ValuesOfInput(input), (std::vector<double>{5.0, 6.0, 7.0})) << c.name;
        } else {
            // Changes that are kept: the new set stays and the deleted one stays away.
            EXPECT_NE(model->FindOne(madeName, TRUE), nullptr) << c.name;
            EXPECT_EQ(model->FindOne(QStringLiteral("Other"), TRUE), nullptr) << c.name;
        }
        // The next case starts from a model without input-power sets.
        for (CHSEAGeneralData* set : Sets())
            model->DeleteElement(set);
        // Drops the question about the refill, so that the next case starts with an empty message
        // list.
        env.ui().Clear();
    }
}
