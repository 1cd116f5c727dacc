/*
 * Starts the application on a demo project and drives it for the command tests. The fixture's
 * SetUp starts the application, lets the test register templates, then opens the file from
 * DemoProjectFile and looks up the projects the tests use; TearDown closes it with the modified
 * flags cleared. The demo is shared state of the whole process: handing it out sets a flag, and a
 * listener compares its files when that test ends and gives up a changed demo. Tests set the
 * selection with SelectIn before they ask or run a command, as OpenNewMeasurement does itself.
 */
#include "CommandTestSupport.h"
#include "core/projectbase/ProjectWindow.h"
#include "support/DemoSlots.h"
#include "support/SharedDemo.h"
#include "support/TestSupport.h"

#include "core/analysis/AnalysisProject.h"
#include "core/elements/MElement.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "core/project/DemoProjectMaker.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "gui/app/CommandIds.h"
#include "gui/app/MainFrame.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/project/DockTreeWnd.h"
#include "platform/Progress.h"
#include "platform/ScopedHook.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace app_testing {

StandInTemplate::StandInTemplate(UINT id, const QString& docName, CVARNOApp& app) : CViewTemplate(id), m_app(app)
{
    // The name fills both lines of the document string, so "SensorView" becomes
    // "SensorView\nSensorView".
    SetDocString(docName + QLatin1Char('\n') + docName);
}

QMdiSubWindow* StandInTemplate::OpenView(const ViewRequest& request)
{
    // Recorded before the check of makes, so a test also sees the requests that were refused.
    requests.push_back(request);
    if (!makes)
        return nullptr;
    QMdiSubWindow* frame = m_app.CreateViewFrame(new QLabel(QStringLiteral("view")), this);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    m_docs.push_back({request.element, request.mode, frame});
    return frame;
}

std::vector<CViewTemplate::OpenDocument> StandInTemplate::OpenDocuments() const
{
    std::vector<OpenDocument> open;
    // Entries are never removed from m_docs, so the open ones are filtered here. Qt reports a
    // widget as visible only when its ancestors are shown too, so a frame inside a hidden main
    // window does not count as open.
    for (const OpenDocument& d : m_docs)
        if (d.frame && d.frame->isVisible())
            open.push_back(d);
    return open;
}

StandInTemplate* AddStandIn(CVARNOApp& app, UINT id, const QString& docName)
{
    auto t = std::make_unique<StandInTemplate>(id, docName, app);
    // The plain pointer is taken before the move, which leaves t empty.
    StandInTemplate* raw = t.get();
    app.RegisterTemplate(std::move(t));
    return raw;
}

QString MakeQuietDemo(const QString& folder)
{
    // The sink is declared before the hook that refers to it, so it is destroyed after the hook.
    CRecordingProgressSink silent;
    const CScopedHook quiet = InstallHook(SetProgressSink, static_cast<IProgressSink*>(&silent));
    return demo::MakeDemoProjectFile(folder, testing_support::TestDataPath("/models/small_car.xml"));
}

namespace {

// The demo of DemoProjectFile(): its slot, a slot a test spoiled (held
// until the demo is made again in another slot, so that the new demo is in
// a folder of its own), and whether the running test was given the demo.
struct QuietDemo {
    std::unique_ptr<testing_support::DemoSlot> slot;
    std::unique_ptr<testing_support::DemoSlot> spoiled;
    bool given = false;
};

QuietDemo& TheQuietDemo()
{
    // Created at first use and kept until the process ends, so DemoProjectFile and the listener
    // work on the same state.
    static QuietDemo demo;
    return demo;
}

// At the end of a test given the demo: fails the test when the demo's files
// are not as made, naming what changed, and lets the next test have a demo
// made afresh, so that the change does not leak into it.
class QuietDemoCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QuietDemo& demo = TheQuietDemo();
        // The flag is cleared first, whatever follows, so a later test that did not ask for the
        // demo is not blamed for a change. googletest sends this event after TearDown, so files
        // written while closing count as well.
        if (!std::exchange(demo.given, false) || !demo.slot)
            return;
        const std::vector<std::string> changes =
            testing_support::ChangedEntries(demo.slot->entries(), testing_support::EntriesUnder(demo.slot->folder()));
        if (changes.empty())
            return;
        // The slot is discarded while demo.slot still points to it. The move then leaves demo.slot
        // null, which makes the next DemoProjectFile call take a new one.
        demo.slot->Discard();
        demo.spoiled = std::move(demo.slot);
        std::string list;
        for (const std::string& change : changes)
            list += "\n  " + change;
        ADD_FAILURE() << "the test wrote into the demo it shares with the other tests (a test that writes into the "
                         "demo makes one of its own, MakeQuietDemo):"
                      << list;
    }
};

} // namespace

QString DemoProjectFile()
{
    // Kept in a demo slot of the program's build folder: the next process
    // reuses it while it is as made. The end of every test given it checks it.
    QuietDemo& quiet = TheQuietDemo();
    static bool checking = false;
    // The static flag registers the listener once per process, and googletest then owns it. End
    // events reach listeners in reverse order of registration, so this check adds its failure
    // before the default printer reports the test's result.
    if (!std::exchange(checking, true))
        ::testing::UnitTest::GetInstance()->listeners().Append(new QuietDemoCheck);
    // An empty path means the making failed, so the next call tries again instead of keeping the
    // failure.
    if (!quiet.slot || quiet.slot->made().path.isEmpty()) {
        const QString model = testing_support::TestDataPath("/models/small_car.xml");
        const testing_support::DemoKey key{QStringLiteral("quiet demo"), demo::kVersion, model};
        quiet.slot = testing_support::TakeDemoSlot(testing_support::DemoSlotsFolder(), key, [](const QString& folder) {
            testing_support::DemoMaking making;
            making.startedAt = QDateTime::currentSecsSinceEpoch();
            making.path = MakeQuietDemo(folder);
            return making;
        });
        quiet.spoiled.reset();
    }
    // Set on every call, not just when the demo is made, since any test that gets the path could
    // write there.
    quiet.given = true;
    return quiet.slot ? quiet.slot->made().path : QString();
}

FileSum SumOf(const QString& path)
{
    QFile f(path);
    // An unreadable file keeps the defaults, size -1 and no md5, and so differs from an empty
    // file, which has size 0 and a hash. Two unreadable files compare equal.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return {f.size(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex()};
}

std::ostream& operator<<(std::ostream& os, const FileSum& sum)
{
    return os << sum.size << " bytes, md5 " << sum.md5.toStdString();
}

QString CopyOfDemo(const QString& folder)
{
    // Asking for the path marks the shared demo as given, so a test that writes to the original
    // instead of its copy fails at its end.
    const QFileInfo demo(DemoProjectFile());
    const QDir from(demo.absolutePath());
    if (!demo.exists() || !QDir().mkpath(folder + QStringLiteral("/Data")))
        return {};
    // QFile::copy does not overwrite, so a folder that already holds a copy gives an empty result.
    const QString copy = folder + QLatin1Char('/') + demo.fileName();
    if (!QFile::copy(demo.absoluteFilePath(), copy))
        return {};
    const QDir data(from.filePath(QStringLiteral("Data")));
    for (const QString& daq : data.entryList({QStringLiteral("*.daq")}, QDir::Files))
        if (!QFile::copy(data.filePath(daq), folder + QStringLiteral("/Data/") + daq))
            return {};
    return copy;
}

void CloseWithoutSaving(CVARNOApp& app)
{
    // The flags are cleared before the close, which would otherwise ask about saving. Without an
    // open document this step is skipped.
    if (CVARNODoc* doc = app.GetProjectDocument())
        doc->SetModifiedFlag(FALSE);
    // The experiment windows' changes are dropped as well.
    for (const auto& t : app.Templates())
        if (auto* experiments = dynamic_cast<CExpDocTemplate*>(t.get()))
            for (CExpFrame* frame : experiments->Frames())
                frame->GetDocument()->SetModifiedFlag(FALSE);
    app.CloseProjectDocument();
}

void SelectIn(CVARNOApp& app, CMElement* project, const std::vector<CMElement*>& elements)
{
    CVARNOProject* root = app.GetRootProject();
    // The project's index in the root doubles as its tab index; without a root it is -1. When
    // there is no tree at that index, the function returns without selecting, and tells the caller
    // nothing.
    const int tab = root ? root->IndexOfProject(dynamic_cast<CBaseProject*>(project)) : -1;
    CDockTreeWnd* window = app.GetMainFrame()->ProjectWindow();
    window->ActivateTab(tab);
    CMTreeCtrlEx* tree = window->GetTreeAt(tab);
    if (!tree)
        return;
    // The old selection is cleared once and each element is then added to it, so several elements
    // end up selected together.
    tree->SelectionModel()->clearSelection();
    for (CMElement* e : elements)
        tree->SelectionModel()->select(tree->IndexOf(e), QItemSelectionModel::Select);
}

CExpFrame* OpenNewMeasurement(CVARNOApp& app, CDaqProject* daq)
{
    // The command works on the active project, so its tab comes first.
    SelectIn(app, daq);
    app.ExecuteCommand(Cmd::ExperimentProperties);
    CDlgExpProperty2* properties = CDlgExpProperty2::GetInstance(app.GetMainFrame());
    if (!properties) {
        ADD_FAILURE() << "the experiment properties did not open";
        return nullptr;
    }
    properties->OnOK();
    // The window is found by being the active one; the cast gives null when another kind of window
    // is active.
    return qobject_cast<CExpFrame*>(app.GetMainFrame()->MdiArea()->activeSubWindow());
}

CExpFrame* OpenStoredExperiment(CVARNOApp& app, CDAQExperiment* experiment)
{
    CDaqProject* daq = nullptr;
    // Climbs the owners until a DAQ project is met; a null experiment, or one outside such a
    // project, leaves daq null.
    for (CMElement* e = experiment; e && !daq; e = e->GetOwner())
        daq = dynamic_cast<CDaqProject*>(e);
    CoreStatus status;
    if (!daq || !daq->OpenExperimentDocument(experiment, status))
        return nullptr;
    return qobject_cast<CExpFrame*>(app.GetMainFrame()->MdiArea()->activeSubWindow());
}

std::vector<CDAQExperiment*> ExperimentsOf(CMElement* element)
{
    std::vector<CDAQExperiment*> found;
    if (auto* experiment = dynamic_cast<CDAQExperiment*>(element))
        found.push_back(experiment);
    // The element is added before its children are searched, which gives tree order, and the
    // search goes on below an experiment too. A null element gives an empty list.
    for (int i = 0; element && i < element->GetChildCount(); ++i)
        for (CDAQExperiment* e : ExperimentsOf(element->GetChild(i)))
            found.push_back(e);
    return found;
}

StoredExperiment ReadStoredExperiment(CDAQExperiment* experiment)
{
    StoredExperiment stored;
    CoreStatus status;
    // The loaded project is owned here but its experiments are not, so its child list must be
    // emptied without deleting before p goes out of scope. What the caller needs is stored by
    // value before that.
    std::unique_ptr<CExpProject> p = CDAQIO(experiment).Load(status);
    if (!p)
        return stored;
    if (CMElement* pulse = p->FindRpmSignalData())
        stored.pulseSets = pulse->GetChildCount();
    CMElement* own = p->FindExperimentExcitation(0);
    // Goes down from the excitation to its first set and that set's first datum; if a level is
    // missing, firstSensor stays empty.
    CMElement* set = own && own->GetChildCount() > 0 ? own->GetChild(0) : nullptr;
    SENSORINFO info;
    if (auto* datum = set && set->GetChildCount() > 0 ? dynamic_cast<CExpData*>(set->GetChild(0)) : nullptr;
        datum && datum->GetSensorInfo(info))
        stored.firstSensor = info.strID;
    // The experiments belong to the DAQ project.
    p->GetChildList().Clear(FALSE);
    return stored;
}

CAnalysisProject* DemoAnalysis(CVARNOProject* root, int type)
{
    CMElementList analyses;
    root->GetAnalysisProjects(analyses);
    // The first analysis of the type wins; null when there is none, which SetUp turns into a
    // failure.
    for (CMElement* e : analyses)
        if (auto* a = dynamic_cast<CAnalysisProject*>(e); a && a->GetProjectType() == type)
            return a;
    return nullptr;
}

void DemoProjectTest::SetUp()
{
    // A failed ASSERT leaves only SetUp: googletest skips the test body but still runs TearDown,
    // possibly with no document open.
    ASSERT_TRUE(app.InitInstance(QStringList()));
    BeforeOpening();
    doc = app.OpenDocumentFile(DemoProjectFile());
    ASSERT_NE(doc, nullptr);
    root = doc->GetProject();
    rpm = DemoAnalysis(root, CAnalysisProject::kRpmAnalysis);
    ot = DemoAnalysis(root, CAnalysisProject::kOrderTracking);
    daq = root->GetDaqProject(0);
    ASSERT_TRUE(rpm && ot && daq);
}

void DemoProjectTest::TearDown() { CloseWithoutSaving(app); }

} // namespace app_testing
