/*
 * Picks a source and a target subsystem from two lists, where the targets offered depend on the
 * source and can be limited to subsystems connected to it. Names are collected in m_subsystems,
 * and the first show runs Initialize, which fills the lists from them or from a pair that is
 * already set. After that SelectSource rebuilds the targets and disables OK, and SelectTarget
 * enables it again. Accept adds a wave suffix to each name, then closes the dialog or, when
 * modeless, sends a message to the parent.
 */
#include "gui/ui/DlgSelectSubsystemPair.h"

#include "core/bands/GfxUtil.h"
#include "platform/CoreStatus.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ZuData.h"
#include "core/model/ASEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "platform/Messages.h"
#include "platform/Resources.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr UINT kPairCaption = 21310;
constexpr UINT kPairWaveGroup = 21311;
constexpr UINT kWaveTexts[3] = {21312, 21313, 21314};
constexpr UINT kSourceLabel = 21738;
constexpr UINT kTargetLabel = 21739;
constexpr UINT kPairModelessOk = 6004;
constexpr UINT kPairModelessCancel = 6029;
} // namespace

CDlgSelectSubsystemPair::CDlgSelectSubsystemPair(CModelProject* model, QWidget* parent)
    : QDialog(parent), m_target(new QComboBox(this)), m_source(new QComboBox(this)), m_pModel(model)
{
    setWindowTitle(ResString(kPairCaption));
    m_source->setObjectName(QStringLiteral("combo%1").arg(IDC_SOURCE));
    m_target->setObjectName(QStringLiteral("combo%1").arg(IDC_TARGET));
    auto* form = new QFormLayout;
    QComboBox* lists[2] = {m_source, m_target};
    const UINT labels[2] = {kSourceLabel, kTargetLabel};
    const int groupIds[2] = {IDC_SOURCE_WAVE, IDC_TARGET_WAVE};
    // Side 0 is the source and side 1 the target in every array indexed by side, here and in
    // SetWaveTypes.
    for (int side = 0; side < 2; ++side) {
        auto* box = new QGroupBox(ResString(kPairWaveGroup), this);
        auto* row = new QHBoxLayout(box);
        m_groups[side] = new QButtonGroup(this);
        for (int i = 0; i < 3; ++i) {
            m_waves[side][i] = new QRadioButton(ResString(kWaveTexts[i]), box);
            // The name joins the group id and the radio's position, since both sides number their
            // radios from 0 to 2.
            m_waves[side][i]->setObjectName(QStringLiteral("radio%1_%2").arg(groupIds[side]).arg(i));
            m_groups[side]->addButton(m_waves[side][i], i);
            row->addWidget(m_waves[side][i]);
        }
        form->addRow(ResString(labels[side]), lists[side]);
        form->addRow(QString(), box);
    }
    connect(m_groups[0], &QButtonGroup::idClicked, this, [this](int id) { m_nSourceWave = id; });
    connect(m_groups[1], &QButtonGroup::idClicked, this, [this](int id) { m_nTargetWave = id; });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectSubsystemPair::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectSubsystemPair::reject);
    // The activated signal comes from the user's picks and not from setCurrentIndex, so
    // SelectSource can move the index without being called again.
    connect(m_source, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            SelectSource(m_source->itemText(index));
    });
    connect(m_target, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            SelectTarget(m_target->itemText(index));
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_ok->setEnabled(false);
}

QRadioButton* CDlgSelectSubsystemPair::WaveRadio(int side, int index) const
{
    return side >= 0 && side < 2 && index >= 0 && index < 3 ? m_waves[side][index] : nullptr;
}

void CDlgSelectSubsystemPair::SetModelSubsystems(int listType)
{
    CModelSubsystemSet* set = m_pModel ? m_pModel->GetModelSubsystemSet() : nullptr;
    if (!set)
        return;
    m_subsystems.Clear();
    // The values 5, 8 and 9 match kShells, kKind6 and kAll of the single picker; another value
    // leaves the names empty.
    if (listType == 5)
        set->GetShellsList(&m_subsystems);
    else if (listType == 8)
        set->GetSubsystemsList(&m_subsystems, 6, 0);
    else if (listType == 9)
        set->GetAllSubsystemsList(&m_subsystems);
    // Before the first show the names are just stored and Initialize uses them later. Afterwards
    // the lists are refilled at once, which drops both choices.
    if (m_initialized)
        FillSources();
}

void CDlgSelectSubsystemPair::SetSubsystemTable(const CZuSubsystemTable& table)
{
    CZuSubsystemTable names;
    for (int i = 0; i < table.GetCount(); ++i) {
        QString name = table[i];
        // The wave sign is removed from a copy of each name, so the entries are plain names to
        // which accept can add the suffix of the chosen radio.
        CGfxUtil::RemoveWaveSign(name);
        if (names.GetIndex(name) < 0)
            names.Add(name);
    }
    m_subsystems = names;
    if (m_initialized)
        FillSources();
}

void CDlgSelectSubsystemPair::SetCaption(const QString& text)
{
    if (!text.isEmpty())
        setWindowTitle(text);
}

void CDlgSelectSubsystemPair::EnableWaveTypeChoice(BOOL enable)
{
    m_bWaveTypeChoice = enable ? TRUE : FALSE;
    UpdateWaveTypeControls();
}

void CDlgSelectSubsystemPair::SetWaveTypes(int source, int target)
{
    // A value outside 0 to 2 becomes -1, which leaves that side without a checked radio and
    // without a suffix.
    m_nSourceWave = source >= 0 && source < 3 ? source : -1;
    m_nTargetWave = target >= 0 && target < 3 ? target : -1;
    const int chosen[2] = {m_nSourceWave, m_nTargetWave};
    for (int side = 0; side < 2; ++side) {
        // An exclusive group keeps one radio checked; none is checked for -1.
        m_groups[side]->setExclusive(false);
        for (int i = 0; i < 3; ++i)
            m_waves[side][i]->setChecked(i == chosen[side]);
        m_groups[side]->setExclusive(true);
    }
}

void CDlgSelectSubsystemPair::SetModeless(BOOL modeless)
{
    m_bModeless = modeless ? TRUE : FALSE;
    m_ok->setText(m_bModeless ? ResString(kPairModelessOk) : QDialogButtonBox::tr("OK"));
    m_cancel->setText(m_bModeless ? ResString(kPairModelessCancel) : QDialogButtonBox::tr("Cancel"));
    setModal(!m_bModeless);
}

void CDlgSelectSubsystemPair::showEvent(QShowEvent* event)
{
    // Every show comes through here, but Initialize works only once, so a dialog that is hidden
    // and shown again keeps its lists and choices.
    Initialize();
    QDialog::showEvent(event);
}

void CDlgSelectSubsystemPair::Initialize()
{
    if (m_initialized)
        return;
    m_initialized = true;
    SetModeless(m_bModeless);
    // This puts both sides on radio 2, or on none when the choice is off, so wave types set before
    // the first show do not last.
    UpdateWaveTypeControls();
    // A pair that is already set becomes the sole entry of each list and can be confirmed at once,
    // without being looked up in m_subsystems. Picking the source again rebuilds the targets from
    // m_subsystems. If just one of the two names is set, FillSources clears it.
    if (!m_strSource.isEmpty() && !m_strTarget.isEmpty()) {
        m_filling = true;
        m_source->clear();
        m_source->addItem(m_strSource);
        m_target->clear();
        m_target->addItem(m_strTarget);
        m_source->setCurrentIndex(0);
        m_target->setCurrentIndex(0);
        m_filling = false;
        m_target->setEnabled(true);
        m_ok->setEnabled(true);
        return;
    }
    FillSources();
}

void CDlgSelectSubsystemPair::FillSources()
{
    m_filling = true;
    m_source->clear();
    m_source->addItems(m_subsystems.Names());
    // A combo box selects its first entry when it is filled from empty, so the selection is
    // removed to leave the source unchosen.
    m_source->setCurrentIndex(-1);
    m_target->clear();
    m_filling = false;
    m_strSource.clear();
    m_strTarget.clear();
    m_target->setEnabled(false);
    m_ok->setEnabled(false);
}

void CDlgSelectSubsystemPair::UpdateWaveTypeControls()
{
    for (auto& side : m_waves)
        for (QRadioButton* radio : side)
            radio->setEnabled(m_bWaveTypeChoice);
    const int radio = m_bWaveTypeChoice ? 2 : -1;
    SetWaveTypes(radio, radio);
}

bool CDlgSelectSubsystemPair::SelectSource(const QString& name)
{
    const int index = m_source->findText(name, Qt::MatchExactly);
    if (index < 0)
        return false;
    m_source->setCurrentIndex(index);
    // RebuildTargets reads m_strSource, so the name is stored first. The old target is dropped
    // because it may not be offered for the new source.
    m_strSource = name;
    m_strTarget.clear();
    RebuildTargets();
    m_target->setEnabled(true);
    m_ok->setEnabled(false);
    return true;
}

bool CDlgSelectSubsystemPair::SelectTarget(const QString& name)
{
    // The search covers the targets built for the current source, so SelectSource has to come
    // first.
    const int index = m_target->findText(name, Qt::MatchExactly);
    if (index < 0)
        return false;
    m_target->setCurrentIndex(index);
    m_strTarget = name;
    m_ok->setEnabled(true);
    return true;
}

void CDlgSelectSubsystemPair::RebuildTargets()
{
    if (m_strSource.isEmpty())
        return;
    m_filling = true;
    // The list is emptied before the data is fetched, so a failure below leaves no targets of the
    // previous source behind.
    m_target->clear();
    m_filling = false;
    CZuData* data = nullptr;
    if (m_bConnectedOnly) {
        // A hybrid result answers the connection queries itself; otherwise the model's SEA data
        // does. If neither is available the target list stays empty, after the status is shown
        // when the model failed to give its data.
        if (m_pSeaData && m_pSeaData->GetKind() == ElementKind::HybridResult) {
            data = m_pSeaData;
        } else if (m_pModel) {
            CoreStatus status;
            data = m_pModel->GetASEAModelData(&status);
            if (!data)
                ShowStatus(status);
        }
        if (!data)
            return;
    }
    QStringList targets;
    for (const QString& name : m_subsystems.Names()) {
        // The source itself is a candidate only when connections are required and the same
        // subsystem is allowed. Take names A, B and C with source A connected to itself and to B:
        // the targets are A and B, or just B when the same is not allowed, or B and C when
        // connections are not required.
        if (name == m_strSource && !(m_bConnectedOnly && m_bAllowSame))
            continue;
        // The order of this test matters: data is null when connections are not required, and the
        // short circuit then keeps it from being used.
        if (!m_bConnectedOnly || data->IsConnected(m_strSource, name, 0))
            targets << name;
    }
    m_filling = true;
    m_target->addItems(targets);
    m_target->setCurrentIndex(-1);
    m_filling = false;
}

QString CDlgSelectSubsystemPair::WaveSuffix(const QString& name, int radio) const
{
    switch (radio) {
    case 0: return QStringLiteral("-E");
    case 1: return QStringLiteral("-S");
    case 2: {
        QString withSuffix = name;
        // Radio 2 needs a model, so a caller must check m_pModel first, as accept does.
        if (m_pModel->GetSubsystemType(withSuffix, TRUE) < 0)
            return QString();
        return withSuffix.mid(name.size());
    }
    default: return QString();
    }
}

void CDlgSelectSubsystemPair::accept()
{
    // The entries shown in the lists take precedence; a name set earlier counts only while its
    // list has no current entry.
    if (m_source->currentIndex() >= 0)
        m_strSource = m_source->currentText();
    if (m_target->currentIndex() >= 0)
        m_strTarget = m_target->currentText();
    if (m_strSource.isEmpty() || m_strTarget.isEmpty())
        return;
    if (m_pModel && m_bWaveTypeChoice) {
        // Each side uses its own radio: "Roof" with radio 0 and "Floor" with radio 1 become
        // "Roof-E" and "Floor-S".
        m_strSource += WaveSuffix(m_strSource, m_nSourceWave);
        m_strTarget += WaveSuffix(m_strTarget, m_nTargetWave);
    }
    if (m_bModeless) {
        // The parent has to read both names while it handles this message, because the suffixes
        // are gone right after it.
        if (parent())
            SendMessage(parent(), Msg::SubsystemPickerB, 1, m_nId);
        // The next OK starts again from the names in the lists.
        m_strSource = m_source->currentText();
        m_strTarget = m_target->currentText();
        return;
    }
    QDialog::accept();
}

void CDlgSelectSubsystemPair::reject()
{
    // The window stays open and the names stay as they are; closing it is left to the parent.
    if (m_bModeless) {
        if (parent())
            SendMessage(parent(), Msg::SubsystemPickerB, 2, m_nId);
        return;
    }
    QDialog::reject();
}
