#include "gui/experiment/DlgExpProperty2.h"

#include "core/acquisition/MultiTLXInterface.h"
#include "core/channels/Sensor.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNOProject.h"
#include "gui/acquisition/AcqWindows.h"
#include "gui/acquisition/DlgOmraStatus.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/ui/WaitCursor.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/KeyedWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

using namespace ExpPropertyListIds;

namespace {
// The window is titled as the command that opens it: "Experiment Properties".
constexpr UINT kSetUpCaption = 22720;
constexpr UINT kSetUpDateLabel = 22722;
constexpr UINT kSetUpCommentLabel = 22723;
constexpr UINT kSetUpTextLabel[3] = {22724, 22725, 22726};
constexpr UINT kUnitStatusLabel = 22729;
constexpr UINT kTableLabel = 22730;
constexpr UINT kPicturesLabel = 22731;
constexpr UINT kSetUpAddLabel = 22732;
constexpr UINT kRemoveLabel = 22733;
constexpr UINT kCopyLabel = 22734;

// The dialogs by opening window.
using SetUpRegistry = CKeyedWindows<CDlgExpProperty2>;

CDlgExpProperty2::Hooks& InstalledHooks()
{
    static CDlgExpProperty2::Hooks hooks;
    return hooks;
}

CDlgExpProperty2::DocumentCreator& InstalledCreator()
{
    static CDlgExpProperty2::DocumentCreator creator;
    return creator;
}

const COmraChDB* ChannelDatabaseOf(const CDaqProject* project)
{
    const auto* root = project ? dynamic_cast<const CVARNOProject*>(project->GetRoot()) : nullptr;
    return root ? root->GetOmraChDB() : nullptr;
}
} // namespace

CDlgExpProperty2::Hooks CDlgExpProperty2::SetHooks(Hooks hooks)
{
    std::swap(InstalledHooks(), hooks);
    return hooks;
}

const CDlgExpProperty2::Hooks& CDlgExpProperty2::GetHooks()
{
    return InstalledHooks();
}

CDlgExpProperty2::DocumentCreator CDlgExpProperty2::SetDocumentCreator(DocumentCreator creator)
{
    std::swap(InstalledCreator(), creator);
    return creator;
}

CDlgExpProperty2* CDlgExpProperty2::CreateModeless(QObject* ownerKey, QWidget* parent)
{
    return SetUpRegistry::Create(ownerKey, [ownerKey, parent] { return new CDlgExpProperty2(ownerKey, parent); });
}

CDlgExpProperty2* CDlgExpProperty2::GetInstance(QObject* ownerKey)
{
    return SetUpRegistry::Find(ownerKey);
}

BOOL CDlgExpProperty2::DestroyInstance(QObject* ownerKey)
{
    return SetUpRegistry::Destroy(ownerKey) ? TRUE : FALSE;
}

CDlgExpProperty2* CDlgExpProperty2::Open(CDaqProject* project, QWidget* mainWindow)
{
    CDlgExpProperty2* dialog = CreateModeless(mainWindow, mainWindow);
    if (!dialog) {
        if (CDlgExpProperty2* open = GetInstance(mainWindow)) {
            open->show();
            open->raise();
            open->activateWindow();
        }
        return nullptr;
    }
    dialog->GetTarget().m_pProject = project;
    dialog->GetTarget().m_nKind = 0;
    dialog->Create();
    dialog->show();
    return dialog;
}

CDlgExpProperty2::CDlgExpProperty2(QObject* ownerKey, QWidget* parent)
    : QDialog(parent), m_ownerKey(ownerKey), m_list(new QTreeWidget(this)), m_date(new QLineEdit(this)),
      m_comment(new QLineEdit(this)), m_unitStatus(new QPushButton(ResString(kUnitStatusLabel), this)),
      m_table(new QPushButton(ResString(kTableLabel), this)), m_pictures(new QPushButton(ResString(kPicturesLabel), this)),
      m_add(new QPushButton(ResString(kSetUpAddLabel), this)), m_remove(new QPushButton(ResString(kRemoveLabel), this)),
      m_copy(new QPushButton(ResString(kCopyLabel), this))
{
    setWindowTitle(ResString(kSetUpCaption));
    setModal(false);
    m_data.SetTarget(&m_target);
    for (QLineEdit*& t : m_texts)
        t = new QLineEdit(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(m_ok, &QPushButton::clicked, this, &CDlgExpProperty2::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgExpProperty2::OnCancel);
    connect(m_unitStatus, &QPushButton::clicked, this, &CDlgExpProperty2::OnUnitStatus);
    connect(m_table, &QPushButton::clicked, this, &CDlgExpProperty2::OnTable);
    connect(m_pictures, &QPushButton::clicked, this, &CDlgExpProperty2::OnPictures);
    connect(m_add, &QPushButton::clicked, this, &CDlgExpProperty2::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CDlgExpProperty2::OnRemove);
    connect(m_copy, &QPushButton::clicked, this, &CDlgExpProperty2::OnCopy);
    connect(m_list, &QTreeWidget::itemChanged, this, &CDlgExpProperty2::OnItemChanged);
    connect(m_comment, &QLineEdit::textEdited, this, [this](const QString& t) { m_data.m_strComment = t; });
    connect(m_texts[0], &QLineEdit::textEdited, this, [this](const QString& t) { m_data.m_strInfo1 = t; });
    connect(m_texts[1], &QLineEdit::textEdited, this, [this](const QString& t) { m_data.m_strInfo2 = t; });
    connect(m_texts[2], &QLineEdit::textEdited, this, [this](const QString& t) { m_data.m_strInfo3 = t; });

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {m_unitStatus, m_table, m_pictures, m_add, m_remove, m_copy})
        side->addWidget(b);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(side);
    auto* form = new QFormLayout;
    form->addRow(ResString(kSetUpDateLabel), m_date);
    form->addRow(ResString(kSetUpCommentLabel), m_comment);
    for (int i = 0; i < 3; ++i)
        form->addRow(ResString(kSetUpTextLabel[i]), m_texts[i]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(560, 480);
}

CDlgExpProperty2::~CDlgExpProperty2()
{
    SetUpRegistry::Leave(this);
    if (GetHooks().destroySensorTable)
        GetHooks().destroySensorTable(*this);
    delete m_picker;
}

CDlgSelectSubsystem* CDlgExpProperty2::Picker() const
{
    return m_picker;
}

void CDlgExpProperty2::Create()
{
    CWaitCursor wait;
    // The table and the pictures are windows of their own, there only when installed.
    m_table->setEnabled(GetHooks().openSensorTable && GetHooks().makeSensorGroup);
    m_pictures->setEnabled(static_cast<bool>(GetHooks().showPictures));
    if (!m_target.m_pProject)
        return;
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Subsystem"), QStringLiteral("Mass/Volume"), QStringLiteral("Sensors")});
    m_list->header()->resizeSection(0, 200);
    m_list->header()->resizeSection(1, 80);
    m_list->header()->resizeSection(2, 60);

    if (!MakeAcqSystemReady(0, 1)) {
        DisableForFailedConnection();
        return;
    }
    if (!m_data.GetChannelManager()) {
        if (CMultiTLXInterface* multi = CDAQ::GetMultiInterface())
            m_data.SetChannelManager(&multi->GetChannelManager());
    }
    m_data.ResetToTarget();
    ShowTexts();
    if (const COmraChDB* database = ChannelDatabaseOf(m_target.m_pProject)) {
        QStringList reports;
        m_data.LoadFromChannelDB(*database, reports);
        ShowReports(reports);
    }
    FillList();
}

void CDlgExpProperty2::DisableForFailedConnection()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_unitStatus, m_table, m_pictures, m_copy, m_date, m_comment,
                                                      m_texts[0], m_texts[1], m_texts[2], m_ok})
        w->setEnabled(false);
}

void CDlgExpProperty2::ShowTexts()
{
    m_date->setText(m_data.m_creationTime.Format("%m/%d/%y"));
    m_comment->setText(m_data.m_strComment);
    m_texts[0]->setText(m_data.m_strInfo1);
    m_texts[1]->setText(m_data.m_strInfo2);
    m_texts[2]->setText(m_data.m_strInfo3);
}

void CDlgExpProperty2::ShowReports(const QStringList& reports)
{
    for (const QString& text : reports)
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CDlgExpProperty2::FillList()
{
    m_filling = true;
    m_list->clear();
    for (int i = 0; i < m_data.GetCount(); ++i) {
        const CItem& item = *m_data.GetAt(i);
        auto* row = new QTreeWidgetItem(m_list, {item.m_strName, Sprintf(QStringLiteral("%.5f"), {item.m_dValue}),
                                                 Sprintf(QStringLiteral("%d"), {item.GetSensorCount()})});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&item)));
        row->setCheckState(0, item.m_bTicked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void CDlgExpProperty2::OnItemChanged(QTreeWidgetItem* row, int column)
{
    if (m_filling || column != 0)
        return;
    const int index = m_list->indexOfTopLevelItem(row);
    const bool ticked = row->checkState(0) == Qt::Checked;
    if ((m_data.SetTicked(index, ticked ? TRUE : FALSE) != 0) != ticked) {
        // The first row stays ticked.
        m_filling = true;
        row->setCheckState(0, Qt::Checked);
        m_filling = false;
    }
}

void CDlgExpProperty2::OnUnitStatus()
{
    CDlgOmraStatus::CreateInstance(CDAQ::GetMultiInterface(), parentWidget());
}

void CDlgExpProperty2::OnTable()
{
    if (GetHooks().openSensorTable)
        GetHooks().openSensorTable(*this);
}

void CDlgExpProperty2::OnSensorTable(WPARAM result)
{
    if (result != 1 || !GetHooks().makeSensorGroup)
        return;
    m_data.ReplaceGroups([this](const QString& name) { return GetHooks().makeSensorGroup(*this, name); });
    FillList();
}

void CDlgExpProperty2::OnPictures()
{
    if (!GetHooks().showPictures)
        return;
    CZuSubsystemTable names;
    for (const QString& name : m_data.Names())
        names.Add(name);
    CDlgSelectSubsystem picker(this);
    picker.SetSubsystemTable(names, TRUE);
    picker.EnableWaveTypeChoice(FALSE);
    if (RunDialog(picker) == QDialog::Accepted)
        GetHooks().showPictures(picker.GetSelectedName(), this);
}

void CDlgExpProperty2::OnAdd()
{
    if (m_picker) {
        m_picker->hide();
        m_picker->deleteLater();
        m_picker = nullptr;
    }
    const auto* root = dynamic_cast<const CVARNOProject*>(m_data.GetRoot());
    CZuSubsystemTable table;
    if (root)
        table = *root->GetSubsystemTable();
    m_picker = new CDlgSelectSubsystem(this);
    m_picker->SetSubsystemTable(table, TRUE);
    m_picker->EnableWaveTypeChoice(FALSE);
    m_picker->SetModeless(TRUE);
    m_picker->show();
}

void CDlgExpProperty2::OnPicker(WPARAM result)
{
    if (!m_picker)
        return;
    if (result == 2) {
        // The picker is still in its own handler: it goes once that returned.
        m_picker->hide();
        m_picker->deleteLater();
        m_picker = nullptr;
        return;
    }
    if (result != 1)
        return;
    const QString name = m_picker->GetSelectedName();
    if (m_data.IndexOf(name) >= 0) {
        AfxMessageBox(FormatResString(AlreadyListed, {name}), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QStringList reports;
    m_data.AddSubsystem(name, 0, ChannelDatabaseOf(m_target.m_pProject), &reports);
    ShowReports(reports);
    FillList();
}

void CDlgExpProperty2::OnRemove()
{
    std::vector<int> rows;
    for (QTreeWidgetItem* row : m_list->selectedItems())
        rows.push_back(m_list->indexOfTopLevelItem(row));
    m_data.RemoveItems(rows);
    FillList();
}

void CDlgExpProperty2::OnCopy()
{
    if (AfxMessageBox(CopyQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const CoreStatus status = m_data.CopyFromLastExperiment();
    if (!status.ok()) {
        ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    FillList();
    ShowTexts();
}

void CDlgExpProperty2::OnOK()
{
    const CoreStatus status = m_data.Validate();
    if (!status.ok()) {
        ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A folder that cannot take the measurement's files is refused before
    // the pictures are asked for (they would go into that folder).
    if (GetHooks().checkStorage)
        if (const CoreStatus storage = GetHooks().checkStorage(); !storage.ok()) {
            ShowStatus(storage, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    if (m_target.m_nKind == 0 && GetHooks().checkPictures) {
        CZuSubsystemTable ticked;
        for (const QString& name : m_data.TickedNames())
            ticked.Add(name);
        GetHooks().checkPictures(ticked, this);
    }
    hide();
    CExpInfoList records;
    m_data.BuildExpInfoList(records);
    const DocumentCreator& create = InstalledCreator();
    const int made = create && m_target.m_pProject ? create(*m_target.m_pProject, records) : 0;
    if (made <= 0) {
        // Nothing was made: the dialog comes back so the user can try again or
        // cancel. A failed set-up (-1) was told by the document already.
        if (made == 0)
            AfxMessageBox(NoDocument, MB_OK | MB_ICONEXCLAMATION);
        show();
        raise();
        return;
    }
    DestroyWindow();
}

void CDlgExpProperty2::OnCancel()
{
    hide();
    SendMessage(parentWidget(), kCancelledMessage, 2, reinterpret_cast<LPARAM>(m_ownerKey));
    DestroyWindow();
}

void CDlgExpProperty2::reject()
{
    OnCancel();
}

void CDlgExpProperty2::closeEvent(QCloseEvent* e)
{
    // The close box: no notification.
    e->accept();
    DestroyWindow();
}

bool CDlgExpProperty2::event(QEvent* e)
{
    if (e->type() == CMessageEvent::EventType()) {
        auto* m = static_cast<CMessageEvent*>(e);
        if (m->Message() == kSensorTableMessage) {
            OnSensorTable(m->WParam());
            m->SetResult(1);
            return true;
        }
        if (m->Message() == Msg::SubsystemPickerA) {
            OnPicker(m->WParam());
            m->SetResult(1);
            return true;
        }
    }
    return QDialog::event(e);
}

void CDlgExpProperty2::DestroyWindow()
{
    hide();
    SetUpRegistry::Leave(this);
    deleteLater();
}
