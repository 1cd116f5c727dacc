/*
 * Offers five radios whose enabled states come from a predicate given by the caller and asked
 * again on a timer. Clicks go through SetChoice and timer ticks through UpdateStates; both keep
 * the position in m_nChoice and enable OK only while it is not -1. The position indexes the texts,
 * ids and commands alike, so these arrays must keep the same order.
 */
#include "gui/ui/DlgSelectResultType.h"

#include "platform/Resources.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr UINT kTitle = 21760;
constexpr UINT kRadioTexts[CDlgSelectResultType::kPositions] = {21761, 21762, 21763, 21764, 21765};
constexpr int kIdleMs = 300;
} // namespace

CDlgSelectResultType::CDlgSelectResultType(CommandState state, QWidget* parent)
    : QDialog(parent), m_state(std::move(state)), m_group(new QButtonGroup(this))
{
    setWindowTitle(ResString(kTitle));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < kPositions; ++i) {
        auto* radio = new QRadioButton(ResString(kRadioTexts[i]), this);
        radio->setObjectName(QString::number(kRadioIds[i]));
        // The group id of a radio is its position: idClicked hands it to SetChoice, and Radio
        // looks the button up by it.
        m_group->addButton(radio, i);
        layout->addWidget(radio);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectResultType::reject);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { SetChoice(id); });
    // The states follow the selection while the dialog is open.
    connect(&m_idle, &QTimer::timeout, this, &CDlgSelectResultType::UpdateStates);
    m_idle.start(kIdleMs);
    // Without this first pass every radio would stay enabled until the first tick. It uses m_ok,
    // so the buttons must exist by now.
    UpdateStates();
}

QRadioButton* CDlgSelectResultType::Radio(int position) const
{
    return qobject_cast<QRadioButton*>(m_group->button(position));
}

void CDlgSelectResultType::SetChoice(int position)
{
    QRadioButton* radio = Radio(position);
    // The group has no button for a position such as -1 or 5, so that clears the choice just as a
    // disabled radio does.
    if (!radio || !radio->isEnabled()) {
        m_nChoice = -1;
    } else {
        radio->setChecked(true);
        m_nChoice = position;
    }
    m_ok->setEnabled(m_nChoice >= 0);
}

void CDlgSelectResultType::UpdateStates()
{
    for (int i = 0; i < kPositions; ++i)
        Radio(i)->setEnabled(m_state && m_state(kCommands[i]));
    // A choice that can no longer run is dropped.
    if (m_nChoice >= 0 && !Radio(m_nChoice)->isEnabled()) {
        // An exclusive group refuses to uncheck its checked button, so the exclusivity is lifted
        // for this one step.
        m_group->setExclusive(false);
        Radio(m_nChoice)->setChecked(false);
        m_group->setExclusive(true);
        m_nChoice = -1;
    }
    m_ok->setEnabled(m_nChoice >= 0);
}

void CDlgSelectResultType::reject()
{
    m_nChoice = -1;
    QDialog::reject();
}
