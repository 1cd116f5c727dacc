// The subsystem picker: lists from the model or a table, the wave-type
// suffix added on OK, and the modeless form that reports every OK and
// Cancel to its parent and stays open.
#include "core/model/ModelProject.h"
#include "core/model/ModelProjectFixtures.h"
#include "core/results/ModelSubsystemHighlighter.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/DlgSelectSubsystemPair.h"
#include "gui/ui/ModelViews.h"
#include "platform/Messages.h"
#include "support/TestSupport.h"
#include "platform/ScopedHook.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Drives the single and the paired subsystem dialog against a small ASEA model that the fixture
// loads before each test. A test fills the list from the model or from a table, picks entries and
// wave radios through the dialog's accessors, clicks the real buttons and then reads the names.
// For the modeless forms the parent is a recording widget, which notes each picker message
// together with the names the dialog gives at that moment. The dialogs take the fixture's model by
// pointer and are locals of the tests, so the model outlives them.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests need not check that
        // the model loaded.
        ASSERT_NE(model.CreateASEAModelData(model_project_test::WriteSmallModel(env.tempPath())), nullptr);
    }
    // Declared before the model, so it is constructed first and destroyed last.
    testing_support::TestEnvironment env;
    CModelProject model{QStringLiteral("Model")};
};

// Keeps the order of the combo box, so a comparison with the result checks the order as well as
// the entries.
QStringList Items(const CDlgSelectSubsystem& dlg)
{
    QStringList items;
    for (int i = 0; i < dlg.List()->count(); ++i)
        items << dlg.List()->itemText(i);
    return items;
}

TEST_F(PickerTest, WaveSuffixFollowsTheRadioAndTheModel)
{
    struct Case {
        const char* name;
        // 0 adds "-E", 1 adds "-S", and 2 adds the suffix the model gives.
        int radio; // -1: the choice disabled
        bool withModel;
        const char* result;
    };
    // For "Floor-L" radio 2 gives "Floor-L-F", while "Cabin" has an empty wave sign and keeps the
    // bare dash, "Cabin-". The last two rows get no dash at all: the choice is disabled in one,
    // and in the other there is no model to ask.
    const Case cases[] = {
        {"Floor-L", 2, true, "Floor-L-F"}, // the model's own suffix of a shell
        {"Cabin", 2, true, "Cabin-"},      // and of a cavity
        {"Floor-L", 0, true, "Floor-L-E"}, {"Cabin", 1, true, "Cabin-S"},
        {"Floor-L", -1, true, "Floor-L"},  {"Floor-L", 2, false, "Floor-L"},
    };
    for (const Case& c : cases) {
        CDlgSelectSubsystem dlg(c.withModel ? &model : nullptr, nullptr);
        dlg.SetSubsystems({QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"), QStringLiteral("Cabin")});
        EXPECT_EQ(dlg.GetWaveType(), 2) << "enabled: the model's suffix first";
        // The choice is either disabled or clicked, not both: Qt ignores click() on a disabled
        // button.
        if (c.radio < 0)
            dlg.EnableWaveTypeChoice(FALSE);
        else
            dlg.WaveRadio(c.radio)->click();
        ASSERT_TRUE(dlg.SelectSubsystem(QString::fromUtf8(c.name)));
        // The click runs its slots before it returns, so the result and the name can be read
        // without showing the dialog or running an event loop.
        dlg.OkButton()->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.GetSelectedName(), QString::fromUtf8(c.result)) << c.name << " radio " << c.radio;
    }
}

TEST_F(PickerTest, DisabledChoiceHasNoRadio)
{
    CDlgSelectSubsystem dlg(&model, nullptr);
    dlg.EnableWaveTypeChoice(FALSE);
    // With the choice off the type is -1, not the 2 that a fresh dialog reports, so a caller can
    // tell "no suffix" from a radio.
    EXPECT_EQ(dlg.GetWaveType(), -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(dlg.WaveRadio(i)->isEnabled());
        EXPECT_FALSE(dlg.WaveRadio(i)->isChecked());
    }
}

TEST_F(PickerTest, ListsFromTheModelAndFromATable)
{
    CDlgSelectSubsystem dlg(&model, nullptr);
    dlg.SetModelSubsystems(CDlgSelectSubsystem::kAll);
    EXPECT_EQ(Items(dlg), (QStringList{QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"), QStringLiteral("Floor-R"),
                                       QStringLiteral("Cabin")}));
    // The three shells remain and "Cabin" drops out.
    dlg.SetModelSubsystems(CDlgSelectSubsystem::kShells);
    EXPECT_EQ(Items(dlg).size(), 3);
    // The list held three shells before this call, so the empty result shows that an unknown type
    // clears the old entries instead of leaving them.
    dlg.SetModelSubsystems(4); // not a list type
    EXPECT_TRUE(Items(dlg).isEmpty());

    CZuSubsystemTable table;
    // The same subsystem with two wave signs is listed once.
    for (const char* n : {"Floor-L-F", "Floor-L-", "Cabin-", "Dash Panel-F"})
        table.Add(QString::fromUtf8(n));
    // TRUE strips the wave sign, the part from the last dash on: "Floor-L-F" and "Floor-L-" both
    // become "Floor-L", and the dash inside the name stays. Four table names give three entries,
    // in the order of their first appearance.
    dlg.SetSubsystemTable(table, TRUE);
    EXPECT_EQ(Items(dlg), (QStringList{QStringLiteral("Floor-L"), QStringLiteral("Cabin"), QStringLiteral("Dash Panel")}));
    // FALSE lists the table's names as they are, so both forms of "Floor-L" appear.
    dlg.SetSubsystemTable(table, FALSE);
    EXPECT_EQ(Items(dlg), table.Names());
}

TEST_F(PickerTest, APickedSubsystemIsHighlightedInTheOpenModelViews)
{
    // Stands in for a model view and records the names it is asked to highlight. Calls with a
    // colour are accepted but not recorded.
    struct Views : IModelSubsystemHighlighter {
        BOOL Highlight(const QString& name) override
        {
            names << name;
            return TRUE;
        }
        BOOL HighlightWithColor(const QString&, float, float, float) override { return TRUE; }
        QStringList names;
    } first, second;
    CDlgSelectSubsystem dlg(&model, nullptr);
    dlg.SetModelSubsystems(CDlgSelectSubsystem::kAll);
    // The signal is emitted by hand because QComboBox sends activated() only for a user's choice,
    // not when code sets the index.
    emit dlg.List()->activated(1); // no view open: nothing
    {
        // The inner block ends the hooks while both recorders still exist.
        const CScopedHook one = InstallHook(OpenModelViews::EntrySetter(0), &first);
        const CScopedHook two = InstallHook(OpenModelViews::EntrySetter(1), &second);
        // Index 3 is "Cabin" in the order of kAll. Each recorder must hold just this name, so
        // every registered view is told, and told once.
        emit dlg.List()->activated(3);
    }
    EXPECT_EQ(first.names, QStringList{"Cabin"});
    EXPECT_EQ(second.names, QStringList{"Cabin"});
}

TEST_F(PickerTest, ThePresetNameChoosesTheFirstEntryBeginningWithIt)
{
    CDlgSelectSubsystem dlg(&model, nullptr);
    dlg.SetModelSubsystems(CDlgSelectSubsystem::kAll);
    // Without a preset every name begins with it: the first entry stands
    // chosen and OK takes it.
    EXPECT_EQ(dlg.GetSelectedName(), dlg.List()->itemText(0));
    EXPECT_EQ(dlg.List()->currentIndex(), 0);
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    // "floor" finds "Floor-L", so case does not count, and of the two names that begin with it the
    // earlier entry wins over "Floor-R".
    dlg.SetName(QStringLiteral("floor"));
    EXPECT_EQ(dlg.GetSelectedName(), QStringLiteral("Floor-L"));
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    // A preset that matches nothing clears the choice made for "floor" and switches OK off, so no
    // stale name can be accepted.
    dlg.SetName(QStringLiteral("Roof"));
    EXPECT_EQ(dlg.GetSelectedName(), QString());
    EXPECT_FALSE(dlg.OkButton()->isEnabled());
}

// A window that records the picker's messages with the name chosen then.
class Owner : public QWidget {
public:
    struct Got {
        WPARAM w;
        LPARAM l;
        QString name;
    };
    std::vector<Got> got;
    // Not owned; it must be set before the first message arrives, because event() reads the name
    // through it.
    CDlgSelectSubsystem* picker = nullptr;

protected:
    bool event(QEvent* e) override
    {
        // The cast below is valid only for this event type; everything else goes on to QWidget.
        if (e->type() != CMessageEvent::EventType())
            return QWidget::event(e);
        auto* m = static_cast<CMessageEvent*>(e);
        // The name is read while the message is handled, because the picker stays open and a later
        // pick changes it.
        if (m->Message() == Msg::SubsystemPickerA)
            got.push_back({m->WParam(), m->LParam(), picker->GetSelectedName()});
        return true;
    }
};

TEST_F(PickerTest, ModelessPickerReportsEveryOkAndCancelAndStaysOpen)
{
    Owner owner;
    // Declared after its parent, so it is destroyed first and leaves the parent's child list
    // before the parent deletes its children.
    CDlgSelectSubsystem picker(&model, &owner);
    owner.picker = &picker;
    picker.SetModeless(TRUE);
    // The id comes back as the LPARAM of each message.
    picker.SetId(77);
    picker.SetModelSubsystems(CDlgSelectSubsystem::kAll);
    picker.show();
    EXPECT_EQ(picker.OkButton()->text(), QStringLiteral("Select"));
    EXPECT_EQ(picker.CancelButton()->text(), QStringLiteral("Close"));
    picker.SelectSubsystem(QStringLiteral("Cabin"));
    picker.OkButton()->click();
    picker.SelectSubsystem(QStringLiteral("Dash Panel"));
    picker.WaveRadio(0)->click();
    picker.OkButton()->click();
    picker.CancelButton()->click();
    // No event loop runs between the clicks and this check, so the messages must arrive during the
    // clicks.
    ASSERT_EQ(owner.got.size(), 3u);
    // WPARAM is 1 for OK and 2 for Cancel.
    EXPECT_EQ(owner.got[0].w, 1u);
    EXPECT_EQ(owner.got[0].l, 77);
    EXPECT_EQ(owner.got[0].name, QStringLiteral("Cabin-"));
    EXPECT_EQ(owner.got[1].name, QStringLiteral("Dash Panel-E"));
    EXPECT_EQ(owner.got[2].w, 2u);
    EXPECT_EQ(owner.got[2].l, 77);
    EXPECT_TRUE(picker.isVisible());

    // Without a parent window nothing is sent.
    CDlgSelectSubsystem orphan(&model, nullptr);
    orphan.SetModeless(TRUE);
    orphan.SetModelSubsystems(CDlgSelectSubsystem::kAll);
    orphan.SelectSubsystem(QStringLiteral("Cabin"));
    orphan.OkButton()->click();
    EXPECT_EQ(owner.got.size(), 3u);
}

TEST_F(PickerTest, TheEAndSFormsOfOneNameStripToOneEntry)
{
    CDlgSelectSubsystem dlg(&model, nullptr);
    CZuSubsystemTable table;
    for (const char* n : {"Floor-L-E", "Floor-L-S", "Cabin-"})
        table.Add(QString::fromUtf8(n));
    // Unlike the earlier table, both forms carry a letter here: "-E" and "-S" are stripped alike,
    // and three names give two entries.
    dlg.SetSubsystemTable(table, TRUE);
    EXPECT_EQ(Items(dlg), (QStringList{QStringLiteral("Floor-L"), QStringLiteral("Cabin")}));
}

QStringList TargetItems(const CDlgSelectSubsystemPair& dlg)
{
    QStringList items;
    for (int i = 0; i < dlg.TargetList()->count(); ++i)
        items << dlg.TargetList()->itemText(i);
    return items;
}

// The small model couples Dash Panel and Floor-L only.
TEST_F(PickerTest, PairTargetsAreTheSubsystemsConnectedToTheSource)
{
    CDlgSelectSubsystemPair dlg(&model, nullptr);
    dlg.SetModelSubsystems(9);
    dlg.Initialize();
    EXPECT_FALSE(dlg.TargetList()->isEnabled());
    EXPECT_FALSE(dlg.OkButton()->isEnabled());

    // A source connected to nothing: an empty, enabled target list, OK off.
    ASSERT_TRUE(dlg.SelectSource(QStringLiteral("Floor-R")));
    EXPECT_TRUE(dlg.TargetList()->isEnabled());
    EXPECT_EQ(dlg.TargetList()->count(), 0);
    EXPECT_FALSE(dlg.OkButton()->isEnabled());

    // The source itself is offered when the model connects it to itself
    // (allowed by default).
    ASSERT_TRUE(dlg.SelectSource(QStringLiteral("Dash Panel")));
    EXPECT_TRUE(TargetItems(dlg).contains(QStringLiteral("Floor-L")));
    EXPECT_FALSE(TargetItems(dlg).contains(QStringLiteral("Floor-R")));
    // The source is selected again after the change so that the targets are worked out under the
    // new flag; "Dash Panel" then drops out of its own list.
    dlg.m_bAllowSame = FALSE;
    ASSERT_TRUE(dlg.SelectSource(QStringLiteral("Dash Panel")));
    EXPECT_EQ(TargetItems(dlg), QStringList{QStringLiteral("Floor-L")});
    // A refilled target list has nothing chosen yet, so OK waits for SelectTarget.
    EXPECT_FALSE(dlg.OkButton()->isEnabled());
    ASSERT_TRUE(dlg.SelectTarget(QStringLiteral("Floor-L")));
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    // The first argument picks the side, 1 being the target, and the second the radio.
    dlg.WaveRadio(1, 0)->click();
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Radio 2 (the model's suffix) for the source, radio 0 for the target.
    EXPECT_EQ(dlg.GetSourceName(), QStringLiteral("Dash Panel-F"));
    EXPECT_EQ(dlg.GetTargetName(), QStringLiteral("Floor-L-E"));

    // Without the connection test every other subsystem is a target.
    CDlgSelectSubsystemPair any(&model, nullptr);
    any.m_bConnectedOnly = FALSE;
    any.SetModelSubsystems(9);
    any.Initialize();
    ASSERT_TRUE(any.SelectSource(QStringLiteral("Floor-R")));
    // "Floor-R" is missing although m_bAllowSame keeps its default: being the source does not make
    // it a target here.
    EXPECT_EQ(TargetItems(any), (QStringList{QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"), QStringLiteral("Cabin")}));
}

TEST_F(PickerTest, PairNamesStayPlainWithoutTheWaveChoiceAndTablesAreStripped)
{
    CDlgSelectSubsystemPair dlg(&model, nullptr);
    CZuSubsystemTable table;
    for (const char* n : {"Dash Panel-F", "Dash Panel-E", "Floor-L-F"})
        table.Add(QString::fromUtf8(n));
    // The pair dialog takes no strip flag. "Dash Panel-F" and "Dash Panel-E" fall together,
    // leaving two names.
    dlg.SetSubsystemTable(table);
    EXPECT_EQ(dlg.GetSubsystems(), (QStringList{QStringLiteral("Dash Panel"), QStringLiteral("Floor-L")}));
    dlg.EnableWaveTypeChoice(FALSE);
    EXPECT_EQ(dlg.GetSourceWaveType(), -1);
    dlg.Initialize();
    ASSERT_TRUE(dlg.SelectSource(QStringLiteral("Floor-L")));
    ASSERT_TRUE(dlg.SelectTarget(QStringLiteral("Dash Panel")));
    dlg.OkButton()->click();
    EXPECT_EQ(dlg.GetSourceName(), QStringLiteral("Floor-L"));
    EXPECT_EQ(dlg.GetTargetName(), QStringLiteral("Dash Panel"));
}

// Records like Owner, but in two containers that are filled in the same branch, so entry i of both
// belongs to the same message.
class PairOwner : public QWidget {
public:
    std::vector<std::pair<WPARAM, LPARAM>> got;
    QStringList names;
    CDlgSelectSubsystemPair* picker = nullptr;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != CMessageEvent::EventType())
            return QWidget::event(e);
        auto* m = static_cast<CMessageEvent*>(e);
        if (m->Message() == Msg::SubsystemPickerB) {
            got.emplace_back(m->WParam(), m->LParam());
            names << picker->GetSourceName() + QStringLiteral("/") + picker->GetTargetName();
        }
        return true;
    }
};

TEST_F(PickerTest, ModelessPairPickerReportsEveryOkAndCancelAndStaysOpen)
{
    PairOwner owner;
    CDlgSelectSubsystemPair picker(&model, &owner);
    owner.picker = &picker;
    picker.SetModeless(TRUE);
    picker.m_nId = 1146;
    picker.SetModelSubsystems(9);
    picker.show();
    EXPECT_EQ(picker.OkButton()->text(), QStringLiteral("Select"));
    ASSERT_TRUE(picker.SelectSource(QStringLiteral("Floor-L")));
    ASSERT_TRUE(picker.SelectTarget(QStringLiteral("Dash Panel")));
    picker.OkButton()->click();
    // A second OK on an unchanged selection: if the suffix were added to the stored name, this
    // would report "Floor-L-F-F".
    picker.OkButton()->click();
    picker.CancelButton()->click();
    ASSERT_EQ(owner.got.size(), 3u);
    EXPECT_EQ(owner.got[0], (std::pair<WPARAM, LPARAM>{1, 1146}));
    EXPECT_EQ(owner.got[2], (std::pair<WPARAM, LPARAM>{2, 1146}));
    // Each OK adds the suffixes once.
    EXPECT_EQ(owner.names[0], QStringLiteral("Floor-L-F/Dash Panel-F"));
    EXPECT_EQ(owner.names[1], QStringLiteral("Floor-L-F/Dash Panel-F"));
    EXPECT_TRUE(picker.isVisible());
}

} // namespace
