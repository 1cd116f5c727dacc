#pragma once
// The element tree: every object of a project is a named element of a kind
// number (core/elements/ElementKinds.h), owned by its parent, holding its
// children in insertion order.
#include "core/elements/ElementKinds.h"
#include "platform/Object.h"

#include <QString>
#include <vector>

class CArchive;
class CMElement;
class CMElementList;

// An element's children. The list is changed only through its mutators,
// and each tells every child-list listener the change
// (core/elements/ElementLifetime.h) before and after it is made: no member
// or friend of the element can change the list unheard.
class CChildList {
public:
    explicit CChildList(CMElement* parent) : m_parent(parent) {}
    CChildList(const CChildList&) = delete;
    CChildList& operator=(const CChildList&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // The child at i (i must be in range), and the index of a child (-1).
    CMElement* At(int i) const { return m_items[static_cast<std::size_t>(i)]; }
    int IndexOf(const CMElement* child) const;
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }

    // Puts the child at the index (0 to Count()).
    void Insert(int index, CMElement* child);
    // Takes the child at the index (in range) out of the list and gives it.
    CMElement* Take(int index);
    // Takes every child out and gives them in order.
    std::vector<CMElement*> TakeAll();

private:
    CMElement* const m_parent;
    std::vector<CMElement*> m_items;
};

class CMElement : public CObject {
    DECLARE_SERIAL(CMElement)
public:
    CMElement();
    CMElement(const QString& name, CMElement* owner, int kind);
    // Announces that it goes (core/elements/ElementLifetime.h), then
    // deletes the children it owns.
    ~CMElement() override;
    CMElement(const CMElement&) = delete;
    CMElement& operator=(const CMElement&) = delete;

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    CMElement* GetOwner() const { return m_pOwner; }
    // Sets the owner of an element that no element lists as its child (an
    // entry of a class's own list, an element read or made aside). An
    // element in its owner's child list keeps that owner: it leaves the
    // list through DeleteChild first (else the owner would not show it
    // where it lists it); a try is logged as a broken rule.
    void SetOwner(CMElement* owner);
    CMElement* GetParent() const { return m_pOwner; }
    void SetParent(CMElement* owner) { SetOwner(owner); }
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    // The topmost owner (this element when it has none).
    CMElement* GetRoot();

    // Children in insertion order. AddChild appends, takes ownership and
    // makes this element the child's owner; it gives the child's index.
    int AddChild(CMElement* child);
    // Puts the child at that index (appended past the end), takes ownership
    // and makes this element its owner; gives the child's index.
    int InsertChild(int index, CMElement* child);
    int GetChildCount() const { return m_children.Count(); }
    // The child at i, or null when i is out of range.
    CMElement* GetChild(int i) const;
    // The index of that direct child, or -1.
    int GetChildIndex(const CMElement* child) const;
    // The number of all descendants (children, their children, ...).
    int GetAllChildCount() const;

    // A deep copy of this element and its descendants, owned by newOwner
    // (which is not told: the caller adds it where it belongs). A serialisable
    // class is copied through an archive in memory, so every class's own
    // fields come along; other creatable classes copy through CopyFrom. Null
    // for a class that cannot be created.
    virtual CMElement* Duplicate(CMElement* newOwner = nullptr) const;
    // The bytes a save writes of the element and its subtree (no message
    // is sent while they are made); empty when it cannot be written. The
    // one form of these bytes: every comparison of an element's stored
    // form and every copy through an archive takes them from here.
    QByteArray StoredBytes() const;
    // A new element (with its subtree, no owner) read back from what
    // StoredBytes gave; null for bytes that do not read as an element.
    static CMElement* FromStoredBytes(QByteArray bytes);

    // The first match in tree order (an element, then its descendants, then
    // its next sibling), or null. recursive = FALSE looks at direct children only.
    virtual CMElement* FindOne(const CRuntimeClass* cls, BOOL recursive = TRUE) const;
    virtual CMElement* FindOne(int kind, BOOL recursive = TRUE) const;
    virtual CMElement* FindOne(const QString& name, BOOL recursive = TRUE, BOOL matchCase = TRUE) const;
    CMElement* FindOne(const char* name, BOOL recursive = TRUE, BOOL matchCase = TRUE) const
    {
        return FindOne(QString::fromUtf8(name), recursive, matchCase);
    }
    // The direct child of that name, or null.
    CMElement* FindOneChild(const QString& name, BOOL matchCase = TRUE) const
    {
        return FindOne(name, FALSE, matchCase);
    }
    // Every match in tree order, appended to list; gives the number found.
    virtual int Find(const CRuntimeClass* cls, CMElementList& list, BOOL recursive = TRUE) const;
    virtual int Find(int kind, CMElementList& list, BOOL recursive = TRUE) const;
    virtual int Find(const QString& name, CMElementList& list, BOOL recursive = TRUE, BOOL matchCase = TRUE) const;

    // Takes a direct child out of the list; deletes it when del is non-zero.
    // False when it is not a child of this element (or the index is out of range).
    virtual BOOL DeleteChild(CMElement* child, BOOL del = TRUE);
    virtual BOOL DeleteChild(int index, BOOL del = TRUE);
    // Empties the child list; deletes the children when del is non-zero.
    virtual void RemoveAll(BOOL del = TRUE);

    // Name, kind, then the children as objects. A loading element takes the
    // children it reads; it refuses a child that is already in a tree.
    void Serialize(CArchive& ar) override;

    // While non-zero, this progress message is handled once per element
    // written to an archive.
    static UINT sm_messageID;

protected:
    // Reads one element that this element will own (a child, or an entry of
    // a class's own list), claims it from the archive and makes this element
    // its owner. Throws an archive exception for an empty entry (unless
    // allowEmpty, when it returns null), an element of another class, or one
    // that already has an owner or is being read above (a damaged file that
    // names one element twice or makes a cycle).
    CMElement* ReadOwnedElement(CArchive& ar, const CRuntimeClass* cls = nullptr, bool allowEmpty = false);

    // Copies this class's own fields into a fresh element of the same class
    // (classes that are not serialisable); Duplicate then copies the
    // children. Overrides call the base.
    virtual void CopyFrom(const CMElement& source);

private:
    // StoredBytes, throwing what the archive throws.
    QByteArray WriteStoredBytes() const;
    template <class Pred>
    CMElement* FindFirst(const Pred& pred, BOOL recursive) const;
    template <class Pred>
    int FindAll(const Pred& pred, CMElementList& list, BOOL recursive) const;

    QString m_name;
    CMElement* m_pOwner = nullptr;
    int m_kind = -1;
    CChildList m_children{this};
};

// A list of elements that it does not own.
class CMElementList {
public:
    CMElementList() = default;

    // Appends and gives the new index.
    int Add(CMElement* element);
    // Appends every element of the other list; gives the new size.
    int Append(const CMElementList& other);
    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // The element at i (i must be in range).
    CMElement* operator[](int i) const;
    // The element at i, or null when i is out of range.
    CMElement* At(int i) const;
    // The index of that element, or -1.
    int Index(const CMElement* element) const;
    // Takes the element (or the one at that index) out; false when absent.
    BOOL Remove(CMElement* element);
    BOOL Remove(int index);
    // Empties the list; deletes the elements when del is non-zero.
    void Clear(BOOL del = FALSE);

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<CMElement*> m_items;
};
