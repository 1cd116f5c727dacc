// The project window's subsystem pickers: a result command opens the
// modeless picker on a data element, the picker's OK computes the result,
// puts it in the tree and opens its view, a choice that computes nothing
// says so, and Cancel destroys the picker.
#include "core/analysis/AnalysisFixtures.h"
#include "core/modeldb/ModelData.h"
#include "core/project/VARNODoc.h"
#include "gui/project/DockTreeWnd.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/DlgSelectSubsystemPair.h"
#include "gui/views/ResultViewTemplates.h"
#include "gui/views/NotingTemplate.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

using analysis_test::ChainProject;

namespace {

// 1 W into S1 of the chain at 1000 Hz gives E(S1) = 0.0116419 J and
// E(S3) = 0.000884194 J (the chain's hand solution): the vibration level of
// S1 (6.6 kg) is 10 log10(E / m) = -27.535 dB, the energy ratio S3 / S1 is
// 0.0759496.
const double kVibS1 = 10.0 * std::log10(0.0116419 / 6.6);
const double kRatioS3S1 = 0.000884194 / 0.0116419;

QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

class PickerMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(chain.analytical);
        result = chain.Solve({1.0, 0.0, 0.0});
        ASSERT_TRUE(chain.solved);
        m_open = InstallHook(SetOpenProjectDocument, &doc);
        window.AddProjectTab(chain.analysis);
        // The result windows open through the templates of the result-view
        // context: a stand-in "DataView" notes what it is asked to show.
        templates.push_back(std::make_unique<testing_support::NotingTemplate>(opened));
        m_contextProvider = InstallHook(SetResultViewContextProvider, [this] {
            ResultViewContext c;
            c.templates = &templates;
            return c;
        });
    }
    void TearDown() override
    {
        m_contextProvider.Restore();
        window.RemoveAllTabs();
        m_open.Restore();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::vector<QString> Messages() { return env.ui().Messages(); }

    testing_support::TestEnvironment env;
    ChainProject chain{env.tempPath()};
    CHSEAResultData* result = nullptr;
    CVARNODoc doc;
    CDockTreeWnd window;
    std::vector<CMElement*> opened;
    std::vector<std::unique_ptr<CDocTemplate>> templates;
    CScopedHook m_open;
    CScopedHook m_contextProvider;
};

TEST_F(PickerMessages, VibrationLevelOfAHybridResultIsComputedShownAndOpened)
{
    SendMessage(window.Handle(), Msg::SubsystemPickerA, 1067, reinterpret_cast<LPARAM>(result));
    CDlgSelectSubsystem* picker = window.GetSubsystemPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->IsModeless());
    EXPECT_EQ(picker->GetId(), 1067);
    EXPECT_EQ(picker->GetSubsystems(), (QStringList{"S1", "S2"})) << "1067 offers the shells";

    ASSERT_TRUE(picker->SelectSubsystem(QStringLiteral("S1")));
    picker->OkButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    CMElement* level = opened[0];
    EXPECT_EQ(level->GetOwner(), result);
    EXPECT_EQ(level->GetName(), FormatResString(7041, {QStringLiteral("S1-F")}));
    auto* f = dynamic_cast<CZuFunc*>(level);
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f->DataValue(0), kVibS1, 1e-3);
    EXPECT_TRUE(window.GetActiveTree()->IndexOf(level).isValid());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(picker->isVisible()) << "the picker stays open";

    // The same choice again replaces the result of that name.
    const QString name = level->GetName();
    picker->OkButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(opened.size(), 2u);
    int named = 0;
    for (int i = 0; i < result->GetChildCount(); ++i)
        named += result->GetChild(i)->GetName() == name ? 1 : 0;
    EXPECT_EQ(named, 1);
    EXPECT_TRUE(window.GetActiveTree()->IndexOf(opened[1]).isValid());
    EXPECT_TRUE(Messages().empty());

    // Cancel destroys the picker.
    picker->CancelButton()->click();
    EXPECT_EQ(window.GetSubsystemPicker(), nullptr);
}

TEST_F(PickerMessages, AFailedRecomputationKeepsTheResultOfThatName)
{
    SendMessage(window.Handle(), Msg::SubsystemPickerA, 1067, reinterpret_cast<LPARAM>(result));
    CDlgSelectSubsystem* picker = window.GetSubsystemPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->SelectSubsystem(QStringLiteral("S1")));
    picker->OkButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    CMElement* level = opened[0];
    doc.SetModifiedFlag(FALSE);

    // Without its mass the plate has no vibration level: the computation fails.
    auto* shell = dynamic_cast<CModelShell*>(chain.model->GetModelSubsystem(QStringLiteral("S1"), FALSE, TRUE));
    ASSERT_NE(shell, nullptr);
    shell->m_dMass = 0.0;
    picker->OkButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 1u) << "nothing new to open";
    const std::vector<QString> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), ResString(6075));
    ASSERT_GE(result->GetChildIndex(level), 0) << "the old result stays";
    EXPECT_NEAR(dynamic_cast<CZuFunc*>(level)->DataValue(0), kVibS1, 1e-3);
    EXPECT_TRUE(window.GetActiveTree()->IndexOf(level).isValid()) << "and stays in the tree";
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PickerMessages, AChoiceThatComputesNothingSaysSo)
{
    // The hybrid model itself has no vibration levels.
    SendMessage(window.Handle(), Msg::SubsystemPickerA, 1067, reinterpret_cast<LPARAM>(chain.hybrid));
    CDlgSelectSubsystem* picker = window.GetSubsystemPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->SelectSubsystem(QStringLiteral("S1")));
    picker->OkButton()->click();
    EXPECT_TRUE(opened.empty());
    const std::vector<QString> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), ResString(6075));
}

TEST_F(PickerMessages, ARequestReusesTheOpenPickerAndUnknownCommandsDoNothing)
{
    SendMessage(window.Handle(), Msg::SubsystemPickerA, 1067, reinterpret_cast<LPARAM>(result));
    CDlgSelectSubsystem* picker = window.GetSubsystemPicker();
    ASSERT_NE(picker, nullptr);
    SendMessage(window.Handle(), Msg::SubsystemPickerA, 1003, reinterpret_cast<LPARAM>(result));
    EXPECT_EQ(window.GetSubsystemPicker(), picker);
    EXPECT_EQ(picker->GetId(), 1003);
    EXPECT_EQ(picker->GetSubsystems(), (QStringList{"S1", "S2", "S3"})) << "1003 offers every subsystem";

    SendMessage(window.Handle(), Msg::SubsystemPickerA, 1999, reinterpret_cast<LPARAM>(result));
    SendMessage(window.Handle(), Msg::SubsystemPickerA, 1067, 0);
    EXPECT_EQ(picker->GetId(), 1003);

    // The element's project goes: so does the picker.
    window.RemoveAllTabs();
    EXPECT_EQ(window.GetSubsystemPicker(), nullptr);
}

TEST_F(PickerMessages, ThePairPickerComputesTheEnergyRatio)
{
    SendMessage(window.Handle(), Msg::SubsystemPickerB, 1023, reinterpret_cast<LPARAM>(result));
    CDlgSelectSubsystemPair* picker = window.GetSubsystemPairPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    // 1023 takes any pair: every other subsystem is a target.
    ASSERT_TRUE(picker->SelectSource(QStringLiteral("S1")));
    EXPECT_EQ(Items(picker->TargetList()), (QStringList{"S2", "S3"}));
    ASSERT_TRUE(picker->SelectTarget(QStringLiteral("S3")));
    picker->OkButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    auto* ratio = dynamic_cast<CZuFunc*>(opened[0]);
    ASSERT_NE(ratio, nullptr);
    EXPECT_NEAR(ratio->DataValue(0), kRatioS3S1, 1e-5);
    EXPECT_TRUE(picker->isVisible());
    picker->CancelButton()->click();
    EXPECT_EQ(window.GetSubsystemPairPicker(), nullptr);
}

} // namespace
