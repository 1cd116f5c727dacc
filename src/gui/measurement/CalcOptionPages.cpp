/*
 * Lets the user edit calculation options on property pages without touching the caller's records
 * until they are applied. A page works on its own copy: controls write into the copy and mark the
 * page modified, OnKillActive checks typed numbers, and OnApply carries the differences back to
 * the record. The filter, order and local point pages take the copy in OnInitDialog, the line
 * count page already in SetCalcOptions. The local point page handles several records at once and
 * keeps one copy for each. A page that was given no record leaves its controls unfilled and
 * applies nothing.
 */
#include "gui/measurement/CalcOptionPages.h"

#include "core/common/Statistics.h"
#include "core/measurement/SpectralCore.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DlgInputBox.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {
constexpr UINT kCalcCaption = 21320;
constexpr UINT kCutOffLabel = 21321;
constexpr UINT kWindowGroup = 21322;
// The position is the window type, which is also the button's id in the radio group; a new order
// here would change what a stored type is called.
constexpr UINT kWindowNames[5] = {21323, 21324, 21325, 21326, 21327};
constexpr UINT kSaveDefault = 21328;
constexpr UINT kBandAveCaption = 21330;
constexpr UINT kLinesLabel = 21331;
constexpr UINT kFFTSizeLabel = 21332;
constexpr UINT kResolutionLabel = 21333;
constexpr UINT kLocalPointCaption = 21335;
constexpr UINT kOrderCaption = 21340;
constexpr UINT kOrdersLabel = 21341;
constexpr UINT kWidthLabel = 21342;
constexpr UINT kAdd = 21343;
constexpr UINT kDelete = 21344;

// The combo box is filled in this order and OnLineCountChosen uses its index here, so both must
// match. SelectAndShow compares the beginning of the text, so no entry may begin with another one.
constexpr int kLineCounts[5] = {400, 800, 1600, 3200, 6400};

// Makes the object name from kind and id: "edit" and 12 give "edit12".
QString Named(QWidget* w, const char* kind, int id)
{
    w->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(id));
    return w->objectName();
}
} // namespace

// ---------------------------------------------------------------- sheet

CPSheetAnaOptions::CPSheetAnaOptions(UINT captionId, QWidget* parent, int selectPage)
    : CPropertySheet(captionId, parent, selectPage)
{
}

CPSheetAnaOptions::CPSheetAnaOptions(const QString& caption, QWidget* parent, int selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
}

// ---------------------------------------------------------------- filter and window

namespace {
// The highest pre-filter cut-off taken, far above any sampling rate's band.
constexpr float kMaxCutOff = 100000.0f;
} // namespace

CPPageCalcOptions::CPPageCalcOptions(QWidget* parent)
    : CPropertyPage(ResString(kCalcCaption), parent), m_cutOff(new QLineEdit(this)),
      m_saveDefault(new QPushButton(ResString(kSaveDefault), this))
{
    Named(m_cutOff, "edit", IDC_CUTOFF);
    Named(m_saveDefault, "button", IDC_SAVE_DEFAULT);
    auto* group = new QGroupBox(ResString(kWindowGroup), this);
    auto* radios = new QButtonGroup(this);
    auto* column = new QVBoxLayout(group);
    for (int type = 0; type < 5; ++type) {
        m_windows[type] = new QRadioButton(ResString(kWindowNames[type]), group);
        Named(m_windows[type], "radio", kWindowRadioIds[type]);
        radios->addButton(m_windows[type], type);
        column->addWidget(m_windows[type]);
    }
    // idClicked and textEdited report the user's actions but not setChecked() or setText(), so
    // filling the page in OnInitDialog does not mark it modified.
    connect(radios, &QButtonGroup::idClicked, this, &CPPageCalcOptions::OnWindowChosen);
    connect(m_cutOff, &QLineEdit::textEdited, this, &CPPageCalcOptions::OnCutOffEdited);
    // Works on the copy, so it takes a window type that has been chosen but not yet applied.
    connect(m_saveDefault, &QPushButton::clicked, this, [this] { m_local.SaveDefaultWindowType(); });

    auto* form = new QFormLayout;
    form->addRow(ResString(kCutOffLabel), m_cutOff);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addWidget(m_saveDefault, 0, Qt::AlignLeft);
    layout->addStretch();
}

QRadioButton* CPPageCalcOptions::WindowRadio(int windowType) const
{
    return windowType >= 0 && windowType < 5 ? m_windows[windowType] : nullptr;
}

void CPPageCalcOptions::OnInitDialog()
{
    if (!m_pOptions)
        return;
    // A new copy each time, so edits that were not applied are gone when the page is initialised
    // again.
    m_local = *m_pOptions;
    const bool editable = !m_bReadOnly;
    m_cutOff->setEnabled(editable);
    for (QRadioButton* radio : m_windows)
        radio->setEnabled(editable);
    m_saveDefault->setVisible(editable);
    m_saveDefault->setEnabled(editable);
    m_fCutOff = m_local.GetHighPassFrequency();
    m_nWindowType = m_local.GetWindowType();
    m_cutOff->setText(ddx::FloatText(m_fCutOff));
    for (int type = 0; type < 5; ++type)
        m_windows[type]->setChecked(type == m_nWindowType);
}

// Follows the typing. Text that is not yet a number is ignored, and the range is left to
// OnKillActive, so the copy can hold an out-of-range value for a while. Typing the old value again
// does not take back an earlier SetModified().
void CPPageCalcOptions::OnCutOffEdited()
{
    const std::optional<float> typed = ddx::TypedFloat(m_cutOff);
    if (!typed)
        return;
    const float v = *typed;
    m_fCutOff = v;
    m_local.SetHighPassFrequency(v);
    if (m_pOptions && v != m_pOptions->GetHighPassFrequency())
        SetModified();
}

void CPPageCalcOptions::OnWindowChosen(int windowType)
{
    m_nWindowType = windowType;
    m_local.SetWindowType(windowType);
    if (m_pOptions && windowType != m_pOptions->GetWindowType())
        SetModified();
}

// Returns false when the cut-off is refused. The copy gets the value after the range check has
// passed; the record is still unchanged then.
bool CPPageCalcOptions::OnKillActive()
{
    if (!m_pOptions)
        return true;
    // Shown only: nothing to read.
    if (m_bReadOnly)
        return true;
    // A cut-off below 0 Hz means nothing (0 switches the filter off). With
    // the data's sampling frequency known, the field takes cut-offs up to
    // the highest at which the pre-filter is still a high-pass, and says
    // that one range.
    const float highest = CFFT::HighestHighPassFrequency(m_fSamplingFreq);
    // The lower of the two limits counts: a highest cut-off of 20000 allows 0 to 20000, while
    // 200000 allows 0 to 100000. A result of 0 or less leaves kMaxCutOff as the one limit, with
    // the standard message.
    if (highest > 0.0f) {
        if (!ddx::ReadFloat(m_cutOff, m_fCutOff, 0.0f, std::min(highest, kMaxCutOff),
                            FormatResString(CalcPageIds::CutOffAboveFilter,
                                            {ddx::FloatText(std::min(highest, kMaxCutOff)),
                                             ddx::FloatText(m_fSamplingFreq)})))
            return false;
    } else if (!ddx::ReadFloat(m_cutOff, m_fCutOff, 0.0f, kMaxCutOff)) {
        return false;
    }
    m_local.SetHighPassFrequency(m_fCutOff);
    return true;
}

// Writes single values and not the whole copy, which would put back old values of options this
// page does not edit, such as those another page has just applied to the same record.
bool CPPageCalcOptions::OnApply()
{
    if (!m_pOptions)
        return true;
    if (m_local.GetHighPassFrequency() != m_pOptions->GetHighPassFrequency())
        m_pOptions->SetHighPassFrequency(m_local.GetHighPassFrequency());
    if (m_local.GetWindowType() != m_pOptions->GetWindowType())
        m_pOptions->SetWindowType(m_local.GetWindowType());
    return true;
}

// ---------------------------------------------------------------- line count

CPPageBandAve::CPPageBandAve(QWidget* parent)
    : CPropertyPage(ResString(kBandAveCaption), parent), m_lines(new QComboBox(this)),
      m_linesLabel(new QLabel(ResString(kLinesLabel), this)), m_fftSizeLabel(new QLabel(ResString(kFFTSizeLabel), this)),
      m_resolutionLabel(new QLabel(ResString(kResolutionLabel), this)), m_fftSize(new QLineEdit(this)),
      m_resolution(new QLineEdit(this))
{
    Named(m_lines, "combo", IDC_LINES);
    Named(m_fftSize, "edit", IDC_FFT_SIZE);
    Named(m_resolution, "edit", IDC_RESOLUTION);
    Named(m_linesLabel, "static", IDC_LINES_LABEL);
    Named(m_fftSizeLabel, "static", IDC_FFT_SIZE_LABEL);
    Named(m_resolutionLabel, "static", IDC_RESOLUTION_LABEL);
    m_fftSize->setReadOnly(true);
    m_resolution->setReadOnly(true);
    connect(m_lines, &QComboBox::activated, this, &CPPageBandAve::OnLineCountChosen);

    auto* grid = new QFormLayout;
    grid->addRow(m_linesLabel, m_lines);
    grid->addRow(m_fftSizeLabel, m_fftSize);
    grid->addRow(m_resolutionLabel, m_resolution);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
}

// Takes the copy here because OnInitDialog does not. A null record keeps the copy held before, and
// Compute then works with its line count.
void CPPageBandAve::SetCalcOptions(CCalcOptions* options)
{
    m_pOptions = options;
    if (options)
        m_local = *options;
    Compute();
}

// Splits three hex digits without shifting them: 0x121 becomes 0x1, 0x20 and 0x100. A flag tested
// against m_flags[1] therefore has to lie in the bits of 0xF0. Higher bits are dropped.
void CPPageBandAve::SetDisplayFlags(int flags)
{
    m_flags[0] = flags & 0xF;
    m_flags[1] = flags & 0xF0;
    m_flags[2] = flags & 0xF00;
}

// The resolution is the sampling frequency over the FFT size: 51200 and 4096 give 12.5. A size of
// 0 gives 0 in place of a division by zero.
void CPPageBandAve::Compute()
{
    m_nFFTSize = NearestPowerOfTwoOfRatio(m_fSamplingFreq, m_local.GetLineCount(), m_fMaxFreq);
    m_fResolution = m_nFFTSize > 0 ? m_fSamplingFreq / static_cast<float>(m_nFFTSize) : 0.0f;
}

void CPPageBandAve::OnInitDialog()
{
    if (!m_pOptions)
        return;
    m_filling = true;
    m_lines->clear();
    for (int lines : kLineCounts)
        m_lines->addItem(QString::number(lines));
    m_filling = false;
    const bool readOnly = (m_flags[0] & kReadOnly) != 0;
    // kResolutionOnly wins when both flags are set; with neither, visibility stays as it was.
    if (m_flags[1] & kResolutionOnly) {
        for (QWidget* w : {static_cast<QWidget*>(m_linesLabel), static_cast<QWidget*>(m_lines),
                           static_cast<QWidget*>(m_fftSizeLabel), static_cast<QWidget*>(m_fftSize)})
            w->setVisible(false);
        m_resolutionLabel->setVisible(true);
        m_resolution->setVisible(true);
        m_resolution->setReadOnly(readOnly);
    } else if (m_flags[1] & kShowLineCount) {
        // Direct children are the page's own widgets; those inside the combo box must not be shown
        // by hand.
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->setVisible(true);
        m_lines->setEnabled(!readOnly);
        m_fftSize->setReadOnly(true);
        m_resolution->setReadOnly(true);
    }
    SelectAndShow();
}

// Brings the page in line with the copy. "%g" writes 800.0 as "800", which finds its entry; a
// count such as 1000 finds none and leaves the combo box without a selection, but FFT size and
// resolution are still computed from it.
void CPPageBandAve::SelectAndShow()
{
    const QString shown = Sprintf(QStringLiteral("%g"), {m_local.GetLineCount()});
    int chosen = -1;
    for (int i = 0; i < m_lines->count() && chosen < 0; ++i)
        if (m_lines->itemText(i).startsWith(shown))
            chosen = i;
    m_filling = true;
    m_lines->setCurrentIndex(chosen);
    m_filling = false;
    Compute();
    m_fftSize->setText(QString::number(m_nFFTSize));
    m_resolution->setText(ddx::FloatText(m_fResolution));
}

void CPPageBandAve::OnLineCountChosen(int index)
{
    if (m_filling || index < 0 || index >= 5)
        return;
    const float lines = static_cast<float>(kLineCounts[index]);
    // Compared with the record and not with the copy, so choosing the applied count does not mark
    // the page modified.
    if (m_pOptions && lines != m_pOptions->GetLineCount())
        SetModified();
    m_local.SetLineCount(lines);
    SelectAndShow();
}

bool CPPageBandAve::OnApply()
{
    if (m_pOptions && m_local.GetLineCount() != m_pOptions->GetLineCount())
        m_pOptions->SetLineCount(m_local.GetLineCount());
    return true;
}

// ---------------------------------------------------------------- local points

namespace {
// kRootRole is set on top-level items and holds their position in m_roots; kPointRole is set on
// their children and holds the 0-based point.
constexpr int kRootRole = Qt::UserRole;
constexpr int kPointRole = Qt::UserRole + 1;
} // namespace

CPPageLocalPoint::CPPageLocalPoint(QWidget* parent)
    : CPropertyPage(ResString(kLocalPointCaption), parent), m_tree(new QTreeWidget(this))
{
    Named(m_tree, "tree", IDC_TREE);
    m_tree->setHeaderHidden(true);
    connect(m_tree, &QTreeWidget::itemChanged, this, &CPPageLocalPoint::OnItemChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
}

// Goes from the tree item to its place in m_roots, and from there to the copy and the list entry.
// The pointer leads into m_locals, so it must not be kept once OnInitDialog fills that again. Null
// means the position or the entry does not exist.
CSubsystemLPInfo* CPPageLocalPoint::EntryOf(const QTreeWidgetItem* root)
{
    const int r = root->data(0, kRootRole).toInt();
    if (r < 0 || r >= static_cast<int>(m_roots.size()))
        return nullptr;
    const Entry& e = m_roots[static_cast<std::size_t>(r)];
    CSubsystemLPInfoList* list = m_locals[static_cast<std::size_t>(e.copy)].GetSubsystemLPInfoList();
    return e.index < list->GetSize() ? &list->ElementAt(e.index) : nullptr;
}

// Adds one subsystem with its points, or nothing when the copy's list has no such entry. The
// root's own tick stands for no flag; OnApply reads the children alone.
void CPPageLocalPoint::AddRoot(int copy, int index)
{
    const CSubsystemLPInfoList* list = m_locals[static_cast<std::size_t>(copy)].GetSubsystemLPInfoList();
    if (index >= list->GetSize())
        return;
    const CSubsystemLPInfo& info = list->GetAt(index);
    auto* root = new QTreeWidgetItem(m_tree, {info.GetName()});
    // Set before push_back(), while the size is still the position the new entry will get: 0 for
    // the first root.
    root->setData(0, kRootRole, static_cast<int>(m_roots.size()));
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable);
    root->setCheckState(0, Qt::Checked);
    m_roots.push_back({copy, index});
    for (int p = 0; p < info.GetLPCount(); ++p) {
        auto* child = new QTreeWidgetItem(root, {QStringLiteral("LP #%1").arg(p + 1)});
        child->setData(0, kPointRole, p);
        child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
        child->setCheckState(0, info.GetLPFlag(p) ? Qt::Checked : Qt::Unchecked);
    }
    root->setExpanded(true);
}

void CPPageLocalPoint::OnInitDialog()
{
    if (m_records.empty())
        return;
    m_locals.clear();
    // A null record gets a default copy, so that position i means the same record in m_records and
    // m_locals.
    for (const CCalcOptions* record : m_records)
        m_locals.push_back(record ? *record : CCalcOptions());
    m_restoring = true;
    m_tree->clear();
    m_roots.clear();
    // Entry 1 is shown once, from the first copy, because OnApply gives it to the others. Entry 0
    // is shown for each copy: three records with both entries give the roots (0,1), (0,0), (1,0),
    // (2,0).
    AddRoot(0, 1);
    for (int copy = 0; copy < static_cast<int>(m_locals.size()); ++copy)
        AddRoot(copy, 0);
    m_restoring = false;
}

// Undoes a tick on a read-only page by setting the tree from the copies, which change in OnApply
// and not while ticking. Without m_restoring, setCheckState() would emit itemChanged and lead back
// in here.
void CPPageLocalPoint::RestoreChecks()
{
    m_restoring = true;
    for (int r = 0; r < m_tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = m_tree->topLevelItem(r);
        root->setCheckState(0, Qt::Checked);
        const CSubsystemLPInfo* info = EntryOf(root);
        for (int c = 0; c < root->childCount(); ++c) {
            QTreeWidgetItem* child = root->child(c);
            const int p = child->data(0, kPointRole).toInt();
            const bool on = info && p < info->GetLPCount() && info->GetLPFlag(p);
            child->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_restoring = false;
}

// Filling the tree emits itemChanged as well; m_restoring keeps that from counting as an edit.
void CPPageLocalPoint::OnItemChanged()
{
    if (m_restoring)
        return;
    if (m_bReadOnly)
        RestoreChecks();
    else
        SetModified();
}

// Works in three steps whose order matters: ticks go into the copies, entry 1 of the first copy
// goes into the others, and the copies go into the records. Clearing "LP #2" under the root for
// entry 1 thus reaches each record whose list has that entry.
bool CPPageLocalPoint::OnApply()
{
    if (m_locals.empty())
        return true;
    for (int r = 0; r < m_tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = m_tree->topLevelItem(r);
        CSubsystemLPInfo* info = EntryOf(root);
        if (!info)
            continue;
        for (int c = 0; c < root->childCount(); ++c) {
            const QTreeWidgetItem* child = root->child(c);
            const int p = child->data(0, kPointRole).toInt();
            if (p >= 0 && p < info->GetLPCount())
                info->SetLPFlag(p, child->checkState(0) == Qt::Checked ? 1 : 0);
        }
    }
    const CSubsystemLPInfoList* first = m_locals[0].GetSubsystemLPInfoList();
    if (first->GetSize() > 1) {
        const CSubsystemLPInfo shared = first->GetAt(1);
        // Starts at 1, as copy 0 is the source. A list without an entry 1 is passed over, not
        // extended.
        for (std::size_t i = 1; i < m_locals.size(); ++i) {
            CSubsystemLPInfoList* list = m_locals[i].GetSubsystemLPInfoList();
            if (list->GetSize() > 1)
                list->ElementAt(1) = shared;
        }
    }
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (!m_records[i])
            continue;
        CSubsystemLPInfoList* target = m_records[i]->GetSubsystemLPInfoList();
        const CSubsystemLPInfoList* source = m_locals[i].GetSubsystemLPInfoList();
        if (*target == *source)
            continue;
        // The target needs its new size before ElementAt(k) can reach every entry of the source.
        target->SetSize(source->GetSize());
        for (int k = 0; k < source->GetSize(); ++k)
            target->ElementAt(k) = source->GetAt(k);
    }
    return true;
}

// ---------------------------------------------------------------- order tracking

CPPageOrderTracking::CPPageOrderTracking(QWidget* parent)
    : CPropertyPage(ResString(kOrderCaption), parent), m_orders(new QListWidget(this)), m_width(new QLineEdit(this)),
      m_add(new QPushButton(ResString(kAdd), this)), m_delete(new QPushButton(ResString(kDelete), this))
{
    Named(m_orders, "list", IDC_ORDERS);
    Named(m_width, "edit", IDC_WIDTH);
    Named(m_add, "button", IDC_ADD);
    Named(m_delete, "button", IDC_DELETE);
    connect(m_add, &QPushButton::clicked, this, &CPPageOrderTracking::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CPPageOrderTracking::OnDelete);
    // Takes a width while it is typed, if it is in range. On the way to "0.5" the text "0" is
    // passed over and the last good width stays; a message about a bad width is left to
    // OnKillActive.
    connect(m_width, &QLineEdit::textEdited, this, [this] {
        const std::optional<float> typed = ddx::TypedFloat(m_width);
        if (typed && *typed >= 0.1f && *typed <= 1000.0f) {
            const float v = *typed;
            m_fWidth = v;
            m_local.SetOTBandWidth(v);
            SetModified();
        }
    });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(m_orders);
    row->addLayout(buttons);
    auto* form = new QFormLayout;
    form->addRow(ResString(kWidthLabel), m_width);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ResString(kOrdersLabel), this));
    layout->addLayout(row);
    layout->addLayout(form);
}

void CPPageOrderTracking::OnInitDialog()
{
    if (!m_pOptions)
        return;
    m_local = *m_pOptions;
    if (m_bReadOnly) {
        m_orders->setEnabled(false);
        m_add->setEnabled(false);
        m_delete->setEnabled(false);
        m_width->setReadOnly(true);
    }
    m_fWidth = m_local.GetOTBandWidth();
    m_width->setText(ddx::FloatText(m_fWidth));
    FillList();
}

// Stores each order's list index in its item, where OnDelete reads it. After a change to the list
// the indices may be off, so it has to be filled again.
void CPPageOrderTracking::FillList()
{
    m_orders->clear();
    const COrderList* orders = m_local.GetOrderList();
    for (int i = 0; i < orders->GetSize(); ++i) {
        auto* item = new QListWidgetItem(ddx::DoubleText(orders->GetAt(i)), m_orders);
        item->setData(Qt::UserRole, i);
    }
}

void CPPageOrderTracking::OnAdd()
{
    if (!m_pOptions || m_bReadOnly)
        return;
    // A number above 0; the box says why it refuses another text.
    double order = 0.0;
    // Returns true for a number above 0 and leaves it in order, which is used below after IDOK. 0
    // and -1 go to RefuseField with their own message.
    const auto read = [&order](QLineEdit* edit) {
        if (!ddx::ReadDouble(edit, order))
            return false;
        return order > 0.0 || ddx::RefuseField(edit, ResString(CalcPageIds::OrderNotPositive));
    };
    if (InputBox(ResString(CalcPageIds::OrderPrompt), ResString(CalcPageIds::OrderCaption), this, read) != IDOK)
        return;
    COrderList* orders = m_local.GetOrderList();
    // An order already in the list changes nothing and does not mark the page modified.
    if (orders->Find(order) >= 0)
        return;
    orders->Add(order);
    orders->Sort();
    FillList();
    SetModified();
}

// Removes the selected order by building a new list without its index: 1, 2, 3 without index 1
// leaves 1, 3.
void CPPageOrderTracking::OnDelete()
{
    if (!m_pOptions || m_bReadOnly)
        return;
    const QListWidgetItem* item = m_orders->currentItem();
    // The current item can be unselected, so being current is not enough to delete it.
    if (!item || !item->isSelected())
        return;
    COrderList* orders = m_local.GetOrderList();
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || index >= orders->GetSize())
        return;
    COrderList rest;
    for (int i = 0; i < orders->GetSize(); ++i)
        if (i != index)
            rest.Add(orders->GetAt(i));
    rest.Sort();
    *orders = rest;
    FillList();
    SetModified();
}

bool CPPageOrderTracking::OnKillActive()
{
    if (!m_pOptions || m_bReadOnly)
        return true;
    if (!ddx::ReadFloat(m_width, m_fWidth, 0.1f, 1000.0f))
        return false;
    m_local.SetOTBandWidth(m_fWidth);
    return true;
}

// Compares width and order list separately, so an unchanged one is not written to the record.
bool CPPageOrderTracking::OnApply()
{
    if (!m_pOptions)
        return true;
    if (m_local.GetOTBandWidth() != m_pOptions->GetOTBandWidth())
        m_pOptions->SetOTBandWidth(m_local.GetOTBandWidth());
    if (*m_local.GetOrderList() != *m_pOptions->GetOrderList())
        m_pOptions->SetOrderList(*m_local.GetOrderList());
    return true;
}
