// The rename dialog and the subsystem picker the input-power editor runs.
#include "gui/ui/DlgRename.h"
#include "gui/ui/DlgSelectSubsystem.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Checks that the two dialogs allow OK only while they hold a usable name. The rename dialog is
// driven through its line edit, and OkOf finds its button in the button box, or gives null without
// a box, so the test asserts on it before use. The picker gets its names from SetSubsystems, which
// also resets the choice, so the later steps of its test depend on the last list set.
QPushButton* OkOf(QDialog& dlg)
{
    auto* box = dlg.findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}

TEST(RenameDialog, OffersTheOldNameAndRefusesAnEmptyOne)
{
    CDlgRename dlg(QStringLiteral("Input Power Data #3"));
    EXPECT_EQ(dlg.GetName(), QStringLiteral("Input Power Data #3"));
    ASSERT_NE(OkOf(dlg), nullptr);
    EXPECT_TRUE(OkOf(dlg)->isEnabled());
    dlg.NameEdit()->setText(QStringLiteral("   "));
    EXPECT_FALSE(OkOf(dlg)->isEnabled());
    dlg.NameEdit()->setText(QStringLiteral("  Idle run "));
    EXPECT_TRUE(OkOf(dlg)->isEnabled());
    // Blanks around the name are cut off on reading, not in the field: "  Idle run " comes back as
    // "Idle run".
    EXPECT_EQ(dlg.GetName(), QStringLiteral("Idle run"));
}

TEST(SubsystemPicker, OneChoiceFromTheOfferedNames)
{
    CDlgSelectSubsystem dlg;
    dlg.SetSubsystems({QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"), QStringLiteral("Cabin")});
    // The first offered name stands chosen.
    EXPECT_EQ(dlg.GetSelectedName(), QStringLiteral("Dash Panel"));
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    // Only a whole name matches: "Floor" is the beginning of "Floor-L" and is still refused.
    EXPECT_FALSE(dlg.SelectSubsystem(QStringLiteral("Floor")));
    EXPECT_TRUE(dlg.SelectSubsystem(QStringLiteral("Floor-L")));
    EXPECT_TRUE(dlg.SelectSubsystem(QStringLiteral("Cabin")));
    EXPECT_EQ(dlg.List()->currentText(), QStringLiteral("Cabin"));
    EXPECT_EQ(dlg.GetSelectedName(), QStringLiteral("Cabin"));
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    // A new list starts again from its first name; an empty one offers nothing.
    dlg.SetSubsystems({QStringLiteral("Roof"), QStringLiteral("Cabin")});
    EXPECT_EQ(dlg.GetSelectedName(), QStringLiteral("Roof"));
    dlg.SetSubsystems({});
    EXPECT_EQ(dlg.GetSelectedName(), QString());
    EXPECT_FALSE(dlg.OkButton()->isEnabled());
}

} // namespace
