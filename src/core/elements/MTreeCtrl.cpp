#include "core/elements/MTreeCtrl.h"

#include <algorithm>

CMTreeCtrl::CMTreeCtrl(QObject* parent) : QAbstractItemModel(parent), m_selection(new QItemSelectionModel(this, this)) {}

CMTreeCtrl::~CMTreeCtrl() = default;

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
    endInsertRows();
    return index(row, 0);
}

QModelIndex CMTreeCtrl::AddElement(CMElement* element)
{
    if (!element || !element->GetOwner())
        return QModelIndex();
    CMElement* owner = element->GetOwner();
    const QModelIndex parentIndex = IndexOf(owner);
    if (!parentIndex.isValid())
        return QModelIndex();
    int row = owner->GetChildIndex(element);
    auto reported = m_reported.find(owner);
    const bool known = reported != m_reported.end();
    if (row >= 0 && known && reported->second == owner->GetChildCount()) {
        // The views know this element already: only its text may have changed.
        const QModelIndex idx = index(row, 0, parentIndex);
        emit dataChanged(idx, idx);
        return idx;
    }
    if (row >= 0 && known && reported->second != owner->GetChildCount() - 1) {
        // More than this element changed before the model was told.
        beginResetModel();
        m_reported.clear();
        endResetModel();
        return IndexOf(element);
    }
    // The element is put at its place (appended when it is no child yet)
    // while the views are told, so that they never see a child list that
    // differs from what they were told.
    if (row >= 0)
        owner->DeleteChild(row, FALSE);
    else
        row = owner->GetChildCount();
    beginInsertRows(parentIndex, row, row);
    owner->InsertChild(row, element);
    endInsertRows();
    if (auto it = m_reported.find(owner); it != m_reported.end())
        it->second = owner->GetChildCount();
    return index(row, 0, parentIndex);
}

bool CMTreeCtrl::RemoveElement(CMElement* element, BOOL del)
{
    const QModelIndex idx = IndexOf(element);
    if (!idx.isValid())
        return false;
    beginRemoveRows(idx.parent(), idx.row(), idx.row());
    ForgetReported(element);
    CMElement* owner = element->GetOwner();
    const int root = RootRow(element);
    if (root >= 0) {
        m_roots.erase(m_roots.begin() + root);
        if (del) {
            if (CMElement* owner = element->GetOwner())
                owner->DeleteChild(element, TRUE);
            else
                delete element;
        }
    } else {
        owner->DeleteChild(element, del);
    }
    endRemoveRows();
    if (owner && root < 0) {
        if (auto it = m_reported.find(owner); it != m_reported.end())
            it->second = owner->GetChildCount();
    }
    return true;
}

bool CMTreeCtrl::DetachElement(CMElement* element)
{
    CMElement* owner = element ? element->GetOwner() : nullptr;
    const int place = owner ? owner->GetChildIndex(element) : -1;
    const QModelIndex idx = IndexOf(element);
    const bool shownAsChild = place >= 0 && idx.isValid() && idx.parent().isValid();
    if (!RemoveElement(element, FALSE))
        return false;
    // The views no longer show the item; the element goes back to its place
    // among its siblings, where its owner will find it to delete it.
    if (shownAsChild)
        owner->InsertChild(place, element);
    return true;
}

void CMTreeCtrl::RemoveAllRootElements()
{
    beginResetModel();
    m_roots.clear();
    m_reported.clear();
    endResetModel();
}

void CMTreeCtrl::ForgetReported(const CMElement* element)
{
    m_reported.erase(element);
    for (int i = 0; i < element->GetChildCount(); ++i)
        ForgetReported(element->GetChild(i));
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
    const CMElement* e = ElementOf(parent);
    const int n = e->GetChildCount();
    m_reported[e] = n;
    return n;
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
