#include "gui/planning/SensorWindow.h"

#include "core/bands/GfxUtil.h"
#include "core/channels/SensorProject.h"
#include "platform/CoreStatus.h"
#include "core/common/ObjectFiles.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ZuStdData.h"
#include "core/measurement/DAQCalculator.h"
#include "core/measurement/ExperimentShell.h"
#include "core/planning/SensorListImport.h"
#include "core/project/DataFileReaders.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/BaseProject.h"
#include "core/projectbase/DataWriteConsent.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectFolders.h"
#include "gui/planning/DlgImportSensorList.h"
#include "gui/planning/DlgSensorProperty.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgProgress.h"
#include "gui/ui/UiResources.h"
#include "gui/ui/KeyedWindows.h"
#include "gui/ui/WaitCursor.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/TypedNumber.h"
#include "platform/UiSink.h"

#include <QApplication>
#include <QBitmap>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {
// Texts of the toolbar's buttons.
constexpr UINT kNewSensorText = 21815;
constexpr UINT kEditSensorText = 21816;
constexpr UINT kDeleteSensorsText = 21817;
constexpr UINT kImportWorkbookText = 21818;
constexpr UINT kImportTextText = 21819;
constexpr UINT kExportTextText = 21820;
constexpr UINT kUpdateMeasuredText = 21821;
// The caption of the progress box of that update.
constexpr UINT kUpdatingSensors = 7467; // "Updating sensor properties for experimenal data..."

// The workbook prompt of the sensor list import.
const QString kWorkbookFilter = QStringLiteral("Excel Data (*.xlsx)|*.xlsx|All Files (*.*)|*.*||");

// Width of one image in the kind bitmap, and its transparent colour.
constexpr int kImageWidth = 16;
const QRgb kMaskColour = qRgb(0, 128, 128);

// The tab of a sensor's unit code: accelerometers, microphones, hammers.
int TabOfUnitCode(int unitCode)
{
    switch (unitCode) {
    case 7: return 0;
    case 15: return 1;
    case 8: return 2;
    default: return -1;
    }
}

// The one sensor window: the frame, held in the document window that
// shows it.
using OpenFrame = CSingleWindow<CSensorFrame>;

// The document window of the open frame; null without one.
QMdiSubWindow* OpenSubWindow()
{
    CSensorFrame* frame = OpenFrame::Get();
    return frame ? qobject_cast<QMdiSubWindow*>(frame->parentWidget()) : nullptr;
}

// Forgets the window (a later open makes a new one).
void ForgetSensorWindow() { OpenFrame::Leave(OpenFrame::Get()); }

// The window title of the template (the first field of its document string).
QString TemplateTitle() { return ResString(SensorWindowIds::Template).section(QLatin1Char('\n'), 0, 0); }

} // namespace

QIcon SensorKindIcon(int kind)
{
    if (kind < 1 || kind > 3)
        return QIcon();
    const QImage strip = LoadBundleImage(QStringLiteral("bitmaps"), SensorWindowIds::KindBitmap);
    if (strip.isNull() || strip.width() < (kind + 1) * kImageWidth)
        return QIcon();
    QPixmap image = QPixmap::fromImage(strip.copy(kind * kImageWidth, 0, kImageWidth, strip.height()));
    image.setMask(QBitmap::fromImage(image.toImage().createMaskFromColor(kMaskColour, Qt::MaskInColor)));
    return QIcon(image);
}

// ---------------------------------------------------------------- document

CSensorDoc::CSensorDoc()
{
    OnCommand(SensorWindowCmd::ExportText, [this] { OnFileSave(); });
    OnCommand(SensorWindowCmd::ImportText, [this] { OnImportText(); });
    OnCommand(SensorWindowCmd::UpdateMeasuredData, [this] { OnUpdateMeasuredData(); });
}

CSensorDoc::~CSensorDoc() = default;

void CSensorDoc::SetProjectDocument(CVARNODoc* doc)
{
    m_pProjectDoc = doc;
    m_pProjectLink = static_cast<const IProjectDocument*>(doc);
}

bool CSensorDoc::IsStale() const
{
    if (!m_pProjectDoc)
        return false;
    // Only addresses are compared until the document is known to be open.
    if (static_cast<const void*>(OpenProjectDocument()) != m_pProjectLink)
        return true;
    return m_pProjectDoc->GetProject()->GetSensorProject() != m_pSensorProject;
}

CSensorProject* CSensorDoc::GetSensorProject() const { return IsStale() ? nullptr : m_pSensorProject; }

CVARNODoc* CSensorDoc::GetProjectDocument() const { return IsStale() ? nullptr : m_pProjectDoc; }

void CSensorDoc::UpdateAllViews(LPARAM hint, CSensor* sensor)
{
    if (m_view)
        m_view->OnUpdate(hint, sensor);
}

void CSensorDoc::SetModifiedFlag(BOOL modified)
{
    m_bModified = modified;
    // The sensors live in the project file: the project must be saved.
    if (CVARNODoc* doc = GetProjectDocument(); modified && doc)
        doc->SetModifiedFlag(TRUE);
}

QString CSensorDoc::ExportTitle()
{
    const QString program = (ResString(Ids::AppTitle) + QLatin1Char(' ') + GetProductVersionText()).trimmed();
    return QStringLiteral("%1 %2 [Sensor Info.]")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm")), program);
}

int CSensorDoc::OnFileSave()
{
    CSensorProject* project = GetSensorProject();
    if (!project)
        return 0;
    FilePrompt prompt;
    prompt.open = false;
    prompt.defaultExtension = QStringLiteral("dat");
    const QString folder = GetProjectDataFolder();
    prompt.fileName = folder.isEmpty() ? TemplateTitle() : QDir(folder).filePath(TemplateTitle());
    prompt.filter = ResString(SensorWindowIds::SensorFileFilter);
    const QStringList files = Ui().AskFileNames(prompt);
    if (files.isEmpty())
        return 0;
    // A sensor the file cannot keep is named, and a file that could not be
    // written is told with the system's reason; nothing is written then and
    // the old file stays.
    const CoreStatus written = project->WriteText(files.first(), ExportTitle());
    if (!written.ok())
        ShowStatus(written, MB_OK | MB_ICONEXCLAMATION);
    return written.ok() ? 1 : 0;
}

void CSensorDoc::OnImportText()
{
    CSensorProject* project = GetSensorProject();
    if (!project)
        return;
    if (AfxMessageBox(SensorWindowIds::ConfirmImport, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    FilePrompt prompt;
    prompt.open = true;
    prompt.defaultExtension = QStringLiteral("dat");
    prompt.fileName = GetProjectDataFolder();
    prompt.filter = ResString(SensorWindowIds::SensorFileFilter);
    const QStringList files = Ui().AskFileNames(prompt);
    if (files.isEmpty())
        return;
    QString title = ResString(SensorWindowIds::DefaultTitle);
    const CoreStatus status = project->ReadText(files.first(), title);
    // The rows refused, then why the file could not be read; a database
    // that could not be read stays as it was.
    ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
    if (!status.ok())
        return;
    AddHeaderProperty(title);
    UpdateAllViews();
    SetModifiedFlag();
}

void CSensorDoc::AddHeaderProperty(const QString& text)
{
    CVARNODoc* doc = GetProjectDocument();
    if (!doc || text.isNull())
        return;
    if (CZuStdDataList* list = doc->GetProject()->GetZuStdDataList())
        list->Add(new CZuStdStringData(SensorWindowIds::HeaderPropertyKey, text));
}

void CSensorDoc::EditSensor(const QString& id)
{
    CSensorProject* project = GetSensorProject();
    if (!project)
        return;
    auto* sensor = dynamic_cast<CSensor*>(project->FindOne(id, TRUE));
    if (!sensor)
        return;
    CDlgSensorProperty dlg(0, m_view);
    dlg.SetValues(SensorDialogValuesOf(sensor->GetSensorInfo()));
    dlg.OnInitDialog();
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    const CoreStatus status = project->UpdateSensorFromDialog(sensor, dlg.Values());
    if (!status.ok()) {
        ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    UpdateAllViews();
    SetModifiedFlag();
}

// The maker of the consent of the sensor update's writes into the measured
// data (a friend of it): when other project files of the folder read any of
// the files the update would change, the user is asked first, named them
// and those project files (one that cannot be read as one that may read
// them). Yes, or no other reader: writes is called with the consent for
// those files; No: nothing is written.
class CSensorUpdateQuestion {
public:
    static bool Ask(const QString& projectFile, const QStringList& files,
                    const std::function<void(const CDataWriteConsent&)>& writes)
    {
        QStringList readers, unreadable;
        if (!projectFile.isEmpty() && !files.isEmpty())
            readers = OtherProjectFilesReading(projectFile, files, {}, &unreadable);
        if (!readers.isEmpty() || !unreadable.isEmpty()) {
            const QString text = FormatResString(
                SensorWindowIds::UpdateIntoSharedData,
                {QDir::toNativeSeparators(DataFolderBeside(projectFile)), files.join(QLatin1Char('\n')),
                 ListReadersOfDataFiles(readers, unreadable)});
            if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
        }
        const CDataWriteConsent consent(files, {});
        writes(consent);
        return true;
    }
};

namespace {
// The progress of the sensor update in its own window: the core's texts
// and steps show there, and the window's Cancel, pressed at any moment,
// is the cancel the core asks for before each file. The program's sink is
// told the same and asked too.
class CSensorUpdateProgress : public IProgressSink {
public:
    CSensorUpdateProgress(CDlgProgress& window, IProgressSink& program) : m_window(&window), m_program(program) {}

    void SetRange(int lower, int upper, int step) override
    {
        m_window->SetSubRange(upper, lower);
        m_program.SetRange(lower, upper, step);
    }
    void Show() override {}
    void Hide() override {}
    void Step() override
    {
        m_window->SubStepIt();
        m_program.Step();
    }
    void SetText(const QString& text) override
    {
        m_window->SetMessage(text);
        m_program.SetText(text);
    }
    // Runs the waiting events (a Cancel pressed while a file was written
    // comes now); once cancelled, cancelled for good.
    bool IsCancelled() const override
    {
        if (m_window->PumpMessages() || m_program.IsCancelled())
            m_cancelled = true;
        return m_cancelled;
    }

private:
    CDlgProgress* m_window;
    IProgressSink& m_program;
    mutable bool m_cancelled = false;
};
} // namespace

void CSensorDoc::OnUpdateMeasuredData()
{
    CVARNODoc* doc = GetProjectDocument();
    CVARNOProject* root = doc ? doc->GetProject() : nullptr;
    if (!root)
        return;
    if (AfxMessageBox(SensorWindowIds::ConfirmUpdate, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The DAQ projects whose experiments' measured data are updated.
    std::vector<std::pair<CBaseProject*, CMElementList>> updated;
    {
        CMElementList projects;
        root->GetDaqProjects(projects);
        for (CMElement* element : projects) {
            auto* daq = dynamic_cast<CBaseProject*>(element);
            if (!daq || daq->GetKind() != 0)
                continue;
            CMElementList experiments;
            daq->Find(ElementKind::Experiment, experiments, TRUE);
            updated.emplace_back(daq, experiments);
        }
    }
    const int count = static_cast<int>(updated.size());
    // The progress window takes the user's input alone while the update
    // runs: no window changes under it.
    const auto openProgress = [count](CDlgProgress& progress) {
        progress.SetTitle(ResString(kUpdatingSensors));
        progress.SetRange(count, 0);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.show();
    };
    // First which files the update would change, read and nothing
    // written; a cancel ends it all.
    QStringList files;
    {
        CWaitCursor wait;
        CDlgProgress progress(m_view);
        openProgress(progress);
        CSensorUpdateProgress sink(progress, Progress());
        for (const auto& [daq, experiments] : updated) {
            progress.StepIt();
            if (sink.IsCancelled())
                return;
            CDAQCalculator calculator(daq);
            calculator.AddExperiments(experiments);
            bool cancelled = false;
            for (const QString& name : calculator.SensorUpdateFiles(&cancelled, &sink))
                if (!files.contains(name))
                    files << name;
            if (cancelled)
                return;
        }
        if (sink.IsCancelled())
            return;
        progress.close();
    }
    // A window that holds changes not saved yet to one of these files would
    // write them over the update (or the update over them), and one that
    // cannot read its files again would keep showing the old records:
    // nothing is written until the window is saved or closed.
    if (const CoreStatus held = HeldByUnsavedWindows(files); !held.ok()) {
        ShowStatus(held, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Then, with the answer when other project files read them, the writes.
    CDAQCalculator::SensorUpdateOutcome done;
    bool cancelled = false;
    const bool answered = CSensorUpdateQuestion::Ask(doc->GetPathName(), files, [&](const CDataWriteConsent& consent) {
        CWaitCursor wait;
        CDlgProgress progress(m_view);
        openProgress(progress);
        CSensorUpdateProgress sink(progress, Progress());
        for (const auto& each : updated) {
            progress.StepIt();
            if (sink.IsCancelled()) {
                cancelled = true;
                break;
            }
            CDAQCalculator calculator(each.first);
            calculator.AddExperiments(each.second);
            CDAQCalculator::SensorUpdateOutcome outcome;
            cancelled = !calculator.UpdateSensors(consent, outcome, &sink);
            done.written << outcome.written;
            done.notWritten << outcome.notWritten;
            done.told = std::move(done.told).Then(outcome.told);
            for (const QString& id : outcome.notInDatabase)
                if (!done.notInDatabase.contains(id))
                    done.notInDatabase << id;
            if (cancelled)
                break;
        }
        // A Cancel pressed while the last file was written is a cancel too.
        if (!cancelled && sink.IsCancelled())
            cancelled = true;
        progress.close();
    });
    if (!answered)
        return;
    // The open windows that show a file written take it again, so that
    // none writes the old records back.
    CoreStatus told = SensorUpdateTold(files, done, cancelled);
    if (IExperimentShell* shell = ExperimentShell(); shell && !done.written.isEmpty())
        told = std::move(told).Then(shell->ReadAgainWindowsShowing(done.written));
    ShowStatus(told, MB_OK | MB_ICONINFORMATION);
}

CoreStatus HeldByUnsavedWindows(const QStringList& files)
{
    const IExperimentShell* shell = ExperimentShell();
    if (!shell || files.isEmpty())
        return {};
    // A window by its title; a new measurement's, whose title every one
    // has, with what it shows.
    const auto named = [&files](const std::vector<DataWriteOfWindow>& windows, QStringList& titles, QStringList& held,
                                bool withWhatItShows) {
        for (const DataWriteOfWindow& window : windows) {
            bool holds = false;
            for (const QString& file : window.files)
                if (files.contains(file)) {
                    holds = true;
                    if (!held.contains(file))
                        held << file;
                }
            const QString name = withWhatItShows ? window.Named() : window.title;
            if (holds && !titles.contains(name))
                titles << name;
        }
    };
    QStringList titles, held;
    named(shell->WindowsWithUnsavedChanges(), titles, held, false);
    if (!titles.isEmpty())
        return CoreStatus::Failed(SensorWindowIds::UpdateUnderUnsavedWindows,
                                  {titles.join(QLatin1Char('\n')), held.join(QLatin1Char('\n'))});
    named(shell->WindowsThatCannotReadAgain(files), titles, held, true);
    if (!titles.isEmpty())
        return CoreStatus::Failed(SensorWindowIds::UpdateUnderWindowsThatCannotReadAgain,
                                  {titles.join(QLatin1Char('\n')), held.join(QLatin1Char('\n'))});
    return {};
}

CoreStatus SensorUpdateTold(const QStringList& planned, const CDAQCalculator::SensorUpdateOutcome& outcome,
                            bool cancelled)
{
    // Why each file was not written: its message, the file and the
    // system's reason.
    QStringList reasons;
    auto add = [&reasons](const CoreStatus& status) {
        if (status.id() == 0)
            return;
        const QString text = status.Detail().isEmpty() ? status.Text() : status.Text() + QLatin1Char('\n') + status.Detail();
        reasons << text;
    };
    add(outcome.told);
    for (const CoreStatus& next : outcome.told.FollowOn())
        add(next);
    // Every file that was to take the update, or was met and not read, and
    // was not written.
    QStringList rest;
    for (const QString& file : planned + outcome.notWritten)
        if (!outcome.written.contains(file) && !rest.contains(file))
            rest << file;
    const QString written = outcome.written.join(QLatin1Char('\n'));
    CoreStatus told;
    if (cancelled) {
        // Nothing to tell after a cancel but what was written before it.
        if (outcome.written.isEmpty() && reasons.isEmpty())
            return CoreStatus::Failed();
        told = outcome.written.isEmpty()
                   ? CoreStatus::Failed(SensorWindowIds::UpdatedInNoFile, {rest.join(QLatin1Char('\n'))})
                   : CoreStatus::Failed(SensorWindowIds::UpdateCancelledAfterFiles, {written});
    } else if (rest.isEmpty() && reasons.isEmpty()) {
        // No file was to be written: the sensitivities of the measured
        // data are the database's, but for sensors the database lacks.
        if (!outcome.written.isEmpty())
            return CoreStatus::Done(SensorWindowIds::UpdateFinished);
        if (!outcome.notInDatabase.isEmpty())
            return CoreStatus::Done(SensorWindowIds::NothingToUpdateSomeNotInDatabase,
                                    {outcome.notInDatabase.join(QLatin1Char('\n'))});
        return CoreStatus::Done(SensorWindowIds::NothingToUpdate);
    } else if (outcome.written.isEmpty()) {
        told = CoreStatus::Failed(SensorWindowIds::UpdatedInNoFile, {rest.join(QLatin1Char('\n'))});
    } else {
        told = CoreStatus::Failed(SensorWindowIds::UpdatedInSomeFiles, {written, rest.join(QLatin1Char('\n'))});
    }
    told = told.WithBoxType(MB_OK | MB_ICONEXCLAMATION);
    return reasons.isEmpty() ? told : told.WithDetail(reasons.join(QStringLiteral("\n\n")));
}

// ---------------------------------------------------------------- list

CSensorListCtrl::CSensorListCtrl(int id, QWidget* parent) : QTreeWidget(parent), m_id(id)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(false);
    // The grid lines of the cells; a style sheet that styles the items must
    // also say how a selected one looks, or its text is drawn in the
    // highlight's text colour on no highlight at all (a blank row).
    setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
                                 "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    setColumnCount(ColumnCount);
    setHeaderLabels({QStringLiteral("Sensor ID"), QStringLiteral("Manufacturer"), QStringLiteral("Model"),
                     QStringLiteral("Serial #"), QStringLiteral("Sensitivity"), QStringLiteral("Unit"),
                     QStringLiteral("Limit")});
    static const int widths[ColumnCount] = {100, 60, 60, 60, 60, 60, 60};
    for (int c = 0; c < ColumnCount; ++c) {
        headerItem()->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        // At least as wide as the header's text.
        setColumnWidth(c, std::max(widths[c], header()->sectionSizeHint(c)));
    }
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] {
        const QStringList ids = SelectedIds();
        if (m_pDoc && !ids.isEmpty())
            m_pDoc->EditSensor(ids.first());
    });
}

void CSensorListCtrl::AddSensorRow(const CSensor* sensor)
{
    if (!sensor)
        return;
    const SENSORINFO& info = sensor->GetSensorInfo();
    // The sensitivity with three decimals where they read back as the
    // sensitivity held, else with the digits that do (a sensitivity far
    // below a thousandth shows as itself, not as 0.000).
    QString sensitivity;
    CGfxUtil::GenFormat(sensitivity, info.channel.fSensitivity, 3);
    if (const typed_number::Reading shown = typed_number::Read(sensitivity, typed_number::AnyFloat());
        !shown.value || static_cast<float>(*shown.value) != info.channel.fSensitivity)
        sensitivity = ddx::FloatText(info.channel.fSensitivity);
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, info.strID);
    item->setText(1, info.strManufacturer);
    item->setText(2, info.strModel);
    item->setText(3, info.strSerialNumber);
    item->setText(4, sensitivity);
    item->setText(5, QStringLiteral("mV/%1").arg(info.channel.GetUnitText()));
    item->setText(6, QString::number(info.channel.fLimit, 'g', 6));
    const int kind = sensor->GetKind();
    item->setData(0, Qt::UserRole, kind);
    item->setIcon(0, SensorKindIcon(kind));
}

void CSensorListCtrl::FitColumnsToCells()
{
    for (int c = 0; c < ColumnCount; ++c) {
        const int need = sizeHintForColumn(c);
        if (need > columnWidth(c))
            setColumnWidth(c, need);
    }
}

QStringList CSensorListCtrl::SelectedIds() const
{
    QStringList ids;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            ids << topLevelItem(i)->text(0);
    }
    return ids;
}

// ---------------------------------------------------------------- view

CSensorListView::CSensorListView(CSensorDoc* doc, QWidget* parent) : QWidget(parent), m_pDoc(doc)
{
    OnCommand(SensorWindowCmd::NewSensor, [this] { OnNewSensor(); });
    OnCommand(SensorWindowCmd::EditSensor, [this] { OnEditSensor(); });
    OnCommand(SensorWindowCmd::DeleteSensors, [this] { OnDeleteSensors(); });
    OnCommand(SensorWindowCmd::ImportWorkbook, [this] { OnImportWorkbook(); });
    if (m_pDoc)
        m_pDoc->AddView(this);
}

CSensorListView::~CSensorListView()
{
    delete m_propertyDialog.data();
}

void CSensorListView::OnInitialUpdate()
{
    if (m_tabs)
        return;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    static const UINT labels[3] = {CSensorProject::kAccelerometerFolderName, CSensorProject::kMicrophoneFolderName,
                                   CSensorProject::kHammerFolderName};
    static const UINT icons[3] = {SensorWindowIds::AccelerometerIcon, SensorWindowIds::MicrophoneIcon,
                                  SensorWindowIds::HammerIcon};
    for (int tab = 0; tab < 3; ++tab) {
        m_lists[tab] = new CSensorListCtrl(IDC_ACCELEROMETERS + tab, m_tabs);
        m_lists[tab]->SetDocument(m_pDoc, this);
        const QImage icon = LoadBundleIcon(icons[tab], 16, 16);
        m_tabs->addTab(m_lists[tab], icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)), ResString(labels[tab]));
    }
    m_tabs->setCurrentIndex(0);
}

CSensorListCtrl* CSensorListView::List(int tab) const { return tab >= 0 && tab < 3 ? m_lists[tab] : nullptr; }

int CSensorListView::ActiveTab() const { return m_tabs ? m_tabs->currentIndex() : -1; }

void CSensorListView::SetActiveTab(int tab)
{
    if (m_tabs && tab >= 0 && tab < 3)
        m_tabs->setCurrentIndex(tab);
}

CDlgSensorProperty* CSensorListView::PropertyDialog() const { return m_propertyDialog.data(); }

CDlgImportSensorList* CSensorListView::ImportDialog() const { return CDlgImportSensorList::Instance(); }

void CSensorListView::OnUpdate(LPARAM hint, CSensor* sensor)
{
    CSensorProject* project = m_pDoc ? m_pDoc->GetSensorProject() : nullptr;
    if (!project || !m_tabs)
        return;
    if (sensor) {
        const int tab = TabOfUnitCode(sensor->GetUnitCode());
        if (tab < 0)
            return;
        if (hint != 0)
            FillTab(project->GetFolderOfUnitCode(sensor->GetUnitCode()), tab);
        SetActiveTab(tab);
        SelectSensor(sensor->GetID());
        return;
    }
    FillTab(project->GetAccelerometerFolder(), 0);
    FillTab(project->GetMicrophoneFolder(), 1);
    FillTab(project->GetHammerFolder(), 2);
}

void CSensorListView::FillTab(CMElement* folder, int tab)
{
    CSensorListCtrl* list = List(tab);
    if (!list)
        return;
    list->clear();
    if (!folder)
        return;
    for (int i = 0; i < folder->GetChildCount(); ++i) {
        if (auto* sensor = dynamic_cast<const CSensor*>(folder->GetChild(i)))
            list->AddSensorRow(sensor);
    }
    list->FitColumnsToCells();
}

void CSensorListView::SelectSensor(const QString& id)
{
    CSensorListCtrl* list = List(ActiveTab());
    if (!list)
        return;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0).compare(id, Qt::CaseInsensitive) == 0) {
            list->setFocus();
            list->clearSelection();
            item->setSelected(true);
            list->setCurrentItem(item);
            list->scrollToItem(item);
            return;
        }
    }
}

void CSensorListView::OnNewSensor()
{
    if (m_propertyDialog)
        return;
    m_propertyDialog = new CDlgSensorProperty(1, this);
    m_propertyDialog->setModal(false);
    m_propertyDialog->OnInitDialog();
    m_propertyDialog->show();
    SendMessage(this, SensorWindowMsg::SetPropertyType, static_cast<WPARAM>(ActiveTab()));
}

void CSensorListView::OnEditSensor()
{
    CSensorListCtrl* list = List(ActiveTab());
    const QStringList ids = list ? list->SelectedIds() : QStringList();
    if (!ids.isEmpty() && m_pDoc)
        m_pDoc->EditSensor(ids.first());
}

void CSensorListView::OnDeleteSensors()
{
    CSensorListCtrl* list = List(ActiveTab());
    CSensorProject* project = m_pDoc ? m_pDoc->GetSensorProject() : nullptr;
    const QStringList ids = list ? list->SelectedIds() : QStringList();
    if (!project || ids.isEmpty())
        return;
    if (AfxMessageBox(SensorWindowIds::ConfirmDelete, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    for (const QString& id : ids) {
        auto* sensor = dynamic_cast<CSensor*>(project->FindOne(id, TRUE));
        if (sensor && sensor->GetOwner())
            sensor->GetOwner()->DeleteChild(sensor, TRUE);
    }
    m_pDoc->UpdateAllViews();
    m_pDoc->SetModifiedFlag();
}

void CSensorListView::OnImportWorkbook()
{
    if (CDlgImportSensorList::Instance())
        return;
    FilePrompt prompt;
    prompt.open = true;
    prompt.filter = kWorkbookFilter;
    const QStringList files = Ui().AskFileNames(prompt);
    if (files.isEmpty())
        return;
    auto* dlg = CDlgImportSensorList::Create(this);
    dlg->SetPath(files.first());
    const CoreStatus loaded = dlg->OnInitDialog();
    // A file that is no workbook opens no empty list: why is told instead.
    if (!loaded.ok()) {
        delete dlg;
        ShowStatus(loaded, MB_OK | MB_ICONWARNING);
        return;
    }
    dlg->show();
}

LRESULT CSensorListView::OnImportRow(WPARAM wParam, const void* record)
{
    CSensorProject* project = m_pDoc ? m_pDoc->GetSensorProject() : nullptr;
    if (wParam != 0 || !record || !project)
        return 0;
    CoreStatus status;
    CSensor* sensor = ImportSensorListRecord(*project, *static_cast<const SENSORINFO*>(record), status);
    if (!sensor) {
        ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    m_pDoc->UpdateAllViews(1, sensor);
    if (CDlgImportSensorList* dlg = CDlgImportSensorList::Instance())
        m_pDoc->AddHeaderProperty(dlg->Title());
    m_pDoc->SetModifiedFlag();
    return 0;
}

void CSensorListView::OnPropertyDialogMessage(WPARAM wParam)
{
    if (!m_propertyDialog)
        return;
    if (wParam == SensorWindowMsg::PropertyAdd) {
        CSensorProject* project = m_pDoc ? m_pDoc->GetSensorProject() : nullptr;
        CoreStatus status;
        CSensor* sensor = project ? project->AddSensorFromDialog(m_propertyDialog->Values(), &status) : nullptr;
        if (!sensor) {
            ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        m_pDoc->UpdateAllViews(1, sensor);
        m_pDoc->SetModifiedFlag();
        return;
    }
    // The dialog asked to be closed from inside one of its own calls.
    CDlgSensorProperty* dlg = m_propertyDialog;
    m_propertyDialog = nullptr;
    dlg->hide();
    dlg->deleteLater();
}

bool CSensorListView::event(QEvent* e)
{
    if (e->type() == CMessageEvent::EventType()) {
        auto* m = static_cast<CMessageEvent*>(e);
        switch (m->Message()) {
        case SensorWindowMsg::PropertyDialog:
            OnPropertyDialogMessage(m->WParam());
            return true;
        case SensorWindowMsg::SetPropertyType:
            if (m_propertyDialog)
                m_propertyDialog->SetSensorType(static_cast<int>(m->WParam()) + 1);
            return true;
        case SensorWindowMsg::ImportRow:
            m->SetResult(OnImportRow(m->WParam(), reinterpret_cast<const void*>(m->LParam())));
            return true;
        default:
            break;
        }
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------- frame

CSensorFrame::CSensorFrame(QWidget* parent) : QWidget(parent), m_pDoc(std::make_unique<CSensorDoc>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setMovable(false);
    layout->addWidget(m_toolBar);
    m_pView = new CSensorListView(m_pDoc.get(), this);
    layout->addWidget(m_pView, 1);

    struct Button {
        UINT command;
        UINT text;
    };
    static const Button buttons[] = {
        {SensorWindowCmd::NewSensor, kNewSensorText},
        {SensorWindowCmd::EditSensor, kEditSensorText},
        {SensorWindowCmd::DeleteSensors, kDeleteSensorsText},
        {0, 0},
        {SensorWindowCmd::ImportWorkbook, kImportWorkbookText},
        {SensorWindowCmd::ImportText, kImportTextText},
        {SensorWindowCmd::ExportText, kExportTextText},
        {0, 0},
        {SensorWindowCmd::UpdateMeasuredData, kUpdateMeasuredText},
    };
    for (const Button& b : buttons) {
        if (b.command == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_toolBar->addAction(ResString(b.text));
        action->setData(b.command);
        action->setProperty("commandId", b.command);
        action->setToolTip(ResString(b.text));
        action->setStatusTip(ResString(b.text));
        const UINT command = b.command;
        connect(action, &QAction::triggered, this, [this, command] { ExecuteCommand(command); });
    }
}

CSensorFrame::~CSensorFrame()
{
    // Closing the window forgets it, so that the next open makes a new one.
    OpenFrame::Leave(this);
}

bool CSensorFrame::ExecuteCommand(UINT id)
{
    return (m_pView && m_pView->OnCmdMsg(id)) || m_pDoc->OnCmdMsg(id);
}

// ---------------------------------------------------------------- opening

QMdiSubWindow* GetSensorViewFrame()
{
    QMdiSubWindow* open = OpenSubWindow();
    return open && !(open->isHidden() && !open->isMinimized()) ? open : nullptr;
}

void CloseSensorWindow()
{
    if (QMdiSubWindow* open = OpenSubWindow())
        open->close();
    ForgetSensorWindow();
}

QMdiSubWindow* OpenSensorWindow(CSensorProject* project, CVARNODoc* projectDoc, const SensorFrameMaker& makeFrame)
{
    // A window left over from a project that was closed goes first.
    if (OpenFrame::Get() && OpenFrame::Get()->GetDocument()->IsStale())
        CloseSensorWindow();
    // A window closed but not yet deleted is gone for the user.
    if (QMdiSubWindow* hidden = OpenSubWindow(); hidden && hidden->isHidden() && !hidden->isMinimized())
        ForgetSensorWindow();
    if (QMdiSubWindow* open = OpenSubWindow()) {
        if (open->isMinimized())
            open->showNormal();
        if (QMdiArea* area = open->mdiArea())
            area->setActiveSubWindow(open);
        open->raise();
        return open;
    }
    if (!project || !makeFrame)
        return nullptr;
    auto* frame = new CSensorFrame;
    frame->GetDocument()->SetSensorProject(project);
    frame->GetDocument()->SetProjectDocument(projectDoc);
    frame->GetView()->OnInitialUpdate();
    QMdiSubWindow* window = makeFrame(frame);
    if (!window) {
        delete frame;
        return nullptr;
    }
    OpenFrame::Create([frame] { return frame; });
    frame->GetDocument()->UpdateAllViews();
    return window;
}
