#pragma once
// A bar layout that wraps: its items go left to right and start a new line
// where the width runs out, so a bar never asks for more width than its
// widest item. Items added with AddToEnd sit at the right-hand end of the
// last line.
#include <QLayout>
#include <QList>

class CFlowLayout : public QLayout {
public:
    explicit CFlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~CFlowLayout() override;

    // Adds a widget that keeps its place at the right-hand end.
    void AddToEnd(QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in the rectangle (only measures when apply is
    // false); gives the height used.
    int DoLayout(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> m_items;
    int m_firstAtEnd = -1;
    int m_spacing;
};
