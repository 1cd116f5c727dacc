#include "core/planning/UFData.h"

#include "platform/CoreStatus.h"
#include "core/planning/UFTextFile.h"
#include "core/planning/UFTextScan.h"
#include "platform/Archive.h"

#include <QDir>

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CHALVFreqData, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CHALVRpmData, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr double kGravity = 9.80665;
// Values are added as they are read; this only bounds the first reservation.
constexpr std::size_t kMaxReserve = std::size_t(1) << 20;

// Whether only blanks remain.
bool OnlyBlanks(const char* p, const char* end) { return uf::SkipSpace(p, end) == end; }

} // namespace

CHALVUFData::~CHALVUFData() = default;

void CHALVUFData::SetIndex(const CHALVUFIndex& index)
{
    auto copy = std::make_unique<CHALVUFIndex>();
    copy->CopyFrom(index);
    m_pIndex = std::move(copy);
}

double CHALVUFData::GetFrequency(int i) const
{
    if (!m_pIndex)
        return 0.0;
    return m_pIndex->GetAbscissaMinimum() + i * m_pIndex->GetAbscissaIncrement();
}

std::pair<double, double> CHALVUFData::GetScale(const TAG_UFREADOPTIONS* options) const
{
    double s = (options && options->gToSI) ? kGravity : 1.0;
    if (m_pIndex && m_pIndex->GetFunctionType() == 6 &&
        m_pIndex->GetAxis(CUF58Index::AxisOrdinateNumerator).units == QLatin1String("%"))
        s *= 0.01;
    const double imaginary = (options && options->reverse) ? -s : s;
    return {s, imaginary};
}

qint64 CHALVUFData::ReadBlockHint() const
{
    const qint64 n = m_pIndex ? std::max(m_pIndex->GetValueCount(), 0) : 0;
    // The header and about 14 characters a number (six numbers of 13
    // characters a line); a longer dataset is read on in growing blocks.
    return std::clamp<qint64>(n * NumbersPerValue() * 14 + 1024, 16 * 1024, CUFTextFile::kDefaultBlock);
}

CoreStatus CHALVUFData::Load(const QString& folder, const TAG_UFREADOPTIONS* options)
{
    CUFTextFile file;
    return Load(folder, options, file);
}

CoreStatus CHALVUFData::Load(const QString& folder, const TAG_UFREADOPTIONS* options, CUFTextFile& file)
{
    if (!m_pIndex)
        return CoreStatus::Failed();
    if (!(options && options->reload) && !m_values.empty())
        return {};
    const QString path = QDir(folder).filePath(m_pIndex->GetFileName());
    const auto valuesNotRead = [&] {
        return CoreStatus::Failed(UFDataIds::ValuesNotRead, {QString::number(m_pIndex->GetPosition()), path});
    };
    try {
        if (!file.IsOpen() || file.GetOpenPath() != path)
            file.Open(path, ReadBlockHint());
        file.Seek(m_pIndex->GetPosition());
        // The dataset there must be the one the index was read from: a file
        // changed since is not read under another dataset's key.
        switch (m_pIndex->CheckHeaderAt(file)) {
        case CUF58Index::HeaderCheck::Same:
            break;
        case CUF58Index::HeaderCheck::Unreadable:
            file.Close();
            ClearValues();
            return valuesNotRead();
        case CUF58Index::HeaderCheck::Other:
            file.Close();
            ClearValues();
            return CoreStatus::Failed(UFDataIds::DatasetChanged, {path, QString::number(m_pIndex->GetPosition())});
        }
        CoreStatus why;
        if (ReadValues(file, options, &why))
            return {};
        file.Close();
        return why.ok() ? valuesNotRead() : why;
    } catch (const CFileException&) {
        file.Close();
        ClearValues();
        return CoreStatus::Failed(UFDataIds::FileNotRead, {path});
    }
}

void CHALVUFData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << BYTE(1) << BYTE(1);
        ar << static_cast<std::int32_t>(m_pIndex ? 1 : 0);
        if (m_pIndex)
            ar.WriteObject(m_pIndex.get());
    } else {
        BYTE classVersion = 0, baseVersion = 0;
        std::int32_t hasIndex = 0;
        ar >> classVersion >> baseVersion >> hasIndex;
        m_pIndex.reset();
        ClearValues();
        if (hasIndex) {
            const qint64 before = ar.BytesLeft();
            auto* index = static_cast<CHALVUFIndex*>(ar.ReadObject(CHALVUFIndex::ThisClass()));
            // A reference to an index read before belongs to another block:
            // take a copy of it rather than a second owner.
            const bool reference = before - ar.BytesLeft() <= 6;
            if (index && reference) {
                SetIndex(*index);
            } else {
                ar.ClaimOwnership(index);
                m_pIndex.reset(index);
            }
        }
    }
}

// ---------------------------------------------------------------------------

int CHALVFreqData::NumbersPerValue() const
{
    return m_pIndex && m_pIndex->GetOrdinateType() == 5 ? 2 : 1;
}

BOOL CHALVFreqData::ReadValues(CUFTextFile& file, const TAG_UFREADOPTIONS* options, CoreStatus* status)
{
    ClearValues();
    if (!m_pIndex)
        return FALSE;
    // Values over an uneven abscissa carry their abscissa values between
    // the ordinates: read as a spectrum they would be taken for values.
    const int type = m_pIndex->GetOrdinateType();
    if ((type != 2 && type != 5) || m_pIndex->GetAbscissaSpacing() == 0) {
        if (status)
            *status = CoreStatus::Failed(UFDataIds::UnsupportedDataForm).WithBoxType(MB_OK);
        return FALSE;
    }
    const int count = m_pIndex->GetValueCount();
    if (count <= 0)
        return FALSE;
    const std::size_t n = static_cast<std::size_t>(count);
    const auto [realFactor, imagFactor] = GetScale(options);
    const bool root = options && options->squareRoot;
    m_values.reserve(std::min(n, kMaxReserve));

    std::string_view line;
    double v[6];
    while (file.ReadLine(line)) {
        if (UFIsDatasetEnd(line) || file.LastLineCut())
            break;
        const char* rest = nullptr;
        const int got = uf::ScanDoubles(line, v, 6, &rest);
        if (got < 6 && !OnlyBlanks(rest, line.data() + line.size()))
            break; // a field that is not a number
        if (type == 2) {
            for (int k = 0; k < got; ++k) {
                const double x = v[k] * realFactor;
                m_values.emplace_back(root ? std::sqrt(x) : x, 0.0);
                if (m_values.size() == n)
                    return TRUE;
            }
        } else {
            for (int k = 0; k + 1 < got; k += 2) {
                std::complex<double> z(v[k] * realFactor, v[k + 1] * imagFactor);
                m_values.push_back(root ? std::sqrt(z) : z);
                if (m_values.size() == n)
                    return TRUE;
            }
            if (got % 2)
                break; // half a pair
        }
    }
    ClearValues();
    return FALSE;
}

int CHALVRpmData::NumbersPerValue() const
{
    return 3;
}

BOOL CHALVRpmData::ReadValues(CUFTextFile& file, const TAG_UFREADOPTIONS* options, CoreStatus* /*status*/)
{
    ClearValues();
    if (!m_pIndex)
        return FALSE;
    const int count = m_pIndex->GetValueCount();
    if (count <= 0)
        return FALSE;
    const std::size_t n = static_cast<std::size_t>(count);
    const double s = (options && options->gToSI) ? kGravity : 1.0;
    const double imagFactor = (options && options->reverse) ? -s : s;
    m_values.reserve(std::min(n, kMaxReserve));
    m_rpmValues.reserve(std::min(n, kMaxReserve));

    std::string_view line;
    double v[6];
    while (file.ReadLine(line)) {
        if (UFIsDatasetEnd(line) || file.LastLineCut())
            break;
        const char* rest = nullptr;
        const int got = uf::ScanDoubles(line, v, 6, &rest);
        if (got < 6 && !OnlyBlanks(rest, line.data() + line.size()))
            break;
        for (int k = 0; k + 2 < got; k += 3) {
            m_rpmValues.push_back(v[k]);
            m_values.emplace_back(v[k + 1] * s, v[k + 2] * imagFactor);
            if (m_values.size() == n)
                return TRUE;
        }
        if (got % 3)
            break; // an incomplete triple
    }
    ClearValues();
    return FALSE;
}
