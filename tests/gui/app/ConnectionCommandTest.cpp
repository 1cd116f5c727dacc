// Command 1228, the connection dialog from the menu: the units connected
// or disconnected there give the project its channel count (every DAQ
// project with it) and the merged configuration model its channels.
#include "CommandTestSupport.h"

#include "core/acquisition/AcqTestSupport.h"
#include "core/acquisition/MultiTLXInterface.h"
#include "core/channels/TlxConfig.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/TLXConnectionDialogs.h"
#include "gui/app/CommandIds.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

// The channel counts of the root and of each DAQ project.
std::vector<int> ChannelCounts(CVARNOProject& root)
{
    std::vector<int> counts{root.GetChannelCount()};
    for (int i = 0; CDaqProject* daq = root.GetDaqProject(i); ++i)
        counts.push_back(daq->GetChannelCount());
    return counts;
}

TEST(ConnectionCommand, TheProjectTakesTheChannelsOfTheUnitsOfTheDialog)
{
    // Two simulated units of 8 and 16 channels.
    acq_test::SimFixture sim({8, 16});
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CVARNODoc* doc = app.OpenDocumentFile(DemoProjectFile());
    ASSERT_NE(doc, nullptr);
    CVARNOProject* root = doc->GetProject();
    ASSERT_NE(root->GetDaqProject(0), nullptr);
    root->SetChannelCount(64);
    CMultiTLXInterface* multi = CDAQ::GetMultiInterface();
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->GetUnitCount(), 0);

    // Both units connected in the dialog, which is then closed.
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& dialog) {
            if (auto* c = dynamic_cast<CDlgTLXConnection*>(&dialog)) {
                c->OnConnect();
                c->OnConnect();
            }
            dialog.reject();
            return dialog.result();
        });
        app.ExecuteCommand(Cmd::ConnectionDialog);
    }
    ASSERT_EQ(multi->GetUnitCount(), 2);
    const std::vector<int> all(ChannelCounts(*root).size(), 24);
    EXPECT_EQ(ChannelCounts(*root), all);
    EXPECT_EQ(multi->GetChannelManager().GetChannels().GetSize(), 24);

    // The 16-channel unit disconnected: 8 channels are left.
    {
        const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& dialog) {
            if (auto* c = dynamic_cast<CDlgTLXConnection*>(&dialog)) {
                c->List()->setCurrentItem(c->List()->topLevelItem(1));
                c->List()->topLevelItem(1)->setSelected(true);
                c->OnDisconnect();
            }
            dialog.reject();
            return dialog.result();
        });
        app.ExecuteCommand(Cmd::ConnectionDialog);
    }
    ASSERT_EQ(multi->GetUnitCount(), 1);
    EXPECT_EQ(ChannelCounts(*root), std::vector<int>(all.size(), 8));
    EXPECT_EQ(multi->GetChannelManager().GetChannels().GetSize(), 8);

    CloseWithoutSaving(app);
    CDAQ::Release();
}

// Closing the dialog with no unit connected leaves the project's counts and
// its modified flag alone; counts that change mark the project modified,
// counts that stay do not.
TEST(ConnectionCommand, TheProjectChangesAndIsMarkedOnlyWhenUnitsGiveOtherCounts)
{
    acq_test::SimFixture sim({8, 16});
    const CScopedHook services = NoStartupServices();
    CVARNOApp app;
    ASSERT_TRUE(app.InitInstance(QStringList()));
    CVARNODoc* doc = app.OpenDocumentFile(DemoProjectFile());
    ASSERT_NE(doc, nullptr);
    CVARNOProject* root = doc->GetProject();
    ASSERT_NE(root->GetDaqProject(0), nullptr);
    root->SetChannelCount(64);
    doc->SetModifiedFlag(FALSE);
    const std::vector<int> kept = ChannelCounts(*root);
    CMultiTLXInterface* multi = CDAQ::GetMultiInterface();
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->GetUnitCount(), 0);

    struct Case {
        const char* what;
        int connect;               // units connected in the dialog
        int daqCountBefore;        // set on the first DAQ project before (0: as it is)
        std::vector<int> expected; // the root's count, then each DAQ project's
        bool modified;
    };
    const std::size_t n = kept.size();
    const Case cases[] = {
        {"no unit: the counts stay", 0, 0, kept, false},
        {"two units: 8 + 16 channels", 2, 0, std::vector<int>(n, 24), true},
        {"the same units again", 0, 0, std::vector<int>(n, 24), false},
        {"one DAQ project of another count", 0, 12, std::vector<int>(n, 24), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.daqCountBefore)
            root->GetDaqProject(0)->SetChannelCount(c.daqCountBefore);
        doc->SetModifiedFlag(FALSE);
        {
            const CScopedHook runner = InstallHook(SetDialogRunner, [&c](QDialog& dialog) {
                if (auto* d = dynamic_cast<CDlgTLXConnection*>(&dialog))
                    for (int i = 0; i < c.connect; ++i)
                        d->OnConnect();
                dialog.reject();
                return dialog.result();
            });
            app.ExecuteCommand(Cmd::ConnectionDialog);
        }
        EXPECT_EQ(ChannelCounts(*root), c.expected);
        EXPECT_EQ(doc->IsModified() != FALSE, c.modified);
    }

    CloseWithoutSaving(app);
    CDAQ::Release();
}

} // namespace
