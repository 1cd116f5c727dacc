#pragma once
// A unit list: the text of the acquisition unit at each slot (0 to 31) and
// chain position (0 to 3) of one acquisition system.
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <array>
#include <vector>

class CArchive;

class CTLXOmraList : public CObject {
    DECLARE_SERIAL(CTLXOmraList)
public:
    static constexpr int kSlots = 32;
    static constexpr int kPositions = 4;

    explicit CTLXOmraList(int systemNo = 0) : m_nSystemNo(systemNo) {}
    ~CTLXOmraList() override = default;

    // FALSE when slot or position is out of range.
    BOOL SetText(int slot, int position, const QString& text);
    // Empty when out of range.
    QString GetText(int slot, int position) const;
    int GetSystemNo() const { return m_nSystemNo; }
    void SetSystemNo(int n) { m_nSystemNo = n; }

    // Rows (32), columns (4), the texts slot by slot, the system number.
    void Serialize(CArchive& ar) override;

private:
    std::array<QString, kSlots * kPositions> m_texts;
    int m_nSystemNo = 0;
};

// The unit lists of a root project, in order (not owned by the array).
using CTLXOmraListArray = std::vector<CTLXOmraList*>;
