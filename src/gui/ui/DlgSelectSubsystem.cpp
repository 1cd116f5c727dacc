/*
 * Shows subsystem names in a drop-down list and hands one of them back, with a wave suffix if
 * wanted. The names arrive in m_subsystems from the model, a table or a plain list, and Fill then
 * rebuilds the drop-down and selects an entry. m_strName is the state shared by all steps: it is
 * the preset Fill searches for, then the chosen entry that decides whether OK is enabled, and
 * after accept the name with its suffix. Accept and reject close a modal dialog, while a modeless
 * one stays open and sends a message to its parent.
 */
#include "gui/ui/DlgSelectSubsystem.h"

#include "core/bands/GfxUtil.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "gui/ui/ModelViews.h"
#include "platform/Messages.h"
#include "platform/Resources.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr UINT kCaption = 21310;
constexpr UINT kWaveGroup = 21311;
constexpr UINT kWaveE = 21312;
constexpr UINT kWaveS = 21313;
constexpr UINT kWaveModel = 21314;
constexpr UINT kModelessOk = 6004;
constexpr UINT kModelessCancel = 6029;
} // namespace

CDlgSelectSubsystem::CDlgSelectSubsystem(QWidget* parent) : CDlgSelectSubsystem(nullptr, parent)
{
}

CDlgSelectSubsystem::CDlgSelectSubsystem(CModelProject* model, QWidget* parent)
    : QDialog(parent), m_list(new QComboBox(this)), m_pModel(model)
{
    setWindowTitle(ResString(kCaption));
    m_list->setObjectName(QStringLiteral("combo%1").arg(IDC_LIST));
    m_list->setEditable(false);

    auto* group = new QGroupBox(ResString(kWaveGroup), this);
    auto* radios = m_waveGroup = new QButtonGroup(this);
    auto* row = new QHBoxLayout(group);
    const UINT texts[3] = {kWaveE, kWaveS, kWaveModel};
    const int ids[3] = {IDC_WAVE_E, IDC_WAVE_S, IDC_WAVE_MODEL};
    // The index ties each text and control id to the value of m_nWaveType: 0 for "-E", 1 for "-S",
    // 2 for the suffix the model gives.
    for (int i = 0; i < 3; ++i) {
        m_waves[i] = new QRadioButton(ResString(texts[i]), group);
        m_waves[i]->setObjectName(QStringLiteral("radio%1").arg(ids[i]));
        radios->addButton(m_waves[i], i);
        row->addWidget(m_waves[i]);
    }
    // This signal comes from user clicks; SetWaveType checks the radios from code and therefore
    // sets m_nWaveType itself.
    connect(radios, &QButtonGroup::idClicked, this, [this](int id) { m_nWaveType = id; });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectSubsystem::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectSubsystem::reject);
    connect(m_list, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Clearing and refilling the list moves the current index, which would overwrite the
        // preset in m_strName before Fill has searched for it.
        if (m_filling)
            return;
        m_strName = index >= 0 ? m_list->itemText(index) : QString();
        UpdateOk();
    });
    // A subsystem picked by the user is shown in the open model views.
    connect(m_list, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            HighlightInModelViews({m_list->itemText(index)});
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(group);
    layout->addWidget(buttons);
    UpdateWaveTypeControls();
    UpdateOk();
}

QRadioButton* CDlgSelectSubsystem::WaveRadio(int index) const
{
    return index >= 0 && index < 3 ? m_waves[index] : nullptr;
}

void CDlgSelectSubsystem::SetModelSubsystems(int listType)
{
    CModelSubsystemSet* set = m_pModel ? m_pModel->GetModelSubsystemSet() : nullptr;
    if (!set)
        return;
    // The old names go even when the list type is unknown. m_strName stays, so Fill selects the
    // earlier choice again if an entry begins with it.
    m_subsystems.Clear();
    if (listType == kShells)
        set->GetShellsList(&m_subsystems);
    else if (listType == kKind6)
        set->GetSubsystemsList(&m_subsystems, 6, 0);
    else if (listType == kAll)
        set->GetAllSubsystemsList(&m_subsystems);
    Fill();
}

void CDlgSelectSubsystem::SetSubsystemTable(const CZuSubsystemTable& table, BOOL strip)
{
    CZuSubsystemTable names;
    for (int i = 0; i < table.GetCount(); ++i) {
        QString name = table[i];
        if (strip)
            CGfxUtil::RemoveWaveSign(name);
        // Once stripped, names that differed only in their wave sign are equal, and the first one
        // keeps its place in the order.
        if (names.GetIndex(name) < 0)
            names.Add(name);
    }
    m_subsystems = names;
    Fill();
}

void CDlgSelectSubsystem::SetSubsystems(const QStringList& names)
{
    // Fill would otherwise look for the earlier choice; with an empty name it selects the first of
    // the new names.
    m_strName.clear();
    m_subsystems.Clear();
    for (const QString& name : names)
        m_subsystems.Add(name);
    Fill();
}

QStringList CDlgSelectSubsystem::GetSubsystems() const
{
    return m_subsystems.Names();
}

void CDlgSelectSubsystem::SetCaption(const QString& text)
{
    if (!text.isEmpty())
        setWindowTitle(text);
}

void CDlgSelectSubsystem::EnableWaveTypeChoice(BOOL enable)
{
    m_bWaveTypeChoice = enable ? TRUE : FALSE;
    // This also resets the radio to 2 or to none, so a wave type has to be set after this call to
    // last.
    UpdateWaveTypeControls();
}

void CDlgSelectSubsystem::SetWaveType(int index)
{
    m_nWaveType = index >= 0 && index < 3 ? index : -1;
    // An exclusive group keeps one radio checked; none is checked for -1.
    m_waveGroup->setExclusive(false);
    for (int i = 0; i < 3; ++i)
        m_waves[i]->setChecked(i == m_nWaveType);
    m_waveGroup->setExclusive(true);
}

void CDlgSelectSubsystem::SetName(const QString& preset)
{
    // The preset lives here only until Fill has searched the list. Fill the list first: when no
    // entry matches, as in an empty list, the preset is replaced by an empty name.
    m_strName = preset;
    Fill();
}

bool CDlgSelectSubsystem::SelectSubsystem(const QString& name)
{
    // Unlike the preset of SetName, the whole name has to match, letter case included.
    const int index = m_list->findText(name, Qt::MatchExactly);
    if (index < 0)
        return false;
    m_list->setCurrentIndex(index);
    // Setting an index that is already current raises no signal, and m_strName may still carry the
    // suffix of an earlier modeless OK, so the plain name is stored here as well.
    m_strName = name;
    UpdateOk();
    return true;
}

void CDlgSelectSubsystem::SetModeless(BOOL modeless)
{
    m_bModeless = modeless ? TRUE : FALSE;
    m_ok->setText(m_bModeless ? ResString(kModelessOk) : QDialogButtonBox::tr("OK"));
    m_cancel->setText(m_bModeless ? ResString(kModelessCancel) : QDialogButtonBox::tr("Cancel"));
    // Qt applies a change of modality when a window is shown, so this belongs before the dialog is
    // opened.
    setModal(!m_bModeless);
}

void CDlgSelectSubsystem::Fill()
{
    m_filling = true;
    m_list->clear();
    m_list->addItems(m_subsystems.Names());
    // The first entry that begins with the preset name; without a preset
    // that is the first entry, so OK can take the list as it opens.
    int chosen = -1;
    for (int i = 0; i < m_list->count() && chosen < 0; ++i)
        if (m_list->itemText(i).startsWith(m_strName, Qt::CaseInsensitive))
            chosen = i;
    m_list->setCurrentIndex(chosen);
    m_filling = false;
    // The preset gives way to the full entry: with "Roof", "Panel 1" and "Panel 2" in the list,
    // the preset "pa" selects index 1 and m_strName becomes "Panel 1".
    m_strName = chosen >= 0 ? m_list->itemText(chosen) : QString();
    UpdateOk();
}

void CDlgSelectSubsystem::UpdateWaveTypeControls()
{
    for (QRadioButton* radio : m_waves)
        radio->setEnabled(m_bWaveTypeChoice);
    SetWaveType(m_bWaveTypeChoice ? 2 : -1);
}

void CDlgSelectSubsystem::UpdateOk()
{
    m_ok->setEnabled(!m_strName.isEmpty());
}

QString CDlgSelectSubsystem::WaveSuffix(const QString& name) const
{
    if (!m_pModel || !m_bWaveTypeChoice)
        return QString();
    switch (m_nWaveType) {
    case 0:
        return QStringLiteral("-E");
    case 1:
        return QStringLiteral("-S");
    case 2: {
        // The call may extend the string it is given, so it works on a copy, and what stands
        // beyond the old length is the suffix: "Roof" has 4 characters, and "Roof-F" gives "-F". A
        // negative type means no suffix.
        QString withSuffix = name;
        if (m_pModel->GetSubsystemType(withSuffix, TRUE) < 0)
            return QString();
        return withSuffix.mid(name.size());
    }
    default:
        return QString();
    }
}

void CDlgSelectSubsystem::accept()
{
    // The name is read from the list again because a modeless OK leaves the suffix in m_strName;
    // otherwise a second OK would turn "Roof-E" into "Roof-E-E".
    const int index = m_list->currentIndex();
    m_strName = index >= 0 ? m_list->itemText(index) : QString();
    if (m_strName.isEmpty())
        return;
    // The suffix must be in place before the message goes out, as the parent reads the name while
    // handling it.
    m_strName += WaveSuffix(m_strName);
    if (m_bModeless) {
        if (parent())
            SendMessage(parent(), Msg::SubsystemPickerA, 1, m_nId);
        return;
    }
    QDialog::accept();
}

void CDlgSelectSubsystem::reject()
{
    // Escape and the window's close button also end up here, so in a modeless picker they send the
    // Cancel message and leave the window open.
    if (m_bModeless) {
        if (parent())
            SendMessage(parent(), Msg::SubsystemPickerA, 2, m_nId);
        return;
    }
    QDialog::reject();
}
