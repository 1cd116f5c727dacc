// The program's options sheet over the open project's HSEA options: OK
// changes exactly what was edited, Cancel leaves the saved project as it
// was, pages that were not shown write nothing, the channel count cannot
// be lowered, and the display values can be saved as defaults.
#include "gui/project/OptionsSheet.h"

#include "core/measurement/DaqProject.h"
#include "core/model/HSEAOptions.h"
#include "core/project/ProjectProviders.h"
#include "platform/ScopedHook.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/ui/DialogRunner.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <functional>

namespace {

// An open project document with a DAQ project.
class OptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        providers.Install(SetOpenProjectDocument, &doc);
        InstallOpenProjectProviders(&providers);
        daq = doc.GetProject()->AddDaqProject();
        options().SetDecimalPlaces(3);
        options().SetTableCellWidth(10);
        options().SetPlotAllData(FALSE);
        options().SetShowDataInDB(TRUE);
        options().SetWeightingFilter(1);
        options().SetAveragingMode(2);
    }
    void TearDown() override { providers.RestoreAll(); }
    CHSEAOptions& options() { return *doc.GetProject()->GetHSEAOptions(); }
    // The root block of the project file (the history that follows it
    // records the time of each save).
    QByteArray Saved()
    {
        return testing_support::Store([&](CArchive& ar) { doc.GetProject()->Serialize(ar); });
    }
    // Runs the options sheet with fn in place of the user.
    bool Run(const std::function<void(CPSheetOptions&)>& fn)
    {
        CScopedHook runner = InstallHook(SetDialogRunner, [&](QDialog& d) {
            fn(dynamic_cast<CPSheetOptions&>(d));
            return d.result();
        });
        const bool ok = CPSheetOptions::Run(QStringLiteral("Options"), options());
        runner.Restore();
        return ok;
    }

    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CDaqProject* daq = nullptr;
    CHookInstallations providers;
};

TEST_F(OptionsSheetTest, OkChangesExactlyTheEditedValues)
{
    CHSEAOptions expected = options();
    EXPECT_TRUE(Run([](CPSheetOptions& sheet) {
        CPPageDataView* page = sheet.DataViewPage();
        EXPECT_EQ(page->DecimalsCombo()->currentText(), QStringLiteral("3"));
        EXPECT_EQ(page->CellWidthEdit()->text(), QStringLiteral("10"));
        EXPECT_TRUE(page->PlotRadio(0)->isChecked());
        EXPECT_TRUE(page->ShowInDBCheck()->isChecked());
        EXPECT_TRUE(page->WeightingRadio(1)->isChecked());
        page->CellWidthEdit()->setText(QStringLiteral("14"));
        page->PlotRadio(1)->click();
        sheet.OkButton()->click();
    }));
    expected.SetTableCellWidth(14);
    expected.SetPlotAllData(TRUE);
    const CHSEAOptions& now = options();
    EXPECT_EQ(now.GetTableCellWidth(), 14);
    EXPECT_EQ(now.GetPlotAllData(), TRUE);
    EXPECT_EQ(now.GetDecimalPlaces(), expected.GetDecimalPlaces());
    EXPECT_EQ(now.GetShowDataInDB(), expected.GetShowDataInDB());
    EXPECT_EQ(now.GetWeightingFilter(), expected.GetWeightingFilter());
    EXPECT_EQ(now.GetAveragingMode(), expected.GetAveragingMode());
    EXPECT_EQ(now.GetSolver(), expected.GetSolver());
}

TEST_F(OptionsSheetTest, CancelLeavesTheSavedProjectByteForByte)
{
    const QByteArray before = Saved();
    EXPECT_FALSE(Run([](CPSheetOptions& sheet) {
        CPPageDataView* page = sheet.DataViewPage();
        page->DecimalsCombo()->setCurrentIndex(5);
        emit page->DecimalsCombo()->activated(5);
        page->CellWidthEdit()->setText(QStringLiteral("30"));
        page->ShowInDBCheck()->click();
        page->WeightingRadio(0)->click();
        sheet.SetActivePage(sheet.MeanMethodPage());
        sheet.MeanMethodPage()->MethodRadio(0)->click();
        sheet.CancelButton()->click();
    }));
    EXPECT_EQ(Saved(), before);
    // The display values are not in the project file.
    EXPECT_EQ(options().GetAveragingMode(), 2);
    EXPECT_EQ(options().GetDecimalPlaces(), 3);
    EXPECT_EQ(options().GetTableCellWidth(), 10);
    EXPECT_EQ(options().GetShowDataInDB(), TRUE);
    EXPECT_EQ(options().GetWeightingFilter(), 1);
}

TEST_F(OptionsSheetTest, AveragingMethodIsStoredOnlyWhenItsPageWasShown)
{
    EXPECT_TRUE(Run([](CPSheetOptions& sheet) {
        sheet.SetActivePage(sheet.MeanMethodPage());
        EXPECT_TRUE(sheet.MeanMethodPage()->MethodRadio(2)->isChecked());
        sheet.MeanMethodPage()->MethodRadio(0)->click();
        sheet.OkButton()->click();
    }));
    EXPECT_EQ(options().GetAveragingMode(), 0);
}

TEST_F(OptionsSheetTest, APageNeverShownWritesNothing)
{
    // The DAQ-environment page is built but not added: its count, read as
    // the sheet was built, is not written again over the DAQ project's.
    daq->SetChannelCount(8);
    ASSERT_EQ(doc.GetProject()->GetChannelCount(), 16);
    EXPECT_TRUE(Run([](CPSheetOptions& sheet) {
        EXPECT_EQ(sheet.GetPageCount(), 2);
        EXPECT_FALSE(sheet.DaqEnvPage()->isVisible());
        sheet.OkButton()->click();
    }));
    EXPECT_EQ(daq->GetChannelCount(), 8);
    EXPECT_EQ(doc.GetProject()->GetChannelCount(), 16);
}

TEST_F(OptionsSheetTest, TableCellWidthMustLieBetweenOneAndFifty)
{
    for (const char* width : {"0", "51", "1", "50"}) {
        const bool accepted = QByteArray(width) == "1" || QByteArray(width) == "50";
        env.ui().Clear();
        EXPECT_EQ(Run([&](CPSheetOptions& sheet) {
                      sheet.DataViewPage()->CellWidthEdit()->setText(QString::fromUtf8(width));
                      sheet.OkButton()->click();
                      if (sheet.result() != QDialog::Accepted)
                          sheet.CancelButton()->click();
                  }),
                  accepted)
            << width;
        EXPECT_EQ(env.ui().Messages().size(), accepted ? 0u : 1u) << width;
    }
    EXPECT_EQ(options().GetTableCellWidth(), 50);
}

TEST_F(OptionsSheetTest, ChannelCountCannotBeLowered)
{
    CPSheetOptions sheet(QStringLiteral("Environment"));
    sheet.AddPage(sheet.DaqEnvPage());
    sheet.Create();
    QLineEdit* edit = sheet.DaqEnvPage()->ChannelEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("16"));
    edit->setText(QStringLiteral("8"));
    sheet.OkButton()->click();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(env.ui().Messages(),
              std::vector<QString>{QStringLiteral("The number of channels cannot be lower than the current number.")});
    EXPECT_EQ(edit->text(), QStringLiteral("16"));
    sheet.OkButton()->click(); // the current count is accepted
    EXPECT_EQ(sheet.result(), QDialog::Accepted);

    CPSheetOptions more(QStringLiteral("Environment"));
    more.AddPage(more.DaqEnvPage());
    more.Create();
    more.DaqEnvPage()->ChannelEdit()->setText(QStringLiteral("24"));
    more.OkButton()->click();
    ASSERT_EQ(more.result(), QDialog::Accepted);
    EXPECT_EQ(doc.GetProject()->GetChannelCount(), 16) << "written only by ApplyPages";
    more.ApplyPages();
    EXPECT_EQ(doc.GetProject()->GetChannelCount(), 24);
    EXPECT_EQ(daq->GetChannelCount(), 24);
}

// The channel count is a count of columns of the sensor tables and grids:
// it takes a whole number up to 100000 (as many as a plan may have), and
// nothing beyond, which an int would turn negative or into a count no
// table can hold.
TEST_F(OptionsSheetTest, ChannelCountTakesAWholeNumberUpTo100000)
{
    const QString range = QStringLiteral("Enter an integer between 0 and 100000.");
    const struct {
        const char* text;
        int applied; // the project's count afterwards; 16 when refused
        QString message;
    } cases[] = {
        {"100000", 100000, {}},
        {" 24 ", 24, {}},
        {"100001", 16, range},
        {"2147483647", 16, range},
        {"4294967295", 16, range},
        {"-1", 16, range},
        {"24.0", 16, QStringLiteral("Enter an integer.")},
        {"0x20", 16, QStringLiteral("Enter an integer.")},
    };
    for (const auto& c : cases) {
        doc.GetProject()->SetChannelCount(16);
        env.ui().Clear();
        CPSheetOptions sheet(QStringLiteral("Environment"));
        sheet.AddPage(sheet.DaqEnvPage());
        sheet.Create();
        sheet.DaqEnvPage()->ChannelEdit()->setText(QString::fromLatin1(c.text));
        sheet.OkButton()->click();
        EXPECT_EQ(sheet.result() == QDialog::Accepted, c.message.isEmpty()) << c.text;
        if (sheet.result() == QDialog::Accepted)
            sheet.ApplyPages();
        EXPECT_EQ(doc.GetProject()->GetChannelCount(), c.applied) << c.text;
        const std::vector<QString> said = c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message};
        EXPECT_EQ(env.ui().Messages(), said) << c.text;
    }
}

TEST_F(OptionsSheetTest, SaveDefaultsWritesTheDisplayValuesToTheStore)
{
    CPSheetOptions sheet(QStringLiteral("Options"), &options());
    sheet.Create();
    CPPageDataView* page = sheet.DataViewPage();
    EXPECT_FALSE(page->SaveDefaultsButton()->isEnabled());
    page->CellWidthEdit()->setText(QStringLiteral("22"));
    EXPECT_TRUE(page->SaveDefaultsButton()->isEnabled());
    page->SaveDefaultsButton()->click();
    EXPECT_FALSE(page->SaveDefaultsButton()->isEnabled());
    EXPECT_EQ(options().GetTableCellWidth(), 22);
    CHSEARegOptions reg;
    ASSERT_TRUE(reg.Open());
    EXPECT_EQ(reg.GetDWord(CHSEAOptions::kTableCellWidth), 22);
    EXPECT_EQ(reg.GetDWord(CHSEAOptions::kDecimalPlaces), 3);
    EXPECT_EQ(CHSEAOptions().GetTableCellWidth(), 22) << "a new record starts from the defaults";

    // A store that does not open: its own message, then the page's.
    page->CellWidthEdit()->setText(QStringLiteral("23"));
    CFailingSettingsBackend failing;
    CScopedHook backend = InstallHook(SetSettingsBackend, &failing);
    env.ui().Clear();
    page->SaveDefaultsButton()->click();
    backend.Restore();
    EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{ResString(Ids::RegistryOpenFailed),
                                                         QStringLiteral("The display settings could not be saved as defaults.")}));
    EXPECT_TRUE(page->SaveDefaultsButton()->isEnabled());
}

} // namespace
