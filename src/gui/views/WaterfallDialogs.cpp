#include "gui/views/WaterfallDialogs.h"
#include "core/views/TlxWaterFallDoc.h"
#include "gui/ui/DataExchange.h"
#include "gui/ui/KeyedWindows.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace {
using OpenAxisMinMax = CSingleWindow<CDlgAxisMinMax>;
using OpenRpmSetting = CSingleWindow<CDlgRpmSetting>;

// Forgets the dialog and lets it go once the events that reached it are done.
template <class Dialog>
void Release()
{
    if (Dialog* dialog = CSingleWindow<Dialog>::Get()) {
        CSingleWindow<Dialog>::Leave(dialog);
        dialog->hide();
        dialog->deleteLater();
    }
}

QDialogButtonBox* OkCancelButtons(QDialog* dialog, const std::function<void()>& ok, const std::function<void()>& cancel)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(box->button(QDialogButtonBox::Ok), &QPushButton::clicked, dialog, ok);
    QObject::connect(box->button(QDialogButtonBox::Cancel), &QPushButton::clicked, dialog, cancel);
    return box;
}
} // namespace

// ---------------------------------------------------------------- axis ranges

CDlgAxisMinMax::CDlgAxisMinMax(CTlxWaterFallDoc* doc, QWidget* parent)
    : QDialog(parent), m_freqMax(new QLineEdit(this)), m_freqMin(new QLineEdit(this)),
      m_freqAuto(new QCheckBox(ResString(WaterfallDialogIds::Auto), this)), m_rpmMax(new QLineEdit(this)), m_rpmMin(new QLineEdit(this)),
      m_rpmAuto(new QCheckBox(ResString(WaterfallDialogIds::Auto), this)), m_pDoc(doc)
{
    setWindowTitle(ResString(WaterfallDialogIds::AxisRangeTitle));
    auto* form = new QFormLayout;
    form->addRow(ResString(WaterfallDialogIds::FrequencyMax), m_freqMax);
    form->addRow(ResString(WaterfallDialogIds::FrequencyMin), m_freqMin);
    form->addRow(QString(), m_freqAuto);
    form->addRow(ResString(WaterfallDialogIds::RpmMax), m_rpmMax);
    form->addRow(ResString(WaterfallDialogIds::RpmMin), m_rpmMin);
    form->addRow(QString(), m_rpmAuto);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this, [this] { Apply(); }, [] { CloseAxisMinMaxDialog(); }));

    m_freqAuto->setChecked(m_pDoc->m_bFreqAuto != 0);
    m_rpmAuto->setChecked(m_pDoc->m_bRpmAuto != 0);
    for (bool frequency : {true, false}) {
        QLineEdit* lo = frequency ? m_freqMin : m_rpmMin;
        QLineEdit* hi = frequency ? m_freqMax : m_rpmMax;
        if (!(frequency ? m_freqAuto : m_rpmAuto)->isChecked()) {
            lo->setText(ddx::DoubleText(frequency ? m_pDoc->m_dFreqAxisMin : m_pDoc->m_dRpmAxisMin));
            hi->setText(ddx::DoubleText(frequency ? m_pDoc->m_dFreqAxisMax : m_pDoc->m_dRpmAxisMax));
        }
        OnAutoClicked(frequency);
    }
    connect(m_freqAuto, &QCheckBox::clicked, this, [this] { OnAutoClicked(true); });
    connect(m_rpmAuto, &QCheckBox::clicked, this, [this] { OnAutoClicked(false); });
}

CDlgAxisMinMax::~CDlgAxisMinMax()
{
    OpenAxisMinMax::Leave(this);
}

void CDlgAxisMinMax::OnAutoClicked(bool frequency)
{
    QCheckBox* box = frequency ? m_freqAuto : m_rpmAuto;
    QLineEdit* lo = frequency ? m_freqMin : m_rpmMin;
    QLineEdit* hi = frequency ? m_freqMax : m_rpmMax;
    if (box->isChecked()) {
        double minimum = 0.0, maximum = 0.0;
        const bool has = frequency ? m_pDoc->GetFreqDataRange(minimum, maximum)
                                   : m_pDoc->GetRpmDataRange(minimum, maximum);
        if (has) {
            lo->setText(ddx::DoubleText(minimum));
            hi->setText(ddx::DoubleText(maximum));
        }
    }
    lo->setEnabled(!box->isChecked());
    hi->setEnabled(!box->isChecked());
}

bool CDlgAxisMinMax::Apply()
{
    // A typed axis takes numbers within its data range, the minimum below
    // the maximum; a field that holds anything else is refused there with
    // the range. An automatic axis takes the data range itself, which its
    // fields show with the digits that read back as it.
    for (bool frequency : {true, false}) {
        if ((frequency ? m_freqAuto : m_rpmAuto)->isChecked())
            continue;
        QLineEdit* lo = frequency ? m_freqMin : m_rpmMin;
        QLineEdit* hi = frequency ? m_freqMax : m_rpmMax;
        double dataMin = 0.0, dataMax = 0.0;
        const bool has = frequency ? m_pDoc->GetFreqDataRange(dataMin, dataMax) : m_pDoc->GetRpmDataRange(dataMin, dataMax);
        double minimum = 0.0, maximum = 0.0;
        if (!has) {
            if (!ddx::ReadDouble(hi, maximum) || !ddx::ReadDouble(lo, minimum))
                return false;
            continue;
        }
        if (!ddx::ReadDouble(hi, maximum, dataMin, dataMax) || !ddx::ReadDouble(lo, minimum, dataMin, dataMax))
            return false;
        if (!(minimum < maximum))
            return ddx::RefuseField(lo, FormatResString(WaterfallDialogIds::MinimumNotBelowMaximum, {ddx::DoubleText(maximum)}));
    }
    if (!m_pDoc->ApplyAxisRanges(m_freqAuto->isChecked() ? 1 : 0, m_freqMin->text(), m_freqMax->text(),
                                 m_rpmAuto->isChecked() ? 1 : 0, m_rpmMin->text(), m_rpmMax->text())) {
        AfxMessageBox(WaterfallIds::RangeError);
        return false;
    }
    // The set on display is drawn again with the new ranges.
    emit Applied(m_pDoc->m_nCurrentDataIndex);
    return true;
}

void CDlgAxisMinMax::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return event->accept();
    QDialog::keyPressEvent(event);
}

void CDlgAxisMinMax::reject()
{
    CloseAxisMinMaxDialog();
}

// ---------------------------------------------------------------- RPM range

CDlgRpmSetting::CDlgRpmSetting(CTlxWaterFallDoc* doc, QWidget* parent)
    : QDialog(parent), m_rpmMin(new QLineEdit(this)), m_rpmMax(new QLineEdit(this)), m_rpmStep(new QLineEdit(this)),
      m_pDoc(doc)
{
    setWindowTitle(ResString(WaterfallDialogIds::RpmRangeTitle));
    auto* form = new QFormLayout;
    form->addRow(ResString(WaterfallDialogIds::RpmMin), m_rpmMin);
    form->addRow(ResString(WaterfallDialogIds::RpmMax), m_rpmMax);
    form->addRow(ResString(WaterfallDialogIds::RpmStep), m_rpmStep);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this, [this] { Apply(); }, [] { CloseRpmSettingDialog(); }));
    m_rpmMin->setText(QString::number(m_pDoc->m_nRpmMin));
    m_rpmMax->setText(QString::number(m_pDoc->m_nRpmMax));
    m_rpmStep->setText(QString::number(m_pDoc->m_nRpmStep));
}

CDlgRpmSetting::~CDlgRpmSetting()
{
    OpenRpmSetting::Leave(this);
}

bool CDlgRpmSetting::Apply()
{
    // Each field holds a whole integer, or it is refused and keeps the
    // focus; a range of RPMs needs a step of 1 or more, which the step's own
    // field is refused for.
    int typedMin = 0, typedMax = 0, step = 0;
    if (!ddx::ReadInt(m_rpmMin, typedMin) || !ddx::ReadInt(m_rpmMax, typedMax) || !ddx::ReadInt(m_rpmStep, step))
        return false;
    if (typedMin != typedMax && step < 1)
        return ddx::RefuseField(m_rpmStep, ResString(WaterfallDialogIds::RpmStepBelowOne));
    // The reload evaluates at most CRPMOptions::kMaxRangePoints points: a
    // step that gives more is refused with the smallest that gives no more.
    const int lo = std::min(typedMin, typedMax), hi = std::max(typedMin, typedMax);
    if (CTlxWaterFallDoc::CheckRpmRange(lo, hi, step) != CRPMOptions::RangeFault::kNone) {
        const float smallest = CRPMOptions::SmallestStep(static_cast<float>(lo), static_cast<float>(hi), true);
        return ddx::RefuseField(m_rpmStep, FormatResString(RpmRangeIds::StepTooSmall,
                                                           {QString::number(static_cast<double>(smallest), 'f', 0),
                                                            QString::number(lo), QString::number(hi),
                                                            QString::number(CRPMOptions::kMaxRangePoints)}));
    }
    if (!m_pDoc->ApplyRpmRange(typedMin, typedMax, step)) {
        AfxMessageBox(WaterfallIds::RangeError);
        return false;
    }
    // The two ends were stored exchanged (not when the reload was cancelled
    // and the range before stayed): the fields show what was stored.
    const bool exchanged = typedMin > typedMax && m_pDoc->m_nRpmMin == typedMax && m_pDoc->m_nRpmMax == typedMin;
    if (exchanged) {
        m_rpmMin->setText(QString::number(m_pDoc->m_nRpmMin));
        m_rpmMax->setText(QString::number(m_pDoc->m_nRpmMax));
    }
    // The reload made the sets anew: the views show the target's set, or
    // let go of the old ones when the range holds no data, before the
    // message says so.
    const bool any = m_pDoc->GetDataCount() > 0;
    emit Applied(any ? std::max(0, m_pDoc->GetCurrentDataIndex()) : -1);
    if (exchanged)
        AfxMessageBox(FormatResString(WaterfallDialogIds::RpmRangeExchanged, {m_pDoc->m_nRpmMin, m_pDoc->m_nRpmMax}),
                      MB_OK | MB_ICONINFORMATION);
    if (!any)
        ShowStatus(m_pDoc->NoDataStatus());
    return true;
}

void CDlgRpmSetting::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return event->accept();
    QDialog::keyPressEvent(event);
}

void CDlgRpmSetting::reject()
{
    CloseRpmSettingDialog();
}

// ---------------------------------------------------------------- one of each

CDlgAxisMinMax* OpenAxisMinMaxDialog(CTlxWaterFallDoc* doc, QWidget* parent)
{
    if (CDlgAxisMinMax* made = OpenAxisMinMax::Create([doc, parent] { return new CDlgAxisMinMax(doc, parent); }))
        made->show();
    return OpenAxisMinMax::Get();
}

CDlgRpmSetting* OpenRpmSettingDialog(CTlxWaterFallDoc* doc, QWidget* parent)
{
    if (CDlgRpmSetting* made = OpenRpmSetting::Create([doc, parent] { return new CDlgRpmSetting(doc, parent); }))
        made->show();
    return OpenRpmSetting::Get();
}

CDlgAxisMinMax* AxisMinMaxDialog()
{
    return OpenAxisMinMax::Get();
}

CDlgRpmSetting* RpmSettingDialog()
{
    return OpenRpmSetting::Get();
}

void CloseAxisMinMaxDialog()
{
    Release<CDlgAxisMinMax>();
}

void CloseRpmSettingDialog()
{
    Release<CDlgRpmSetting>();
}
