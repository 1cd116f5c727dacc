#pragma once
// An item model over element trees for the project window's tree views: one
// column, the element names; each item stands for one element. The model
// shows the elements' own child lists; it owns none of them. Every change
// of a shown list reaches the views through the list's own announcement
// (core/elements/ElementLifetime.h), whoever makes it: a caller changes the
// elements and the views follow. It keeps a selection model that views
// share, so GetSelection answers what the user selected; a result made
// again takes over the selection and the current item of the one it
// replaces.
#include "core/elements/ElementLifetime.h"
#include "core/elements/MElement.h"
#include "core/elements/ResultRemade.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>

class CMTreeCtrl : public QAbstractItemModel, private IChildListListener {
    Q_OBJECT
public:
    // Roles: the element's kind number and the element pointer (quintptr).
    enum Role { KindRole = Qt::UserRole, ElementRole = Qt::UserRole + 1 };

    // The project window's models show their elements ShownBy::TheProjectWindow:
    // their lists change only through the project's one call.
    explicit CMTreeCtrl(QObject* parent = nullptr, ShownBy shownBy = ShownBy::AView);
    ~CMTreeCtrl() override;

    // Shows an element and its whole subtree as a new top-level item.
    QModelIndex AddRootElement(CMElement* element);
    // Appends the element to its owner's child list (the owner given at its
    // construction, which must be shown); an element already in the list
    // is shown already, and only its text is told again. Gives its item
    // (invalid when the owner is not shown).
    QModelIndex AddElement(CMElement* element);
    // Takes a shown element out of its owner (or out of the top level) and
    // deletes it when del is non-zero. False when it is not shown.
    bool RemoveElement(CMElement* element, BOOL del = TRUE);
    // Takes a top-level element's item out before the caller deletes the
    // element. A shown child needs nothing: its item goes when its owner's
    // list lets it go. False when the element is not shown.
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
    void ChildrenComing(CMElement* parent, int first, int last) override;
    void ChildrenCame(CMElement* parent, int first, int last) override;
    void ChildrenGoing(CMElement* parent, int first, int last) override;
    void ChildrenWent(CMElement* parent, int first, int last) override;
    // The views are told of a change's start when its list is shown, and
    // of its end when they were told of its start.
    void BeginChange(CMElement* parent, int first, int last, bool inserting);
    void EndChange(bool inserting);

    // A result made again in place of a shown one: the new one is selected
    // (and current) where the old one was.
    void FollowRemade(CMElement* old, CMElement* replacement);
    int RootRow(const CMElement* element) const;
    void CollectSelected(const QModelIndex& parent, CMElementList& list, int& count) const;

    std::vector<CMElement*> m_roots;
    const ShownBy m_shownBy;
    QItemSelectionModel* m_selection;
    // For each change under way, whether the views were told of its start
    // (its list is shown), so that they are told of its end too.
    std::vector<bool> m_told;
    CResultRemadeListener m_remade;
};
