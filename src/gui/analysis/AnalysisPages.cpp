/*
 * Two property pages: one edits the symmetric-subsystem flag and the moving average width of an
 * options record, the other lists the input subsystem names of a result. The options page copies
 * the record into its members and widgets when it is initialised, tests the width when the page is
 * left, and writes the record only on apply. Without a record it loads nothing and lets every
 * leave and apply pass, so SetOptions has to come before initialisation. The source page only
 * reads its result.
 */
#include "gui/analysis/AnalysisPages.h"

#include "core/analysis/CalcIEOptions.h"
#include "core/analysis/ZuOTResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/elements/ZuStringList.h"
#include "gui/ui/DataExchange.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
constexpr UINT kIECaption = 21400;
constexpr UINT kSymmetric = 21401;
constexpr UINT kMovingAverage = 21402;
constexpr UINT kSourcesCaption = 21403;
// "Enter a moving average width of 0 or more (0: no moving average)."
constexpr UINT kNegativeMovingAverage = 7651;

// The width typed: a number of 0 or more; otherwise said, with the focus
// on the field, and nothing taken.
bool ReadMovingAverageWidth(QLineEdit* edit, float& width)
{
    float typed = 0.0f;
    if (!ddx::ReadFloat(edit, typed))
        return false;
    // Only values below zero are refused: 0 is taken, while -0.5 brings the message and leaves
    // width as it was.
    if (typed < 0.0f) {
        AfxMessageBox(kNegativeMovingAverage, MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    width = typed;
    return true;
}
} // namespace

CPPageCalcIEOptions::CPPageCalcIEOptions(QWidget* parent)
    : CPropertyPage(ResString(kIECaption), parent), m_symmetric(new QCheckBox(ResString(kSymmetric), this)),
      m_width(new QLineEdit(this))
{
    m_symmetric->setObjectName(QStringLiteral("check%1").arg(IDC_SYMMETRIC));
    m_width->setObjectName(QStringLiteral("edit%1").arg(IDC_MOVING_AVERAGE));
    auto* form = new QFormLayout;
    form->addRow(m_symmetric);
    form->addRow(ResString(kMovingAverage), m_width);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
}

void CPPageCalcIEOptions::OnInitDialog()
{
    if (!m_pOptions)
        return;
    m_bUseSymmetric = m_pOptions->GetUseSymmetricSubsystem();
    m_fMovingAverageWidth = m_pOptions->GetMovingAverageWidth();
    m_symmetric->setChecked(m_bUseSymmetric != 0);
    m_width->setText(ddx::FloatText(m_fMovingAverageWidth));
}

bool CPPageCalcIEOptions::OnKillActive()
{
    // The width is read into the member here, but the record stays untouched until OnApply.
    return !m_pOptions || ReadMovingAverageWidth(m_width, m_fMovingAverageWidth);
}

bool CPPageCalcIEOptions::OnApply()
{
    if (!m_pOptions)
        return true;
    m_bUseSymmetric = m_symmetric->isChecked() ? TRUE : FALSE;
    if (!ReadMovingAverageWidth(m_width, m_fMovingAverageWidth))
        return false;
    // Both setters come after the width has passed, so a refused entry leaves the record with
    // neither value changed.
    m_pOptions->SetUseSymmetricSubsystem(m_bUseSymmetric);
    m_pOptions->SetMovingAverageWidth(m_fMovingAverageWidth);
    return true;
}

// ---------------------------------------------------------------- input sources

CPPageIPSrcList::CPPageIPSrcList(QWidget* parent)
    : CPropertyPage(ResString(kSourcesCaption), parent), m_list(new QListWidget(this))
{
    m_list->setObjectName(QStringLiteral("list%1").arg(IDC_LIST));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
}

void CPPageIPSrcList::OnInitDialog()
{
    CZuSubsystemTable table;
    // The cast picks the result type; a null pointer or another kind of element matches neither
    // branch, and no input subsystems are fetched.
    if (const auto* rpm = dynamic_cast<const CZuRpmResultData*>(m_pResult))
        rpm->GetInputSubsystems(table, TRUE);
    else if (const auto* ot = dynamic_cast<const CZuOTResultData*>(m_pResult))
        ot->GetInputSubsystems(table, TRUE);
    m_list->clear();
    m_list->addItems(table.Names());
}
