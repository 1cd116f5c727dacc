#include "gui/experiment/DlgExpProperty.h"

#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/FlexGridEx.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"
#include "gui/ui/KeyedWindows.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {
constexpr UINT kPropertyCaption = 22720;
constexpr UINT kPropertyDateLabel = 22722;
constexpr UINT kPropertyCommentLabel = 22723;
constexpr UINT kPropertyTextLabel[3] = {22724, 22725, 22726};
constexpr UINT kPagesLabel = 22727;
constexpr UINT kTakeOverLabel = 22728;

// The modeless dialogs by opening window; the modal one under null.
using PropertyRegistry = CKeyedWindows<CDlgExpProperty>;

void UnregisterProperty(const CDlgExpProperty* dialog)
{
    PropertyRegistry::Leave(dialog);
}

// Writes a table of texts into a grid of that shape.
void FillGrid(CMSFlexGrid& grid, const std::vector<QStringList>& rows)
{
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c)
            grid.SetTextMatrix(r, c, rows[static_cast<std::size_t>(r)][c]);
}
} // namespace

CDlgExpProperty::CModal::CModal(QWidget* parent) : m_dialog(new CDlgExpProperty(1, parent))
{
    PropertyRegistry::Enter(nullptr, m_dialog);
}

CDlgExpProperty::CModal::~CModal()
{
    delete m_dialog;
}

int CDlgExpProperty::CModal::DoModal()
{
    m_dialog->Create();
    return RunDialog(*m_dialog);
}

CDlgExpProperty* CDlgExpProperty::CreateModeless(QObject* ownerKey, QWidget* parent)
{
    return PropertyRegistry::Create(ownerKey, [parent] { return new CDlgExpProperty(0, parent); });
}

CDlgExpProperty* CDlgExpProperty::GetInstance(QObject* ownerKey)
{
    return PropertyRegistry::Find(ownerKey);
}

BOOL CDlgExpProperty::DestroyInstance(QObject* ownerKey)
{
    return PropertyRegistry::Destroy(ownerKey) ? TRUE : FALSE;
}

CDlgExpProperty::CDlgExpProperty(int modal, QWidget* parent)
    : QDialog(parent), m_bModal(modal), m_subsystemGrid(new CFlexGridEx(this)), m_channelGrid(new CMSFlexGrid(this)),
      m_pages(new QComboBox(this)), m_date(new QLineEdit(this)), m_comment(new QLineEdit(this)),
      m_takeOver(new QPushButton(ResString(kTakeOverLabel), this))
{
    setWindowTitle(ResString(kPropertyCaption));
    setModal(modal != 0);
    for (QLineEdit*& t : m_texts)
        t = new QLineEdit(this);
    // Nothing in the subsystem grid can be edited or cleared.
    m_subsystemGrid->m_beginEditCallback = [](int, int) { return 0; };
    m_subsystemGrid->m_deleteCallback = [](int, int) { return 0; };

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    // Enter and Escape stay with the focused control.
    for (QPushButton* b : {m_ok, m_cancel, m_takeOver}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_ok, &QPushButton::clicked, this, &CDlgExpProperty::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgExpProperty::OnCancel);
    connect(m_takeOver, &QPushButton::clicked, this, &CDlgExpProperty::OnTakeOver);
    connect(m_pages, &QComboBox::currentIndexChanged, this, &CDlgExpProperty::OnPageChanged);

    auto* pages = new QHBoxLayout;
    pages->addWidget(new QLabel(ResString(kPagesLabel), this));
    pages->addWidget(m_pages, 1);
    auto* form = new QFormLayout;
    form->addRow(ResString(kPropertyDateLabel), m_date);
    form->addRow(ResString(kPropertyCommentLabel), m_comment);
    for (int i = 0; i < 3; ++i)
        form->addRow(ResString(kPropertyTextLabel[i]), m_texts[i]);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_takeOver);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_subsystemGrid, 1);
    layout->addLayout(pages);
    layout->addWidget(m_channelGrid, 1);
    layout->addLayout(form);
    layout->addLayout(bottom);
    resize(640, 560);
}

CDlgExpProperty::~CDlgExpProperty()
{
    UnregisterProperty(this);
}

void CDlgExpProperty::SetExperiments(const CMElementList& experiments)
{
    m_experiments.Clear();
    m_experiments.Append(experiments);
}

void CDlgExpProperty::Create()
{
    m_infos.RemoveAll();
    for (CMElement* e : m_experiments) {
        const auto* experiment = dynamic_cast<const CDAQExperiment*>(e);
        if (experiment && experiment->GetExpInfo())
            m_infos.AddTail(*experiment->GetExpInfo());
    }

    CFlexGridEx& g = *m_subsystemGrid;
    g.SetRows(3);
    g.SetCols(5);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    const int widths[5] = {300, 2000, 1200, 1200, 1200};
    for (int c = 0; c < 5; ++c) {
        g.SetColWidth(c, widths[c]);
        g.SetColAlignment(c, c == 1 ? FlexAlign::LeftCenter : FlexAlign::CenterCenter);
    }
    FillSubsystemGrid();

    const QSignalBlocker block(m_pages);
    m_pages->clear();
    for (const ExpChannelPage& page : ExpChannelPages(m_pDaqProject ? m_pDaqProject->GetChannelCount() : 0))
        m_pages->addItem(page.label, page.itemData);
    m_pages->setCurrentIndex(m_pages->count() > 0 ? 0 : -1);

    CMSFlexGrid& c = *m_channelGrid;
    c.SetRows(3);
    c.SetCols(9);
    c.SetFixedRows(1);
    c.SetFixedCols(1);
    c.SetColWidth(0, 300);
    for (int col = 1; col <= kChannelsPerPage; ++col)
        c.SetColWidth(col, 800);
    OnPageChanged(m_pages->currentIndex());

    ShowTexts();
    const bool viewOnly = m_nMode == kModeViewOnly;
    for (QLineEdit* e : {m_date, m_comment, m_texts[0], m_texts[1], m_texts[2]})
        e->setReadOnly(viewOnly);
    m_takeOver->setEnabled((m_nMode == kModeEditTexts || m_nMode == kModeViewOnly) &&
                           GetOptionInt(ExpPropertyIds::TakeOverOption) == 0);
}

void CDlgExpProperty::FillSubsystemGrid()
{
    CFlexGridEx& g = *m_subsystemGrid;
    g.Clear();
    const std::vector<QStringList> rows = ExpSubsystemGridTexts(m_infos);
    g.SetRows(static_cast<int>(rows.size()));
    for (int r = 0; r < g.GetRows(); ++r)
        g.SetRowHeight(r, std::max(g.GetRowHeight(r), 280));
    FillGrid(g, rows);
}

void CDlgExpProperty::FillChannelGrid(int first, int last)
{
    CMSFlexGrid& c = *m_channelGrid;
    c.Clear();
    const std::vector<QStringList> rows = ExpChannelGridTexts(m_infos, first, last);
    c.SetRows(static_cast<int>(rows.size()));
    c.SetCols(last - first + 2);
    for (int col = 0; col < c.GetCols(); ++col) {
        c.SetColAlignment(col, FlexAlign::CenterCenter);
        c.SetFixedAlignment(col, FlexAlign::CenterCenter);
    }
    FillGrid(c, rows);
}

void CDlgExpProperty::OnPageChanged(int index)
{
    if (index < 0) {
        // No whole page: the header and the row numbers only.
        FillChannelGrid(0, kChannelsPerPage - 1);
        return;
    }
    const quint32 data = m_pages->itemData(index).toUInt();
    FillChannelGrid(static_cast<int>(data & 0xFFFFu), static_cast<int>(data >> 16));
}

void CDlgExpProperty::ShowTexts()
{
    if (m_infos.IsEmpty()) {
        for (QLineEdit* e : {m_date, m_comment, m_texts[0], m_texts[1], m_texts[2]})
            e->clear();
        return;
    }
    const CExpInfo& first = *m_infos.begin();
    m_date->setText(first.GetDate().Format("%m/%d/%Y"));
    m_comment->setText(first.GetComment());
    m_texts[0]->setText(first.GetInfo1());
    m_texts[1]->setText(first.GetInfo2());
    m_texts[2]->setText(first.GetInfo3());
}

ExpTexts CDlgExpProperty::EditedTexts() const
{
    return {m_comment->text(), m_texts[0]->text(), m_texts[1]->text(), m_texts[2]->text()};
}

void CDlgExpProperty::OnTakeOver()
{
    if (AfxMessageBox(ExpPropertyIds::TakeOverQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ExpTexts texts = EditedTexts();
    if (m_pDaqProject)
        TakeOverLastExperiments(*m_pDaqProject, m_infos, texts);
    FillSubsystemGrid();
    OnPageChanged(m_pages->currentIndex());
    m_comment->setText(texts.comment);
    m_texts[0]->setText(texts.info1);
    m_texts[1]->setText(texts.info2);
    m_texts[2]->setText(texts.info3);
}

void CDlgExpProperty::OnOK()
{
    if (m_bModal) {
        accept();
        return;
    }
    if (m_nMode == kModeEditTexts) {
        std::vector<CExpInfo*> records;
        for (CMElement* e : m_experiments)
            if (auto* experiment = dynamic_cast<CDAQExperiment*>(e))
                records.push_back(experiment->GetExpInfo());
        if (WriteExpTexts(records, EditedTexts()))
            SendMessage(parentWidget(), Msg::SetModified, 1, 0);
    }
    DestroyWindow();
}

void CDlgExpProperty::OnCancel()
{
    if (m_bModal) {
        QDialog::reject();
        return;
    }
    DestroyWindow();
}

void CDlgExpProperty::reject()
{
    OnCancel();
}

void CDlgExpProperty::DestroyWindow()
{
    hide();
    UnregisterProperty(this);
    deleteLater();
}

void CDlgExpProperty::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
