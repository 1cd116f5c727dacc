/*
 * Shows an experiment project as a tree, receives the acquisition messages of a run and carries
 * out the experiment commands. Run messages arrive as events, pass through one switch and mostly
 * go on to the document or the progress form. Commands are registered at construction as pairs of
 * a rule and an action, and the menu, command messages and other callers reach them through the
 * same enabled check. The current element is the state they share: clicks, updates and deletions
 * set it, and rules and actions read it. Whatever deletes or replaces elements must first empty
 * the tree model and afterwards show the project again.
 */
#include "gui/experiment/ExpTreeView.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "core/elements/MTreeCtrl.h"
#include "core/channels/SensorProperties.h"
#include "core/measurement/CalcProject.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/results/CalcOptions.h"
#include "core/channels/DAQConfig.h"
#include "core/project/VARNOProject.h"
#include "core/measurement/ExpData.h"
#include "gui/acquisition/AcqLiveWindows.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/acquisition/DlgTlxGainSetting.h"
#include "gui/acquisition/FormProgress.h"
#include "gui/experiment/DlgExpProperty.h"
#include "gui/experiment/ExpFrame.h"
#include "gui/experiment/ExpTemplate.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/measurement/DataCheckDialogs.h"
#include "gui/measurement/OctavePages.h"
#include "gui/planning/DlgSensorProperty.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgInputBox.h"
#include "platform/Archive.h"
#include "platform/Commands.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"
#include "gui/ui/WaitCursor.h"

#include <QByteArray>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

// The hook is one function-local static for all trees, built on first use, so it can be set before
// or after a tree exists.
std::function<void(CExpTreeView&)>& OptionsSheetHook()
{
    static std::function<void(CExpTreeView&)> hook;
    return hook;
}

const QString kDumpFilter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");

} // namespace

// Hands back the previous hook, so a caller can put it back later. An empty function disables the
// options command again.
std::function<void(CExpTreeView&)> CExpTreeView::SetOptionsSheetHook(std::function<void(CExpTreeView&)> hook)
{
    return std::exchange(OptionsSheetHook(), std::move(hook));
}

CExpTreeView::CExpTreeView(CExpDoc* doc, QWidget* parent) : QTreeView(parent), m_pDoc(doc), m_model(new CMTreeCtrl(this))
{
    setModel(m_model);
    // The model has to be set first: Qt refuses a selection model that belongs to another model
    // than the view's.
    setSelectionModel(m_model->SelectionModel());
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // Several rows can be selected at once, which lets OnDelete remove a group of data sets after
    // one question.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A label edit never renames an element.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The document may be null, and Project() is then null too. The destructor undoes this
    // registration.
    if (m_pDoc)
        m_pDoc->AddView(this);
    InstallCommands();
}

// Takes the tree out of everything that may still point to it: the acquisition interface, the
// document's views and the dialogs it opened.
CExpTreeView::~CExpTreeView()
{
    // The interface is detached only while it still notifies this tree, so another window that has
    // taken over the messages keeps them.
    if (m_pDoc) {
        if (CMultiTLXInterface* daq = m_pDoc->GetInterface(); daq && daq->GetNotifyWindow() == this)
            daq->DetachNotifyWindow();
        m_pDoc->RemoveView(this);
    }
    // The progress form, the data check and the diagnosis are single instances for the whole
    // program, so each is destroyed only when this tree is its parent.
    if (CFormProgress* form = CFormProgress::GetInstance(); form && form->parent() == this)
        CFormProgress::DestroyInstance();
    if (CDlgDaqDataCheck* check = CDlgDaqDataCheck::GetInstance(); check && check->parent() == this)
        CDlgDaqDataCheck::DestroyInstance();
    if (CDlgAccelRpm* accel = CDlgAccelRpm::GetInstance(); accel && accel->parent() == this)
        CDlgAccelRpm::DestroyInstance();
    CDlgExpProperty::DestroyInstance(this);
}

IExpRpmChoice* CExpTreeView::GetRpmChoice() const { return m_pFrame; }

void CExpTreeView::SetCurrentElement(CMElement* element)
{
    // The element becomes current even when the model has no row for it; only highlighting and
    // scrolling need a valid index.
    m_pCurrent = element;
    const QModelIndex index = m_model->IndexOf(element);
    if (index.isValid()) {
        setCurrentIndex(index);
        scrollTo(index);
    }
    if (m_pFrame)
        m_pFrame->UpdateCommandUI();
}

// Asks the acquisition interface, while IsRunGoing asks the document's run manager. Without a
// document or an interface the answer is false, so "not finished" does not prove that a run is
// going.
bool CExpTreeView::RunFinished() const
{
    CMultiTLXInterface* daq = m_pDoc ? m_pDoc->GetInterface() : nullptr;
    return daq && daq->IsFinished();
}

bool CExpTreeView::IsRunGoing() const
{
    return m_pDoc && m_pDoc->GetRunManager().IsRunning();
}

void CExpTreeView::StopRun()
{
    if (!IsRunGoing())
        return;
    if (CFormProgress* form = CFormProgress::GetInstance(); form && form->parent() == this)
        form->reject();
    // Covers a run without a form of this tree, and one that rejecting the form did not end. The
    // second test keeps the document from being told to cancel a run that is already over.
    if (IsRunGoing())
        m_pDoc->OnSamplingCancel(0, 0);
}

// ---------------------------------------------------------------- updates

void CExpTreeView::ShowProject()
{
    // Old roots go first, so a repeated call never shows the project twice. Without a project the
    // tree stays empty.
    m_model->RemoveAllRootElements();
    if (CExpProject* p = Project()) {
        const QModelIndex root = m_model->AddRootElement(p);
        expand(root);
    }
}

void CExpTreeView::OnInitialUpdate()
{
    // The list itself is not used further; it only tells whether there is anything to show. If
    // not, the units are left alone as well.
    CMElementList list;
    if (!m_pDoc || !m_pDoc->GetElementList(list) || list.IsEmpty())
        return;
    ShowProject();
    SetCurrentElement(Project());
    // The units are made ready for the run whatever the checks answer.
    if (CMultiTLXInterface* daq = m_pDoc->GetInterface()) {
        daq->CheckAllChannelsAvailable();
        daq->EnableChannel(Project()->GetPulseChannelIndex());
        daq->SetUsable(1);
    }
}

// Rebuilds the whole tree whoever sent the update and whatever the hint says. A null element or a
// missing project leaves the tree as it is.
void CExpTreeView::OnUpdate(IExpView*, int, CMElement* element)
{
    if (!element || !Project())
        return;
    // The project stands in as the current element while the rows are rebuilt, so the previous one
    // is not kept during the change.
    m_pCurrent = Project();
    ShowProject();
    SetCurrentElement(element);
    if (m_pFrame)
        m_pFrame->UpdateRpmChoice();
}

// ---------------------------------------------------------------- messages

bool CExpTreeView::event(QEvent* e)
{
    // Only message events are taken here. The result is written back into the event, where the
    // sender can read it, and a message the switch does not know goes to the base class.
    if (e->type() != CMessageEvent::EventType())
        return QTreeView::event(e);
    auto* m = static_cast<CMessageEvent*>(e);
    bool handled = true;
    const LRESULT result = OnRunMessage(m->Message(), m->WParam(), m->LParam(), handled);
    if (!handled)
        return QTreeView::event(e);
    m->SetResult(result);
    return true;
}

// The caller passes handled as true and only the default case clears it. Without a document each
// message therefore counts as handled with result 0.
LRESULT CExpTreeView::OnRunMessage(UINT message, WPARAM w, LPARAM l, bool& handled)
{
    if (!m_pDoc)
        return 0;
    switch (message) {
    // A nonzero w marks both the document and the open project as modified; zero clears the
    // document's mark only, since the project may have other unsaved changes.
    case Msg::SetModified:
        m_pDoc->SetModifiedFlag(w ? TRUE : FALSE);
        // The experiments' texts are kept in the project file as well.
        if (IProjectDocument* document = w ? OpenProjectDocument() : nullptr)
            document->SetModifiedFlag(TRUE);
        return 0;
    // A form that is already there is restored and raised instead of a second one being made. The
    // stop button is set up only on a new form and shows only in RPM mode 0.
    case Msg::AcqStarted:
        if (CFormProgress* form = CFormProgress::GetInstance()) {
            form->showNormal();
            form->raise();
        } else if ((form = CFormProgress::Create(this))) {
            form->SetInterface(m_pDoc->GetInterface());
            form->show();
            form->StopButton()->setVisible(Project() && Project()->GetRpmMode() == 0);
        }
        return 0;
    case Msg::AcqStopped:
        return 0;
    case Msg::AcqCloseRpmMonitor:
        return m_pDoc->OnStopRequest(w, l);
    case Msg::AcqDataReady: {
        CoreStatus told;
        const int result = m_pDoc->OnDataReadyMessage(w, l, told);
        // A run counts as stored only when the handler returned 0, the status is good and the last
        // read did not fail. The views below are updated on result 0 alone, even if the status
        // reports a problem.
        if (result == 0 && told.ok() && !m_pDoc->LastReadFailed())
            ++m_nStoredRuns;
        ShowStatus(told);
        if (result == 0)
            m_pDoc->UpdateAllViews(nullptr, ExpDocIds::DataStoredHint, Project());
        return result;
    }
    case Msg::AcqDataBlock: {
        // While the interface is monitoring, blocks are answered with -1 and never reach the
        // document.
        CMultiTLXInterface* daq = m_pDoc->GetInterface();
        if (daq && daq->IsMonitoring())
            return -1;
        return m_pDoc->OnDataBlock(w, l);
    }
    case Msg::AcqRecordStart:
        return m_pDoc->OnRecordStartRequest(w, l);
    case Msg::AcqRecordStop:
        return m_pDoc->OnRecordStopRequest(w, l);
    case AcqMsg::FormStart:
        return m_pDoc->OnSamplingStart(w, l);
    case AcqMsg::FormStop:
        return m_pDoc->OnSamplingStop(w, l);
    case AcqMsg::FormCancel:
        return m_pDoc->OnSamplingCancel(w, l);
    // These steps matter only to the progress form and are passed on unchanged; if it has already
    // gone, the answer is 0.
    case AcqMsg::FormTransferWait:
    case AcqMsg::FormTransferBegin:
    case AcqMsg::FormTransferEnd:
    case AcqMsg::FormDestroy:
        if (CFormProgress* form = CFormProgress::GetInstance())
            return SendMessage(form, message, w, l);
        return 0;
    // Taken with result 0 and no effect, so they do not fall through to the base class.
    case AcqMsg::AccelRpm:
    case AcqMsg::AccelNothing1:
    case AcqMsg::AccelNothing2:
    case AcqMsg::AccelRedraw:
    case AcqMsg::AccelRecordStart:
    case AcqMsg::AccelRecordStop:
        return 0;
    // A command sent as a message passes the same rule as one from the menu, so a disabled command
    // does nothing.
    case Msg::Command:
        ExecuteCommand(static_cast<UINT>(w));
        return 0;
    default:
        handled = false;
        return 0;
    }
}

void CExpTreeView::mousePressEvent(QMouseEvent* e)
{
    // The base class goes first, so that Qt's selection is up to date before the charts and the
    // frame follow the click.
    QTreeView::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    MakeCurrent(CMTreeCtrl::ElementOf(indexAt(e->position().toPoint())));
}

// With null the current element stays, but the views and the frame are still updated with it.
void CExpTreeView::MakeCurrent(CMElement* element)
{
    if (element)
        m_pCurrent = element;
    // The charts and the frame's RPM choice follow the click.
    if (m_pDoc)
        m_pDoc->UpdateAllViews(this, -1, m_pCurrent);
    if (m_pFrame) {
        m_pFrame->UpdateRpmChoice();
        m_pFrame->UpdateCommandUI();
    }
}

// Builds the menu from a table in which command 0 stands for a separator. The enabled states are
// taken once, at creation, so a menu has to be made anew for each opening.
QMenu* CExpTreeView::CreateContextMenu(QWidget* parent)
{
    struct Entry {
        UINT command;
        const char* text;
    };
    static const Entry entries[] = {
        {ExpTreeCmd::Recalculate, "&Recalculate..."},
        {ExpTreeCmd::DataCheck, "Data &Check"},
        {ExpTreeCmd::AccelDiagnosis, "&Acceleration Diagnosis..."},
        {0, nullptr},
        {ExpTreeCmd::Delete, "&Delete"},
        {0, nullptr},
        {ExpTreeCmd::Properties, "&Properties..."},
    };
    auto* menu = new QMenu(parent);
    for (const Entry& entry : entries) {
        if (!entry.command) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(entry.text));
        const UINT command = entry.command;
        // The command number is kept on the action, so an entry can be found without relying on
        // its text.
        action->setProperty("commandId", command);
        action->setEnabled(IsCommandEnabled(command));
        // ExecuteCommand tests the rule again when the entry is chosen, in case the state changed
        // while the menu was open.
        connect(action, &QAction::triggered, this, [this, command] { ExecuteCommand(command); });
    }
    return menu;
}

void CExpTreeView::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu is about the element under the cursor.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(e->globalPos()));
    if (CMElement* element = CMTreeCtrl::ElementOf(index)) {
        setCurrentIndex(index);
        // Must come before the menu is created, because rules such as the one for Delete read the
        // current element. A click beside the rows leaves the current element as it was.
        MakeCurrent(element);
    }
    std::unique_ptr<QMenu> menu(CreateContextMenu(this));
    menu->exec(e->globalPos());
}

// ---------------------------------------------------------------- commands

bool CExpTreeView::IsCommandEnabled(UINT id)
{
    CCmdUI ui(id);
    // When no update rule answers for the command, it counts as disabled, whatever the ui object
    // holds.
    if (!OnUpdateCmdUI(ui))
        return false;
    return ui.m_enabled;
}

bool CExpTreeView::ExecuteCommand(UINT id)
{
    return IsCommandEnabled(id) && OnCmdMsg(id);
}

// Registers each command with a rule and an action. ExecuteCommand runs an action only after its
// rule said yes, so the actions of Connect and Recalculate use m_pDoc without testing it; a
// loosened rule would need tests in the action.
void CExpTreeView::InstallCommands()
{
    auto always = [] { return true; };
    // Stricter than RunFinished: all units must be open as well. It is shared by the start of a
    // run and, with a unit count added, by the gain setting.
    auto unitsReady = [this] {
        CMultiTLXInterface* daq = m_pDoc ? m_pDoc->GetInterface() : nullptr;
        return daq && daq->AreAllUnitsOpen() && daq->IsFinished();
    };
    // Asks only for a finished interface, not for open units, so it can be chosen while units are
    // still closed.
    AddCommandRule(*this, ExpTreeCmd::Connect, [this] { return RunFinished(); }, [this] {
        MakeAcqSystemReady(0, 1);
        if (const CoreStatus setup = m_pDoc->SetupChannels(); !setup.ok()) {
            ShowStatus(setup);
            AfxMessageBox(ExpDocIds::SetupFailed, MB_OK | MB_ICONEXCLAMATION);
        }
    });
    AddCommandRule(*this, ExpTreeCmd::StartRun, unitsReady, [this] {
        // A record that could not be stored is not taken: said before the run.
        if (const CoreStatus storage = m_pDoc->CheckStorage(); !storage.ok()) {
            ShowStatus(storage, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Other project files that read the experiments' files would show
        // the record too, and the window's changes not saved yet, which go
        // into the same files with it: the user agrees first, or nothing is
        // recorded.
        const IProjectDocument* project = OpenProjectDocument();
        // Only children that are experiments have a file here; the project's other children are
        // passed over.
        QStringList files;
        for (const CMElement* e : Project()->GetChildList())
            if (const auto* experiment = dynamic_cast<const CDAQExperiment*>(e))
                files << CDAQIO::GetDAQFileName(experiment);
        // The title is handed over only when the document has unsaved changes; an empty string
        // means there are none to mention.
        const QString unsaved = m_pDoc->IsModified() ? m_pDoc->GetTitle() : QString();
        if (project && !AskToRecordIntoSharedData(project->GetPathName(), files, unsaved))
            return;
        ShowStatus(m_pDoc->StartRun());
    });
    // The gains are read from and written to the units: without one there
    // is nothing to set.
    auto unitsToSet = [this, unitsReady] {
        CMultiTLXInterface* daq = m_pDoc ? m_pDoc->GetInterface() : nullptr;
        return daq && daq->GetUnitCount() > 0 && unitsReady();
    };
    AddCommandRule(*this, ExpTreeCmd::GainSetting, unitsToSet, [this] { RunTlxGainSetting(Project(), this); });
    AddCommandRule(*this, ExpTreeCmd::Recalculate, [this] { return Project() && Project()->HasMeasuredData(); }, [this] {
        if (!EditRecalculationOptions())
            return;
        CoreStatus calculated;
        {
            // The inner block ends the wait cursor before ShowStatus, so a message does not appear
            // under it.
            CWaitCursor wait;
            calculated = m_pDoc->Recalculate();
        }
        ShowStatus(calculated);
        m_pDoc->UpdateAllViews(nullptr, -1, Project());
    });
    AddCommandRule(*this, ExpTreeCmd::DataCheck, always, [this] {
        // There is one data check for the whole program; while it is open, from whichever tree,
        // the command does nothing.
        if (CDlgDaqDataCheck::GetInstance() || !Project())
            return;
        // A clicked row shows its data set in the charts.
        if (CDlgDaqDataCheck* check = CDlgDaqDataCheck::Create(Project(), this))
            connect(check, &CDlgDaqDataCheck::dataSetChosen, this, [this](CMElement* set) {
                if (m_pDoc)
                    m_pDoc->UpdateAllViews(nullptr, 0, set);
            });
    });
    AddCommandRule(*this, ExpTreeCmd::Delete,
                   [this] {
                       // Data sets and calculation results can be deleted one by one. The project
                       // stands for all its measured data and needs to have some; for other
                       // elements, such as a single datum or an experiment, the command is
                       // disabled.
                       CMElement* e = m_pCurrent;
                       if (!e || !Project())
                           return false;
                       if (dynamic_cast<CExpDataSet*>(e) || dynamic_cast<CCalcProjectManager*>(e))
                           return true;
                       return e == Project() && Project()->HasMeasuredData();
                   },
                   [this] { OnDelete(); });
    AddCommandRule(*this, ExpTreeCmd::Properties, always, [this] { OnProperties(); });
    AddCommandRule(*this, ExpTreeCmd::AccelDiagnosis,
                   [this] { return Project() && Project()->GetRpmMode() != 1 && CurrentPulseDatum(); },
                   [this] { OnAccelDiagnosis(); });
    // The real-time monitor is never chosen from here.
    AddCommandRule(*this, ExpTreeCmd::RealTimeMonitor, [] { return false; }, [] {});
    AddCommandRule(*this, ExpTreeCmd::DumpData, always, [this] { OnDump(false); });
    AddCommandRule(*this, ExpTreeCmd::DumpDataWithParameter, always, [this] { OnDump(true); });
    // Enabled with an empty action, so the command is accepted and has no effect.
    AddCommandRule(*this, ExpTreeCmd::Ignored, always, [] {});
    // The rule looks at the hook each time it is asked, so setting or clearing it also reaches
    // trees built earlier.
    AddCommandRule(*this, ExpTreeCmd::ExpOptions, [] { return static_cast<bool>(OptionsSheetHook()); },
                   [this] { OptionsSheetHook()(*this); });
}

// Works by the kind of the current element: the project loses all measured data and results, a
// result goes alone, and a data set takes the other selected ones with it. Each path makes the
// project current and shows it again before the data check is refreshed.
void CExpTreeView::OnDelete()
{
    CExpProject* p = Project();
    CMElement* e = m_pCurrent;
    if (!p || !e)
        return;
    if (e == p) {
        if (AfxMessageBox(FormatResString(ExpTreeIds::DeleteAllQuestion, {p->GetName()}), MB_YESNO | MB_ICONQUESTION) ==
            IDYES) {
            // The rows refer to the elements, so they are removed before the first element is
            // deleted.
            m_model->RemoveAllRootElements();
            // Both loops run backwards because a deletion moves the later children down. With sets
            // 0, 1 and 2 the order is 2, 1, 0; going forwards, deleting 0 would move set 1 to
            // place 0 and the loop would step over it.
            for (int c = p->GetChildCount() - 1; c >= 0; --c) {
                CMElement* child = p->GetChild(c);
                // A holder stays in the project and loses only its data sets, while a calculation
                // manager is deleted whole. Children of other kinds are not touched.
                if (dynamic_cast<CDataSetHolder*>(child)) {
                    for (int s = child->GetChildCount() - 1; s >= 0; --s)
                        if (CMElement* set = child->GetChild(s); dynamic_cast<CExpDataSet*>(set)) {
                            m_pDoc->ReleaseElement(set);
                            child->DeleteChild(s, TRUE);
                        }
                } else if (dynamic_cast<CCalcProjectManager*>(child)) {
                    m_pDoc->ReleaseElement(child);
                    p->DeleteChild(c, TRUE);
                }
            }
            m_pCurrent = p;
            NoteMeasuredDataChanged();
        }
        m_pDoc->UpdateAllViews(this, -1, p);
        ShowProject();
        SetCurrentElement(p);
        RefreshDataCheck();
        return;
    }
    if (dynamic_cast<CCalcProjectManager*>(e)) {
        if (AfxMessageBox(ExpTreeIds::DeleteQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The charts and the tree let go of it before it goes.
        m_pDoc->ReleaseElement(e);
        m_model->RemoveAllRootElements();
        if (CMElement* owner = e->GetOwner())
            owner->DeleteChild(e, TRUE);
        m_pCurrent = p;
        NoteMeasuredDataChanged();
        m_pDoc->UpdateAllViews(this, -1, p);
        ShowProject();
        SetCurrentElement(p);
        RefreshDataCheck();
        return;
    }
    if (!dynamic_cast<CExpDataSet*>(e))
        return;
    if (AfxMessageBox(ExpTreeIds::DeleteQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CMElementList list;
    // The selection has to be read before the model is emptied, since it is lost with the rows.
    // The current set is added if it is not selected: with A and B selected and C current, the
    // list becomes A, B, C.
    m_model->GetSelection(list);
    if (list.Index(e) < 0)
        list.Add(e);
    p->ExpandDataSetSelection(list);
    m_model->RemoveAllRootElements();
    for (CMElement* victim : list) {
        // The charts let go of it before it goes.
        m_pDoc->ReleaseElement(victim);
        if (CMElement* owner = victim->GetOwner())
            owner->DeleteChild(victim, TRUE);
    }
    m_pCurrent = p;
    NoteMeasuredDataChanged();
    m_pDoc->UpdateAllViews(this, -1, p);
    ShowProject();
    SetCurrentElement(p);
    RefreshDataCheck();
}

void CExpTreeView::NoteMeasuredDataChanged()
{
    // The experiments' files are written when the user saves (the project's
    // save, or the document's save question): until then they keep what
    // was last saved; the experiments' results are then made again from
    // what is left.
    m_pDoc->SetModifiedFlag();
    m_pDoc->NoteDataDeleted();
    // The project lists the experiments and their results.
    if (IProjectDocument* document = OpenProjectDocument())
        document->SetModifiedFlag(TRUE);
}

void CExpTreeView::RefreshDataCheck()
{
    if (CDlgDaqDataCheck* check = CDlgDaqDataCheck::GetInstance())
        check->Refresh();
}

void CExpTreeView::ReleaseElement(const CMElement* element)
{
    if (!element)
        return;
    // Walks from the current element up through its owners, because releasing an owner takes its
    // children too. If a datum is current and its data set is released, the second step finds the
    // set and the project becomes current.
    for (const CMElement* e = m_pCurrent; e; e = e->GetOwner())
        if (e == element) {
            m_pCurrent = Project();
            break;
        }
    // The tree shows the project again once the element is gone.
    m_model->RemoveAllRootElements();
}

// Translates the state of the old rows into elements of the new copy before the old rows go. After
// that only translated elements are used.
void CExpTreeView::TakeCopyReadAgain(const CMElement*, const std::function<CMElement*(const CMElement*)>& samePlace)
{
    // The open branches and the current element of the old copy, at their
    // places in the new one.
    std::vector<CMElement*> open;
    // Walks the tree with a stack instead of recursion; the invalid index stands for the level
    // above the roots. Collapsed rows are not entered, so branches open beneath them are not
    // remembered.
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex index = m_model->index(r, 0, parent);
            if (!isExpanded(index))
                continue;
            if (CMElement* e = CMTreeCtrl::ElementOf(index))
                open.push_back(samePlace(e));
            pending.push_back(index);
        }
    }
    // An element with no counterpart in the new copy gives null, and the project becomes current
    // instead.
    CMElement* current = m_pCurrent ? samePlace(m_pCurrent) : nullptr;
    // The check was made for the old copy's project, so it is closed before the new one is shown.
    if (CDlgDaqDataCheck* check = CDlgDaqDataCheck::GetInstance(); check && check->parent() == this)
        CDlgDaqDataCheck::DestroyInstance();
    m_model->RemoveAllRootElements();
    m_pCurrent = current ? current : Project();
    ShowProject();
    // A parent was recorded before its children, so branches open from the top down; elements
    // without a row in the new tree are skipped.
    for (CMElement* e : open)
        if (const QModelIndex index = m_model->IndexOf(e); index.isValid())
            expand(index);
    SetCurrentElement(m_pCurrent);
    if (m_pFrame)
        m_pFrame->UpdateRpmChoice();
}

void CExpTreeView::OnDump(bool withParameter)
{
    if (!m_pCurrent)
        return;
    FilePrompt prompt;
    prompt.open = false;
    prompt.defaultExtension = QStringLiteral("txt");
    prompt.filter = kDumpFilter;
    const QStringList files = Ui().AskFileNames(prompt);
    if (files.isEmpty())
        return;
    QString parameter;
    // Cancelling this box, like cancelling the file prompt, ends the command before anything is
    // written.
    if (withParameter &&
        InputBox(ResString(InputBoxIds::ParameterPrompt), parameter, ResString(InputBoxIds::ParameterCaption), this) != IDOK)
        return;
    CoreStatus written;
    {
        CWaitCursor wait;
        // The pointer tells the two commands apart: null means a dump without a parameter, while
        // an empty text entered by the user is still passed as one.
        written = m_pDoc->DumpElement(m_pCurrent, files.first(), withParameter ? &parameter : nullptr);
    }
    // A dump the system refused names the file and the reason; the old
    // file stays.
    ShowStatus(written, MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------- properties and diagnosis

namespace {

// The datum's holder (the owner of its data set), or null.
CMElement* HolderOf(const CMElement* datum)
{
    // Climbs two owners, from datum to data set to holder, and gives null as soon as one is
    // missing.
    const CMElement* set = datum ? datum->GetOwner() : nullptr;
    return set ? set->GetOwner() : nullptr;
}

} // namespace

CExpData* CExpTreeView::CurrentPulseDatum() const
{
    CMElement* e = m_pCurrent;
    // A data set stands for its first datum. An empty set gives null, which passes through the
    // casts below and yields null.
    if (dynamic_cast<CExpDataSet*>(e))
        e = e->GetChildCount() > 0 ? e->GetChild(0) : nullptr;
    auto* datum = dynamic_cast<CExpData*>(e);
    return datum && dynamic_cast<CRPMSignalData*>(HolderOf(datum)) ? datum : nullptr;
}

void CExpTreeView::OnAccelDiagnosis()
{
    CExpData* datum = CurrentPulseDatum();
    CExpProject* p = Project();
    if (!datum || !p)
        return;
    CDlgAccelRpm* dlg = CDlgAccelRpm::GetInstance();
    // A new dialog gets its configuration, counts and RPM mode before OnInitDialog and is then
    // shown; an existing one is only restored and raised. The samples are sent in both cases.
    if (!dlg) {
        dlg = CDlgAccelRpm::CreateInstance(this);
        CDaqProject* daq = p->GetDaqProject();
        dlg->SetDAQConfig(p->GetDAQConfig());
        dlg->SetOctaveManager(daq ? daq->GetOctaveManager() : nullptr);
        dlg->SetDAQInterface(m_pDoc->GetInterface());
        dlg->SetEngineCount(datum->GetEngineCount());
        dlg->SetPulseCount(datum->GetPulseCount());
        dlg->SetRpmMode(p->GetRpmMode());
        dlg->OnInitDialog();
        dlg->show();
    } else {
        dlg->showNormal();
        dlg->raise();
    }
    dlg->SetCloseCaption(1);
    // The dialog gets the address of the datum's own samples and their number. If no data are
    // attached it gets null and 0, so the count never goes with a missing buffer.
    const float* samples = datum->GetDataIfAttached();
    SendMessage(dlg, AcqMsg::AccelSamples, reinterpret_cast<WPARAM>(samples),
                samples ? static_cast<LPARAM>(datum->Samples().size()) : 0);
}

void CExpTreeView::OnProperties()
{
    // Only a datum under an excitation has a sensor to show; for other elements, or none, the
    // experiments' properties open.
    auto* datum = dynamic_cast<CExpData*>(m_pCurrent);
    if (datum && dynamic_cast<CExcitation*>(HolderOf(datum))) {
        OnSensorProperties(*datum);
        return;
    }
    CExpProject* p = Project();
    CDlgExpProperty* dlg = p ? CDlgExpProperty::CreateModeless(this, this) : nullptr;
    if (!dlg)
        return;
    dlg->m_nMode = CDlgExpProperty::kModeEditTexts;
    CDaqProject* daq = p->GetDaqProject();
    // The root is passed only if it really is a CVARNOProject; otherwise the dialog gets null.
    dlg->SetRootProject(daq ? dynamic_cast<CVARNOProject*>(daq->GetRoot()) : nullptr);
    dlg->SetDaqProject(daq);
    dlg->SetExperiments(p->GetChildList());
    dlg->Create();
    dlg->show();
}

void CExpTreeView::OnSensorProperties(CExpData& datum)
{
    SENSORINFO info;
    if (!datum.GetSensorInfo(info))
        return;
    // The channel part is shown; sensitivity and limit cannot be changed.
    CDlgSensorProperty dlg(0, this, 1, 0);
    dlg.SetValues(SensorDialogValuesOf(info));
    // The index counts from 0 and the dialog from 1, so index 0 is shown as channel 1.
    dlg.m_nChannel = info.channel.nIndex + 1;
    dlg.m_fInputRange = info.channel.fInputRange;
    dlg.m_strComment = info.channel.strText;
    dlg.OnInitDialog();
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    const SensorDialogValues& v = dlg.Values();
    // Only the sensor's four texts and the channel comment are taken back. The other fields keep
    // what GetSensorInfo filled in, so the whole record can be stored again.
    info.strID = v.strID;
    info.strManufacturer = v.strManufacturer;
    info.strModel = v.strModel;
    info.strSerialNumber = v.strSerialNumber;
    info.channel.strText = dlg.m_strComment;
    datum.SetSensorInfo(info);
    m_pDoc->SetModifiedFlag();
}


bool CExpTreeView::EditRecalculationOptions()
{
    CExpProject* project = Project();
    CDaqProject* daq = project ? project->GetDaqProject() : nullptr;
    CDAQExperiment* first = project ? project->GetExperiment(0) : nullptr;
    if (!project || !daq || !first)
        return false;
    // The sheet edits a copy of the first experiment's options; the local
    // points and the bands are edited in place, each page on OK only.
    CCalcOptions edited(*first->GetCalcOptions());
    // Collects the records that the local point page works on, while the other option pages share
    // the single copy above.
    std::vector<CCalcOptions*> records;
    project->GetCalcOptionsList(records);
    // Only the value 1 gives the full sheet; otherwise just the local point and octave pages
    // appear.
    const bool full = GetOptionInt(ExpTreeIds::FullRecalcOptions) == 1;
    const CDAQConfig* config = daq->GetDAQConfig();
    const int rpmMode = project->GetRpmMode();
    CPSheetAnaOptions sheet(ExpTreeIds::CalcOptionsCaption, this);
    if (full) {
        auto* calc = new CPPageCalcOptions;
        calc->SetCalcOptions(&edited);
        calc->SetReadOnly(FALSE);
        calc->SetSamplingFreq(project->GetDataSamplingFrequency());
        sheet.AddPage(calc);
    }
    auto* local = new CPPageLocalPoint;
    local->SetLocalPointOptions(records);
    local->SetReadOnly(FALSE);
    sheet.AddPage(local);
    if (full && rpmMode == 0) {
        auto* band = new CPPageBandAve;
        band->SetCalcOptions(&edited);
        band->SetMaxFreq(config ? config->GetMaxFrequency() : 0.0f);
        band->SetSamplingFreq(project->GetDataSamplingFrequency());
        // Without a configuration the block mode counts as 0. That gives 2 + 0x10 + 0x100 = 0x112,
        // and another block mode gives 2 + 0x20 + 0x100 = 0x122.
        band->SetDisplayFlags(2 + ((config ? config->GetBlockMode() : 0) == 0 ? 0x10 : 0x20) + 0x100);
        sheet.AddPage(band);
    }
    if (full && rpmMode == 0 && GetOptionInt(ExpTreeIds::OrderTrackingOption) != 0) {
        auto* orders = new CPPageOrderTracking;
        orders->SetCalcOptions(&edited);
        orders->SetReadOnly(FALSE);
        sheet.AddPage(orders);
    }
    auto* octave = new CPPageOctave;
    octave->SetReadOnly(FALSE);
    octave->SetOctaveManagers(daq->GetOctaveManager(), daq->GetOctaveManagerEx());
    sheet.AddPage(octave);
    // Must be taken before the sheet opens, because some pages change the project's data in place.
    // After OK it is compared with the new bytes; an empty snapshot proves nothing and counts as a
    // change.
    const QByteArray before = daq->StoredBytes();
    if (sheet.DoModal() != QDialog::Accepted)
        return false;
    // The copy reaches the project only here, after OK, and before the bytes are compared, so that
    // changes made through it are noticed too.
    project->ApplyRecalculationOptions(edited);
    // The options and bands are stored with the project file: it is changed
    // when they are.
    if (before.isEmpty() || daq->StoredBytes() != before)
        if (IProjectDocument* document = OpenProjectDocument())
            document->SetModifiedFlag(TRUE);
    return true;
}
