#include "gui/measurement/DlgDataViewRpmSetting.h"

#include "core/results/RPMOptions.h"
#include "gui/measurement/RpmRangeFields.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/DialogRunner.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr UINT kCaption = 20950;
constexpr UINT kStartLabel = 20951;
constexpr UINT kEndLabel = 20952;
constexpr UINT kStepLabel = 20953;
// The ranges of the engine rotation set-up's fields, whose whole RPMs the
// acquisition settings keep.
constexpr int kWholeStartHighest = 10000;
constexpr int kWholeEndLowest = 100;
constexpr int kWholeEndHighest = 1000000;
constexpr int kWholeStepHighest = 10000;
} // namespace

CDlgDataViewRpmSetting::CDlgDataViewRpmSetting(CRPMOptions& options, QWidget* parent)
    : QDialog(parent), m_options(options), m_start(new QLineEdit(this)), m_end(new QLineEdit(this)),
      m_step(new QLineEdit(this))
{
    setWindowTitle(ResString(kCaption));
    m_start->setObjectName(QStringLiteral("edit%1").arg(IDC_START));
    m_end->setObjectName(QStringLiteral("edit%1").arg(IDC_END));
    m_step->setObjectName(QStringLiteral("edit%1").arg(IDC_STEP));
    // Each value with the digits that read back as it: an untouched OK
    // stores what the record holds.
    m_start->setText(ddx::FloatText(options.GetStartRpm()));
    m_end->setText(ddx::FloatText(options.GetEndRpm()));
    m_step->setText(ddx::FloatText(options.GetRpmStep()));

    auto* form = new QFormLayout;
    form->addRow(ResString(kStartLabel), m_start);
    form->addRow(ResString(kEndLabel), m_end);
    form->addRow(ResString(kStepLabel), m_step);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_start->selectAll();
}

bool CDlgDataViewRpmSetting::ReadWholeRpms(float& start, float& end, float& step) const
{
    int s = 0, e = 0, d = 0;
    if (!ddx::ReadInt(m_start, s, 1, kWholeStartHighest) || !ddx::ReadInt(m_end, e, kWholeEndLowest, kWholeEndHighest) ||
        !ddx::ReadInt(m_step, d, 1, kWholeStepHighest))
        return false;
    start = static_cast<float>(s);
    end = static_cast<float>(e);
    step = static_cast<float>(d);
    return true;
}

void CDlgDataViewRpmSetting::accept()
{
    float start = 0.0f, end = 0.0f, step = 0.0f;
    // Each field holds a number wholly, or it is refused and keeps the focus.
    // A range is kept in whole RPMs when asked; a list's fields are not.
    if (m_wholeRpms && m_options.GetMode() == CRPMOptions::kRangeMode) {
        if (!ReadWholeRpms(start, end, step))
            return;
    } else {
        for (auto [edit, value] : {std::pair{m_start, &start}, std::pair{m_end, &end}, std::pair{m_step, &step}})
            if (!ddx::ReadFloat(edit, *value))
                return;
    }
    // A range is taken only when the points it names are all evaluated.
    if (m_options.GetMode() == CRPMOptions::kRangeMode &&
        !AcceptRpmRange(m_end, m_step, start, end, step, m_wholeRpms))
        return;
    m_options.SetStartRpm(start);
    m_options.SetEndRpm(end);
    m_options.SetRpmStep(step);
    QDialog::accept();
}

bool CDlgDataViewRpmSetting::Prompt(CRPMOptions& options, QWidget* parent, bool wholeRpms)
{
    // A dialog with a parent opens centred on it.
    CDlgDataViewRpmSetting dlg(options, parent);
    dlg.SetWholeRpms(wholeRpms);
    return RunDialog(dlg) == QDialog::Accepted;
}
