// Property sheets: pages are made when first shown, a page that does not
// read keeps itself shown, OK applies only the pages that were shown and
// stays open when one refuses, Cancel applies nothing.
#include "gui/ui/DialogRunner.h"
#include "gui/ui/PropertySheet.h"
#include "platform/ScopedHook.h"

#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A page that logs its steps and answers as told.
class LogPage : public CPropertyPage {
public:
    // The pages share one log by reference, so the entries show the order of steps across pages
    // and not just within one.
    LogPage(const QString& name, QStringList& log) : CPropertyPage(name), m_log(log) {}
    bool leaves = true;
    bool applies = true;

protected:
    void OnInitDialog() override { m_log << GetCaption() + QStringLiteral(" init"); }
    bool OnKillActive() override
    {
        m_log << GetCaption() + QStringLiteral(" leave");
        return leaves;
    }
    bool OnApply() override
    {
        m_log << GetCaption() + QStringLiteral(" apply");
        return applies;
    }

private:
    QStringList& m_log;
};

struct Sheet {
    explicit Sheet(int start = 0) : sheet(QStringLiteral("Options"), nullptr, start)
    {
        for (const char* name : {"A", "B", "C"}) {
            pages.push_back(new LogPage(QString::fromLatin1(name), log));
            sheet.AddPage(pages.back());
        }
    }
    // The log is declared before the sheet and so is destroyed after it, which keeps it valid for
    // pages that hold a reference to it.
    QStringList log;
    CPropertySheet sheet;
    std::vector<LogPage*> pages;
};

TEST(PropertySheet, PagesAreMadeWhenFirstShownAndOkAppliesOnlyThose)
{
    Sheet s(1);
    EXPECT_TRUE(s.log.isEmpty());
    // Start index 1 makes page B alone; adding the pages has made none of them.
    s.sheet.Create();
    EXPECT_EQ(s.log, QStringList{QStringLiteral("B init")});
    EXPECT_EQ(s.sheet.GetActivePage(), s.pages[1]);
    EXPECT_TRUE(s.sheet.SetActivePage(2));
    EXPECT_TRUE(s.sheet.SetActivePage(1)); // made once only
    s.log.clear();
    // OK first asks the page in view to leave, then applies the pages already made, in tab order:
    // B, then C. A was never shown, so it has nothing to apply.
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(s.log, (QStringList{QStringLiteral("B leave"), QStringLiteral("B apply"), QStringLiteral("C apply")}));
    EXPECT_FALSE(s.pages[0]->IsCreated());
}

TEST(PropertySheet, APageThatDoesNotReadIsNotLeft)
{
    Sheet s;
    s.sheet.Create();
    // The refusal must stop the change before page C is made, and the tab has to stay on A as
    // well.
    s.pages[0]->leaves = false;
    EXPECT_FALSE(s.sheet.SetActivePage(2));
    EXPECT_EQ(s.sheet.GetActiveIndex(), 0);
    EXPECT_EQ(s.sheet.Tabs()->currentIndex(), 0);
    EXPECT_FALSE(s.pages[2]->IsCreated());
    s.log.clear();
    // OK asks the same question first, so the refusal ends it before a single page is applied.
    s.sheet.OkButton()->click();
    EXPECT_NE(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(s.log, QStringList{QStringLiteral("A leave")}) << "nothing is applied";
}

TEST(PropertySheet, ARefusingPageKeepsTheSheetOpenOnIt)
{
    Sheet s;
    s.sheet.Create();
    s.sheet.SetActivePage(2);
    // The refusing page is not the one in view. The sheet has to go from C back to A, so that the
    // user sees which page needs attention.
    s.pages[0]->applies = false;
    s.sheet.OkButton()->click();
    EXPECT_NE(s.sheet.result(), QDialog::Accepted);
    EXPECT_EQ(s.sheet.GetActivePage(), s.pages[0]);
    EXPECT_EQ(s.sheet.Tabs()->currentIndex(), 0);
    // Once the page accepts, the same sheet can be confirmed, so the refusal left no lasting
    // state.
    s.pages[0]->applies = true;
    s.sheet.OkButton()->click();
    EXPECT_EQ(s.sheet.result(), QDialog::Accepted);
}

TEST(PropertySheet, CancelAppliesNothingAndDoModalRunsThroughTheRunner)
{
    Sheet s;
    // The runner gets the sheet itself, which shows that DoModal goes through RunDialog's hook and
    // needs no event loop here.
    CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
        EXPECT_EQ(&d, &s.sheet);
        EXPECT_TRUE(s.pages[0]->IsCreated()) << "the start page is made before the run";
        s.sheet.CancelButton()->click();
        return d.result();
    });
    EXPECT_EQ(s.sheet.DoModal(), QDialog::Rejected);
    runner.Restore();
    // Cancel does not even ask the shown page to leave, so a page with unreadable input cannot
    // hold the sheet open.
    EXPECT_EQ(s.log, QStringList{QStringLiteral("A init")});
}

} // namespace
