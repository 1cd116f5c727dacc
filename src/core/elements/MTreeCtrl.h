#pragma once
// An item model over element trees for the project window's tree views: one
// column, the element names; each item stands for one element. The model
// shows the elements' own child lists; it owns none of them. It keeps a
// selection model that views share, so GetSelection answers what the user
// selected.
#include "core/elements/MElement.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>

class CMTreeCtrl : public QAbstractItemModel {
    Q_OBJECT
public:
    // Roles: the element's kind number and the element pointer (quintptr).
    enum Role { KindRole = Qt::UserRole, ElementRole = Qt::UserRole + 1 };

    explicit CMTreeCtrl(QObject* parent = nullptr);
    ~CMTreeCtrl() override;

    // Shows an element and its whole subtree as a new top-level item.
    QModelIndex AddRootElement(CMElement* element);
    // Appends the element to its owner's child list (the owner given at its
    // construction, which must be shown) and shows it; an element the
    // caller already appended with AddChild is taken as added. Gives the
    // new item (invalid when the owner is not shown).
    QModelIndex AddElement(CMElement* element);
    // Takes a shown element out of its owner (or out of the top level) and
    // deletes it when del is non-zero. False when it is not shown.
    bool RemoveElement(CMElement* element, BOOL del = TRUE);
    // Takes a shown element's item out of the views before the caller
    // deletes the element: the element stays in its owner's child list, at
    // its place, for the caller to delete (or to tell the model again with
    // AddElement). False when it is not shown.
    bool DetachElement(CMElement* element);
    // Forgets every top-level item (the elements are not deleted).
    void RemoveAllRootElements();
    // Tells the model that an element's name changed.
    void UpdateElement(CMElement* element);

    // The selected elements appended to list in tree order; gives how many.
    int GetSelection(CMElementList& list) const;
    QItemSelectionModel* SelectionModel() const { return m_selection; }

    // The item of a shown element (invalid when it is not shown), and back.
    QModelIndex IndexOf(const CMElement* element) const;
    static CMElement* ElementOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    int RootRow(const CMElement* element) const;
    void ForgetReported(const CMElement* element);
    void CollectSelected(const QModelIndex& parent, CMElementList& list, int& count) const;

    std::vector<CMElement*> m_roots;
    QItemSelectionModel* m_selection;
    // The child count last given to the views for each element, so that an
    // element announced again (after a rename, say) is not added twice.
    mutable std::unordered_map<const CMElement*, int> m_reported;
};
