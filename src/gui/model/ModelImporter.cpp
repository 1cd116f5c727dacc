/*
 * Brings models into the open project, either exported from a PELTRA project or chosen as files.
 * ImportModel makes a new model project, while ImportASEAModel and ImportHSEAModel add data to the
 * existing one by handing their differing steps to ImportModelData. On the PELTRA route the dialog
 * exports into the private folder, the project reads the files, the dialog's history entry joins
 * the document and the files are deleted. The two path members link these stages, so each import
 * clears them before it starts.
 */
#include "gui/model/ModelImporter.h"

#include "platform/CoreStatus.h"
#include "core/model/ASEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/model/ModelDialogs.h"
#include "gui/ui/DialogRunner.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

// QTemporaryDir replaces the XXXXXX with random characters, so two importers never share a folder.
// A null document gives a null m_pRoot, which the imports test before they use it.
CModelImporter::CModelImporter(CVARNODoc* doc)
    : m_pDoc(doc), m_pRoot(doc ? doc->GetProject() : nullptr), m_work(QDir::tempPath() + QStringLiteral("/varno-import-XXXXXX"))
{
}

CModelImporter::~CModelImporter()
{
    // Catches the files left by an early return; m_work removes the folder itself afterwards, when
    // the members are destroyed.
    DeleteTempFiles();
}

QString CModelImporter::WorkFolder() const
{
    return m_work.isValid() ? m_work.path() : QString();
}

void CModelImporter::DeleteTempFiles()
{
    // The paths stay set after the deletion, so the destructor may try again; removing an absent
    // file only returns false.
    if (!m_modelFilePath.isEmpty()) {
        const QFileInfo info(m_modelFilePath);
        QFile::remove(m_modelFilePath);
        // completeBaseName drops just the last suffix: for "a.b.mod" the companion is "a.b.dat".
        QFile::remove(info.dir().filePath(info.completeBaseName() + QStringLiteral(".dat")));
    }
    if (!m_textFilePath.isEmpty())
        QFile::remove(m_textFilePath);
}

int CModelImporter::ImportModel()
{
    m_modelFilePath.clear();
    m_textFilePath.clear();
    switch (AskSource()) {
    case 0: return ImportModelFromPeltra();
    case 1: return ImportModelFromFiles();
    default: return 0;
    }
}

QString CModelImporter::AskPeltraProjectFile() const
{
    FilePrompt prompt;
    prompt.open = true;
    prompt.title = ResString(ModelIds::PeltraTitle);
    prompt.filter = ResString(ModelIds::PeltraFilter);
    const QStringList chosen = Ui().AskFileNames(prompt);
    return chosen.isEmpty() ? QString() : chosen.first();
}

int CModelImporter::ImportModelFromPeltra()
{
    m_modelFilePath.clear();
    m_textFilePath.clear();
    if (!m_pRoot)
        return 0;
    const QString project = AskPeltraProjectFile();
    if (project.isEmpty())
        return 0;
    // The export needs this folder, so its absence is reported before the dialog opens.
    if (WorkFolder().isEmpty()) {
        AfxMessageBox(PeltraComError(), MB_OK);
        return 0;
    }
    CDlgImportHSEAModel dlg(WorkFolder());
    dlg.SetProjectFilePath(project);
    // A project is made of both models: OK waits for a hybrid model.
    dlg.SetHybridRequired(true);
    if (dlg.Run() != QDialog::Accepted)
        return 0;
    // Both paths are taken before the check below, so that the destructor can remove files already
    // written when the hybrid export failed.
    m_modelFilePath = dlg.GetModelFilePath();
    m_textFilePath = dlg.GetTextFilePath();
    // A chosen hybrid model that could not be written is reported.
    if (!dlg.HybridExported()) {
        ShowStatus(dlg.Failure(), MB_OK);
        return 0;
    }
    CoreStatus status;
    {
        // The inner scope ends the wait cursor before ShowStatus can put up a message.
        CWaitCursor wait;
        m_pResult = m_pRoot->CreateModelProjectFromFiles(m_modelFilePath, m_textFilePath, &status);
    }
    ShowStatus(status);
    // The history entry is taken only for a model that was really made; otherwise it stays with
    // the dialog.
    if (m_pResult)
        AddToProjectHistory(dlg.TakeHistoryElement());
    DeleteTempFiles();
    return m_pResult ? 1 : 0;
}

int CModelImporter::ImportModelFromFiles()
{
    m_modelFilePath.clear();
    m_textFilePath.clear();
    if (!m_pRoot)
        return 0;
    CoreStatus status;
    m_pResult = m_pRoot->CreateModelProject(&status);
    ShowStatus(status);
    return m_pResult ? 1 : 0;
}

int CModelImporter::AskSource() const
{
    CDlgNewModel dlg;
    // Starts with no source chosen; callers treat -1 as cancelled.
    dlg.SetChoice(-1);
    if (RunDialog(dlg) != QDialog::Accepted)
        return -1;
    return dlg.Choice();
}

CZuData* CModelImporter::ImportModelData(const ModelImportSteps& steps)
{
    m_modelFilePath.clear();
    m_textFilePath.clear();
    CModelProject* model = m_pRoot ? m_pRoot->GetModelProject() : nullptr;
    // GetResult gives the model project, whereas the new data is this method's return value.
    m_pResult = model;
    if (!model)
        return nullptr;
    switch (AskSource()) {
    case 0: {
        const QString project = AskPeltraProjectFile();
        if (project.isEmpty() || WorkFolder().isEmpty())
            return nullptr;
        CDlgImportHSEAModel dlg(WorkFolder());
        dlg.SetProjectFilePath(project);
        const bool exported = steps.exportFromPeltra(dlg);
        // The paths must be stored before readExported runs, because the read steps take them from
        // these members and not from a parameter.
        m_modelFilePath = dlg.GetModelFilePath();
        m_textFilePath = dlg.GetTextFilePath();
        CoreStatus status;
        // After a failed or cancelled export nothing is read; the export step has already told the
        // user the reason.
        CZuData* data = exported ? steps.readExported(*model, status) : nullptr;
        ShowStatus(status);
        if (data)
            AddToProjectHistory(dlg.TakeHistoryElement());
        DeleteTempFiles();
        return data;
    }
    case 1: return steps.importFromFiles(*model);
    default: return nullptr;
    }
}

void CModelImporter::AddToProjectHistory(std::unique_ptr<CProjectHistory> entry)
{
    CProjectHistory* head = m_pDoc ? m_pDoc->GetProjectHistory() : nullptr;
    if (!entry || !head)
        return;
    // The entry gets its owner first, then release() hands the raw pointer to the head of the
    // history. On the early return above, the unique_ptr deletes the entry instead.
    entry->SetOwner(head);
    head->AddChild(entry.release());
    m_pDoc->SetModifiedFlag(TRUE);
}

CMElement* CModelImporter::ImportASEAModel()
{
    // The braces fill ModelImportSteps in field order: export, read the export, import from files.
    return ImportModelData({[](CDlgImportHSEAModel& dlg) { return dlg.ConnectAndExportASEAModel(); },
                            // The model project the window shows takes the new
                            // model through its one call.
                            [this](CModelProject& model, CoreStatus& status) -> CZuData* {
                                return dynamic_cast<CZuData*>(model.AddElementMadeBy(
                                    [&] { return model.CreateASEAModelData(m_modelFilePath, &status); }));
                            },
                            [](CModelProject& model) -> CZuData* {
                                CoreStatus status;
                                auto* data = dynamic_cast<CZuData*>(
                                    model.AddElementMadeBy([&] { return model.NewASEAModelData(&status); }));
                                // ImportModelData shows a status only on the PELTRA route, so this
                                // step shows its own.
                                ShowStatus(status);
                                return data;
                            }});
}

CZuData* CModelImporter::ImportHSEAModel()
{
    return ImportModelData({[](CDlgImportHSEAModel& dlg) {
                                dlg.SetHybridRequired(true);
                                if (dlg.Run() != QDialog::Accepted)
                                    return false;
                                // An accepted dialog is not enough: the chosen hybrid model must
                                // also have been written.
                                if (!dlg.HybridExported()) {
                                    ShowStatus(dlg.Failure(), MB_OK);
                                    return false;
                                }
                                return true;
                            },
                            [this](CModelProject& model, CoreStatus& status) {
                                // m_pRoot cannot be null here, since ImportModelData returns
                                // before running a step when there is no project. The hybrid model
                                // is read from the text file, the analytical one from the model
                                // file.
                                return m_pRoot->ImportModelData(&model, m_textFilePath, &status);
                            },
                            [this](CModelProject& model) { return m_pRoot->PromptImportModelData(&model); }});
}
