#pragma once
// Text files of order-tracking power contributions, one section per engine
// order, each a table of levels over RPM:
//  - COTCavPcCreator, on the power contributions into a target cavity: per
//    order the share of each contributing subsystem in the cavity's SPL, in
//    dB ("AREA [dB]") and in percent ("AREA [%]"), and the SPL that the
//    power each contributor puts into the cavity would give alone, with
//    their total ("LINE [dB]");
//  - COTInPcCreator, on an SPL by single input: per order the SPL at the
//    target due to each input with their total (variant 1), or grouped into
//    structure-borne ("ST") and airborne ("AC") inputs (variant 2).
//
// File form (lines end with CR LF): a block title line, then per order a
// section: "TYPE:<type>, ORDER:<zero-based order index>" and a tab and the
// title per column, one line per RPM ("%g", then a tab and "%.2f" per
// column), and an empty line. A cell that has no value (no band holds the
// order frequency, the contributor or input is absent at that RPM, or the
// level cannot be formed) is written "----" and adds nothing to a total.
// A file is written to a temporary file that replaces the named one when
// complete: a file that cannot be written leaves the old one as it was.
#include "platform/Object.h"
#include "platform/Types.h"

#include <QString>
#include <memory>
#include <vector>

class CStdioFile;
class CZuOTFunc;
class CZuOTMultiVecFunc;
class CZuOTPcFunc;
class CZuOTResultData;
class CZuRpmSelFunc;

namespace OTPcIds {
constexpr UINT TotalTitle = 6165;
} // namespace OTPcIds

// One column of a section.
class COTData : public CObject {
public:
    COTData(const QString& name, BYTE type, short order) : m_name(name), m_type(type), m_order(order) {}

    BYTE GetType() const { return m_type; }
    void SetType(BYTE type) { m_type = type; }
    short GetOrder() const { return m_order; }
    void SetOrder(short order) { m_order = order; }
    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // The function whose RPM values are the rows (not owned).
    CZuRpmSelFunc* GetSource() const { return m_pSource; }
    void SetSource(CZuRpmSelFunc* source) { m_pSource = source; }

    // Resizes the values (new values 0.0).
    void SetSize(int n);
    // Resizes when n > 0, then sets every value.
    void Fill(double value, int n);
    void SetValue(int i, double value);
    // 0.0 out of range.
    double GetValue(int i) const;
    int GetSize() const { return static_cast<int>(m_values.size()); }

private:
    QString m_name;
    BYTE m_type;
    short m_order;
    CZuRpmSelFunc* m_pSource = nullptr;
    std::vector<double> m_values;
};

// The columns of a section, in column order (owned).
class COTDataList {
public:
    void Add(COTData* column) { m_columns.emplace_back(column); }
    int GetSize() const { return static_cast<int>(m_columns.size()); }
    COTData* operator[](int i) const { return m_columns.at(static_cast<std::size_t>(i)).get(); }
    void Clear() { m_columns.clear(); }

private:
    std::vector<std::unique_ptr<COTData>> m_columns;
};

class COTCavPcCreator : public CObject {
public:
    // The power contributions into the target cavity (not owned).
    void SetSource(CZuOTPcFunc* source) { m_pSource = source; }
    // Writes the blocks "AREA [dB]", "AREA [%]" and "LINE [dB]", each with
    // the sections of types 1, 2 and 3 of every order of the analysis
    // project; "Faile to open file." (the file and the system's reason
    // below it) and FALSE when the file cannot be opened, the write error
    // and FALSE when it cannot be written.
    BOOL WriteTextFile(const QString& path);
    // Makes the columns of one section of type 1 (share of the SPL in dB),
    // 2 (share in percent) or 3 (levels of the contributors' powers alone
    // and their total) for the order at that index; FALSE without a target,
    // its order-tracking result data, its SPL (calculated when the result
    // data lacks it), contributors or with another type.
    BOOL CreateSection(int type, int orderIndex);
    const COTDataList& GetColumns() const { return m_columns; }

private:
    bool CollectContributors(int orderIndex, std::vector<QString>& names) const;
    BOOL CreateAreaSection(int type, int orderIndex);
    BOOL CreateLineSection(int orderIndex);

    QString m_strTarget;
    CZuOTResultData* m_pResultData = nullptr;
    CZuOTPcFunc* m_pSource = nullptr;
    CZuOTFunc* m_pSpl = nullptr;
    COTDataList m_columns;
};

class COTInPcCreator : public CObject {
public:
    // The SPL by single input (not owned).
    void SetSource(CZuOTMultiVecFunc* source) { m_pSource = source; }
    // Writes the block "LINE [dB]" with the sections of the variant for
    // every order of the analysis project; "Faile to open file." (the file
    // and the system's reason below it) and FALSE when the file cannot be
    // opened, the write error and FALSE when it cannot be written.
    BOOL WriteTextFile(int variant, const QString& path);
    // Makes the columns of one section: variant 1 a column per input and
    // the total, variant 2 the structure-borne and airborne sums and the
    // total; FALSE without a target or inputs, or with another variant.
    BOOL CreateSection(int variant, int orderIndex);
    const COTDataList& GetColumns() const { return m_columns; }

private:
    QString m_strTarget;
    CZuOTMultiVecFunc* m_pSource = nullptr;
    COTDataList m_columns;
};
