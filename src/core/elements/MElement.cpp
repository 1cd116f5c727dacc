/*
 * Keeps a tree of elements in which an element owns the children in its list and each child points
 * back to its owner. Changes go through the child list, which announces them before and after so
 * that views can follow. Serialize writes and reads a subtree recursively, and Duplicate and the
 * stored bytes build on it by passing a subtree through an archive in memory. Finds collect into a
 * CMElementList, which holds plain pointers and deletes elements only when Clear is told to. An
 * element can name an owner that does not list it yet, so several methods check both.
 */
#include "core/elements/MElement.h"
#include "core/elements/ElementLifetime.h"

#include "platform/Archive.h"
#include "platform/LoggedAsserts.h"
#include "platform/Progress.h"

#include <QBuffer>
#include <utility>

#include <algorithm>
#include <memory>

IMPLEMENT_SERIAL(CMElement, CObject, 1)

UINT CMElement::sm_messageID = 0;

namespace {

// Compares whole names by character code, not by the rules of a locale; a part of a name does not
// match.
bool SameName(const QString& a, const QString& b, BOOL matchCase)
{
    return QString::compare(a, b, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

} // namespace

// CChildList

int CChildList::IndexOf(const CMElement* child) const
{
    auto it = std::find(m_items.begin(), m_items.end(), child);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// The index must lie in 0..Count(), which InsertChild ensures. Listeners hear Coming while the
// list is still the old one and Came once it holds the child.
void CChildList::Insert(int index, CMElement* child)
{
    AnnounceChildListChange(m_parent, ChildListChange::Coming, index, index);
    m_items.insert(m_items.begin() + index, child);
    AnnounceChildListChange(m_parent, ChildListChange::Came, index, index);
}

// The index must be valid. The child is still in its row when Going is told; afterwards the caller
// is responsible for it, and its owner pointer is unchanged.
CMElement* CChildList::Take(int index)
{
    AnnounceChildListChange(m_parent, ChildListChange::Going, index, index);
    CMElement* child = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    AnnounceChildListChange(m_parent, ChildListChange::Went, index, index);
    return child;
}

std::vector<CMElement*> CChildList::TakeAll()
{
    std::vector<CMElement*> taken;
    if (m_items.empty())
        return taken;
    // Taken before the swap empties the list: three children are told as rows 0..2. The early
    // return above keeps an empty list from announcing 0..-1.
    const int last = Count() - 1;
    AnnounceChildListChange(m_parent, ChildListChange::Going, 0, last);
    taken.swap(m_items);
    AnnounceChildListChange(m_parent, ChildListChange::Went, 0, last);
    return taken;
}

// CMElement

CMElement::CMElement() = default;

CMElement::CMElement(const QString& name, CMElement* owner, int kind) : m_name(name), m_pOwner(owner), m_kind(kind) {}

// Derived parts are already destroyed here, so listeners may compare the pointer but not use it as
// its derived class. The children are still listed during the announcement.
CMElement::~CMElement()
{
    AnnounceElementGoing(this);
    RemoveAll(TRUE);
}

// Changes the pointer only and adds the element to no list. An element that its present owner does
// not list may change owner freely.
void CMElement::SetOwner(CMElement* owner)
{
    if (owner != m_pOwner && m_pOwner && m_pOwner->GetChildIndex(this) >= 0) {
        LogBrokenRule("an element its owner lists as a child was given another owner (it keeps its owner)");
        return;
    }
    m_pOwner = owner;
}

CMElement* CMElement::GetRoot()
{
    CMElement* e = this;
    while (e->m_pOwner)
        e = e->m_pOwner;
    return e;
}

int CMElement::AddChild(CMElement* child)
{
    return InsertChild(GetChildCount(), child);
}

// Returns the row used, or -1 for a null child. With three children, an index of -1 or 7 becomes
// 3, the end. The child must not be in another element's list, since that list is not touched
// here.
int CMElement::InsertChild(int index, CMElement* child)
{
    if (!child)
        return -1;
    if (index < 0 || index > GetChildCount())
        index = GetChildCount();
    child->m_pOwner = this;
    m_children.Insert(index, child);
    return index;
}

CMElement* CMElement::GetChild(int i) const
{
    if (i < 0 || i >= GetChildCount())
        return nullptr;
    return m_children.At(i);
}

int CMElement::GetChildIndex(const CMElement* child) const
{
    return m_children.IndexOf(child);
}

// Counts everything below the element but not the element itself: two children, one with three of
// its own, give (1 + 3) + (1 + 0) = 5.
int CMElement::GetAllChildCount() const
{
    int n = 0;
    for (const CMElement* c : m_children)
        n += 1 + c->GetAllChildCount();
    return n;
}

// Owner and children are left out; Duplicate sets them itself.
void CMElement::CopyFrom(const CMElement& source)
{
    m_name = source.m_name;
    m_kind = source.m_kind;
}

namespace {
// No progress message is sent for the elements written while one lives.
class NoElementMessages {
public:
    // Nested ones work: the inner saves 0 and puts 0 back, and the outer restores the real number,
    // also when an exception ends the writing.
    NoElementMessages() : m_messageID(std::exchange(CMElement::sm_messageID, 0)) {}
    ~NoElementMessages() { CMElement::sm_messageID = m_messageID; }
    NoElementMessages(const NoElementMessages&) = delete;
    NoElementMessages& operator=(const NoElementMessages&) = delete;

private:
    UINT m_messageID;
};
} // namespace

QByteArray CMElement::WriteStoredBytes() const
{
    const NoElementMessages quiet;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    CArchive ar(&out, CArchive::store);
    ar.WriteObject(this);
    ar.Close();
    return bytes;
}

// A failed write gives an empty array, which FromStoredBytes answers with null.
QByteArray CMElement::StoredBytes() const
{
    try {
        return WriteStoredBytes();
    } catch (...) {
        return QByteArray();
    }
}

// The caller owns the result, which has no owner. Only archive exceptions become null; others pass
// through.
CMElement* CMElement::FromStoredBytes(QByteArray bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    const NoElementMessages quiet;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    try {
        CArchive ar(&in, CArchive::load);
        std::unique_ptr<CMElement> read = ar.ReadOwned<CMElement>();
        if (read)
            read->m_pOwner = nullptr;
        return read.release();
    } catch (const CArchiveException&) {
        return nullptr;
    }
}

// The copy names newOwner as its owner but is not in its child list; the caller must add it. Null
// when the class cannot create objects.
CMElement* CMElement::Duplicate(CMElement* newOwner) const
{
    const CRuntimeClass* cls = GetRuntimeClass();
    if (!cls->m_pfnCreateObject)
        return nullptr;
    if (cls->IsSerializable()) {
        // Every field of every class in the subtree is copied by writing the
        // subtree to memory and reading it back.
        QByteArray bytes = WriteStoredBytes();
        std::unique_ptr<CMElement> copy;
        {
            const NoElementMessages quiet;
            QBuffer in(&bytes);
            in.open(QIODevice::ReadOnly);
            CArchive ar(&in, CArchive::load);
            copy = ar.ReadOwned<CMElement>();
        }
        if (copy)
            copy->m_pOwner = newOwner;
        return copy.release();
    }
    // Held as a CObject until the cast succeeds, so an object of another type is freed on return.
    std::unique_ptr<CObject> made(cls->CreateObject());
    auto* element = dynamic_cast<CMElement*>(made.get());
    if (!element)
        return nullptr;
    made.release();
    std::unique_ptr<CMElement> copy(element);
    copy->CopyFrom(*this);
    copy->m_pOwner = newOwner;
    // A child that cannot be duplicated is left out, and the copy goes on without it.
    for (const CMElement* c : m_children) {
        if (CMElement* d = c->Duplicate(copy.get()))
            copy->AddChild(d);
    }
    return copy.release();
}

// Goes depth first and never tests the element itself. If A's child A1 and A's later sibling B
// both match, a recursive search returns A1 and a flat one B.
template <class Pred>
CMElement* CMElement::FindFirst(const Pred& pred, BOOL recursive) const
{
    for (CMElement* c : m_children) {
        if (pred(*c))
            return c;
        if (recursive) {
            if (CMElement* f = c->FindFirst(pred, recursive))
                return f;
        }
    }
    return nullptr;
}

// Adds to what the list already holds and returns only this call's finds: two entries and three
// matches give 3, with five in the list.
template <class Pred>
int CMElement::FindAll(const Pred& pred, CMElementList& list, BOOL recursive) const
{
    int n = 0;
    for (CMElement* c : m_children) {
        if (pred(*c)) {
            list.Add(c);
            ++n;
        }
        if (recursive)
            n += c->FindAll(pred, list, recursive);
    }
    return n;
}

// Elements of derived classes match too.
CMElement* CMElement::FindOne(const CRuntimeClass* cls, BOOL recursive) const
{
    if (!cls)
        return nullptr;
    return FindFirst([cls](const CMElement& e) { return e.IsKindOf(cls); }, recursive);
}

// Kind numbers repeat: 2 matches an eta matrix, a data set and a microphone alike, so start where
// only the wanted meaning occurs.
CMElement* CMElement::FindOne(int kind, BOOL recursive) const
{
    return FindFirst([kind](const CMElement& e) { return e.m_kind == kind; }, recursive);
}

CMElement* CMElement::FindOne(const QString& name, BOOL recursive, BOOL matchCase) const
{
    return FindFirst([&](const CMElement& e) { return SameName(e.m_name, name, matchCase); }, recursive);
}

int CMElement::Find(const CRuntimeClass* cls, CMElementList& list, BOOL recursive) const
{
    if (!cls)
        return 0;
    return FindAll([cls](const CMElement& e) { return e.IsKindOf(cls); }, list, recursive);
}

int CMElement::Find(int kind, CMElementList& list, BOOL recursive) const
{
    return FindAll([kind](const CMElement& e) { return e.m_kind == kind; }, list, recursive);
}

int CMElement::Find(const QString& name, CMElementList& list, BOOL recursive, BOOL matchCase) const
{
    return FindAll([&](const CMElement& e) { return SameName(e.m_name, name, matchCase); }, list, recursive);
}

BOOL CMElement::DeleteChild(CMElement* child, BOOL del)
{
    const int i = GetChildIndex(child);
    if (i < 0)
        return FALSE;
    return DeleteChild(i, del);
}

BOOL CMElement::DeleteChild(int index, BOOL del)
{
    if (index < 0 || index >= GetChildCount())
        return FALSE;
    CMElement* c = m_children.Take(index);
    // A deleted child keeps its owner pointer, so IsShown finds an owner that no longer lists it
    // and answers false.
    if (!del && c->m_pOwner == this)
        c->m_pOwner = nullptr;
    // Deleted once out of the list and told so: what its own children's
    // going tells is of an element no longer shown.
    if (del)
        delete c;
    return TRUE;
}

// The list is emptied before the first child is deleted, so nothing a destructor sets off can
// disturb this loop.
void CMElement::RemoveAll(BOOL del)
{
    for (CMElement* c : m_children.TakeAll()) {
        if (del)
            delete c;
        else if (c->m_pOwner == this)
            c->m_pOwner = nullptr;
    }
}

// Loading must read name, kind, count and children in the order they are stored.
void CMElement::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (sm_messageID != 0)
            HandleProgressMessage(Progress(), sm_messageID, 0, 0);
        ar << m_name;
        ar << static_cast<std::int32_t>(m_kind);
        ar.WriteCount(static_cast<DWORD>(m_children.Count()));
        for (const CMElement* c : m_children)
            ar.WriteObject(c);
        return;
    }
    QString name;
    std::int32_t kind = 0;
    ar >> name >> kind;
    // Every child takes at least a two-byte tag.
    const DWORD n = ar.ReadCount(2);
    // Removed only after the header was read: a failure before this leaves name, kind and children
    // as they were.
    RemoveAll(TRUE);
    m_name = name;
    m_kind = kind;
    for (DWORD i = 0; i < n; ++i)
        AddChild(ReadOwnedElement(ar));
}

// Relies on Fail not returning, as the lines after it use the element. A null cls accepts any
// element class.
CMElement* CMElement::ReadOwnedElement(CArchive& ar, const CRuntimeClass* cls, bool allowEmpty)
{
    auto* ob = ar.ReadObject(cls ? cls : RUNTIME_CLASS(CMElement));
    if (!ob && allowEmpty)
        return nullptr;
    auto* e = dynamic_cast<CMElement*>(ob);
    if (!e)
        ar.Fail(CArchiveException::badIndex, QStringLiteral("An element has an empty entry"));
    if (e->m_pOwner)
        ar.Fail(CArchiveException::badIndex, QStringLiteral("An element appears twice in the element tree"));
    // The archive refuses an element that another reader owns already, and
    // one whose reading has not finished (this element or one above it).
    ar.ClaimOwnership(e);
    // Set before any AddChild, so a second reference to this element in the data is caught by the
    // owner check above.
    e->m_pOwner = this;
    return e;
}

// CMElementList

int CMElementList::Add(CMElement* element)
{
    m_items.push_back(element);
    return static_cast<int>(m_items.size()) - 1;
}

// Returns the new size, not an index as Add does. Appending a list to itself needs the copy,
// because growing the vector invalidates its own iterators; three entries become six.
int CMElementList::Append(const CMElementList& other)
{
    if (&other == this) {
        std::vector<CMElement*> copy = m_items;
        m_items.insert(m_items.end(), copy.begin(), copy.end());
    } else {
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    }
    return GetSize();
}

// Throws std::out_of_range for a bad index, negative ones included, where At returns null.
CMElement* CMElementList::operator[](int i) const
{
    return m_items.at(static_cast<std::size_t>(i));
}

CMElement* CMElementList::At(int i) const
{
    if (i < 0 || i >= GetSize())
        return nullptr;
    return m_items[static_cast<std::size_t>(i)];
}

int CMElementList::Index(const CMElement* element) const
{
    auto it = std::find(m_items.begin(), m_items.end(), element);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// Removes the first occurrence only; an element not listed gives -1, which the other Remove
// refuses.
BOOL CMElementList::Remove(CMElement* element)
{
    return Remove(Index(element));
}

BOOL CMElementList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return FALSE;
    m_items.erase(m_items.begin() + index);
    return TRUE;
}

// With del, every listed pointer must still be alive. For P, its child C and P again, duplicates
// shrink to P and C, C is passed over, and deleting P deletes C.
void CMElementList::Clear(BOOL del)
{
    std::vector<CMElement*> items;
    items.swap(m_items);
    if (!del)
        return;
    // An element listed twice is deleted once; one below another listed
    // element goes with that element; the rest leave their owners first.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    auto listed = [&items](const CMElement* e) { return std::binary_search(items.begin(), items.end(), e); };
    // All owner chains are walked before the first delete; mixed together, a walk could pass
    // through an element already gone.
    std::vector<CMElement*> tops;
    for (CMElement* e : items) {
        if (!e)
            continue;
        bool below = false;
        for (const CMElement* o = e->GetOwner(); o && !below; o = o->GetOwner())
            below = listed(o);
        if (!below)
            tops.push_back(e);
    }
    for (CMElement* e : tops) {
        if (CMElement* owner = e->GetOwner())
            owner->DeleteChild(e, FALSE);
        delete e;
    }
}
