// The source choice of a new model: OK waits for a choice.
#include "gui/model/ModelDialogs.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Drives the source choice of a new model by clicks and through SetChoice, and checks after each
// step that the chosen index and the enabled state of OK move together.
TEST(NewModelDialog, OkIsEnabledOnlyWhileASourceIsChosen)
{
    testing_support::TestEnvironment env;
    CDlgNewModel dlg;
    ASSERT_NE(dlg.OkButton(), nullptr);
    EXPECT_EQ(dlg.Choice(), -1);
    EXPECT_FALSE(dlg.OkButton()->isEnabled()) << "nothing is chosen when the dialog opens";

    const QList<QRadioButton*> radios = dlg.findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    radios[1]->click();
    EXPECT_EQ(dlg.Choice(), 1);
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    radios[0]->click();
    EXPECT_EQ(dlg.Choice(), 0);
    EXPECT_TRUE(dlg.OkButton()->isEnabled());

    // Taking the choice back from code has to disable OK again, so the button must follow
    // SetChoice as well as clicks.
    dlg.SetChoice(-1);
    EXPECT_EQ(dlg.Choice(), -1);
    EXPECT_FALSE(dlg.OkButton()->isEnabled());
    dlg.SetChoice(1);
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
}

} // namespace
