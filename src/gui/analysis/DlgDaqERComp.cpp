/*
 * Shows one measurement's target energy beside two computed ones as curves, with their differences
 * in dB on a second axis. Open loads the project into m_comparison before anything is filled,
 * because the list of choices and the curves are both read from it. After that, a change of mode
 * or choice takes one path: the choice's index goes to Compute, and Draw reads the results back
 * out of m_comparison. The single-window holder OpenComparison keeps track of the instance, which
 * must leave it when it closes or is destroyed.
 */
#include "gui/analysis/DlgDaqERComp.h"

#include "core/bands/OctaveManager.h"
#include "core/results/ZuRpmFunc.h"
#include "gui/ui/KeyedWindows.h"
#include "gui/ui/WaitCursor.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>
#include "gui/ui/CustomPlot.h"

namespace {
// The texts this file shows.
constexpr UINT kNoClipboard = 7434; // "Clipboard cannot be opened!"
} // namespace

namespace {
// These two are string resource ids for the radio labels. The constants of the same name in
// CDaqERComparison are the modes, so the qualifier matters wherever a mode is meant.
constexpr UINT kByRpm = 21411;
constexpr UINT kByBand = 21412;

using OpenComparison = CSingleWindow<CDlgDaqERComp>;

QVector<double> Vector(const std::vector<double>& v)
{
    return QVector<double>(v.begin(), v.end());
}
} // namespace

CDlgDaqERComp* CDlgDaqERComp::CreateInstance(QWidget* parent)
{
    return OpenComparison::Create([parent] { return new CDlgDaqERComp(parent); });
}

CDlgDaqERComp* CDlgDaqERComp::GetInstance() { return OpenComparison::Get(); }

void CDlgDaqERComp::DestroyInstance() { OpenComparison::Destroy(); }

CDlgDaqERComp* CDlgDaqERComp::Open(CDaqProject* project, QWidget* parent)
{
    // The old window has to go first: CreateInstance yields null while one exists, and the result
    // is used below without a test.
    DestroyInstance();
    CDlgDaqERComp* dlg = CreateInstance(parent);
    if (!dlg->SetData(project)) {
        DestroyInstance();
        return nullptr;
    }
    dlg->OnInitDialog();
    dlg->show();
    return dlg;
}

CDlgDaqERComp::CDlgDaqERComp(QWidget* parent)
    : QDialog(parent), m_choice(new QComboBox(this)), m_chart(new QCustomPlot(this)),
      m_byRpm(new QRadioButton(ResString(kByRpm), this)), m_byBand(new QRadioButton(ResString(kByBand), this))
{
    setWindowTitle(ResString(ERCompIds::Caption));
    setModal(false);
    m_choice->setObjectName(QStringLiteral("combo%1").arg(IDC_CHOICE));
    m_chart->setObjectName(QStringLiteral("chart%1").arg(IDC_CHART));
    m_byRpm->setObjectName(QStringLiteral("radio%1").arg(IDC_BY_RPM));
    m_byBand->setObjectName(QStringLiteral("radio%1").arg(IDC_BY_BAND));
    m_chart->setMinimumSize(480, 320);
    // The button ids are the mode values themselves, so idClicked can feed SetMode directly.
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_byRpm, CDaqERComparison::kByRpm);
    modes->addButton(m_byBand, CDaqERComparison::kByBand);
    m_byRpm->setChecked(true);
    // idClicked and activated fire on user action only. The setChecked and setCurrentIndex calls
    // in this class therefore do not re-enter SetMode or OnChoice, and those who make them must
    // call OnChoice themselves.
    connect(modes, &QButtonGroup::idClicked, this, &CDlgDaqERComp::SetMode);
    connect(m_choice, &QComboBox::activated, this, &CDlgDaqERComp::OnChoice);
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, &CDlgDaqERComp::OnEditCopy);

    // Five series: the energies on the left axis, the differences on the right.
    struct Series {
        const char* legend;
        QRgb colour;
        bool difference;
    };
    // The order is a contract with Draw, which fills graphs 0 to 4 by position. A difference
    // shares the colour of its energy curve and is told apart by the dashed pen.
    const Series series[5] = {{"This", kThisColour, false},
                              {"Speaker/Tapping", kSpeakerColour, false},
                              {"Model", kModelColour, false},
                              {"Speaker/Tapping", kSpeakerColour, true},
                              {"Model", kModelColour, true}};
    for (const Series& s : series) {
        QCPGraph* g = m_chart->addGraph(m_chart->xAxis, s.difference ? m_chart->yAxis2 : m_chart->yAxis);
        g->setName(QString::fromLatin1(s.legend));
        QPen pen(QColor::fromRgb(s.colour));
        if (s.difference)
            pen.setStyle(Qt::DashLine);
        g->setPen(pen);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 4));
    }
    m_chart->yAxis->setLabel(QStringLiteral("Energy [J]"));
    m_chart->yAxis2->setLabel(QStringLiteral("Diff. [dB]"));
    m_chart->yAxis2->setVisible(true);
    m_chart->legend->setVisible(true);
    // The new row 0 pushes the plot area down and holds the title, which Draw looks up again at
    // (0, 0).
    m_chart->plotLayout()->insertRow(0);
    m_chart->plotLayout()->addElement(0, 0, new QCPTextElement(m_chart, QString()));

    auto* top = new QHBoxLayout;
    top->addWidget(m_byRpm);
    top->addWidget(m_byBand);
    top->addWidget(m_choice, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_chart, 1);
}

CDlgDaqERComp::~CDlgDaqERComp() { OpenComparison::Leave(this); }

void CDlgDaqERComp::done(int result)
{
    QDialog::done(result);
    // Leaves the holder at once, since deleteLater destroys the window only when control is back
    // in the event loop.
    OpenComparison::Leave(this);
    deleteLater();
}

bool CDlgDaqERComp::event(QEvent* e)
{
    // Takes the Edit Copy command when it arrives as a message; the shortcut made in the
    // constructor reaches the same method.
    if (e->type() == CMessageEvent::EventType()) {
        auto* m = static_cast<CMessageEvent*>(e);
        if (m->Message() == Msg::Command && m->WParam() == Cmd::EditCopy) {
            OnEditCopy();
            m->SetResult(1);
            return true;
        }
    }
    return QDialog::event(e);
}

BOOL CDlgDaqERComp::SetData(CDaqProject* project)
{
    CWaitCursor wait;
    return m_comparison.SetData(project);
}

void CDlgDaqERComp::OnInitDialog()
{
    m_byRpm->setChecked(m_nMode == CDaqERComparison::kByRpm);
    m_byBand->setChecked(m_nMode == CDaqERComparison::kByBand);
    FillChoices();
    OnChoice(m_choice->count() > 0 ? 0 : -1);
}

// An entry's position is the RPM or band index that Compute receives, so entries must stay in
// source order with none skipped. Without a target function or bands the list stays empty and the
// current index is -1.
void CDlgDaqERComp::FillChoices()
{
    m_choice->clear();
    if (m_nMode == CDaqERComparison::kByRpm) {
        const CZuRpmFunc* target = m_comparison.GetTargetFunction();
        for (int r = 0; target && r < target->GetRpmCount(); ++r)
            m_choice->addItem(Sprintf(QStringLiteral("%gRPM"), {target->GetRpm(r)}));
    } else {
        const COctaveManagerEx* bands = m_comparison.GetModelBands();
        for (int i = 0; bands && i < bands->GetFreqCount(); ++i)
            m_choice->addItem(Sprintf(QStringLiteral("%gHz"), {bands->GetFreq(i)}));
    }
    m_choice->setCurrentIndex(m_choice->count() > 0 ? 0 : -1);
}

void CDlgDaqERComp::SetMode(int mode)
{
    // Any value other than kByBand falls back to by RPM.
    m_nMode = mode == CDaqERComparison::kByBand ? CDaqERComparison::kByBand : CDaqERComparison::kByRpm;
    m_byRpm->setChecked(m_nMode == CDaqERComparison::kByRpm);
    m_byBand->setChecked(m_nMode == CDaqERComparison::kByBand);
    FillChoices();
    OnChoice(m_choice->currentIndex());
}

void CDlgDaqERComp::OnChoice(int index)
{
    if (index >= 0 && index != m_choice->currentIndex())
        m_choice->setCurrentIndex(index);
    // With an empty list the index is -1; it is still passed on, and the chart is redrawn with
    // whatever Compute leaves.
    m_comparison.Compute(m_nMode, index);
    Draw();
}

void CDlgDaqERComp::Draw()
{
    const std::vector<double>& x = m_comparison.GetX();
    const std::vector<double>& exp = m_comparison.GetExp();
    std::vector<double> spkDb, modelDb;
    // The three energies are indexed by the points of x, so each needs at least as many values as
    // x. Both differences take the measured energy as their second argument.
    for (std::size_t p = 0; p < x.size(); ++p) {
        spkDb.push_back(CDaqERComparison::DifferenceDb(m_comparison.GetSpk()[p], exp[p]));
        modelDb.push_back(CDaqERComparison::DifferenceDb(m_comparison.GetModel()[p], exp[p]));
    }
    const std::vector<double>* values[5] = {&exp, &m_comparison.GetSpk(), &m_comparison.GetModel(), &spkDb, &modelDb};
    // The final true tells the plot that x is already ascending, so it does not sort the points.
    for (int g = 0; g < 5; ++g)
        m_chart->graph(g)->setData(Vector(x), Vector(*values[g]), true);
    // The axis shows the quantity that the choice does not fix: with 1000RPM chosen, the curves
    // run over frequency.
    m_chart->xAxis->setLabel(m_nMode == CDaqERComparison::kByRpm ? QStringLiteral("Freq [Hz]") : QStringLiteral("RPM"));
    if (auto* title = qobject_cast<QCPTextElement*>(m_chart->plotLayout()->element(0, 0)))
        title->setText(Sprintf(QStringLiteral("Target Energy [%s]"), {m_comparison.GetTargetName()}));
    m_chart->rescaleAxes();
    m_chart->replot();
}

void CDlgDaqERComp::OnEditCopy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(kNoClipboard, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    clipboard->setText(m_comparison.GetTableText());
}
