#include "core/elements/MTreeCtrl.h"

#include <algorithm>

CMTreeCtrl::CMTreeCtrl(QObject* parent, ShownBy shownBy)
    : QAbstractItemModel(parent), m_shownBy(shownBy), m_selection(new QItemSelectionModel(this, this)),
      m_remade([this](CMElement* old, CMElement* replacement) { FollowRemade(old, replacement); })
{
    ListenChildLists(this);
}

void CMTreeCtrl::FollowRemade(CMElement* old, CMElement* replacement)
{
    // Told while both are whole and the new one is in its place, before the
    // old one's row goes (which would take its selection with it).
    if (!old || !replacement)
        return;
    const QModelIndex was = IndexOf(old);
    const QModelIndex now = IndexOf(replacement);
    if (!was.isValid() || !now.isValid())
        return;
    if (m_selection->isSelected(was))
        m_selection->select(now, QItemSelectionModel::Select);
    if (m_selection->currentIndex() == was)
        m_selection->setCurrentIndex(now, QItemSelectionModel::NoUpdate);
}

CMTreeCtrl::~CMTreeCtrl()
{
    StopListeningChildLists(this);
    for (const CMElement* root : m_roots)
        NoteNoLongerShown(root, m_shownBy);
}

void CMTreeCtrl::BeginChange(CMElement* parent, int first, int last, bool inserting)
{
    const QModelIndex shown = IndexOf(parent);
    m_told.push_back(shown.isValid());
    if (!shown.isValid())
        return;
    if (inserting)
        beginInsertRows(shown, first, last);
    else
        beginRemoveRows(shown, first, last);
}

void CMTreeCtrl::EndChange(bool inserting)
{
    if (m_told.empty())
        return;
    const bool told = m_told.back();
    m_told.pop_back();
    if (!told)
        return;
    if (inserting)
        endInsertRows();
    else
        endRemoveRows();
}

void CMTreeCtrl::ChildrenComing(CMElement* parent, int first, int last)
{
    BeginChange(parent, first, last, true);
}

void CMTreeCtrl::ChildrenCame(CMElement*, int, int)
{
    EndChange(true);
}

void CMTreeCtrl::ChildrenGoing(CMElement* parent, int first, int last)
{
    BeginChange(parent, first, last, false);
}

void CMTreeCtrl::ChildrenWent(CMElement*, int, int)
{
    EndChange(false);
}

int CMTreeCtrl::RootRow(const CMElement* element) const
{
    auto it = std::find(m_roots.begin(), m_roots.end(), element);
    return it == m_roots.end() ? -1 : static_cast<int>(it - m_roots.begin());
}

CMElement* CMTreeCtrl::ElementOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<CMElement*>(index.internalPointer()) : nullptr;
}

QModelIndex CMTreeCtrl::IndexOf(const CMElement* element) const
{
    if (!element)
        return QModelIndex();
    const int root = RootRow(element);
    if (root >= 0)
        return createIndex(root, 0, const_cast<CMElement*>(element));
    CMElement* owner = element->GetOwner();
    if (!owner || !IndexOf(owner).isValid())
        return QModelIndex();
    const int row = owner->GetChildIndex(element);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<CMElement*>(element));
}

QModelIndex CMTreeCtrl::AddRootElement(CMElement* element)
{
    if (!element || RootRow(element) >= 0)
        return IndexOf(element);
    const int row = static_cast<int>(m_roots.size());
    beginInsertRows(QModelIndex(), row, row);
    m_roots.push_back(element);
    NoteShown(element, m_shownBy);
    endInsertRows();
    return index(row, 0);
}

QModelIndex CMTreeCtrl::AddElement(CMElement* element)
{
    if (!element || !element->GetOwner())
        return QModelIndex();
    CMElement* owner = element->GetOwner();
    if (!IndexOf(owner).isValid())
        return QModelIndex();
    if (owner->GetChildIndex(element) < 0) {
        // The list tells the views.
        owner->AddChild(element);
        return IndexOf(element);
    }
    // The views show this element already: only its text may have changed.
    const QModelIndex idx = IndexOf(element);
    emit dataChanged(idx, idx);
    return idx;
}

bool CMTreeCtrl::RemoveElement(CMElement* element, BOOL del)
{
    const QModelIndex idx = IndexOf(element);
    if (!idx.isValid())
        return false;
    const int root = RootRow(element);
    if (root < 0) {
        // The owner's list tells the views.
        element->GetOwner()->DeleteChild(element, del);
        return true;
    }
    beginRemoveRows(QModelIndex(), root, root);
    m_roots.erase(m_roots.begin() + root);
    NoteNoLongerShown(element, m_shownBy);
    endRemoveRows();
    if (del) {
        if (CMElement* owner = element->GetOwner(); owner && owner->DeleteChild(element, TRUE))
            return true;
        delete element;
    }
    return true;
}

bool CMTreeCtrl::DetachElement(CMElement* element)
{
    if (!IndexOf(element).isValid())
        return false;
    if (RootRow(element) >= 0)
        RemoveElement(element, FALSE);
    return true;
}

void CMTreeCtrl::RemoveAllRootElements()
{
    beginResetModel();
    for (const CMElement* root : m_roots)
        NoteNoLongerShown(root, m_shownBy);
    m_roots.clear();
    endResetModel();
}

void CMTreeCtrl::UpdateElement(CMElement* element)
{
    const QModelIndex idx = IndexOf(element);
    if (idx.isValid())
        emit dataChanged(idx, idx);
}

void CMTreeCtrl::CollectSelected(const QModelIndex& parent, CMElementList& list, int& count) const
{
    const int rows = rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex idx = index(r, 0, parent);
        if (m_selection->isSelected(idx)) {
            list.Add(ElementOf(idx));
            ++count;
        }
        CollectSelected(idx, list, count);
    }
}

int CMTreeCtrl::GetSelection(CMElementList& list) const
{
    int count = 0;
    CollectSelected(QModelIndex(), list, count);
    return count;
}

QModelIndex CMTreeCtrl::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid()) {
        if (row >= static_cast<int>(m_roots.size()))
            return QModelIndex();
        return createIndex(row, 0, m_roots[static_cast<std::size_t>(row)]);
    }
    CMElement* child = ElementOf(parent)->GetChild(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex CMTreeCtrl::parent(const QModelIndex& child) const
{
    CMElement* e = ElementOf(child);
    if (!e || RootRow(e) >= 0)
        return QModelIndex();
    return IndexOf(e->GetOwner());
}

int CMTreeCtrl::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_roots.size());
    if (parent.column() != 0)
        return 0;
    return ElementOf(parent)->GetChildCount();
}

int CMTreeCtrl::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant CMTreeCtrl::data(const QModelIndex& index, int role) const
{
    CMElement* e = ElementOf(index);
    if (!e)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return e->GetName();
    case KindRole:
        return e->GetKind();
    case ElementRole:
        return QVariant::fromValue(reinterpret_cast<quintptr>(e));
    default:
        return QVariant();
    }
}
