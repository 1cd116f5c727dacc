// What the program says on the demo, in both languages: the message after
// a calculation speaks of nothing it did not do, a file of the wrong kind is
// answered with the kind of file expected, and the file dialogs carry their
// own titles.
#include "CommandTestSupport.h"

#include "core/analysis/AnalysisProject.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectIds.h"
#include "gui/analysis/DlgExportInputPower.h"
#include "gui/app/AppExchangeCommands.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/model/ModelDialogs.h"
#include "platform/Messages.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace app_testing;

namespace {

struct DemoLanguage {
    int id;
    const char* experiments; // the word for the experiments of a DAQ project
};
const DemoLanguage kLanguages[] = {{9, "experiment"}, {17, "実験"}};

// The patterns of a file filter's entries ("Text (*.txt;*.dat)|*.txt;*.dat|...")
// but the catch-all.
QStringList Patterns(const QString& filter)
{
    QStringList patterns;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 1; i < parts.size(); i += 2)
        for (const QString& p : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (p != QStringLiteral("*.*") && p != QStringLiteral("*"))
                patterns << p;
    return patterns;
}

// The model data text the demo was made from, beside its project file.
QString DemoModelText()
{
    return QFileInfo(DemoProjectFile()).dir().filePath(QStringLiteral("Demo_model.txt"));
}

class DemoMessages : public DemoProjectTest {
protected:
    void TearDown() override
    {
        app.SetLanguage(9);
        DemoProjectTest::TearDown();
    }

    // The one message shown since the last clear.
    QString OnlyMessage()
    {
        const std::vector<QString> messages = env.ui().Messages();
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? QString() : messages.back();
    }
};

TEST_F(DemoMessages, CalculationsOfTheModelAndTheAnalysisSpeakOfNoExperiments)
{
    CZuSubsystemTable inputs;
    ASSERT_EQ(rpm->GetInputPowerSubsystems(inputs), 2);
    for (const DemoLanguage& language : kLanguages) {
        SCOPED_TRACE(language.id);
        ASSERT_TRUE(app.SetLanguage(language.id));
        const QString word = QString::fromUtf8(language.experiments);

        // Switch Off Source CLFs.
        SelectIn(app, root->GetModelProject());
        env.ui().Clear();
        ASSERT_TRUE(app.UpdateCommand(Cmd::InputPowerEditor).m_enabled);
        app.ExecuteCommand(Cmd::InputPowerEditor);
        const QString clfs = OnlyMessage();
        EXPECT_EQ(clfs, ResString(FrameIds::ClfsDone));
        EXPECT_FALSE(clfs.contains(word, Qt::CaseInsensitive)) << clfs.toStdString();

        // The energy response of the identified sources, again: it asks
        // before their result goes.
        env.ui().Clear();
        SendMessage(app.GetMainFrame()->Handle(), Msg::RunHseaSolve, reinterpret_cast<WPARAM>(&inputs),
                    reinterpret_cast<LPARAM>(rpm));
        const std::vector<QString> messages = env.ui().Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_FALSE(messages[0].contains(word, Qt::CaseInsensitive)) << messages[0].toStdString();
        const QString response = messages[1];
        EXPECT_EQ(response, ResString(FrameIds::CalcDone));
        EXPECT_FALSE(response.contains(word, Qt::CaseInsensitive)) << response.toStdString();
    }
}

TEST_F(DemoMessages, AddModelProjectWithTheDemoModelTextNamesTheModelFilesExpected)
{
    ASSERT_TRUE(QFileInfo::exists(DemoModelText()));
    const CScopedHook runner = InstallHook(SetDialogRunner, [](QDialog& d) {
        if (auto* info = dynamic_cast<CModelInformationDlg*>(&d)) {
            info->SetModelFilePath(DemoModelText());
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    for (const DemoLanguage& language : kLanguages) {
        SCOPED_TRACE(language.id);
        ASSERT_TRUE(app.SetLanguage(language.id));
        const int projects = root->GetProjectCount();
        SelectIn(app, root->GetModelProject());
        env.ui().Clear();
        app.ExecuteCommand(Cmd::AddModelProject);
        EXPECT_EQ(root->GetProjectCount(), projects) << "no model project from a model data text";
        const QString message = OnlyMessage();
        // The files the model file prompt offers.
        const QStringList patterns = Patterns(ResString(ModelIds::ModelFileFilter));
        ASSERT_FALSE(patterns.isEmpty());
        for (const QString& pattern : patterns)
            EXPECT_TRUE(message.contains(pattern)) << message.toStdString() << " lacks " << pattern.toStdString();
    }
}

TEST_F(DemoMessages, ImportModelDataWithTheDemoModelTextNamesTheInputPowerDataExpected)
{
    CModelProject* model = root->GetModelProject();
    for (const DemoLanguage& language : kLanguages) {
        SCOPED_TRACE(language.id);
        ASSERT_TRUE(app.SetLanguage(language.id));
        const int children = model->GetChildCount();
        env.ui().Clear();
        env.ui().QueueFiles({DemoModelText()});
        app.ExecuteCommand(Cmd::ImportModelData);
        EXPECT_EQ(model->GetChildCount(), children) << "a hybrid model is not taken in as input powers";
        std::vector<QString> messages = env.ui().Messages();
        ASSERT_EQ(messages.size(), 1u);
        // The kind the import takes, as its type line names it, and the files of its prompt.
        EXPECT_TRUE(messages[0].contains(QStringLiteral("#Input Power Data"))) << messages[0].toStdString();
        for (const QString& pattern : {QStringLiteral("*.dmd"), QStringLiteral("*.txt")}) {
            ASSERT_TRUE(Patterns(ResString(ProjectIds::ModelDataFilter)).contains(pattern));
            EXPECT_TRUE(messages[0].contains(pattern)) << messages[0].toStdString() << " lacks " << pattern.toStdString();
        }
    }
}

TEST_F(DemoMessages, SaveAsAndExportInputPowerCarryTheirTitles)
{
    const QString programTitle = ResString(Ids::AppTitle);
    QString exportTitle;
    const CScopedHook runner = InstallHook(SetDialogRunner, [&exportTitle](QDialog& d) {
        if (dynamic_cast<CDlgExportInputPower*>(&d))
            exportTitle = d.windowTitle();
        return int(QDialog::Rejected);
    });
    for (const DemoLanguage& language : kLanguages) {
        SCOPED_TRACE(language.id);
        ASSERT_TRUE(app.SetLanguage(language.id));
        // Save As, cancelled in its file prompt.
        env.ui().Clear();
        app.ExecuteCommand(Cmd::ProjectSaveAs);
        ASSERT_FALSE(env.ui().Calls().empty());
        const auto& prompt = env.ui().Calls().front();
        ASSERT_EQ(prompt.kind, CRecordingUiSink::Call::Files);
        EXPECT_EQ(prompt.text, ResString(ProjectIds::SaveAsTitle));
        EXPECT_FALSE(prompt.text.isEmpty());
        EXPECT_NE(prompt.text, programTitle);

        // Export Input Power of the RPM analysis.
        SelectIn(app, rpm);
        exportTitle.clear();
        ASSERT_TRUE(app.UpdateCommand(ExchangeCmd::ExportInputPower).m_enabled);
        app.ExecuteCommand(ExchangeCmd::ExportInputPower);
        EXPECT_EQ(exportTitle, ResString(6068));
        EXPECT_FALSE(exportTitle.isEmpty());
        EXPECT_NE(exportTitle, programTitle);
    }
}

} // namespace
