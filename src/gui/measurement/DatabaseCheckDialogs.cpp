#include "gui/measurement/DatabaseCheckDialogs.h"

#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqProject.h"
#include "platform/CoreStatus.h"
#include "core/measurement/DatabaseLimitCheck.h"
#include "core/projectbase/BaseProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/office/DispatchClient.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/WaitCursor.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr UINT kCheckDone = 6168;
constexpr UINT kCheckFailed = 6169;
constexpr UINT kFileNotFound = 7065;
constexpr UINT kDatabaseFilter = 6314;
constexpr UINT kNoModelSubsystems = 21950;
// The texts of the two dialogs.
constexpr UINT kMappingTitle = 23760;
constexpr UINT kCut = 23761;
constexpr UINT kCutTip = 23762;
constexpr UINT kSwitch = 23763;
constexpr UINT kSwitchTip = 23764;
constexpr UINT kCopy = 23765;
constexpr UINT kNumberColumn = 23766;
constexpr UINT kCommonNameColumn = 23767;
constexpr UINT kSubsystemColumn = 23768;
constexpr UINT kConfirm = 23769;
constexpr UINT kCheckTitle = 23770;
constexpr UINT kDatabaseFile = 23771;
constexpr UINT kRpmLabel = 23772;
constexpr UINT kAverage = 23773;
constexpr UINT kMapping = 23774;
constexpr UINT kBrowseTitle = 23775;

// The box of MARLO's messages.
constexpr UINT kMarloMessageBox = MB_OK | MB_ICONERROR;

// Opens the database in MARLO (hidden); null when it could not, after the
// message that tells why.
CMARLOWrapper* OpenMarlo(const QString& path)
{
    const CDatabaseLimitCheck::MarloAccess& access = CDatabaseLimitCheck::GetMarloAccess();
    CoreStatus status;
    CMARLOWrapper* marlo = access.open ? access.open(path, FALSE, status) : nullptr;
    if (!marlo)
        ShowStatus(status, kMarloMessageBox);
    return marlo;
}

void CloseMarlo()
{
    if (CDatabaseLimitCheck::GetMarloAccess().close)
        CDatabaseLimitCheck::GetMarloAccess().close();
}

} // namespace

// ---------------------------------------------------------------- mapping

CDlgExpDatabaseMapping::CDlgExpDatabaseMapping(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ResString(kMappingTitle));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* cut = new QToolButton(this);
    cut->setText(ResString(kCut));
    cut->setToolTip(ResString(kCutTip));
    auto* sw = new QToolButton(this);
    sw->setText(ResString(kSwitch));
    sw->setToolTip(ResString(kSwitchTip));
    auto* copy = new QPushButton(ResString(kCopy), this);
    buttons->addWidget(cut);
    buttons->addWidget(sw);
    buttons->addStretch();
    buttons->addWidget(copy);
    layout->addLayout(buttons);
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setHorizontalHeaderLabels({ResString(kNumberColumn), ResString(kCommonNameColumn), ResString(kSubsystemColumn)});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setColumnWidth(0, 40);
    m_grid->setColumnWidth(1, 200);
    m_grid->setColumnWidth(2, 200);
    layout->addWidget(m_grid);
    auto* box = new QDialogButtonBox(this);
    QPushButton* confirm = box->addButton(ResString(kConfirm), QDialogButtonBox::AcceptRole);
    box->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(box);
    connect(cut, &QToolButton::clicked, this, &CDlgExpDatabaseMapping::OnCut);
    connect(sw, &QToolButton::clicked, this, &CDlgExpDatabaseMapping::OnSwitch);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_X), this), &QShortcut::activated, this, &CDlgExpDatabaseMapping::OnCut);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_V), this), &QShortcut::activated, this, &CDlgExpDatabaseMapping::OnSwitch);
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(GridText()); });
    connect(confirm, &QPushButton::clicked, this, &CDlgExpDatabaseMapping::OnConfirm);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(500, 420);
}

void CDlgExpDatabaseMapping::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgExpDatabaseMapping::AppendRow(const QString& common, const QString& subsystem)
{
    const int r = m_grid->rowCount();
    m_grid->insertRow(r);
    m_grid->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
    m_grid->setItem(r, 1, new QTableWidgetItem(common));
    m_grid->setItem(r, 2, new QTableWidgetItem(subsystem));
}

BOOL CDlgExpDatabaseMapping::OnInitDialog()
{
    m_initialised = true;
    m_grid->setRowCount(0);
    CMARLOWrapper* marlo = OpenMarlo(m_path);
    if (!marlo)
        return FALSE;
    {
        CWaitCursor wait;
        m_common.clear();
        try {
            const LONG count = marlo->GetCommonNameCount();
            for (LONG i = 0; i < count; ++i)
                m_common.append(marlo->GetCommonName(i));
        } catch (const CException&) {
            // What was read stays.
        }
        m_sorted = m_common;
        std::sort(m_sorted.begin(), m_sorted.end());
        CloseMarlo();
    }
    for (const QString& name : m_sorted)
        AppendRow(name, QString());
    if (!m_model)
        return TRUE;
    for (int i = 0; i < m_model->GetCount(); ++i) {
        const int m = i < static_cast<int>(m_mapping.size()) ? m_mapping[static_cast<size_t>(i)] : -1;
        // An index beyond the database's names counts as none.
        if (m < 0 || m >= m_common.size()) {
            AppendRow(QString(), m_model->At(i));
            continue;
        }
        const int row = static_cast<int>(m_sorted.indexOf(m_common[m]));
        if (row >= 0)
            m_grid->item(row, 2)->setText(m_model->At(i));
    }
    return TRUE;
}

int CDlgExpDatabaseMapping::GetRowCount() const
{
    return m_grid->rowCount();
}

QString CDlgExpDatabaseMapping::CellText(int row, int col) const
{
    if (row == 0) {
        const QTableWidgetItem* h = m_grid->horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* item = m_grid->item(row - 1, col);
    return item ? item->text() : QString();
}

void CDlgExpDatabaseMapping::Cut(int row, int col)
{
    if (row <= 0 || row > m_grid->rowCount() || col < 2 || !m_heldText.isEmpty())
        return;
    QTableWidgetItem* item = m_grid->item(row - 1, col);
    if (!item)
        return;
    m_heldRow = row;
    m_heldCol = col;
    m_heldText = item->text();
    item->setText(QString());
}

void CDlgExpDatabaseMapping::Switch(int row)
{
    if (row <= 0 || row > m_grid->rowCount() || m_heldText.isEmpty())
        return;
    QTableWidgetItem* target = m_grid->item(row - 1, 2);
    const QString there = target->text();
    target->setText(m_heldText);
    if (QTableWidgetItem* held = m_grid->item(m_heldRow - 1, m_heldCol))
        held->setText(there);
    m_heldText.clear();
    m_heldRow = m_heldCol = 0;
}

void CDlgExpDatabaseMapping::OnCut()
{
    Cut(m_grid->currentRow() + 1, m_grid->currentColumn());
}

void CDlgExpDatabaseMapping::OnSwitch()
{
    Switch(m_grid->currentRow() + 1);
}

void CDlgExpDatabaseMapping::OnConfirm()
{
    for (int r = 1; r <= m_grid->rowCount(); ++r) {
        const QString subsystem = CellText(r, 2);
        if (subsystem.isEmpty() || !m_model)
            continue;
        const int i = m_model->GetIndex(subsystem);
        if (i < 0)
            continue;
        const QString common = CellText(r, 1);
        const int index = common.isEmpty() ? -1 : static_cast<int>(m_common.indexOf(common));
        if (static_cast<int>(m_mapping.size()) <= i)
            m_mapping.resize(static_cast<size_t>(i) + 1, -1);
        m_mapping[static_cast<size_t>(i)] = index;
    }
    accept();
}

QString CDlgExpDatabaseMapping::GridText() const
{
    QString text;
    for (int r = 0; r <= m_grid->rowCount(); ++r) {
        for (int c = 0; c < m_grid->columnCount(); ++c)
            text += CellText(r, c) + QLatin1Char('\t');
        text += QLatin1Char('\n');
    }
    return text;
}

// ---------------------------------------------------------------- check

CDlgDaqDbCheck::CDlgDaqDbCheck(CDaqProject& project, QWidget* parent) : QDialog(parent), m_project(project)
{
    setWindowTitle(ResString(kCheckTitle));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(ResString(kDatabaseFile), this), 0, 0);
    m_pathEdit = new QLineEdit(this);
    grid->addWidget(m_pathEdit, 0, 1);
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(ResString(kRpmLabel), this), 1, 0);
    m_rpm = new QComboBox(this);
    m_rpm->setEditable(true);
    grid->addWidget(m_rpm, 1, 1);
    m_average = new QCheckBox(ResString(kAverage), this);
    grid->addWidget(m_average, 2, 0, 1, 2);
    m_range = new QLineEdit(this);
    grid->addWidget(m_range, 2, 2);
    auto* mapping = new QPushButton(ResString(kMapping), this);
    grid->addWidget(mapping, 3, 0);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(box, 4, 0, 1, 3);
    connect(browse, &QToolButton::clicked, this, &CDlgDaqDbCheck::OnBrowse);
    connect(mapping, &QPushButton::clicked, this, &CDlgDaqDbCheck::OnMapping);
    connect(box, &QDialogButtonBox::accepted, this, &CDlgDaqDbCheck::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    OnInitDialog();
}

void CDlgDaqDbCheck::OnInitDialog()
{
    m_pathEdit->setText(m_project.GetDBCheckFile());
    const QString rpmText = ddx::DoubleText(m_project.GetDBCheckRpm());
    m_range->setText(ddx::DoubleText(m_project.GetDBCheckValue()));
    m_mapping.assign(m_project.GetDBCheckItems().begin(), m_project.GetDBCheckItems().end());
    m_average->setChecked(m_project.GetDBCheckValue() != 0.0);

    const CDAQConfig* config = m_project.GetDAQConfig();
    m_rpm->clear();
    m_sweep = config->GetRpmMode() == 0;
    if (m_sweep) {
        // A step of 0 or less lists the start RPM alone.
        const int step = config->GetRpmStep();
        // Counted wide, so that a step past an end near the int range ends.
        for (long long rpm = config->GetStartRpm(); rpm <= config->GetEndRpm(); rpm += step) {
            m_rpm->addItem(QString::number(rpm), static_cast<double>(rpm));
            if (step <= 0)
                break;
        }
    } else {
        m_rpm->addItem(QString::number(config->GetFixedRpm()), static_cast<double>(config->GetFixedRpm()));
    }
    m_average->setEnabled(m_sweep);
    m_range->setEnabled(m_sweep);
    int selected = 0;
    for (int i = 0; i < m_rpm->count(); ++i) {
        if (m_rpm->itemText(i).startsWith(rpmText)) {
            selected = i;
            break;
        }
    }
    m_rpm->setCurrentIndex(m_rpm->count() > 0 ? selected : -1);
    m_rpm->setEnabled(true);
}

void CDlgDaqDbCheck::ChooseDatabase(const QString& path)
{
    if (path == m_pathEdit->text())
        return;
    const CZuSubsystemTable* table = m_project.GetRoot() ? m_project.GetRoot()->GetModelSubsystemTable() : nullptr;
    if (!table || table->GetCount() == 0) {
        AfxMessageBox(ResString(kNoModelSubsystems), MB_OK | MB_ICONWARNING);
        return;
    }
    CMARLOWrapper* marlo = OpenMarlo(path);
    if (!marlo)
        return;
    {
        CWaitCursor wait;
        m_mapping.clear();
        try {
            for (int i = 0; i < table->GetCount(); ++i)
                m_mapping.push_back(marlo->SearchCommonNameIndex(table->At(i)));
        } catch (const CException&) {
            // Subsystems not asked about have no common name.
        }
        CloseMarlo();
    }
    m_pathEdit->setText(path);
}

void CDlgDaqDbCheck::OnBrowse()
{
    FilePrompt prompt;
    prompt.open = true;
    prompt.title = ResString(kBrowseTitle);
    prompt.filter = ResString(kDatabaseFilter);
    prompt.fileName = m_pathEdit->text();
    const QStringList chosen = Ui().AskFileNames(prompt);
    if (!chosen.isEmpty())
        ChooseDatabase(chosen.first());
}

void CDlgDaqDbCheck::OnMapping()
{
    CDlgExpDatabaseMapping dlg(this);
    dlg.SetDatabasePath(m_pathEdit->text());
    dlg.SetMapping(m_mapping);
    if (m_project.GetRoot())
        dlg.SetModelSubsystemTable(m_project.GetRoot()->GetModelSubsystemTable());
    if (RunDialog(dlg) == QDialog::Accepted)
        m_mapping = dlg.GetMapping();
}

BOOL CDlgDaqDbCheck::Apply()
{
    const QString path = m_pathEdit->text();
    if (!QFileInfo(path).isFile()) {
        AfxMessageBox(FormatResString(kFileNotFound, {path}), MB_OK);
        return FALSE;
    }
    // The averaging range is a number field: a text that is not wholly a
    // number is refused there and nothing is stored.
    double range = 0.0;
    if (m_sweep && m_average->isChecked() && !ddx::ReadDouble(m_range, range))
        return FALSE;
    // The RPM: an entry of the list carries its value; a typed text is read
    // as a number field reads it, or refused there.
    double rpm = 0.0;
    if (const int listed = m_rpm->findText(m_rpm->currentText()); listed >= 0)
        rpm = m_rpm->itemData(listed).toDouble();
    else if (!ddx::ReadDouble(m_rpm->lineEdit(), rpm))
        return FALSE;
    const std::vector<std::int32_t> items(m_mapping.begin(), m_mapping.end());
    const bool settingsChanged = m_project.GetDBCheckFile() != path || m_project.GetDBCheckRpm() != rpm ||
                                 m_project.GetDBCheckItems() != items || m_project.GetDBCheckValue() != range;
    m_project.SetDBCheckFile(path);
    m_project.SetDBCheckRpm(rpm);
    m_project.SetDBCheckItems(items);
    m_project.SetDBCheckValue(range);
    // The settings and the results are stored with the project, also when
    // the check fails after them.
    auto markModified = [this, settingsChanged](bool checkChanged) {
        if (!settingsChanged && !checkChanged)
            return;
        if (IProjectRoot* root = m_project.GetRoot())
            if (IProjectDocument* doc = root->GetProjectDocument())
                doc->SetModifiedFlag(TRUE);
    };
    CDatabaseLimitCheck check;
    CoreStatus status;
    try {
        CWaitCursor wait;
        status = check.Run(m_project);
    } catch (...) {
        check.Close();
        markModified(true);
        throw;
    }
    // Why MARLO could not open the database, while the check is still up.
    if (!status.ok() && !check.WasCancelled())
        ShowStatus(status, kMarloMessageBox);
    check.Close();
    markModified(check.HasChangedProject());
    if (check.WasCancelled()) {
        // A cancelled check has put its values back. A cancel in the
        // progress window is told as that window closes; a cancel of the
        // wait for MARLO is told here.
        ShowStatus(status, MB_OK | MB_ICONINFORMATION);
    } else if (status.ok() && status.id() != 0) {
        // Done, but with something else to tell than that it has finished.
        ShowStatus(status, MB_OK | MB_ICONINFORMATION);
    } else {
        AfxMessageBox(ResString(status.ok() ? kCheckDone : kCheckFailed), MB_OK);
    }
    return TRUE;
}

void CDlgDaqDbCheck::accept()
{
    if (Apply())
        QDialog::accept();
}

int ShowDaqDbCheck(CDaqProject& project, QWidget* parent)
{
    CDlgDaqDbCheck dlg(project, parent);
    return RunDialog(dlg);
}
