#include "gui/planning/DlgImportSensorList.h"

#include "core/channels/SensorProperties.h"
#include "gui/planning/DlgSensorProperty.h"
#include "gui/planning/SensorWindow.h"
#include "gui/ui/KeyedWindows.h"
#include "platform/CoreStatus.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "gui/ui/WaitCursor.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr UINT kImportListCaption = 21823;
constexpr UINT kImportText = 21824;

using OpenImport = CSingleWindow<CDlgImportSensorList>;

// The text of a cell as last taken (read from the workbook or an edit that
// was taken), which a refused edit puts back.
constexpr int kTakenTextRole = Qt::UserRole + 1;
} // namespace

CDlgImportSensorList* CDlgImportSensorList::Create(QWidget* owner)
{
    return OpenImport::Create([owner] { return new CDlgImportSensorList(owner); });
}

CDlgImportSensorList* CDlgImportSensorList::Instance() { return OpenImport::Get(); }

CDlgImportSensorList::CDlgImportSensorList(QWidget* owner) : QDialog(owner), m_owner(owner)
{
    setWindowTitle(ResString(kImportListCaption));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* top = new QHBoxLayout;
    m_import = new QPushButton(ResString(kImportText), this);
    top->addWidget(m_import);
    top->addStretch(1);
    layout->addLayout(top);
    m_list = new QTreeWidget(this);
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_import, &QPushButton::clicked, this, &CDlgImportSensorList::OnImport);
    m_title = ResString(CImportSensorListFromExcel::kDefaultTitle);
}

CoreStatus CDlgImportSensorList::OnInitDialog()
{
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    // Labels may be edited in place; an ID, a sensitivity or a limit is
    // checked as it is typed (OnItemEdited).
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(m_list, &QTreeWidget::itemChanged, this, &CDlgImportSensorList::OnItemEdited);
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({QStringLiteral("Sensor ID"), QStringLiteral("manufacturer"), QStringLiteral("Model"),
                             QStringLiteral("Serial No"), QStringLiteral("sensitivity"), QStringLiteral("Unit"),
                             QStringLiteral("upper limit"), QStringLiteral("comment")});
    static const int widths[ColumnCount] = {100, 100, 100, 100, 120, 100, 100, 100};
    for (int c = 0; c < ColumnCount; ++c)
        m_list->setColumnWidth(c, widths[c]);
    return LoadWorkbook();
}

void CDlgImportSensorList::AddRow(const SensorListRow& row)
{
    // The texts read are shown as they are; only edits are checked.
    const QScopedValueRollback<bool> filling(m_checkingEdit, true);
    auto* item = new QTreeWidgetItem(m_list);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    const QString texts[ColumnCount] = {row.strID,    row.strManufacturer, row.strModel, row.strSerialNumber,
                                        row.strSensitivity, row.strUnit,   row.strLimit, row.strComment};
    for (int c = 0; c < ColumnCount; ++c) {
        item->setText(c, texts[c]);
        item->setData(c, kTakenTextRole, texts[c]);
    }
    item->setData(0, Qt::UserRole, row.nImage);
    item->setIcon(0, SensorKindIcon(row.nImage));
}

CoreStatus CDlgImportSensorList::LoadWorkbook()
{
    if (m_path.isEmpty())
        return {};
    CWaitCursor wait;
    CImportSensorListFromExcel reader;
    // Missing sheets give no rows; nothing is said of them.
    const CoreStatus read = reader.ReadWorkbook(m_path);
    m_title = reader.GetTitle();
    for (const SensorListRow& row : reader.GetRows())
        AddRow(row);
    return read;
}

void CDlgImportSensorList::OnItemEdited(QTreeWidgetItem* item, int column)
{
    if (!item || m_checkingEdit)
        return;
    const QString typed = item->text(column);
    if (typed == item->data(column, kTakenTextRole).toString())
        return;
    SensorListRow row;
    row.nImage = item->data(0, Qt::UserRole).toInt();
    row.strID = item->text(0);
    row.strSensitivity = item->text(4);
    row.strUnit = item->text(5);
    row.strLimit = item->text(6);
    // A text the sensor file cannot keep is refused where it is typed.
    static constexpr SensorText kTexts[4] = {SensorText::Id, SensorText::Manufacturer, SensorText::Model,
                                             SensorText::SerialNumber};
    CoreStatus checked;
    QString shown = typed;
    if (column == 0)
        checked = CheckSensorID(typed);
    if (checked.ok() && column >= 0 && column <= 3)
        checked = CheckSensorText(kTexts[column], typed);
    if (column == 4 || column == 6) {
        float value = 0.0f;
        checked = ReadSensorListNumber(row, column == 4 ? SensorListNumber::Sensitivity : SensorListNumber::Limit, value);
    } else if (column == 5) {
        // A unit the list knows is taken and shown in the list's form.
        checked = ReadSensorListUnit(row, shown);
    }
    // A refused edit is said and the cell shows what it held before.
    const QScopedValueRollback<bool> checking(m_checkingEdit, true);
    if (!checked.ok()) {
        item->setText(column, item->data(column, kTakenTextRole).toString());
        ShowStatus(checked, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    item->setText(column, shown);
    item->setData(column, kTakenTextRole, shown);
}

void CDlgImportSensorList::OnImport()
{
    QObject* owner = m_owner.data();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        if (!item->isSelected())
            continue;
        SensorListRow row;
        row.nImage = item->data(0, Qt::UserRole).toInt();
        row.strID = item->text(0);
        row.strManufacturer = item->text(1);
        row.strModel = item->text(2);
        row.strSerialNumber = item->text(3);
        row.strSensitivity = item->text(4);
        row.strUnit = item->text(5);
        row.strLimit = item->text(6);
        // A sensitivity or limit that is no number of the list is said, and
        // its row is not imported; the other rows go on.
        CoreStatus made;
        const SENSORINFO record = MakeSensorListRecord(row, made);
        if (!made.ok()) {
            ShowStatus(made, MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        SendMessage(owner, SensorWindowMsg::ImportRow, 0, reinterpret_cast<LPARAM>(&record));
    }
}

void CDlgImportSensorList::ToggleRolledUp()
{
    if (!m_rolledUp) {
        m_savedHeight = height();
        m_rolledUp = true;
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->hide();
        setFixedHeight(0);
        return;
    }
    m_rolledUp = false;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->show();
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    resize(width(), m_savedHeight);
}

bool CDlgImportSensorList::event(QEvent* e)
{
    if (e->type() == QEvent::NonClientAreaMouseButtonDblClick) {
        ToggleRolledUp();
        return true;
    }
    return QDialog::event(e);
}

void CDlgImportSensorList::done(int result)
{
    QDialog::done(result);
    // The dialog is forgotten as it closes, so that the next import makes a new one.
    OpenImport::Leave(this);
    deleteLater();
}
