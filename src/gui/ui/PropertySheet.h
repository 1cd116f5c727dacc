#pragma once
// Property sheets: a dialog with one tab per page. A page is made (its
// OnInitDialog runs) the first time it is shown; a page that is left checks
// its controls first and stays when they do not read. OK checks the page
// shown, then runs the apply step of every page that was made, in page
// order; a page that refuses keeps the sheet open on that page. Cancel
// applies nothing. The sheet has no Apply button.
#include "platform/Types.h"

#include <QDialog>
#include <QString>
#include <QWidget>
#include <vector>

class CPropertySheet;
class QPushButton;
class QTabWidget;

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    // The page's caption is the tab text.
    explicit CPropertyPage(const QString& caption, QWidget* parent = nullptr);

    const QString& GetCaption() const { return m_caption; }
    // Whether the page has been made (shown in its sheet at least once).
    bool IsCreated() const { return m_created; }
    // The sheet that holds the page, or null.
    CPropertySheet* GetSheet() const { return m_sheet; }
    // Marks the page changed (as the sheet's pages report their edits).
    void SetModified(bool changed = true) { m_modified = changed; }
    bool IsModified() const { return m_modified; }

protected:
    // Fills the controls from the page's data; runs once, before the page
    // is first shown.
    virtual void OnInitDialog() {}
    // Reads and checks the controls (the page shows its own message); false
    // keeps the page shown.
    virtual bool OnKillActive() { return true; }
    // The OK step of a page that was made; false refuses and keeps the
    // sheet open on this page.
    virtual bool OnApply() { return true; }

private:
    friend class CPropertySheet;

    QString m_caption;
    CPropertySheet* m_sheet = nullptr;
    bool m_created = false;
    bool m_modified = false;
};

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    CPropertySheet(const QString& caption, QWidget* parent = nullptr, int selectPage = 0);
    CPropertySheet(UINT captionId, QWidget* parent = nullptr, int selectPage = 0);

    // Appends a page as the next tab; the sheet owns it from then on.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Shows the page at that index (before the sheet is made: the page it
    // opens on); false when the page shown refuses to be left or the index
    // is out of range.
    bool SetActivePage(int index);
    bool SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

    // Makes the sheet and the page it opens on, then runs it modally
    // through the dialog runner.
    int DoModal();
    // Makes the page the sheet opens on (once); showing the sheet does it too.
    void Create();
    bool IsCreated() const { return m_created; }

    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnCurrentChanged(int index);
    void MakePage(int index);

    QTabWidget* m_tabs;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::vector<CPropertyPage*> m_pages;
    int m_startPage = 0;
    int m_current = -1;
    bool m_created = false;
    bool m_switching = false;
};
