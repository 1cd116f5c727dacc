#pragma once
// Data blocks of universal-file datasets 58: a copy of the dataset's index
// and its values, read from the universal file on demand. Only the index is
// kept in archives.
#include "core/planning/UFIndex.h"
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>

#include <complex>
#include <memory>
#include <utility>
#include <vector>

class CUFTextFile;

// How a data block reads its values.
struct TAG_UFREADOPTIONS {
    int reload = 0;     // read even when values are held already
    int reverse = 0;    // negate every imaginary part
    int gToSI = 0;      // multiply by 9.80665 (g to m/s2)
    int squareRoot = 0; // replace each frequency value by its square root
};

namespace UFDataIds {
// Values in a form that cannot be read: double precision, or a spectrum
// over an uneven abscissa.
constexpr UINT UnsupportedDataForm = 7324;
// The file of a dataset that cannot be opened or read (the path).
constexpr UINT FileNotRead = 7612;
// A dataset that ends before its values or whose values cannot be read
// (its position in bytes, the path).
constexpr UINT ValuesNotRead = 7613;
// A dataset whose file has changed since it was scanned: another dataset,
// or another header, stands at its position (the path, the position).
constexpr UINT DatasetChanged = 7784;
} // namespace UFDataIds

class CHALVUFData : public CObject {
public:
    ~CHALVUFData() override;

    // Takes a copy of the index, replacing any earlier one.
    void SetIndex(const CHALVUFIndex& index);
    const CHALVUFIndex* GetIndex() const { return m_pIndex.get(); }
    CHALVUFIndex* GetIndex() { return m_pIndex.get(); }

    // Reads the values of the dataset from the file of the index's file name
    // in folder. Without the reload option, held values are kept and done
    // at once. Failed (values cleared) when the file cannot be read (7612),
    // the dataset ends early or its values cannot be read (7613), another
    // dataset than the index's stands at its position (7784), or they
    // are in a form that cannot be read (7324); without an index, failed
    // with nothing to tell.
    CoreStatus Load(const QString& folder, const TAG_UFREADOPTIONS* options);
    // The same, reading through file: a file left open there on the same
    // path by an earlier load is read on instead of opened again. The file
    // is closed when the load fails.
    CoreStatus Load(const QString& folder, const TAG_UFREADOPTIONS* options, CUFTextFile& file);
    // Reads the value lines from the file's position (the first value line).
    // TRUE when the dataset's number of values were read; on failure the
    // values are cleared, and status (when given) says why where the user
    // is to be told (values in a form that cannot be read).
    virtual BOOL ReadValues(CUFTextFile& file, const TAG_UFREADOPTIONS* options, CoreStatus* status) = 0;

    // Abscissa minimum + i x abscissa increment; 0 without an index.
    double GetFrequency(int i) const;
    double GetAbscissa(int i) const { return GetFrequency(i); }
    // Factors of the real and the imaginary parts: 9.80665 with g to SI,
    // 0.01 more for a coherence (function type 6) in "%", and the imaginary
    // factor negated with reverse.
    std::pair<double, double> GetScale(const TAG_UFREADOPTIONS* options) const;

    const std::vector<std::complex<double>>& GetValues() const { return m_values; }
    // Drops the values read and gives their memory back, so that the next
    // data set read takes the same memory instead of fresh pages (they are
    // read again when needed).
    void FreeValues() { ClearValues(); }
    bool HasValues() const { return !m_values.empty(); }
    double GetRpm() const { return m_dRpm; }
    void SetRpm(double rpm) { m_dRpm = rpm; }

    // Two version bytes, a 32-bit flag (1 when an index follows) and the
    // index as an archived object. Values are not stored.
    void Serialize(CArchive& ar) override;

protected:
    CHALVUFData() = default;
    // Empties the values and releases their memory.
    virtual void ClearValues() { std::vector<std::complex<double>>().swap(m_values); }
    // The size of the first block to read for the values of a dataset.
    qint64 ReadBlockHint() const;
    // How many numbers of a value line make one value.
    virtual int NumbersPerValue() const = 0;

    std::unique_ptr<CHALVUFIndex> m_pIndex;
    std::vector<std::complex<double>> m_values;
    double m_dRpm = 0.0;
};

// Evenly spaced values (spectra over frequency), real or complex.
class CHALVFreqData : public CHALVUFData {
    DECLARE_SERIAL(CHALVFreqData)
public:
    CHALVFreqData() = default;
    BOOL ReadValues(CUFTextFile& file, const TAG_UFREADOPTIONS* options, CoreStatus* status) override;

protected:
    int NumbersPerValue() const override;
};

// Unevenly spaced complex values with their abscissa (RPM) values.
class CHALVRpmData : public CHALVUFData {
    DECLARE_SERIAL(CHALVRpmData)
public:
    CHALVRpmData() = default;
    BOOL ReadValues(CUFTextFile& file, const TAG_UFREADOPTIONS* options, CoreStatus* status) override;
    const std::vector<double>& GetRpmValues() const { return m_rpmValues; }

protected:
    int NumbersPerValue() const override;
    void ClearValues() override
    {
        CHALVUFData::ClearValues();
        std::vector<double>().swap(m_rpmValues);
    }

    std::vector<double> m_rpmValues;
};
