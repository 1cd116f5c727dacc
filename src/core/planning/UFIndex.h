#pragma once
// Index records of universal-file datasets: where a dataset lies (CUFIndex),
// the parsed header of a dataset 58 (CUF58Index) and the import's reading of
// its two free-text ID lines (CHALVUFIndex).
#include "platform/Object.h"
#include "platform/Time.h"
#include "platform/Types.h"

#include <QString>

#include <cstdint>
#include <string_view>

class CArchive;
class CUFTextFile;

// The index of one dataset: its type, the file it lies in and the position
// right after its type line.
class CUFIndex : public CObject {
    DECLARE_DYNAMIC(CUFIndex)
public:
    explicit CUFIndex(int datasetType = 0) : m_nDatasetType(datasetType) {}

    // Reads the dataset's header from the open file, which stands at the
    // first line after the type line. TRUE when it was read and parsed.
    virtual BOOL ReadHeader(CUFTextFile& file) = 0;

    // Writes or reads the dataset type, the file path and the position. The
    // archive keeps the position in 32 bits: storing one of 2^31 or more
    // throws an archive exception.
    void Serialize(CArchive& ar) override;

    int GetDatasetType() const { return m_nDatasetType; }
    const QString& GetFilePath() const { return m_strFilePath; }
    void SetFilePath(const QString& path) { m_strFilePath = path; }
    qint64 GetPosition() const { return m_nPosition; }
    void SetPosition(qint64 position) { m_nPosition = position; }

    // The file-name part of the path, which may use "/" or "\" separators.
    QString GetFileName() const;

protected:
    CUFIndex(const CUFIndex&) = default;
    CUFIndex& operator=(const CUFIndex&) = default;

    int m_nDatasetType;
    QString m_strFilePath;
    qint64 m_nPosition = 0;
};

// The parsed header of a dataset 58 (a function at a nodal degree of freedom).
class CUF58Index : public CUFIndex {
    DECLARE_SERIAL(CUF58Index)
public:
    // The four axis records 8 to 11.
    enum Axis { AxisAbscissa = 0, AxisOrdinateNumerator = 1, AxisOrdinateDenominator = 2, AxisZ = 3, AxisCount = 4 };
    struct AxisInfo {
        int specificType = -1;
        QString label;
        QString units;
        friend bool operator==(const AxisInfo&, const AxisInfo&) = default;
    };

    CUF58Index() : CUFIndex(58) {}
    CUF58Index(const CUF58Index&) = default;
    CUF58Index& operator=(const CUF58Index&) = default;
    // Copies every field.
    void CopyFrom(const CUF58Index& other) { *this = other; }

    // Header texts are UTF-8, or Latin-1 when they are not valid UTF-8. An ID
    // line 3 that is no date (UFParseDateTime) fails the header.
    // Records 6 and 8 to 11 are read by their fixed columns when the line is
    // in that layout (names and labels may then hold blanks), else word by
    // word as scanf would.
    BOOL ReadHeader(CUFTextFile& file) override;
    void Serialize(CArchive& ar) override;

    const QString& GetIdLine(int i) const { return m_idLines[i]; } // 0 to 4
    const CTime& GetTime() const { return m_time; }
    int GetFunctionType() const { return m_nFunctionType; }
    const QString& GetResponseEntity() const { return m_strResponseEntity; }
    int GetResponseNode() const { return m_nResponseNode; }
    BYTE GetResponseDirection() const { return m_nResponseDirection; }
    const QString& GetReferenceEntity() const { return m_strReferenceEntity; }
    int GetReferenceNode() const { return m_nReferenceNode; }
    BYTE GetReferenceDirection() const { return m_nReferenceDirection; }
    int GetOrdinateType() const { return m_nOrdinateType; }
    int GetValueCount() const { return m_nValueCount; }
    BYTE GetAbscissaSpacing() const { return m_nAbscissaSpacing; }
    double GetAbscissaIncrement() const { return m_dAbscissaIncrement; }
    double GetAbscissaMinimum() const { return m_dAbscissaMinimum; }
    double GetZAxisValue() const { return m_dZAxisValue; }
    void SetZAxisValue(double value) { m_dZAxisValue = value; }
    const AxisInfo& GetAxis(int axis) const { return m_axes[axis]; }

    // A mark of the header as it was read from its file (its lines' bytes,
    // hashed); 0 for a header that was not read from a file (one read from
    // an archive, which does not keep the mark).
    std::uint64_t GetHeaderMark() const { return m_nHeaderMark; }
    // Whether found, the header read now at this dataset's position, is
    // this dataset's: the same mark where both have one, else the same
    // fields the import keeps as they were read (the ID lines, time,
    // function, response and reference, ordinate and abscissa, axes).
    bool IsSameDataset(const CUF58Index& found) const;

    // The lines of a header: five ID lines and records 6 to 11.
    static constexpr int kHeaderLines = 11;
    enum class HeaderCheck {
        Same,      // the header there is this dataset's
        Other,     // another header stands there
        Unreadable // the file ends, or the dataset ends, before a header does
    };
    // Reads the header at the file's position (the first line after the
    // type line) and tells whether it is this dataset's, as IsSameDataset
    // does; the file then stands at the first value line. With a mark only
    // the lines' mark is taken, not their fields, unless it differs: a
    // header that does not parse is then Unreadable.
    HeaderCheck CheckHeaderAt(CUFTextFile& file) const;

protected:
    QString m_idLines[5];
    CTime m_time;
    int m_nFunctionType = -1;
    QString m_strResponseEntity;
    int m_nResponseNode = -1;
    BYTE m_nResponseDirection = 0;
    QString m_strReferenceEntity;
    int m_nReferenceNode = -1;
    BYTE m_nReferenceDirection = 0;
    int m_nOrdinateType = -1;
    int m_nValueCount = 0;
    BYTE m_nAbscissaSpacing = 1;
    double m_dAbscissaIncrement = 0.0;
    double m_dAbscissaMinimum = 0.0;
    double m_dZAxisValue = 0.0;
    AxisInfo m_axes[AxisCount];
    std::uint64_t m_nHeaderMark = 0;
};

// A dataset 58 index with the point names and numbers of ID line 1 and the
// identifier of ID line 2.
class CHALVUFIndex : public CUF58Index {
    DECLARE_SERIAL(CHALVUFIndex)
public:
    CHALVUFIndex() = default;
    CHALVUFIndex(const CHALVUFIndex&) = default;
    CHALVUFIndex& operator=(const CHALVUFIndex&) = default;
    // Copies the identifier, the names and numbers, then the header fields.
    void CopyFrom(const CHALVUFIndex& other) { *this = other; }

    // The header; when it was read, ID lines 1 and 2 are parsed too.
    BOOL ReadHeader(CUFTextFile& file) override;
    void Serialize(CArchive& ar) override;

    void ParseIdLine1(const QString& text);
    void ParseIdLine2(const QString& text);

    const QString& GetUID() const { return m_strUID; }
    const QString& GetFirstName() const { return m_strFirstName; }
    void SetFirstName(const QString& name) { m_strFirstName = name; }
    int GetFirstNumber() const { return m_nFirstNumber; }
    void SetFirstNumber(int number) { m_nFirstNumber = number; }
    const QString& GetSecondName() const { return m_strSecondName; }
    int GetSecondNumber() const { return m_nSecondNumber; }

protected:
    QString m_strUID;
    QString m_strSecondName;
    QString m_strFirstName;
    int m_nSecondNumber = -1;
    int m_nFirstNumber = -1;
};

// Cuts a point text at every "-", ":", "?" and "_" into at most three parts
// of at most 255 characters; with a non-empty third part they are (prefix,
// name, number text), else (empty, part 1, part 2).
void SplitPointText(const QString& text, QString& prefix, QString& name, QString& number);

// Reads the date and time of ID line 3 in the forms a US-English date parser
// reads: the date as "18-Jun-03" (day, English month name or its first three
// letters, year; "-", "/" or blanks between), "Jun 18, 2003", "6/18/03"
// (month, day, year; "/" or "-") or "2003-06-18" (ISO order, four-digit
// year), two- or four-digit years (two digits: 00 to 29 are 20xx, 30 to 99
// are 19xx); then, after blanks (or "T"), an optional time "10:12:34",
// "10:12", or 12-hour with "AM" / "PM" ("10:12:34 PM", "10 AM"); no time is
// midnight. Local time with daylight saving as the system decides. False
// for anything else.
bool UFParseDateTime(std::string_view text, std::int64_t& seconds);
