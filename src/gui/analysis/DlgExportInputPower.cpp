#include "gui/analysis/DlgExportInputPower.h"

#include "core/analysis/AnalysisProject.h"
#include "core/analysis/InputPowerExport.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/results/RPMOptions.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/SXButton.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"
#include "gui/ui/WaitCursor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr UINT kBrowseIcon = 5026;
constexpr UINT kBrowseTitle = 6068;
// The dialog carries the name of its file prompt.
constexpr UINT kTitle = kBrowseTitle;
constexpr const char* kFilter = "Export Input Power (*.xlsx;*.txt)|*.xlsx;*.txt||";
// What an OK lacks, and the question before a file is replaced.
constexpr UINT kNoExportFile = 7654;
constexpr UINT kNoExportRpm = 7655;
constexpr UINT kNoExportOrder = 7656;
constexpr UINT kReplaceExportFile = 7657; // the path
constexpr UINT kExportPathIsFolder = 7785; // the path
// The dialogs' labels.
constexpr UINT kExportProjectLabel = 21426;
constexpr UINT kExportRpmLabel = 23772;
constexpr UINT kExportOrderLabel = 7980;
constexpr UINT kExportAllRpms = 7981;
constexpr UINT kExportContent[3] = {7982, 7983, 7984}; // input power, input energy, velocities and sound pressures
constexpr UINT kExportOrderBands = 7985;
constexpr UINT kExportBandMode = 7986; // "Mode %d"
// The extension the save prompt gives a name without one.
constexpr const char* kExportDefaultExtension = "xlsx";

// The file a typed path names: a path without a folder, or with one that is
// not absolute, stands in the open project's folder (the current folder
// while the project has none), and a name without an extension takes the
// save prompt's; "." and a path ending in "/" stay folders.
QString InputPowerExportPath(const QString& typed)
{
    const QString projectFolder = GetProjectFolder();
    const QDir base(projectFolder.isEmpty() ? QDir::currentPath() : projectFolder);
    const bool folderForm = typed.endsWith(QLatin1Char('/')) || typed.endsWith(QLatin1Char('\\'));
    QString path = QDir::cleanPath(base.absoluteFilePath(QDir::fromNativeSeparators(typed)));
    if (folderForm)
        return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    const QFileInfo info(path);
    if (!info.isDir() && info.suffix().isEmpty())
        path += QLatin1Char('.') + QLatin1String(kExportDefaultExtension);
    return path;
}
} // namespace

// ---------------------------------------------------------------- common part

CDlgExportInputPowerBase::CDlgExportInputPowerBase(CAnalysisProject* project, QWidget* parent)
    : QDialog(parent), m_project(project)
{
}

void CDlgExportInputPowerBase::Build(const QString& valueLabel, QWidget* extra)
{
    setWindowTitle(ResString(kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLabel(m_project ? m_project->GetName() : QString(), this);
    m_value = new QComboBox(this);
    form->addRow(ResString(kExportProjectLabel), m_name);
    form->addRow(valueLabel, m_value);
    layout->addLayout(form);

    m_contentGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_content[i] = new QRadioButton(ResString(kExportContent[i]), this);
        m_contentGroup->addButton(m_content[i], i);
        layout->addWidget(m_content[i]);
    }
    if (extra)
        layout->addWidget(extra);

    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit(this);
    m_browse = new CSXButton(QStringLiteral("..."), this);
    m_browse->SetIcon(kBrowseIcon, 16, 16);
    pathRow->addWidget(m_path);
    pathRow->addWidget(m_browse);
    layout->addLayout(pathRow);
    connect(m_browse, &QPushButton::clicked, this, &CDlgExportInputPowerBase::OnBrowse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgExportInputPowerBase::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDlgExportInputPowerBase::InitContent()
{
    const bool energies = m_project && m_project->FindInputEnergyFolder();
    const bool powers = m_project && m_project->FindInputPowerFolder();
    m_content[1]->setEnabled(energies);
    m_content[2]->setEnabled(energies);
    m_content[0]->setEnabled(powers);
    // Input powers win when both exist.
    SetContent(powers ? 0 : energies ? 1 : -1);
}

int CDlgExportInputPowerBase::Content() const { return m_contentGroup->checkedId(); }

void CDlgExportInputPowerBase::SetContent(int choice)
{
    m_contentGroup->setExclusive(false);
    for (int i = 0; i < 3; ++i)
        m_content[i]->setChecked(i == choice);
    m_contentGroup->setExclusive(true);
}

void CDlgExportInputPowerBase::OnBrowse()
{
    FilePrompt prompt;
    prompt.open = false;
    prompt.title = ResString(kBrowseTitle);
    prompt.defaultExtension = QString::fromLatin1(kExportDefaultExtension);
    prompt.filter = QString::fromLatin1(kFilter);
    prompt.fileName = DefaultName();
    const QStringList files = Ui().AskFileNames(prompt);
    if (!files.isEmpty()) {
        m_path->setText(files.first());
        m_confirmedPath = InputPowerExportPath(files.first());
    }
}

bool CDlgExportInputPowerBase::ReadValue(double& value) const
{
    const int listed = m_value->findText(m_value->currentText());
    if (listed >= 0) {
        value = m_value->itemData(listed).toDouble();
        return true;
    }
    return ddx::ReadDouble(m_value->lineEdit(), value);
}

void CDlgExportInputPowerBase::accept()
{
    const QString typed = m_path->text().trimmed();
    const auto missing = [](UINT message, QWidget* field) {
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        field->setFocus();
    };
    if (m_value->currentText().isEmpty()) {
        missing(MissingValueMessage(), m_value);
        return;
    }
    if (!ReadValue(m_exportValue))
        return;
    if (typed.isEmpty()) {
        missing(kNoExportFile, m_path);
        return;
    }
    // A path that no file can have is refused on the field, with its reason:
    // as typed (before the file system is asked about it), then as the full
    // path, which is where the file is written and what every message says.
    CoreStatus refused = input_power_export::CheckPath(typed);
    QString path;
    if (refused.ok()) {
        path = InputPowerExportPath(typed);
        refused = input_power_export::CheckPath(path);
    }
    if (!refused.ok()) {
        ShowStatus(refused, MB_OK | MB_ICONEXCLAMATION);
        m_path->setFocus();
        return;
    }
    if (path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir()) {
        AfxMessageBox(FormatResString(kExportPathIsFolder, {QDir::toNativeSeparators(path)}),
                      MB_OK | MB_ICONEXCLAMATION);
        m_path->setFocus();
        return;
    }
    // A file there is replaced only when the user agrees (the save prompt
    // has asked already for the path it chose).
    if (path != m_confirmedPath && QFileInfo::exists(path)
        && AfxMessageBox(FormatResString(kReplaceExportFile, {QDir::toNativeSeparators(path)}),
                         MB_YESNO | MB_ICONWARNING) != IDYES) {
        m_path->setFocus();
        return;
    }
    CoreStatus status;
    bool ok = false;
    {
        CWaitCursor wait;
        ok = ExportTo(path, status);
    }
    if (!ok) {
        // The reason where the export has one (the file and the system's
        // word, the converter's), else that it failed.
        if (status.id() != 0)
            ShowStatus(status, MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox(input_power_export::kExportFailed, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- RPM analyses

CDlgExportInputPower::CDlgExportInputPower(CAnalysisProject* project, QWidget* parent)
    : CDlgExportInputPowerBase(project, parent)
{
    setObjectName(QStringLiteral("CDlgExportInputPower"));
    m_all = new QCheckBox(ResString(kExportAllRpms), this);
    Build(ResString(kExportRpmLabel), m_all);
    m_value->setEditable(false);

    bool usable = false;
    if (m_project) {
        const CRPMOptions& rpm = m_project->GetRPMOptions();
        if (rpm.GetMode() == CRPMOptions::kListMode) {
            const auto& list = rpm.GetRpmList();
            for (int i = 0; i < list.GetCount(); ++i)
                m_value->addItem(ddx::FloatText(list[i]), static_cast<double>(list[i]));
            usable = list.GetCount() > 0;
        } else if (rpm.GetStartRpm() > 0.0f && rpm.GetEndRpm() > 0.0f && rpm.GetRpmStep() > 0.0f) {
            std::vector<float> points;
            rpm.GetRpmPointsFloat(points);
            for (float v : points)
                m_value->addItem(ddx::FloatText(v), static_cast<double>(v));
            usable = true;
            // The start value stands in the box even when the range lists nothing.
            if (m_value->count() == 0) {
                m_value->setEditable(true);
                m_value->setEditText(ddx::FloatText(rpm.GetStartRpm()));
            }
        }
    }
    if (m_value->count() > 0)
        m_value->setCurrentIndex(0);
    if (!usable) {
        m_ok->setEnabled(false);
        m_path->setEnabled(false);
        m_browse->setEnabled(false);
    }
    InitContent();

    // Another RPM or content makes the path to be chosen again.
    connect(m_value, &QComboBox::activated, this, [this](int) { m_path->clear(); });
    connect(m_contentGroup, &QButtonGroup::idClicked, this, [this](int) { m_path->clear(); });
    // The all-RPM box keeps the path: the user chose the file before the box.
    connect(m_all, &QCheckBox::toggled, this, [this](bool on) { m_value->setEnabled(!on); });
}

QString CDlgExportInputPower::DefaultName() const
{
    return input_power_export::DefaultFileName(Content(), m_name->text(), m_value->currentText(), m_all->isChecked(),
                                               false);
}

UINT CDlgExportInputPower::MissingValueMessage() const { return kNoExportRpm; }

bool CDlgExportInputPower::ExportTo(const QString& path, CoreStatus& status)
{
    if (!m_project)
        return false;
    input_power_export::Request request;
    request.content = Content();
    request.value = m_exportValue;
    request.allRpms = m_all->isChecked() ? TRUE : FALSE;
    status = input_power_export::Export(*m_project, request, path);
    return status.ok();
}

// ---------------------------------------------------------------- order tracking

CDlgExportInputPowerForOT::CDlgExportInputPowerForOT(CAnalysisProject* project, QWidget* parent)
    : CDlgExportInputPowerBase(project, parent)
{
    setObjectName(QStringLiteral("CDlgExportInputPowerForOT"));
    auto* bands = new QWidget(this);
    auto* bandLayout = new QVBoxLayout(bands);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    m_bandGroup = new QButtonGroup(this);
    // The band definitions: order bands of 50 RPM, then the modes 0, 3 and 2.
    const int modes[4] = {-1, 0, 3, 2};
    for (int i = 0; i < 4; ++i) {
        m_band[i] = new QRadioButton(i == 0 ? ResString(kExportOrderBands) : FormatResString(kExportBandMode, {modes[i]}),
                                     bands);
        m_bandGroup->addButton(m_band[i], i);
        bandLayout->addWidget(m_band[i]);
    }
    m_band[0]->setChecked(true);
    m_width = new QLineEdit(QStringLiteral("50"), bands);
    bandLayout->addWidget(m_width);
    Build(ResString(kExportOrderLabel), bands);

    if (m_project) {
        const COrderList& orders = m_project->GetOrders();
        for (int i = 0; i < orders.GetCount(); ++i)
            m_value->addItem(ddx::DoubleText(orders[i]), orders[i]);
    }
    if (m_value->count() > 0) {
        m_value->setCurrentIndex(0);
    } else {
        m_ok->setEnabled(false);
        m_path->setEnabled(false);
        m_browse->setEnabled(false);
    }
    InitContent();
}

bool CDlgExportInputPowerForOT::ValidWidth(int& width) const
{
    return ddx::ReadInt(m_width, width, 1, 999);
}

void CDlgExportInputPowerForOT::accept()
{
    // The band width is checked before anything else is taken.
    if (!ValidWidth(m_bandWidth))
        return;
    CDlgExportInputPowerBase::accept();
}

QString CDlgExportInputPowerForOT::DefaultName() const
{
    return input_power_export::DefaultFileName(Content(), m_name->text(), m_value->currentText(), false, true);
}

UINT CDlgExportInputPowerForOT::MissingValueMessage() const { return kNoExportOrder; }

bool CDlgExportInputPowerForOT::ExportTo(const QString& path, CoreStatus& status)
{
    if (!m_project)
        return false;
    input_power_export::Request request;
    request.content = Content();
    request.value = m_exportValue;
    input_power_export::OrderBandMode(m_bandGroup->checkedId(), m_bandWidth, request.mode, request.bandValue);
    status = input_power_export::Export(*m_project, request, path);
    return status.ok();
}

// ---------------------------------------------------------------- entry

bool CanExportInputPowers(const CAnalysisProject* project)
{
    return project && (project->FindInputEnergyFolder() || project->FindInputPowerFolder());
}

int ExportInputPowers(CAnalysisProject& project, QWidget* parent)
{
    if (project.GetProjectType() == CAnalysisProject::kOrderTracking) {
        CDlgExportInputPowerForOT dlg(&project, parent);
        return RunDialog(dlg);
    }
    CDlgExportInputPower dlg(&project, parent);
    return RunDialog(dlg);
}
