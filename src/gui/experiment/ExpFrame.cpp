/*
 * Builds and runs the window of one experiment document: an element tree on the left, a diagram
 * pane above a data pane on the right, two toolbars and an RPM choice. Toolbar clicks go through a
 * command router over the frame, the tree and the document, and a timer asks the same chain for
 * the buttons' states. The display commands handled here change mode fields and have the document
 * update its views. The frame owns the document, so closing runs in a fixed order: questions
 * first, then the document's close, then the window's.
 */
#include "gui/experiment/ExpFrame.h"

#include "core/elements/MTreeCtrl.h"
#include "core/measurement/ExperimentShell.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/projectbase/ProjectIds.h"
#include "core/measurement/ExpData.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/experiment/ExpTreeView.h"
#include "gui/ui/ToolBarEx.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// A function-local static is made on first use, so the factory can be set from other static
// initialisation without depending on its order.
CExpFrame::PaneFactory& Factory()
{
    static CExpFrame::PaneFactory factory;
    return factory;
}

QString& FlagFolder()
{
    static QString folder;
    return folder;
}

// How often the toolbars take their states when nothing else asks.
constexpr int kIdleMs = 300;

struct Button {
    UINT command;
    const char* text;
};

// The buttons of the two toolbars (0: a separator).
const Button kToolBar1[] = {
    {ExpTreeCmd::Connect, "Connect"},        {ExpTreeCmd::StartRun, "Start"},
    {ExpTreeCmd::GainSetting, "Gain"},       {0, nullptr},
    {ExpTreeCmd::Recalculate, "Recalculate"}, {ExpTreeCmd::DataCheck, "Data Check"},
    {ExpTreeCmd::AccelDiagnosis, "Acceleration"},
    {ExpTreeCmd::Delete, "Delete"},          {0, nullptr},
    {ExpTreeCmd::Properties, "Properties"},  {ExpTreeCmd::ExpOptions, "Options"},
};
const Button kToolBar2[] = {
    {ExpFrameCmd::DiagMaxVoltage, "Max V"},   {ExpFrameCmd::DiagMaxValue, "Max"},
    {ExpFrameCmd::DiagIntegrated, "Int"},     {0, nullptr},
    {ExpFrameCmd::ChannelTime, "Time"},       {ExpFrameCmd::ChannelSpectrum, "Spectrum"},
    {0, nullptr},
    {ExpFrameCmd::PulseSignal, "Pulse"},      {ExpFrameCmd::PulseRecordedRpm, "RPM"},
    {ExpFrameCmd::PulseDetectedRpm, "Detected RPM"},
};

} // namespace

// Hands back the previous factory, so a caller can put it back later. Panes are made in the
// constructor, so a change affects windows opened afterwards.
CExpFrame::PaneFactory CExpFrame::SetPaneFactory(PaneFactory factory)
{
    return std::exchange(Factory(), std::move(factory));
}
QString CExpFrame::SetFlagFolder(QString folder) { return std::exchange(FlagFolder(), std::move(folder)); }

CExpFrame::CExpFrame(std::unique_ptr<CExpDoc> doc, int mdiWidth, int mdiHeight, QWidget* parent)
    : QMdiSubWindow(parent), m_pDoc(std::move(doc))
{
    // An accepted close also deletes the window, and with it the document it owns.
    setAttribute(Qt::WA_DeleteOnClose);
    // Takes 60 by 80 percent of the MDI area, at least one pixel each way: 1000 x 800 gives 600 x
    // 640. The splitters below then start at 150 and 450 across and 320 each down.
    const int w = std::max(1, mdiWidth * 60 / 100);
    const int h = std::max(1, mdiHeight * 80 / 100);
    resize(w, h);

    auto* client = new QWidget;
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Has to run before the layouts take m_toolBar1 here and m_toolBar2 further down.
    BuildToolBars();
    column->addWidget(m_toolBar1);
    // The top bar: the RPM choice.
    m_dialogBar = new QWidget(client);
    m_dialogBar->setObjectName(QStringLiteral("bar%1").arg(ExpFrameIds::DialogBar));
    auto* bar = new QHBoxLayout(m_dialogBar);
    bar->setContentsMargins(4, 2, 4, 2);
    m_rpmCombo = new QComboBox(m_dialogBar);
    m_rpmCombo->setObjectName(QStringLiteral("combo%1").arg(ExpFrameIds::RpmCombo));
    m_rpmCombo->setMinimumContentsLength(12);
    bar->addWidget(m_rpmCombo);
    bar->addStretch();
    column->addWidget(m_dialogBar);
    connect(m_rpmCombo, qOverload<int>(&QComboBox::activated), this, &CExpFrame::OnRpmChosen);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_outer = new QSplitter(Qt::Horizontal, client);
    m_pTree = new CExpTreeView(m_pDoc.get(), m_outer);
    m_pTree->SetFrame(this);
    m_inner = new QSplitter(Qt::Vertical, m_outer);
    auto makePane = [this](Pane pane) {
        // Without a factory, or when it returns null, an empty widget fills the place, so both
        // pane pointers are set and the splitter keeps its two parts.
        QWidget* widget = Factory() ? Factory()(pane, m_pDoc.get(), this) : nullptr;
        return widget ? widget : new QWidget;
    };
    m_pDiagView = makePane(DiagPane);
    m_pDataView = makePane(DataPane);
    m_inner->addWidget(m_pDiagView);
    m_inner->addWidget(m_pDataView);
    m_outer->addWidget(m_pTree);
    m_outer->addWidget(m_inner);
    const int quarter = w / 4;
    m_outer->setSizes({quarter, 3 * quarter});
    m_inner->setSizes({h / 2, h / 2});
    row->addWidget(m_outer, 1);
    row->addWidget(m_toolBar2);
    column->addLayout(row, 1);
    setWidget(client);

    // Comes after the tree and the RPM box exist, because UpdateRpmChoice reads the tree's current
    // element and enables the box.
    InstallCommands();
    UpdateRpmChoice();
    AddHiddenMenu();
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &CExpFrame::UpdateCommandUI);
    idle->start(kIdleMs);
    // Lets the document close its window. Both closing paths clear this handler before they close
    // the document, so that it cannot call back into close().
    m_pDoc->SetCloseHandler([this] { close(); });
}

// Members are destroyed before the QWidget base deletes its children. Left to that order, m_pDoc
// would be gone while the tree and the panes still point to it, so the client widget is deleted
// here by hand.
CExpFrame::~CExpFrame()
{
    // The views go before the document they show.
    if (QWidget* w = widget())
        delete w;
}

void CExpFrame::BuildToolBars()
{
    // The array is taken by reference, which keeps its length for the loop and lets one lambda
    // build both toolbars.
    auto make = [this](UINT id, const auto& buttons, Qt::Orientation orientation) {
        auto* bar = new CToolBarEx;
        bar->setObjectName(QStringLiteral("toolbar%1").arg(id));
        bar->setOrientation(orientation);
        bar->setMovable(false);
        for (const Button& b : buttons) {
            if (!b.command) {
                bar->addSeparator();
                continue;
            }
            QAction* action = bar->addAction(QString::fromLatin1(b.text));
            CToolBarEx::SetCommandId(action, b.command);
            const UINT command = b.command;
            connect(action, &QAction::triggered, this, [this, command] { ExecuteCommand(command); });
        }
        // Asks the frame for a button's state, so the toolbars use the same routing as
        // ExecuteCommand.
        bar->SetUpdateSource([this](UINT command) { return UpdateCommand(command); });
        return bar;
    };
    m_toolBar1 = make(ExpFrameIds::ToolBar1, kToolBar1, Qt::Horizontal);
    m_toolBar2 = make(ExpFrameIds::ToolBar2, kToolBar2, Qt::Vertical);
}

// The flag file is looked for once, while the window is built, so adding or removing it does not
// affect windows already open. The folder set by SetFlagFolder goes first; an empty one means the
// program's folder.
void CExpFrame::AddHiddenMenu()
{
    const QString folder = FlagFolder().isEmpty() ? QCoreApplication::applicationDirPath() : FlagFolder();
    if (!QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(ExpFrameIds::kHiddenMenuFlag))))
        return;
    QMenu* menu = systemMenu();
    if (!menu)
        return;
    menu->addSeparator();
    QAction* monitor = menu->addAction(QStringLiteral("&Real Time Monitor"));
    monitor->setEnabled(false);
    connect(monitor, &QAction::triggered, this, [this] { OnSystemCommand(ExpTreeCmd::RealTimeMonitor); });
    connect(menu->addAction(QStringLiteral("&Dump Data ...")), &QAction::triggered, this,
            [this] { OnSystemCommand(ExpTreeCmd::DumpData); });
    connect(menu->addAction(QStringLiteral("&Dump Data (with Parameter)...")), &QAction::triggered, this,
            [this] { OnSystemCommand(ExpTreeCmd::DumpDataWithParameter); });
    m_bHiddenMenu = true;
}

// Passes the three accepted commands to the tree and both panes as a command message; any other id
// is dropped.
void CExpFrame::OnSystemCommand(UINT id)
{
    if (id != ExpTreeCmd::DumpData && id != ExpTreeCmd::DumpDataWithParameter && id != ExpTreeCmd::RealTimeMonitor)
        return;
    for (QWidget* view : {static_cast<QWidget*>(m_pTree), m_pDiagView, m_pDataView})
        if (view)
            SendMessage(view, Msg::Command, id, 0);
}

// ---------------------------------------------------------------- commands

std::vector<CCmdTarget*> CExpFrame::CommandChain()
{
    return {this, m_pTree, m_pDoc.get()};
}

// The router is built anew for each call, so it sees the chain as it is at that moment.
CCmdUI CExpFrame::UpdateCommand(UINT id)
{
    CCommandRouter router;
    router.SetChain(CommandChain());
    return router.Update(id);
}

bool CExpFrame::ExecuteCommand(UINT id)
{
    CCommandRouter router;
    router.SetChain(CommandChain());
    // The state is asked again right before running, because a button may show a state up to one
    // timer interval old; a disabled command returns false without being executed.
    return router.Update(id).m_enabled && router.Execute(id);
}

// Looks two owners up from the selected datum: the datum's owner is its set, and the set's owner
// must be the excitation or the pulse signal. With no selection, another kind of element or a
// missing owner the casts yield null and the answer is false.
bool CExpFrame::CurrentDataUnder(bool excitation) const
{
    auto* datum = m_pTree ? dynamic_cast<CExpData*>(m_pTree->GetCurrentElement()) : nullptr;
    CMElement* set = datum ? datum->GetOwner() : nullptr;
    CMElement* holder = set ? set->GetOwner() : nullptr;
    return excitation ? dynamic_cast<CExcitation*>(holder) != nullptr : dynamic_cast<CRPMSignalData*>(holder) != nullptr;
}

void CExpFrame::RedrawCharts()
{
    if (m_pDoc)
        m_pDoc->UpdateAllViews(m_pTree, 0, nullptr);
}

void CExpFrame::InstallCommands()
{
    // One row describes a display command: the mode field it writes, the value it writes there and
    // the selection it needs. Commands sharing a field exclude each other: choosing
    // PulseRecordedRpm sets m_nPulseDisplay to 4, which unchecks PulseSignal with its 3.
    struct Mode {
        UINT command;
        int* mode;
        int value;
        int need; // 0 always, 1 data under an excitation, 2 data under the pulse signal
    };
    const Mode modes[] = {
        {ExpFrameCmd::DiagMaxVoltage, &m_nDiagDisplay, 1, 0},  {ExpFrameCmd::DiagMaxValue, &m_nDiagDisplay, 2, 0},
        {ExpFrameCmd::DiagIntegrated, &m_nDiagDisplay, 3, 0},  {ExpFrameCmd::ChannelTime, &m_nChannelDisplay, 1, 1},
        {ExpFrameCmd::ChannelSpectrum, &m_nChannelDisplay, 2, 1}, {ExpFrameCmd::PulseSignal, &m_nPulseDisplay, 3, 2},
        {ExpFrameCmd::PulseRecordedRpm, &m_nPulseDisplay, 4, 2}, {ExpFrameCmd::PulseDetectedRpm, &m_nPulseDisplay, 5, 2},
    };
    for (const Mode& m : modes) {
        // The row is captured by copy because the table ends with this method; the pointer inside
        // it stays valid, as it points to a field of the frame.
        OnUpdate(m.command, [this, m](CCmdUI& ui) {
            ui.SetCheck(*m.mode == m.value ? 1 : 0);
            // Need 1 asks for data under an excitation; need 2 makes the argument false and so
            // asks for the pulse signal.
            ui.Enable(m.need == 0 || CurrentDataUnder(m.need == 1));
        });
        OnCommand(m.command, [this, m] {
            *m.mode = m.value;
            RedrawCharts();
            // A change of the channel display to or from 2 decides whether the RPM box can be
            // used.
            UpdateRpmChoice();
        });
    }
}

// The box is usable for the spectrum display (2) of data under an excitation. The timer does not
// refresh this, so a change of selection needs its own call.
void CExpFrame::UpdateRpmChoice()
{
    m_rpmCombo->setEnabled(CurrentDataUnder(true) && m_nChannelDisplay == 2);
}

void CExpFrame::UpdateCommandUI()
{
    m_toolBar1->OnUpdateCmdUI();
    m_toolBar2->OnUpdateCmdUI();
}

// ---------------------------------------------------------------- RPM choice

void CExpFrame::SetRpmList(const std::vector<double>& values)
{
    m_rpmCombo->clear();
    // An entry carries its index in the list, not the speed: 1500 and 3000 become "1500 RPM" with
    // 0 and "3000 RPM" with 1.
    for (std::size_t i = 0; i < values.size(); ++i)
        m_rpmCombo->addItem(Sprintf(QStringLiteral("%g RPM"), {values[i]}), static_cast<int>(i));
    if (!values.empty() && m_pDataView) {
        // Selecting by code does not emit activated, so OnRpmChosen does not run; the first value
        // is reported through m_currentRpm instead. An empty list reports nothing.
        m_rpmCombo->setCurrentIndex(0);
        if (m_currentRpm)
            m_currentRpm(values.front());
    }
}

void CExpFrame::OnRpmChosen(int index)
{
    if (index < 0 || !m_pDataView)
        return;
    // The data pane is told the new index before the views are updated, so that the update already
    // finds the new choice.
    SendMessage(m_pDataView, ExpFrameIds::RpmChosenMessage, static_cast<WPARAM>(m_rpmCombo->itemData(index).toInt()), 0);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, 0, m_pTree ? m_pTree->GetCurrentElement() : nullptr);
}

// ---------------------------------------------------------------- closing

void CExpFrame::CloseForSessionEnd()
{
    // Closes the document without the questions closeEvent asks. Since m_bClosing is then set, the
    // close() at the end skips the recording and save questions and does not close the document
    // twice.
    if (!m_bClosing && m_pDoc) {
        m_bClosing = true;
        m_pDoc->SetCloseHandler({});
        ShowStatus(m_pDoc->OnCloseDocument({}, true));
    }
    // The project's elements may go before this window does: the tree lets go of them now.
    if (m_pTree)
        m_pTree->Model()->RemoveAllRootElements();
    close();
}

// Returns whether closing may go on: true when nothing is modified or the document is already
// closing, false after Cancel or a failed save.
bool CExpFrame::SaveModified()
{
    if (m_bClosing || !m_pDoc || !m_pDoc->IsModified())
        return true;
    // The changes go into the open project's data files: the one question
    // of those writes names the other project files that read them and the
    // files changed on disk since the window read them.
    const IProjectDocument* project = OpenProjectDocument();
    const QString projectFile = project ? project->GetPathName() : QString();
    // Starts as true so that an answer which neither cancels nor runs the save callback lets the
    // window close; a failed save turns it false and keeps the window with its changes.
    bool written = true;
    const SharedDataAnswer answer = AskToWriteSharedData(
        projectFile, projectFile, {m_pDoc->PendingWrite()}, SharedDataDoor::Window,
        [this, &written](const CDataWriteConsent& consent) {
            const CoreStatus saved = m_pDoc->DoFileSave(consent);
            ShowStatus(saved);
            written = saved.ok();
        });
    return answer != SharedDataAnswer::Cancel && written;
}

void CExpFrame::closeEvent(QCloseEvent* e)
{
    // A recording going in this window ends with it: asked first, as the
    // project's closing asks; then what was changed here and not saved
    // (the program's end has asked both already). No or Cancel keeps the
    // window.
    IExperimentShell* shell = ExperimentShell();
    const bool ending = shell && shell->IsShuttingDown();
    // The order matters: a refused recording question ends the test, so saving is not asked for a
    // window that stays open.
    if (!ending && ((!m_bClosing && m_pTree &&
                     !AskToStopRecordings({m_pTree}, ExpTemplateIds::StopRecordingToCloseWindow)) ||
                    !SaveModified())) {
        e->ignore();
        return;
    }
    // The flag is set before the document closes, so a repeated close event does not run this part
    // again. A failing status is shown but does not stop the window from closing.
    if (!m_bClosing && m_pDoc) {
        m_bClosing = true;
        m_pDoc->SetCloseHandler({});
        // A new measurement asks whether to go on with its experiments.
        ShowStatus(m_pDoc->OnCloseDocument([] {
            return AfxMessageBox(ExpDocIds::ContinueQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES;
        }));
    }
    QMdiSubWindow::closeEvent(e);
}
