#pragma once
// The project history as a tree of five columns: file name (with the model
// name for entries of origin 2), program version, creation and
// modification time, and path; one item per history entry, the head as
// the root item.
#include <QDialog>
#include <QIcon>

class CProjectHistory;
class CVARNODoc;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgProjectHistory : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4097, IDC_TREE = 3264 };
    // The strip of 16-pixel images of the origins, indexed by origin.
    static constexpr unsigned kOriginBitmap = 2112;
    // Column titles, in column order.
    static constexpr unsigned kColumnTitles[5] = {6253, 6251, 6249, 6250, 6252};

    explicit CDlgProjectHistory(CProjectHistory* head, QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return m_tree; }
    // "%Y/%m/%d [%H:%M:%S]" of seconds since 1970 in local time.
    static QString FormatTime(long long seconds);
    // The image of an origin (the entry's kind); null for one the strip
    // holds no image for.
    static QIcon OriginIcon(int origin);

private:
    void Fill(CProjectHistory* entry, QTreeWidgetItem* item);

    QTreeWidget* m_tree;
};

// Shows the document's history modally when it has one.
void ShowProjectHistory(CVARNODoc& doc, QWidget* parent);
