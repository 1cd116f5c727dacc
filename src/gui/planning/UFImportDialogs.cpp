#include "gui/planning/UFImportDialogs.h"
#include "gui/ui/DataExchange.h"

#include "core/analysis/AnalysisProject.h"
#include "core/bands/OctaveManager.h"
#include "core/planning/UFDaqData.h"
#include "core/planning/UFIndex.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/results/CalcOptions.h"
#include "core/results/RPMOptions.h"
#include "gui/analysis/CalcDialogs.h"
#include "gui/measurement/CalcOptionPages.h"
#include "gui/measurement/OctavePages.h"
#include "gui/measurement/RpmPages.h"
#include "gui/planning/PreprocessingSteps.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/PropertySheet.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace UFImportDialogIds;

namespace {

constexpr UINT kSystemCaption = 22800;
constexpr UINT kAcquisitionSystem = 22801;
constexpr UINT kExternalData = 22802;
constexpr UINT kImportCaption = 22803;
constexpr UINT kAdd = 22804;
constexpr UINT kRemove = 22805;
constexpr UINT kSettings = 22806;
constexpr UINT kRpmBox = 22807;
constexpr UINT kFixedRpm = 22808;
constexpr UINT kSweep = 22809;
constexpr UINT kSpectrumBox = 22810;
constexpr UINT kPowerForm = 22811;
constexpr UINT kAmplitudeForm = 22812;
constexpr UINT kGLabel = 22813;
constexpr UINT kMetres = 22814;
constexpr UINT kGravity = 22815;
constexpr UINT kByName = 22816;
constexpr UINT kFirstRpms = 22817;
constexpr UINT kCheckCaption = 22818;
constexpr UINT kClearAll = 22819;
// The fixed RPM an import takes: that of the acquisition settings' fixed RPM.
constexpr int kImportFixedRpmMin = 1;
constexpr int kImportFixedRpmMax = 10000;

QDialogButtonBox* OkCancel(QDialog* dialog, QPushButton*& ok)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    ok = box->button(QDialogButtonBox::Ok);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

using ddx::Name;

QString Timestamp(qint64 seconds, const char* format)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QString::fromLatin1(format));
}

} // namespace

// ---------------------------------------------------------------- system choice

CDlgSelectDAQSystem::CDlgSelectDAQSystem(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ResString(kSystemCaption));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    const UINT texts[2] = {kAcquisitionSystem, kExternalData};
    for (int i = 0; i < 2; ++i) {
        m_radios[i] = new QRadioButton(ResString(texts[i]), this);
        Name(m_radios[i], "radio", IDC_SYSTEM + i);
        group->addButton(m_radios[i], i);
        layout->addWidget(m_radios[i]);
    }
    m_radios[0]->setChecked(true);
    QPushButton* ok = nullptr;
    layout->addWidget(OkCancel(this, ok));
}

int CDlgSelectDAQSystem::GetChoice() const
{
    return m_radios[1]->isChecked() ? 1 : 0;
}

void CDlgSelectDAQSystem::SetChoice(int choice)
{
    m_radios[choice == 1 ? 1 : 0]->setChecked(true);
}

// ---------------------------------------------------------------- import dialog

CDlgImportUFDaqData::CDlgImportUFDaqData(UFImportSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_files(new QTreeWidget(this)),
      m_add(new QPushButton(ResString(kAdd), this)), m_remove(new QPushButton(ResString(kRemove), this)),
      m_options(new QPushButton(ResString(kSettings), this)), m_fixed(new QRadioButton(ResString(kFixedRpm), this)),
      m_sweep(new QRadioButton(ResString(kSweep), this)), m_fixedRpm(new QLineEdit(this)),
      m_power(new QRadioButton(ResString(kPowerForm), this)),
      m_amplitude(new QRadioButton(ResString(kAmplitudeForm), this)), m_scale(new QLineEdit(this)),
      m_g(new QComboBox(this)), m_byName(new QCheckBox(ResString(kByName), this)),
      m_firstRpms(new QCheckBox(ResString(kFirstRpms), this))
{
    setWindowTitle(ResString(kImportCaption));
    Name(m_files, "list", IDC_FILES);
    Name(m_add, "button", IDC_ADD);
    Name(m_remove, "button", IDC_REMOVE);
    Name(m_options, "button", IDC_SETTINGS);
    Name(m_fixed, "radio", IDC_FIXED);
    Name(m_sweep, "radio", IDC_SWEEP);
    Name(m_fixedRpm, "edit", IDC_FIXED_RPM);
    Name(m_power, "radio", IDC_POWER);
    Name(m_amplitude, "radio", IDC_AMPLITUDE);
    Name(m_scale, "edit", IDC_SCALE);
    Name(m_g, "combo", IDC_G);
    Name(m_byName, "check", IDC_BY_NAME);
    Name(m_firstRpms, "check", IDC_FIRST_RPMS);

    m_files->setColumnCount(2);
    m_files->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("File Path")});
    m_files->header()->resizeSection(0, 150);
    m_files->header()->resizeSection(1, 200);
    m_files->setRootIsDecorated(false);
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_g->addItem(ResString(kMetres));
    m_g->addItem(ResString(kGravity));

    auto* rpmGroup = new QButtonGroup(this);
    rpmGroup->addButton(m_fixed, 0);
    rpmGroup->addButton(m_sweep, 1);
    auto* formGroup = new QButtonGroup(this);
    formGroup->addButton(m_power, 0);
    formGroup->addButton(m_amplitude, 1);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_files, 0, 0, 1, 3);
    layout->addWidget(m_add, 1, 0);
    layout->addWidget(m_remove, 1, 1);
    layout->addWidget(m_options, 1, 2);
    auto* rpmBox = new QGroupBox(ResString(kRpmBox), this);
    auto* rpmLayout = new QGridLayout(rpmBox);
    rpmLayout->addWidget(m_fixed, 0, 0);
    rpmLayout->addWidget(m_fixedRpm, 0, 1);
    rpmLayout->addWidget(m_sweep, 1, 0);
    layout->addWidget(rpmBox, 2, 0, 1, 3);
    auto* formBox = new QGroupBox(ResString(kSpectrumBox), this);
    auto* formLayout = new QGridLayout(formBox);
    formLayout->addWidget(m_power, 0, 0);
    formLayout->addWidget(m_amplitude, 1, 0);
    formLayout->addWidget(m_scale, 1, 1);
    formLayout->addWidget(new QLabel(ResString(kGLabel), formBox), 2, 0);
    formLayout->addWidget(m_g, 2, 1);
    layout->addWidget(formBox, 3, 0, 1, 3);
    layout->addWidget(m_byName, 4, 0, 1, 3);
    layout->addWidget(m_firstRpms, 5, 0, 1, 3);
    layout->addWidget(OkCancel(this, m_ok), 6, 0, 1, 3);

    connect(m_add, &QPushButton::clicked, this, &CDlgImportUFDaqData::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CDlgImportUFDaqData::OnRemove);
    connect(m_options, &QPushButton::clicked, this, &CDlgImportUFDaqData::OnSettings);
    connect(m_power, &QRadioButton::clicked, this, [this] { OnForm(0); });
    connect(m_amplitude, &QRadioButton::clicked, this, [this] { OnForm(1); });
    // Naming points by short name: the short names are set up at once.
    connect(m_byName, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            OpenPreprocessingStep(PreprocessingStep::SubsystemShortNames, nullptr, this);
    });

    // The values of the settings.
    (m_settings.rpmMode == 0 ? m_fixed : m_sweep)->setChecked(true);
    m_fixedRpm->setText(QString::number(m_settings.fixedRpm));
    (m_settings.spectrumForm == 0 ? m_power : m_amplitude)->setChecked(true);
    m_scale->setText(m_settings.scaleText);
    m_g->setCurrentIndex(m_settings.gSetting == 1 ? 1 : 0);
    {
        const QSignalBlocker block(m_byName);
        m_byName->setChecked(m_settings.identifyByName != 0);
    }
    m_firstRpms->setChecked(m_settings.useFirstRpmList != 0);

    m_ok->setEnabled(false);
    FillList();
    if (m_settings.readOnly) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_add, m_remove, m_fixed, m_sweep, m_fixedRpm, m_scale, m_g})
            w->setEnabled(false);
    } else {
        m_scale->setEnabled(m_settings.spectrumForm == 1);
    }
}

void CDlgImportUFDaqData::FillList()
{
    m_files->clear();
    const CZuStringList* list = m_settings.files;
    const int n = list ? list->GetCount() : 0;
    for (int i = 0; i < n; ++i) {
        const QFileInfo info((*list)[i]);
        auto* row = new QTreeWidgetItem(m_files, {info.fileName(), info.path()});
        row->setData(0, Qt::UserRole, i);
    }
    m_ok->setEnabled(n > 0 && !m_settings.readOnly);
}

void CDlgImportUFDaqData::OnAdd()
{
    if (!m_settings.files)
        return;
    FilePrompt prompt;
    prompt.open = true;
    prompt.title = QStringLiteral("Open Universal File");
    prompt.filter = ResString(OpenFilter);
    prompt.multiple = true;
    for (const QString& path : Ui().AskFileNames(prompt))
        if (!m_settings.files->Names().contains(path))
            m_settings.files->Add(path);
    FillList();
}

void CDlgImportUFDaqData::OnRemove()
{
    if (!m_settings.files)
        return;
    std::vector<int> rows;
    for (int i = 0; i < m_files->topLevelItemCount(); ++i)
        if (m_files->topLevelItem(i)->isSelected())
            rows.push_back(m_files->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    if (rows.empty() || AfxMessageBox(RemoveQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QStringList names = m_settings.files->Names();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < names.size())
            names.removeAt(*it);
    m_settings.files->Clear();
    for (const QString& name : names)
        m_settings.files->Add(name);
    FillList();
}

void CDlgImportUFDaqData::OnSettings()
{
    CVARNODoc* doc = GetOpenProjectDocument();
    const COctaveManager* model = doc && doc->GetProject() ? doc->GetProject()->GetOctaveManager() : nullptr;
    CPropertySheet sheet(SettingsCaption, this);
    auto* octave = new CPPageOctave;
    octave->SetReadOnly(FALSE);
    octave->SetOctaveManagers(model, m_settings.bands);
    sheet.AddPage(octave);
    auto* orders = new CPPageOrderTracking;
    orders->SetCalcOptions(m_settings.options);
    sheet.AddPage(orders);
    sheet.DoModal();
}

void CDlgImportUFDaqData::OnForm(int form)
{
    m_settings.spectrumForm = form;
    m_scale->setEnabled(form == 1);
}

void CDlgImportUFDaqData::accept()
{
    double value = 0.0;
    if (!UFImportSettings::ParseScale(m_scale->text(), value)) {
        AfxMessageBox(PlanningIds::BadSpectrumScale, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The fixed RPM is the whole number the field shows, in the range the
    // engine rotation set-up takes for it; anything else is refused there.
    int fixedRpm = 0;
    if (!ddx::ReadInt(m_fixedRpm, fixedRpm, kImportFixedRpmMin, kImportFixedRpmMax))
        return;
    m_settings.identifyByName = m_byName->isChecked() ? 1 : 0;
    m_settings.useFirstRpmList = m_firstRpms->isChecked() ? 1 : 0;
    m_settings.spectrumForm = m_power->isChecked() ? 0 : 1;
    m_settings.scaleText = m_scale->text();
    m_settings.gSetting = m_g->currentIndex();
    m_settings.rpmMode = m_fixed->isChecked() ? 0 : 1;
    m_settings.fixedRpm = fixedRpm;
    QDialog::accept();
}

// ---------------------------------------------------------------- data check

CDlgUFDataCheck::CDlgUFDataCheck(std::vector<CUFDaqData*>& entries, const CZuSubsystemTable& table, int clearAll,
                                 QWidget* parent)
    : QDialog(parent), m_entries(entries), m_table(table), m_nClearAll(clearAll), m_records(new QTreeWidget(this)),
      m_measurements(new QTreeWidget(this)), m_clearAll(new QCheckBox(ResString(kClearAll), this))
{
    setWindowTitle(ResString(kCheckCaption));
    Name(m_records, "list", IDC_RECORDS);
    Name(m_measurements, "list", IDC_MEASUREMENTS);
    Name(m_clearAll, "check", IDC_CLEAR_ALL);
    m_records->setHeaderLabels({QStringLiteral("Subsystem"), QStringLiteral("SN-LP")});
    m_records->header()->resizeSection(0, 150);
    m_records->header()->resizeSection(1, 50);
    m_measurements->setHeaderLabels({QStringLiteral("Subsystem - LP#"), QStringLiteral("Date"), QStringLiteral("Time")});
    m_measurements->header()->resizeSection(0, 200);
    m_measurements->header()->resizeSection(1, 80);
    m_measurements->header()->resizeSection(2, 80);
    for (QTreeWidget* list : {m_records, m_measurements}) {
        list->setRootIsDecorated(false);
        list->setAllColumnsShowFocus(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    m_clearAll->setChecked(clearAll != 0);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_records, 0, 0);
    layout->addWidget(m_measurements, 0, 1);
    layout->addWidget(m_clearAll, 1, 0, 1, 2);
    QPushButton* ok = nullptr;
    layout->addWidget(OkCancel(this, ok), 2, 0, 1, 2);
    connect(m_records, &QTreeWidget::itemSelectionChanged, this, &CDlgUFDataCheck::FillMeasurements);
    connect(m_measurements, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { OnMeasurementChanged(item); });
    FillRecords();
}

void CDlgUFDataCheck::FillRecords()
{
    m_records->clear();
    for (int s = 0; s < m_table.GetCount(); ++s) {
        const QString name = m_table[s];
        int k = 0;
        for (CUFDaqData* entry : m_entries) {
            if (!entry || entry->m_strName != name)
                continue;
            ++k;
            if (entry->GetDatasetCount() == 0)
                continue;
            auto* row = new QTreeWidgetItem({name, QString::asprintf("%02d-%d", k, entry->GetDatasetCount())});
            row->setData(0, Qt::UserRole, k - 1);
            // At the subsystem's place: rows of one subsystem come out reversed.
            m_records->insertTopLevelItem(std::min(s, m_records->topLevelItemCount()), row);
        }
    }
}

CUFDaqData* CDlgUFDataCheck::RecordOf(const QTreeWidgetItem* row) const
{
    if (!row)
        return nullptr;
    const QString name = row->text(0);
    int k = row->data(0, Qt::UserRole).toInt();
    for (CUFDaqData* entry : m_entries)
        if (entry && entry->m_strName == name && k-- == 0)
            return entry;
    return nullptr;
}

void CDlgUFDataCheck::FillMeasurements()
{
    m_filling = true;
    m_measurements->clear();
    const QList<QTreeWidgetItem*> selected = m_records->selectedItems();
    CUFDaqData* entry = selected.isEmpty() ? nullptr : RecordOf(selected.first());
    if (entry) {
        std::vector<int>& use = entry->UseFlags();
        for (int i = 0; i < entry->GetDatasetCount(); ++i) {
            const CHALVUFIndex* index = entry->GetDataset(i)->GetIndex();
            const int lp = index ? index->GetFirstNumber() : 0;
            auto* row = new QTreeWidgetItem(m_measurements,
                                            {QStringLiteral("%1 - LP#%2").arg(entry->m_strName).arg(lp + 1),
                                             Timestamp(entry->m_nTime, "MM/dd/yyyy"),
                                             Timestamp(entry->m_nTime, "HH:mm:ss")});
            row->setData(0, Qt::UserRole, i);
            const bool used = i >= static_cast<int>(use.size()) || use[static_cast<std::size_t>(i)] != 0;
            row->setCheckState(0, used ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_filling = false;
}

void CDlgUFDataCheck::OnMeasurementChanged(QTreeWidgetItem* item)
{
    if (m_filling || !item)
        return;
    const QList<QTreeWidgetItem*> selected = m_records->selectedItems();
    CUFDaqData* entry = selected.isEmpty() ? nullptr : RecordOf(selected.first());
    if (!entry)
        return;
    const int i = item->data(0, Qt::UserRole).toInt();
    std::vector<int>& use = entry->UseFlags();
    if (i < 0 || i >= entry->GetDatasetCount())
        return;
    if (use.size() < static_cast<std::size_t>(entry->GetDatasetCount()))
        use.resize(static_cast<std::size_t>(entry->GetDatasetCount()), 1);
    use[static_cast<std::size_t>(i)] = item->checkState(0) == Qt::Checked ? 1 : 0;
}

void CDlgUFDataCheck::accept()
{
    m_nClearAll = m_clearAll->isChecked() ? 1 : 0;
    QDialog::accept();
}

// ---------------------------------------------------------------- prompts

UFImportPrompts MakeUFImportPrompts(std::function<QWidget*()> parent)
{
    auto owner = [parent] { return parent ? parent() : nullptr; };
    UFImportPrompts prompts;
    prompts.selectDAQSystem = [owner] {
        CDlgSelectDAQSystem dlg(owner());
        return RunDialog(dlg) == QDialog::Accepted ? dlg.GetChoice() : -1;
    };
    prompts.importSettings = [owner](UFImportSettings& settings) {
        CDlgImportUFDaqData dlg(settings, owner());
        return RunDialog(dlg) == QDialog::Accepted;
    };
    prompts.dataCheck = [owner](std::vector<CUFDaqData*>& entries, const CZuSubsystemTable& table, int& clearAll) {
        CDlgUFDataCheck dlg(entries, table, clearAll, owner());
        if (RunDialog(dlg) != QDialog::Accepted)
            return false;
        clearAll = dlg.GetClearAll();
        return true;
    };
    prompts.bandSet = [owner](const COctaveManager& model, COctaveManagerEx& edited) {
        CPropertySheet sheet(SettingsCaption, owner());
        auto* page = new CPPageOctave;
        page->SetReadOnly(FALSE);
        page->SetOctaveManagers(&model, &edited);
        sheet.AddPage(page);
        return sheet.DoModal() == QDialog::Accepted;
    };
    prompts.rpmSetup = [owner](CRPMOptions& options) {
        CPropertySheet sheet(RpmSetupCaption, owner());
        auto* page = new CPPageAnaRPMSetup;
        page->SetMode(CPPageAnaRPMSetup::kEditAll);
        page->SetRPMOptions(&options);
        sheet.AddPage(page);
        return sheet.DoModal() == QDialog::Accepted;
    };
    prompts.subsystemChooser = [owner](UINT message, CMElement* element, const CZuSubsystemTable& subsystems) {
        CDlgSelectCalcSubsystem::Close();
        CDlgSelectCalcSubsystem* chooser = CDlgSelectCalcSubsystem::Open(owner());
        if (!chooser)
            return;
        for (int i = 0; i < subsystems.GetCount(); ++i)
            chooser->AddSubsystem(subsystems[i], TRUE);
        chooser->SetMessage(message);
        chooser->SetProject(dynamic_cast<CAnalysisProject*>(element));
        chooser->setWindowTitle(ResString(ChooserCaption));
        chooser->Show();
    };
    return prompts;
}
