#include "gui/measurement/RpmPages.h"

#include "gui/measurement/RpmRangeFields.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DlgInputBox.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

namespace {
constexpr UINT kRpmCaption = 21350;
constexpr UINT kRangeRadio = 21351;
constexpr UINT kListRadio = 21352;
constexpr UINT kRpmStartLabel = 21353;
constexpr UINT kRpmEndLabel = 21354;
constexpr UINT kRpmStepLabel = 21355;
constexpr UINT kListStepLabel = 21356;
constexpr UINT kRpmAdd = 21343;
constexpr UINT kRpmDelete = 21344;
constexpr UINT kRefCaption = 21357;
constexpr UINT kRefLabel = 21358;

using ddx::Name;

// A read-only field takes the colour of the page behind it, so that it
// does not look as if it took what is typed.
void SetReadOnly(QLineEdit* edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    QPalette palette = edit->palette();
    const QPalette page = edit->parentWidget() ? edit->parentWidget()->palette() : QPalette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, readOnly ? page.color(group, QPalette::Window) : page.color(group, QPalette::Base));
    edit->setPalette(palette);
}

} // namespace

CPPageAnaRPMSetup::CPPageAnaRPMSetup(QWidget* parent)
    : CPropertyPage(ResString(kRpmCaption), parent), m_list(new QListWidget(this)), m_listStep(new QLineEdit(this)),
      m_step(new QLineEdit(this)), m_end(new QLineEdit(this)), m_start(new QLineEdit(this)),
      m_range(new QRadioButton(ResString(kRangeRadio), this)), m_listMode(new QRadioButton(ResString(kListRadio), this)),
      m_add(new QPushButton(ResString(kRpmAdd), this)), m_delete(new QPushButton(ResString(kRpmDelete), this)),
      m_fixedNote(new QLabel(ResString(RpmPageIds::RpmPointsFixed), this))
{
    Name(m_list, "list", IDC_LIST);
    Name(m_listStep, "edit", IDC_LIST_STEP);
    Name(m_step, "edit", IDC_STEP);
    Name(m_end, "edit", IDC_END);
    Name(m_start, "edit", IDC_START);
    Name(m_range, "radio", IDC_RANGE);
    Name(m_listMode, "radio", IDC_LISTMODE);
    Name(m_add, "button", IDC_ADD);
    Name(m_delete, "button", IDC_DELETE);
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_range, CRPMOptions::kRangeMode);
    modes->addButton(m_listMode, CRPMOptions::kListMode);
    connect(modes, &QButtonGroup::idClicked, this, &CPPageAnaRPMSetup::OnModeChosen);
    for (QLineEdit* edit : {m_start, m_end, m_step, m_listStep})
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { OnEdited(edit); });
    connect(m_add, &QPushButton::clicked, this, &CPPageAnaRPMSetup::OnAdd);
    connect(m_delete, &QPushButton::clicked, this, &CPPageAnaRPMSetup::OnDelete);

    auto* range = new QFormLayout;
    range->addRow(m_range);
    range->addRow(ResString(kRpmStartLabel), m_start);
    range->addRow(ResString(kRpmEndLabel), m_end);
    range->addRow(ResString(kRpmStepLabel), m_step);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    auto* list = new QFormLayout;
    list->addRow(m_listMode);
    list->addRow(m_list);
    list->addRow(buttons);
    list->addRow(ResString(kListStepLabel), m_listStep);
    auto* columns = new QHBoxLayout;
    columns->addLayout(range);
    columns->addLayout(list);
    m_fixedNote->setWordWrap(true);
    m_fixedNote->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(m_fixedNote);
}

void CPPageAnaRPMSetup::OnInitDialog()
{
    if (!m_pOptions)
        return;
    m_local = *m_pOptions;
    ShowValues();
    ApplyMode();
}

void CPPageAnaRPMSetup::ShowValues()
{
    const bool list = m_local.GetMode() == CRPMOptions::kListMode;
    m_range->setChecked(!list);
    m_listMode->setChecked(list);
    for (QWidget* w : {static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_end), static_cast<QWidget*>(m_step)})
        w->setEnabled(!list);
    for (QWidget* w : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_listStep), static_cast<QWidget*>(m_add),
                       static_cast<QWidget*>(m_delete)})
        w->setEnabled(list);
    if (list) {
        m_list->clear();
        const CArrayEx<float, float>& rpms = m_local.GetRpmList();
        for (int i = 0; i < rpms.GetSize(); ++i)
            m_list->addItem(ddx::FloatText(rpms.GetAt(i)));
        m_fListStep = m_local.GetRpmStep();
    } else {
        m_fStart = m_local.GetStartRpm();
        m_fEnd = m_local.GetEndRpm();
        m_fStep = m_local.GetRpmStep();
    }
    m_start->setText(ddx::FloatText(m_fStart));
    m_end->setText(ddx::FloatText(m_fEnd));
    m_step->setText(ddx::FloatText(m_fStep));
    m_listStep->setText(ddx::FloatText(m_fListStep));
}

void CPPageAnaRPMSetup::ApplyMode()
{
    struct Row {
        bool radios, rangeWritable, list, listStepWritable, buttons;
    };
    static const Row rows[5] = {
        {true, true, true, true, true},     // everything editable
        {false, true, false, false, false}, // range only
        {false, false, true, true, false},  // list step only
        {false, false, true, false, false}, // view only
        {false, false, true, true, true},   // list only
    };
    if (m_nMode < 0 || m_nMode > 4)
        return;
    const Row& r = rows[m_nMode];
    m_range->setEnabled(r.radios);
    m_listMode->setEnabled(r.radios);
    for (QLineEdit* edit : {m_start, m_end, m_step})
        SetReadOnly(edit, !r.rangeWritable);
    m_list->setEnabled(r.list);
    SetReadOnly(m_listStep, !r.listStepWritable);
    // Values that are shown only say so.
    m_fixedNote->setText(ResString(m_newProject ? RpmPageIds::RpmPointsFixedNew : RpmPageIds::RpmPointsFixed));
    m_fixedNote->setVisible(m_nMode == kViewOnly);
    m_add->setEnabled(r.buttons);
    m_delete->setEnabled(r.buttons);
    // The fields of the mode not chosen stay grey (ShowValues): what they
    // would take is not used.
    if (m_local.GetMode() != CRPMOptions::kListMode)
        for (QWidget* w : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_listStep),
                           static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_delete)})
            w->setEnabled(false);
}

void CPPageAnaRPMSetup::OnModeChosen(int mode)
{
    m_local.SetMode(mode);
    ShowValues();
    SetModified();
}

void CPPageAnaRPMSetup::OnEdited(QLineEdit* edit)
{
    const std::optional<float> typed = ddx::TypedFloat(edit);
    if (!m_pOptions || !typed)
        return;
    const float v = *typed;
    float before = 0.0f;
    if (edit == m_start) {
        m_fStart = v;
        m_local.SetStartRpm(v);
        before = m_pOptions->GetStartRpm();
    } else if (edit == m_end) {
        m_fEnd = v;
        m_local.SetEndRpm(v);
        before = m_pOptions->GetEndRpm();
    } else if (edit == m_step) {
        m_fStep = v;
        m_local.SetRpmStep(v);
        before = m_pOptions->GetRpmStep();
    } else {
        m_fListStep = v;
        m_local.SetListRpmStep(v);
        before = m_pOptions->GetRpmStep();
    }
    if (v != before)
        SetModified();
}

void CPPageAnaRPMSetup::OnAdd()
{
    if (!m_pOptions)
        return;
    // A whole RPM that the list's floats hold exactly: the RPM shown is the
    // one typed.
    int rpm = 0;
    const auto read = [&rpm](QLineEdit* edit) { return ddx::ReadInt(edit, rpm, 1, kMaxListRpm); };
    if (InputBox(ResString(RpmPageIds::RpmPrompt), ResString(RpmPageIds::RpmCaption), this, read) != IDOK)
        return;
    CArrayEx<float, float>& rpms = m_local.GetRpmList();
    std::vector<float> values;
    for (int i = 0; i < rpms.GetSize(); ++i)
        values.push_back(rpms.GetAt(i));
    values.push_back(static_cast<float>(rpm));
    std::stable_sort(values.begin(), values.end());
    rpms.RemoveAll();
    for (float v : values)
        rpms.Add(v);
    ShowValues();
    SetModified();
}

void CPPageAnaRPMSetup::OnDelete()
{
    if (!m_pOptions)
        return;
    const int row = m_list->currentRow();
    if (row < 0 || !m_list->item(row)->isSelected())
        return;
    if (AfxMessageBox(RpmPageIds::DeleteRpm, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The list shows the values in their order: the row is the value's
    // index, and the others stay as they are held.
    CArrayEx<float, float>& rpms = m_local.GetRpmList();
    if (row < rpms.GetSize())
        rpms.RemoveAt(row);
    ShowValues();
    SetModified();
}

bool CPPageAnaRPMSetup::OnKillActive()
{
    if (!m_pOptions)
        return true;
    for (QLineEdit* edit : {m_start, m_end, m_step, m_listStep}) {
        if (!edit->isEnabled() || edit->isReadOnly())
            continue;
        float v = 0.0f;
        if (!ddx::ReadFloat(edit, v))
            return false;
        OnEdited(edit);
    }
    // A range is taken only when the points it names are all evaluated.
    if (m_local.GetMode() == CRPMOptions::kRangeMode && m_step->isEnabled() && !m_step->isReadOnly())
        return AcceptRpmRange(m_end, m_step, m_local.GetStartRpm(), m_local.GetEndRpm(), m_local.GetRpmStep());
    return true;
}

bool CPPageAnaRPMSetup::OnApply()
{
    if (!m_pOptions || m_nMode == kViewOnly)
        return true;
    if (m_local.GetMode() == CRPMOptions::kListMode && m_local.GetRpmList().GetSize() == 0) {
        AfxMessageBox(RpmPageIds::ListEmpty, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    *m_pOptions = m_local;
    return true;
}

// ---------------------------------------------------------------- reference DAQ project

CPPageRefDaqProject::CPPageRefDaqProject(QWidget* parent)
    : CPropertyPage(ResString(kRefCaption), parent), m_edit(new QLineEdit(this))
{
    Name(m_edit, "edit", IDC_NAME);
    m_edit->setReadOnly(true);
    auto* form = new QFormLayout(this);
    form->addRow(ResString(kRefLabel), m_edit);
}

void CPPageRefDaqProject::OnInitDialog()
{
    m_edit->setText(m_strName);
}
