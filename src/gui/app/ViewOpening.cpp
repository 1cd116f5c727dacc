// The application's view opening: which template shows an element, bringing
// an open window forward, and the single windows.
#include "gui/app/AppHelpers.h"
#include "gui/app/CommandIds.h"
#include "gui/app/VARNOApp.h"

#include "core/analysis/AnalysisProject.h"
#include "core/channels/SensorProject.h"
#include "platform/CoreStatus.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuRpmSelFunc.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuTableData.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/project/VARNOProject.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "gui/app/MainFrame.h"
#include "gui/views/ResultViewRouting.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/DialogRunner.h"
#include "platform/Exceptions.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QMdiSubWindow>

namespace {

void CloseFrame(QPointer<QMdiSubWindow>& frame)
{
    // A QPointer turns null by itself when its window is destroyed, so a window the user has
    // already closed and Qt has deleted is skipped here.
    if (frame)
        frame->close();
    // Cleared even though deletion may still be pending, so the caller's member does not go on
    // naming a window that is on its way out.
    frame = nullptr;
}

} // namespace

namespace app_helpers {

// Gives an empty string when the prompt returns no names; WriteElementText refuses an empty path,
// so a cancelled prompt can lead to no file.
QString AskTextFileToSave()
{
    FilePrompt prompt;
    prompt.open = false;
    prompt.defaultExtension = QStringLiteral("txt");
    prompt.filter = QString::fromLatin1(kTextFilter);
    const QStringList files = Ui().AskFileNames(prompt);
    return files.isEmpty() ? QString() : files.first();
}

// Returns false without a message when the element is not an IDataWriter or the path is empty. A
// failed write is reported here before false is returned, so callers need not tell the user again.
bool WriteElementText(CMElement* element, const QString& path)
{
    auto* writer = dynamic_cast<IDataWriter*>(element);
    if (!writer || path.isEmpty())
        return false;
    const CoreStatus written = WriteDataFile(*writer, path, QStringLiteral("0"));
    if (written.ok())
        return true;
    // The system's reason where it refused the file; else the writer gave up.
    if (written.id() != 0)
        ShowStatus(written, MB_OK | MB_ICONEXCLAMATION);
    else
        AfxMessageBox(FormatResString(FrameIds::TextNotWritten, {path}), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace app_helpers

// Null covers two cases, no template of that name and a template that is not a CViewTemplate, so
// callers need only one test before opening.
CViewTemplate* CVARNOApp::FindViewTemplate(const QString& docName) const
{
    return dynamic_cast<CViewTemplate*>(FindTemplateByDocName(docName));
}

// Leaves mode and rangeFlag as ViewRequest sets them; OpenResultView and OpenWaterfall fill in
// their own value afterwards.
ViewRequest CVARNOApp::RequestFor(CMElement* element, QObject* window) const
{
    ViewRequest request;
    request.element = element;
    request.window = window;
    request.options = GetHSEAOptions();
    request.project = GetProjectDocument();
    return request;
}

// Sorts elements from the most particular case to the general one: stored experiments first, then
// experiment groups, and whatever remains goes through RouteResultView. The text export comes
// before these and ends nothing, so such an element still gets its window.
QMdiSubWindow* CVARNOApp::OpenDataView(CMElement* element, QObject* window)
{
    if (!element)
        return nullptr;
    // Order-tracking path and multi-vector functions are written as text
    // first; the rules below still apply to them.
    if (dynamic_cast<CZuOTPcFunc*>(element) || dynamic_cast<CZuOTDpFunc*>(element) ||
        dynamic_cast<CZuOTMultiVecFunc*>(element)) {
        // Neither a cancelled prompt nor a failed write stops the view from opening, since the
        // result of the write is not used.
        const QString path = app_helpers::AskTextFileToSave();
        if (!path.isEmpty())
            app_helpers::WriteElementText(element, path);
    }
    // A stored experiment opens in an experiment window of its own.
    if (auto* experiment = dynamic_cast<CDAQExperiment*>(element)) {
        // The project is expected two owners above the experiment. A missing owner at either step
        // gives a null project; nothing is then opened, but the search below still runs.
        auto* daq = dynamic_cast<CDaqProject*>(experiment->GetOwner() ? experiment->GetOwner()->GetOwner() : nullptr);
        if (daq) {
            CoreStatus status;
            daq->OpenExperimentDocument(experiment, status);
            ShowStatus(status);
        }
        // The new window, or the one that already showed it (brought forward).
        if (CViewTemplate* t = FindViewTemplate(QLatin1String(ResultViewDoc::kExperiment)))
            for (const CViewTemplate::OpenDocument& doc : t->OpenDocuments())
                if (doc.runState == 1 && doc.element == experiment)
                    return doc.frame;
        return nullptr;
    }
    // The empty subsystem name makes OpenExperimentGroupView ask the user which one to show.
    if (auto* group = dynamic_cast<CVARNOExp*>(element))
        return OpenExperimentGroupView(group, QString(), -1, window);
    return OpenResultView(RouteResultView(element), element, -1, window);
}

QMdiSubWindow* CVARNOApp::OpenResultView(const ResultViewRoute& route, CMElement* element, int rangeFlag,
                                         QObject* window)
{
    ViewRequest request = RequestFor(element, window);
    request.rangeFlag = rangeFlag;
    // Templates are looked up through a callback, so the routing code can resolve document names
    // without holding the application object.
    return OpenRoutedView(route, request, [this](const QString& docName) { return FindViewTemplate(docName); });
}

QMdiSubWindow* CVARNOApp::OpenSwAxisView(CZuRpmSelFunc* function, QObject* window)
{
    const QString docName = QLatin1String(ResultViewDoc::kSwAxisView);
    // The route below is built by hand and not by RouteResultView, so whether this view takes the
    // function has to be checked first.
    if (!ResultViewAccepts(docName, function))
        return nullptr;
    return OpenResultView({docName}, function, -1, window);
}

// Shows the averaged data of one subsystem. A caller that already knows the name passes it and no
// dialog appears; with an empty name, cancelling the dialog or choosing nothing gives null.
QMdiSubWindow* CVARNOApp::OpenExperimentGroupView(CVARNOExp* group, const QString& subsystem, int rangeFlag, QObject* window)
{
    if (!group)
        return nullptr;
    QString name = subsystem;
    if (name.isEmpty()) {
        CVARNOProject* root = GetRootProject();
        CDlgSelectSubsystem picker(root ? root->GetModelProject() : nullptr, m_pMainWnd);
        picker.SetSubsystems({group->GetSecondSubsystemName(), group->GetFirstSubsystemName()});
        picker.EnableWaveTypeChoice(FALSE);
        if (RunDialog(picker) != QDialog::Accepted)
            return nullptr;
        name = picker.GetSelectedName();
        if (name.isEmpty())
            return nullptr;
    }
    CMElement* average = nullptr;
    // The group averages its first subsystem itself; for another name the DAQ project that owns
    // the group does it. If the owner is no such project, the average stays null and no window
    // opens.
    if (name == group->GetFirstSubsystemName())
        average = group->AverageExperimentData(name, TRUE, nullptr);
    else if (auto* daq = dynamic_cast<CDaqProject*>(group->GetOwner()))
        average = daq->AverageExperimentData(name, TRUE, nullptr);
    return average ? OpenResultView({QLatin1String(ResultViewDoc::kVrnDataView)}, average, rangeFlag, window) : nullptr;
}

QMdiSubWindow* CVARNOApp::OpenModelView(CMElement* element, QObject* window)
{
    auto* data = dynamic_cast<CModelData*>(element);
    if (!data)
        return nullptr;
    const QString docName = QLatin1String(data->GetFileType() == CModelData::kFileTypeXml ? ResultViewDoc::kModelViewXml
                                                                                          : ResultViewDoc::kModelView);
    // Looked up before the loop closes anything, so a missing template leaves the model view now
    // open untouched.
    CViewTemplate* t = FindViewTemplate(docName);
    if (!t)
        return nullptr;
    // One model view at a time, of either file type.
    for (const char* kind : {ResultViewDoc::kModelView, ResultViewDoc::kModelViewXml})
        if (CViewTemplate* open = FindViewTemplate(QLatin1String(kind)))
            for (const CViewTemplate::OpenDocument& doc : open->OpenDocuments())
                if (doc.frame)
                    doc.frame->close();
    return t->OpenView(RequestFor(data, window));
}

QMdiSubWindow* CVARNOApp::OpenSensorView(CSensorProject* sensors, QObject* window)
{
    // A sensor window still open is brought forward and the arguments are not looked at.
    // ActivateFrame gives false for null or for a closed window awaiting deletion, and a new one
    // is then made.
    if (ActivateFrame(m_sensorViewFrame))
        return m_sensorViewFrame;
    CViewTemplate* t = FindViewTemplate(QLatin1String(ResultViewDoc::kSensorView));
    if (!t || !sensors)
        return nullptr;
    ViewRequest request;
    request.element = sensors;
    request.window = window;
    request.project = GetProjectDocument();
    m_sensorViewFrame = t->OpenView(request);
    return m_sensorViewFrame;
}

QMdiSubWindow* CVARNOApp::OpenWaterfall(CDaqProject* project, int mode, QObject* window)
{
    CViewTemplate* t = FindViewTemplate(QLatin1String(ResultViewDoc::kWaterfallView));
    if (!t || !project)
        return nullptr;
    // Unlike the sensor view, an open waterfall is replaced and not reused, so the project and
    // mode of this call take effect. The checks above come first so that a failed call keeps the
    // old window.
    CloseFrame(m_waterfallFrame);
    ViewRequest request = RequestFor(project, window);
    request.mode = mode;
    m_waterfallFrame = t->OpenView(request);
    return m_waterfallFrame;
}

QMdiSubWindow* CVARNOApp::NewDAQSystemDocument(BOOL force)
{
    CViewTemplate* t = FindViewTemplate(QLatin1String(ResultViewDoc::kExperiment));
    if (!t)
        return nullptr;
    // Without force, one document in run state 0 is enough to refuse a second. Null therefore does
    // not always mean that opening failed.
    if (!force)
        for (const CViewTemplate::OpenDocument& doc : t->OpenDocuments())
            if (doc.runState == 0)
                return nullptr;
    ViewRequest request;
    request.mode = 0;
    request.project = GetProjectDocument();
    return t->OpenView(request);
}

QMdiSubWindow* CVARNOApp::OpenDAQSystemDocumentFor(CMElement* element)
{
    CViewTemplate* t = FindViewTemplate(QLatin1String(ResultViewDoc::kExperiment));
    if (!t)
        return nullptr;
    // An experiment already shown in run state 1 is not opened twice; the caller gets null and the
    // existing window is not brought forward here.
    for (const CViewTemplate::OpenDocument& doc : t->OpenDocuments())
        if (doc.runState == 1 && doc.element == element)
            return nullptr;
    ViewRequest request;
    request.element = element;
    request.mode = 1;
    request.project = GetProjectDocument();
    return t->OpenView(request);
}
