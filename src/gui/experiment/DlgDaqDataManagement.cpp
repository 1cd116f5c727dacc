#include "gui/experiment/DlgDaqDataManagement.h"

#include "core/channels/DAQConfig.h"
#include "platform/CoreStatus.h"
#include "core/elements/ElementKinds.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "gui/experiment/DlgExpDataComp.h"
#include "gui/experiment/DlgExpProperty.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/measurement/OctavePages.h"
#include "gui/ui/KeyedWindows.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr UINT kCaption = 22770;
constexpr UINT kGroupLabel = 22771;
constexpr UINT kGroupNotUsed = 22772;
constexpr UINT kButtonTexts[6] = {22773, 22774, 22775, 22776, 22777, 22778};

using OpenManagement = CSingleWindow<CDlgDaqDataManagement>;

CDAQExperiment* ExperimentOfItem(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<CDAQExperiment*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}
} // namespace

CDlgDaqDataManagement* CDlgDaqDataManagement::CreateSingleton(CVARNOExp* group, QWidget* parent)
{
    return OpenManagement::Create([group, parent] { return new CDlgDaqDataManagement(group, parent); });
}

CDlgDaqDataManagement* CDlgDaqDataManagement::GetInstance() { return OpenManagement::Get(); }

int CDlgDaqDataManagement::DestroyInstance() { return OpenManagement::Destroy() ? 1 : 0; }

CDlgDaqDataManagement* CDlgDaqDataManagement::Open(CVARNOExp* group, QWidget* parent)
{
    if (CDlgDaqDataManagement* dialog = CreateSingleton(group, parent)) {
        dialog->SetElement(group ? dynamic_cast<CDaqProject*>(group->GetOwner()) : nullptr);
        dialog->Create();
        dialog->show();
        return dialog;
    }
    CDlgDaqDataManagement* open = OpenManagement::Get();
    if (open->isMinimized())
        open->showNormal();
    open->show();
    open->raise();
    return open;
}

CDlgDaqDataManagement::CDlgDaqDataManagement(CVARNOExp* group, QWidget* parent)
    : QDialog(parent), m_list(new QTreeWidget(this)), m_groupName(new QLineEdit(this)),
      m_groupNotUsed(new QCheckBox(ResString(kGroupNotUsed), this)), m_pGroup(group)
{
    setWindowTitle(ResString(kCaption));
    m_groupName->setReadOnly(true);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({QStringLiteral("Serial #"), QStringLiteral("Date"), QStringLiteral("Comment"),
                             QStringLiteral("File")});
    const int widths[4] = {60, 80, 300, 40};
    for (int c = 0; c < 4; ++c)
        m_list->setColumnWidth(c, widths[c]);

    QPushButton** buttons[6] = {&m_fileCheck, &m_delete, &m_open, &m_options, &m_properties, &m_compare};
    auto* side = new QVBoxLayout;
    for (int b = 0; b < 6; ++b) {
        *buttons[b] = new QPushButton(ResString(kButtonTexts[b]), this);
        (*buttons[b])->setAutoDefault(false);
        side->addWidget(*buttons[b]);
    }
    side->addStretch(1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    m_cancel = box->button(QDialogButtonBox::Cancel);
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    side->addWidget(box);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(ResString(kGroupLabel), this));
    top->addWidget(m_groupName, 1);
    top->addWidget(m_groupNotUsed);
    auto* body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    resize(640, 360);

    connect(m_groupNotUsed, &QCheckBox::clicked, this, &CDlgDaqDataManagement::OnGroupNotUsed);
    connect(m_fileCheck, &QPushButton::clicked, this, &CDlgDaqDataManagement::OnFileCheck);
    connect(m_delete, &QPushButton::clicked, this, &CDlgDaqDataManagement::OnDelete);
    connect(m_open, &QPushButton::clicked, this, &CDlgDaqDataManagement::OnOpen);
    connect(m_options, &QPushButton::clicked, this, &CDlgDaqDataManagement::OnOptions);
    connect(m_properties, &QPushButton::clicked, this, &CDlgDaqDataManagement::OnProperties);
    connect(m_compare, &QPushButton::clicked, this, &CDlgDaqDataManagement::OnCompare);
    connect(m_ok, &QPushButton::clicked, this, &CDlgDaqDataManagement::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgDaqDataManagement::OnCancel);
    connect(m_list, &QTreeWidget::itemChanged, this, &CDlgDaqDataManagement::OnItemChanged);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OnOpen(); });
}

CDlgDaqDataManagement::~CDlgDaqDataManagement()
{
    // The windows it opened go first.
    CDlgExpProperty::DestroyInstance(this);
    CDlgExpDataComp::DestroyInstance(this);
    OpenManagement::Leave(this);
}

void CDlgDaqDataManagement::SetElement(CDaqProject* project)
{
    m_pDaqProject = project;
    m_bExternal = project && project->GetKind() == ElementKind::ExternalDaqProject ? 1 : 0;
}

void CDlgDaqDataManagement::Create()
{
    if (m_pGroup)
        m_savedChecks.Record(*m_pGroup);
    const bool external = m_bExternal != 0;
    m_open->setEnabled(!external);
    m_fileCheck->setEnabled(!external);
    m_delete->setEnabled(!external);
    m_groupName->setText(m_pGroup ? m_pGroup->GetName() : QString());
    FillRows();
    m_groupNotUsed->setChecked(m_pGroup && m_pGroup->GetCheck() == 0);
    m_bInitialised = 1;
}

void CDlgDaqDataManagement::FillRows()
{
    m_filling = true;
    m_list->clear();
    for (int i = 0; m_pGroup && i < m_pGroup->GetChildCount(); ++i) {
        auto* x = dynamic_cast<CDAQExperiment*>(m_pGroup->GetChild(i));
        if (!x)
            continue;
        QStringList texts = DataManagementRowTexts(*x);
        texts << QString();
        auto* item = new QTreeWidgetItem(texts);
        item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(x)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        m_list->addTopLevelItem(item);
    }
    m_filling = false;
    ResetChecks();
}

CDAQExperiment* CDlgDaqDataManagement::ExperimentAt(int row) const
{
    CDAQExperiment* x = ExperimentOfItem(m_list->topLevelItem(row));
    return IsChildOf(m_pGroup, x) ? x : nullptr;
}

void CDlgDaqDataManagement::ResetChecks()
{
    const bool filling = std::exchange(m_filling, true);
    for (int r = 0; r < m_list->topLevelItemCount(); ++r)
        if (CDAQExperiment* x = ExperimentAt(r))
            m_list->topLevelItem(r)->setCheckState(0, x->GetCheck() == 1 ? Qt::Checked : Qt::Unchecked);
    m_filling = filling;
}

void CDlgDaqDataManagement::OnItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_filling || !m_bInitialised || column != 0)
        return;
    if (CDAQExperiment* x = ExperimentAt(m_list->indexOfTopLevelItem(item)))
        x->SetCheck(item->checkState(0) == Qt::Checked ? 1 : 0);
    ResetChecks();
}

CDAQExperiment* CDlgDaqDataManagement::FirstSelected() const
{
    for (int r = 0; r < m_list->topLevelItemCount(); ++r)
        if (m_list->topLevelItem(r)->isSelected())
            return ExperimentAt(r);
    return nullptr;
}

// ---------------------------------------------------------------- controls

void CDlgDaqDataManagement::OnGroupNotUsed()
{
    if (m_pGroup)
        m_pGroup->SetCheck(m_groupNotUsed->isChecked() ? 0 : 1);
}

void CDlgDaqDataManagement::FillFileColumn()
{
    for (int r = 0; r < m_list->topLevelItemCount(); ++r) {
        CDAQExperiment* x = ExperimentAt(r);
        m_list->topLevelItem(r)->setText(ColFile, x && DaqDataFileExists(*x) ? QStringLiteral("*") : QString());
    }
    m_bFileColumnFilled = 1;
}

void CDlgDaqDataManagement::OnFileCheck()
{
    FillFileColumn();
}

void CDlgDaqDataManagement::OnDelete()
{
    if (!m_pGroup || AfxMessageBox(DataManagementIds::DeleteQuestion, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    const int deleted = DeleteExperimentsWithoutFile(*m_pGroup, m_savedChecks, m_pDaqProject);
    if (deleted == 0)
        return;
    FillRows();
    if (m_bFileColumnFilled)
        FillFileColumn();
}

void CDlgDaqDataManagement::OnOpen()
{
    CDAQExperiment* x = FirstSelected();
    if (x && m_pDaqProject && !m_bExternal) {
        CoreStatus status;
        m_pDaqProject->OpenExperimentDocument(x, status);
        ShowStatus(status);
    }
}

CPSheetAnaOptions* CDlgDaqDataManagement::MakeOptionsSheet(CDAQExperiment& experiment)
{
    auto* sheet = new CPSheetAnaOptions(DataManagementIds::OptionsCaption, this);
    CCalcOptions* options = experiment.GetCalcOptions();
    const std::vector<CCalcOptions*> records{options};
    const CDAQConfig* config = m_pDaqProject ? m_pDaqProject->GetDAQConfig() : nullptr;
    const int rpmMode = config ? config->GetRpmMode() : 0;
    const int blockMode = config ? config->GetBlockMode() : 0;
    if (!m_bExternal) {
        auto* calc = new CPPageCalcOptions;
        calc->SetCalcOptions(options);
        calc->SetReadOnly(TRUE);
        sheet->AddPage(calc);
    }
    auto* local = new CPPageLocalPoint;
    local->SetLocalPointOptions(records);
    local->SetReadOnly(TRUE);
    sheet->AddPage(local);
    if (!m_bExternal) {
        auto* band = new CPPageBandAve;
        band->SetCalcOptions(options);
        if (config) {
            band->SetMaxFreq(config->GetMaxFrequency());
            band->SetSamplingFreq(config->GetSamplingFrequency());
        }
        band->SetDisplayFlags((rpmMode != 0 ? 512 : 256) | (blockMode != 0 ? 16 : 32) | 1);
        sheet->AddPage(band);
        if (GetOptionInt(DataManagementIds::OrderTrackingOption) != 0 && rpmMode == 0) {
            auto* orders = new CPPageOrderTracking;
            orders->SetCalcOptions(options);
            orders->SetReadOnly(TRUE);
            sheet->AddPage(orders);
        }
    }
    auto* octave = new CPPageOctave;
    octave->SetReadOnly(TRUE);
    if (m_pDaqProject)
        octave->SetOctaveManagers(m_pDaqProject->GetOctaveManager(), m_pDaqProject->GetOctaveManagerEx());
    sheet->AddPage(octave);
    return sheet;
}

void CDlgDaqDataManagement::OnOptions()
{
    CDAQExperiment* x = FirstSelected();
    if (!x)
        return;
    std::unique_ptr<CPSheetAnaOptions> sheet(MakeOptionsSheet(*x));
    sheet->DoModal();
}

void CDlgDaqDataManagement::OnProperties()
{
    CDAQExperiment* x = FirstSelected();
    if (!x)
        return;
    CDlgExpProperty* dialog = CDlgExpProperty::CreateModeless(this, this);
    if (!dialog)
        return;
    dialog->m_nMode = m_bExternal ? CDlgExpProperty::kModeEditTexts : CDlgExpProperty::kModeViewOnly;
    dialog->SetRootProject(m_pDaqProject ? dynamic_cast<CVARNOProject*>(m_pDaqProject->GetRoot()) : nullptr);
    dialog->SetDaqProject(m_pDaqProject);
    CMElementList list;
    list.Add(x);
    dialog->SetExperiments(list);
    dialog->Create();
    dialog->show();
}

void CDlgDaqDataManagement::OnCompare()
{
    CDlgExpDataComp* comparison = CDlgExpDataComp::CreateInstance(this, this);
    if (!comparison)
        return;
    comparison->SetElement(m_pDaqProject);
    CMElementList groups;
    groups.Add(m_pGroup);
    comparison->SetElementList(groups);
    comparison->Create();
    comparison->show();
}

void CDlgDaqDataManagement::OnOK()
{
    KeepChecks();
    if (m_bModal)
        accept();
    else
        DestroyWindow();
}

void CDlgDaqDataManagement::OnCancel()
{
    if (m_pGroup)
        m_savedChecks.Restore(*m_pGroup);
    if (m_bModal)
        QDialog::reject();
    else
        DestroyWindow();
}

void CDlgDaqDataManagement::reject()
{
    OnCancel();
}

void CDlgDaqDataManagement::closeEvent(QCloseEvent* e)
{
    // The close box keeps the flags as changed.
    e->ignore();
    KeepChecks();
    DestroyWindow();
}

void CDlgDaqDataManagement::KeepChecks() const
{
    if (m_pGroup && m_savedChecks.Differs(*m_pGroup))
        if (IProjectDocument* doc = OpenProjectDocument())
            doc->SetModifiedFlag(TRUE);
}

void CDlgDaqDataManagement::DestroyWindow()
{
    hide();
    OpenManagement::Leave(this);
    deleteLater();
}

bool CDlgDaqDataManagement::event(QEvent* e)
{
    if (e->type() != CMessageEvent::EventType())
        return QDialog::event(e);
    auto* m = static_cast<CMessageEvent*>(e);
    if (m->Message() != DataManagementMsg::SelectExperiment)
        return QDialog::event(e);
    auto* x = reinterpret_cast<CMElement*>(m->WParam());
    if (!x) {
        m->SetResult(-1);
        return true;
    }
    ResetChecks();
    m_list->setFocus();
    for (int r = 0; r < m_list->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = m_list->topLevelItem(r);
        if (ExperimentOfItem(item) == x) {
            item->setSelected(true);
            m_list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            m_list->scrollToItem(item);
            break;
        }
        item->setSelected(false);
    }
    m->SetResult(0);
    return true;
}
