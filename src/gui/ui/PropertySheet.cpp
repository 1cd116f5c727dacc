/*
 * Runs a tabbed dialog whose pages are initialised lazily and can veto being left or applied. Tab
 * changes arrive through OnCurrentChanged, which asks the old page, makes the new one and then
 * moves m_current. m_switching marks the tab changes the sheet makes itself, so that they do not
 * pass through those checks. Before Create, only m_startPage says which page is active; afterwards
 * m_current does.
 */
#include "gui/ui/PropertySheet.h"

#include "gui/ui/DialogRunner.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertyPage::CPropertyPage(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
}

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent, int selectPage)
    : QDialog(parent), m_tabs(new QTabWidget(this)), m_startPage(selectPage)
{
    setWindowTitle(caption);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPropertySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPropertySheet::OnCurrentChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

CPropertySheet::CPropertySheet(UINT captionId, QWidget* parent, int selectPage)
    : CPropertySheet(ResString(captionId), parent, selectPage)
{
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // Null and already added pages are ignored, so a page has one tab at most.
    if (!page || GetPageIndex(page) >= 0)
        return;
    page->m_sheet = this;
    m_pages.push_back(page);
    // Adding the first tab makes QTabWidget emit currentChanged; the flag keeps that from being
    // taken for a user's switch.
    m_switching = true;
    m_tabs->addTab(page, page->GetCaption());
    m_switching = false;
    // A sheet created while empty has m_current at -1, so its first page is made here instead of
    // in Create.
    if (m_created && m_current < 0)
        OnCurrentChanged(m_tabs->currentIndex());
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<std::size_t>(i)] == page)
            return i;
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(GetActiveIndex());
}

int CPropertySheet::GetActiveIndex() const
{
    // An out-of-range start page falls back to the first: with three pages, a start of 5 gives 0.
    // Without pages the result is -1.
    if (!m_created)
        return m_startPage >= 0 && m_startPage < GetPageCount() ? m_startPage : (GetPageCount() > 0 ? 0 : -1);
    return m_current;
}

bool CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    if (!m_created) {
        m_startPage = index;
        return true;
    }
    m_tabs->setCurrentIndex(index);
    // setCurrentIndex runs OnCurrentChanged before it returns, so m_current already tells whether
    // the old page let go.
    return m_current == index;
}

void CPropertySheet::Create()
{
    if (m_created)
        return;
    // Must be read before m_created is set, because GetActiveIndex answers from m_current after
    // that.
    const int start = GetActiveIndex();
    m_created = true;
    if (start < 0)
        return;
    m_switching = true;
    m_tabs->setCurrentIndex(start);
    m_switching = false;
    MakePage(start);
    m_current = start;
}

int CPropertySheet::DoModal()
{
    Create();
    return RunDialog(*this);
}

void CPropertySheet::showEvent(QShowEvent* event)
{
    Create();
    QDialog::showEvent(event);
}

void CPropertySheet::MakePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (page && !page->m_created) {
        // Set before the call, so that a nested switch to this page from OnInitDialog does not
        // initialise it twice.
        page->m_created = true;
        page->OnInitDialog();
    }
}

void CPropertySheet::OnCurrentChanged(int index)
{
    if (m_switching || !m_created)
        return;
    // The tab widget has already moved when the signal arrives, so a refusal moves it back to
    // m_current. The guard stops that move from asking the page a second time.
    if (CPropertyPage* old = GetPage(m_current); old && m_current != index && !old->OnKillActive()) {
        m_switching = true;
        m_tabs->setCurrentIndex(m_current);
        m_switching = false;
        return;
    }
    MakePage(index);
    m_current = index;
}

void CPropertySheet::accept()
{
    // Makes the start page if OK comes before the sheet was ever shown, so that it too is checked
    // and applied.
    Create();
    if (CPropertyPage* shown = GetActivePage(); shown && !shown->OnKillActive())
        return;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        // Pages never made are skipped, as their controls were never filled. A refusal does not
        // undo the pages applied before it, and the next OK applies them again, so OnApply must
        // bear repeated calls.
        if (page->IsCreated() && !page->OnApply()) {
            if (i != m_current) {
                // Goes to the refusing page without asking the shown page again; it has already
                // passed OnKillActive above.
                m_switching = true;
                m_tabs->setCurrentIndex(i);
                m_switching = false;
                m_current = i;
            }
            return;
        }
    }
    QDialog::accept();
}
