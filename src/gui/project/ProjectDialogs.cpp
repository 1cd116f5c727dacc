/*
 * Provides three small project dialogs: a choice of one element from a candidate list, a choice
 * between two analysis types, and a read-only table of imported file versions. The two choosers
 * keep their result in a member that is set before the dialog closes, so the caller reads it
 * afterwards. The candidates must be in place before the first show, when the combo is filled,
 * whereas the version table is collected once during construction.
 */
#include "gui/project/ProjectDialogs.h"

#include "core/elements/ZuStdData.h"
#include "core/projectbase/BaseProject.h"
#include "core/project/VARNOProject.h"
#include "gui/project/TreeImages.h"
#include "platform/Resources.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr UINT kSelectDaqCaption = 20912;
constexpr UINT kTypeCaption = 20913;
constexpr UINT kRpmAnalysis = 20914;
constexpr UINT kOrderAnalysis = 20915;
constexpr UINT kImportedCaption = 20916;

// The accept and reject slots are virtual, so the buttons run a dialog's own overrides, which is
// how the choosers store their result.
QDialogButtonBox* OkCancel(QDialog* dlg)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return buttons;
}

void AddVersionRows(const CZuStdDataList* list, const QString& name, int image, std::vector<CDlgImportedFileList::Row>& rows)
{
    if (!list)
        return;
    for (int i = 0; i < list->GetCount(); ++i) {
        const CZuStdData* d = list->GetAt(i);
        // Each entry with the version key makes its own row, so one element can appear several
        // times; other entries and null ones are skipped.
        if (d && d->GetKey() == CDlgImportedFileList::kVersionKey)
            rows.push_back({name, image, d->GetText()});
    }
}

// Covers two levels below the given element, which itself gets no row. Called with depth 1 it
// lists the children, then calls itself with depth 2 for the grandchildren, where 2 < 2 fails and
// the descent ends.
void AddElementRows(const CMElement* element, int depth, std::vector<CDlgImportedFileList::Row>& rows)
{
    for (int i = 0; i < element->GetChildCount(); ++i) {
        const CMElement* child = element->GetChild(i);
        // An element without this interface adds no row, but its children are still visited.
        if (auto* accessor = dynamic_cast<const IZuStdDataAccessor*>(child))
            AddVersionRows(accessor->GetZuStdDataList(), child->GetName(), child->GetKind(), rows);
        if (depth < 2)
            AddElementRows(child, depth + 1, rows);
    }
}
} // namespace

// ---------------------------------------------------------------- DAQ project

CDlgSelectDaqProject::CDlgSelectDaqProject(QWidget* parent) : QDialog(parent), m_combo(new QComboBox(this))
{
    setWindowTitle(ResString(kSelectDaqCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addWidget(OkCancel(this));
}

void CDlgSelectDaqProject::OnInitDialog()
{
    m_initialised = true;
    m_combo->clear();
    // The item data holds the element's address as an integer, so the candidates must stay alive
    // until accept has turned it back into a pointer.
    for (CMElement* e : m_candidates)
        m_combo->addItem(e->GetName(), QVariant::fromValue(reinterpret_cast<quintptr>(e)));
    // The closing entry carries 0, which accept reads back as null. With no candidates it is the
    // preselected one.
    m_combo->addItem(ResString(NoneEntry), QVariant::fromValue(quintptr(0)));
    if (m_combo->count() > 0)
        m_combo->setCurrentIndex(0);
}

void CDlgSelectDaqProject::showEvent(QShowEvent* event)
{
    // Filling happens once, so showing the dialog again keeps the user's selection.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgSelectDaqProject::accept()
{
    const int index = m_combo->currentIndex();
    // Null stands for the closing entry or for a combo without a selection.
    m_selected = index < 0 ? nullptr : reinterpret_cast<CMElement*>(m_combo->itemData(index).value<quintptr>());
    QDialog::accept();
}

void CDlgSelectDaqProject::reject()
{
    // Cancelling also drops a choice from an earlier run, so only the dialog's result code tells
    // it from an accepted empty choice.
    m_selected = nullptr;
    QDialog::reject();
}

// ---------------------------------------------------------------- analysis type

CDlgSelectAnalysisProjectType::CDlgSelectAnalysisProjectType(QWidget* parent) : QDialog(parent), m_group(new QButtonGroup(this))
{
    setWindowTitle(ResString(kTypeCaption));
    auto* layout = new QVBoxLayout(this);
    auto* rpm = new QRadioButton(ResString(kRpmAnalysis), this);
    auto* order = new QRadioButton(ResString(kOrderAnalysis), this);
    m_group->addButton(rpm, 0);
    m_group->addButton(order, 1);
    rpm->setChecked(true);
    layout->addWidget(rpm);
    layout->addWidget(order);
    layout->addWidget(OkCancel(this));
}

void CDlgSelectAnalysisProjectType::SetType(int type)
{
    // A type without a button is ignored, and both the selection and the stored type stay as they
    // were.
    if (QAbstractButton* b = m_group->button(type)) {
        b->setChecked(true);
        m_type = type;
    }
}

void CDlgSelectAnalysisProjectType::accept()
{
    // The group reports -1 when nothing is checked, which becomes type 0. Clicks alone do not
    // change the stored type, so cancelling keeps it.
    m_type = m_group->checkedId() < 0 ? 0 : m_group->checkedId();
    QDialog::accept();
}

// ---------------------------------------------------------------- imported files

std::vector<CDlgImportedFileList::Row> CDlgImportedFileList::CollectRows(const CVARNOProject* root)
{
    std::vector<Row> rows;
    if (!root)
        return rows;
    // The root's own versions come first, with no name, and image -1 makes the dialog leave out
    // the icon.
    AddVersionRows(root->GetZuStdDataList(), QString(), -1, rows);
    for (int p = 0; p < root->GetProjectCount(); ++p)
        if (const CBaseProject* project = root->GetProjectAt(p))
            AddElementRows(project, 1, rows);
    return rows;
}

CDlgImportedFileList::CDlgImportedFileList(CVARNOProject* root, QWidget* parent) : QDialog(parent), m_list(new QTreeWidget(this))
{
    setWindowTitle(ResString(kImportedCaption));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Imported File Version")});
    m_list->header()->resizeSection(0, 100);
    m_list->header()->resizeSection(1, 500);
    m_list->setAllColumnsShowFocus(true);
    for (const Row& row : CollectRows(root)) {
        auto* item = new QTreeWidgetItem(m_list, {row.name, row.version});
        if (row.image >= 0)
            item->setIcon(0, TreeImages::KindIcon(row.image));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(640, 360);
}
