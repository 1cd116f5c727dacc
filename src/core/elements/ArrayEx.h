#pragma once
// A growable typed array with a count-prefixed Serialize: a count, then the
// elements. Plain values (numbers, plain structs) are written as raw
// little-endian bytes; class elements (nested arrays, records with a
// Serialize member) each serialise themselves in place.
#include "platform/Archive.h"
#include "platform/Types.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace zu_detail {
template <class T>
concept SerializableInPlace = requires(T& t, CArchive& ar) { t.Serialize(ar); };
} // namespace zu_detail

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArrayEx {
public:
    using value_type = TYPE;

    CArrayEx() = default;
    CArrayEx(std::initializer_list<TYPE> values) : m_data(values) {}
    virtual ~CArrayEx() = default;
    CArrayEx(const CArrayEx&) = default;
    CArrayEx& operator=(const CArrayEx&) = default;
    CArrayEx(CArrayEx&&) noexcept = default;
    CArrayEx& operator=(CArrayEx&&) noexcept = default;

    bool operator==(const CArrayEx& other) const
        requires std::equality_comparable<TYPE>
    {
        return m_data == other.m_data;
    }

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_data.empty(); }
    // Grows with default values or shrinks to n elements (n < 0 counts as 0).
    void SetSize(int n) { m_data.resize(n < 0 ? 0u : static_cast<std::size_t>(n)); }
    void RemoveAll() { m_data.clear(); }

    // Checked access: an index out of range throws std::out_of_range.
    const TYPE& GetAt(int i) const { return m_data.at(Index(i)); }
    TYPE& ElementAt(int i) { return m_data.at(Index(i)); }
    void SetAt(int i, ARG_TYPE v) { m_data.at(Index(i)) = v; }
    const TYPE& operator[](int i) const { return m_data.at(Index(i)); }
    TYPE& operator[](int i) { return m_data.at(Index(i)); }

    // Sets the element at i, growing the array when i is past its end.
    void SetAtGrow(int i, ARG_TYPE v)
    {
        if (i < 0)
            throw std::out_of_range("CArrayEx::SetAtGrow");
        if (Index(i) >= m_data.size())
            m_data.resize(Index(i) + 1);
        m_data[Index(i)] = v;
    }
    // Appends; gives the new element's index.
    int Add(ARG_TYPE v)
    {
        m_data.push_back(v);
        return GetSize() - 1;
    }
    // Appends the other array; gives the index of its first element here.
    int Append(const CArrayEx& other)
    {
        const int first = GetSize();
        if (&other == this) {
            std::vector<TYPE> copy = m_data;
            m_data.insert(m_data.end(), copy.begin(), copy.end());
        } else {
            m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        }
        return first;
    }
    void Copy(const CArrayEx& other) { m_data = other.m_data; }
    // Inserts count copies of v before i (0 <= i <= size).
    void InsertAt(int i, ARG_TYPE v, int count = 1)
    {
        if (i < 0 || i > GetSize() || count < 0)
            throw std::out_of_range("CArrayEx::InsertAt");
        m_data.insert(m_data.begin() + i, static_cast<std::size_t>(count), v);
    }
    // Removes count elements from i; the range must be inside the array.
    void RemoveAt(int i, int count = 1)
    {
        if (i < 0 || count < 0 || i + count > GetSize())
            throw std::out_of_range("CArrayEx::RemoveAt");
        m_data.erase(m_data.begin() + i, m_data.begin() + i + count);
    }
    // The index of the first element equal to v, or -1.
    int Find(ARG_TYPE v) const
        requires std::equality_comparable<TYPE>
    {
        auto it = std::find(m_data.begin(), m_data.end(), v);
        return it == m_data.end() ? -1 : static_cast<int>(it - m_data.begin());
    }

    TYPE* GetData() { return m_data.data(); }
    const TYPE* GetData() const { return m_data.data(); }
    std::vector<TYPE>& Vector() { return m_data; }
    const std::vector<TYPE>& Vector() const { return m_data; }
    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

    // A count (WORD, or 0xFFFF and a DWORD), then the elements.
    virtual void Serialize(CArchive& ar)
    {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD>(m_data.size()));
            if constexpr (zu_detail::SerializableInPlace<TYPE>) {
                for (TYPE& e : m_data)
                    e.Serialize(ar);
            } else {
                static_assert(std::is_trivially_copyable_v<TYPE>, "CArrayEx elements are plain values or serialise themselves");
                if (!m_data.empty())
                    ar.Write(m_data.data(), static_cast<qint64>(m_data.size() * sizeof(TYPE)));
            }
            return;
        }
        if constexpr (zu_detail::SerializableInPlace<TYPE>) {
            // Elements are read one by one, so memory grows only with data
            // that is really there.
            const DWORD n = ar.ReadCount(1);
            std::vector<TYPE> read;
            for (DWORD i = 0; i < n; ++i) {
                TYPE e{};
                e.Serialize(ar);
                read.push_back(std::move(e));
            }
            m_data.swap(read);
        } else {
            const DWORD n = ar.ReadCount(sizeof(TYPE));
            std::vector<TYPE> read(n);
            if (n)
                ar.Read(read.data(), static_cast<qint64>(n * sizeof(TYPE)));
            m_data.swap(read);
        }
    }

private:
    static std::size_t Index(int i)
    {
        if (i < 0)
            throw std::out_of_range("CArrayEx index");
        return static_cast<std::size_t>(i);
    }

    std::vector<TYPE> m_data;
};
