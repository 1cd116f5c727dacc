/*
 * Gathers datasets whose times lie close together, keyed by local point and RPM, and turns their
 * complex spectra into band values and line powers on demand. AddDataset prepares the entries of a
 * local point; LoadAndCompute reads a dataset, fills both results and drops the raw values; the
 * Find methods and OrderBandValue read what it left. The key index of a local point addresses
 * several parallel vectors, which must grow together. The lookup maps hold plain pointers to
 * datasets and rows kept elsewhere in the object, so they must be cleared or rebuilt when those
 * go.
 */
#include "core/planning/UFDaqData.h"

#include "core/bands/OctaveManager.h"
#include "platform/CoreStatus.h"
#include "core/elements/ElementKinds.h"
#include "core/elements/ZuFunc.h"
#include "core/elements/ZuValueStore.h"
#include "core/measurement/BandMapping.h"
#include "core/planning/UFTextFile.h"
#include "core/results/ZuRpmFunc.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 6.28318530717959;
constexpr int kAccelerationType = 12;

// |X|^2 of a line, divided by (2 pi f)^2 for acceleration; 0 at 0 Hz and
// below for acceleration, where the division has no value.
double Power(const std::complex<double>& x, double f, bool acceleration)
{
    // std::norm gives the squared magnitude already, so it must not be squared again.
    const double p = std::norm(x);
    if (!acceleration)
        return p;
    if (f <= 0.0)
        return 0.0;
    // Dividing an amplitude by w turns acceleration into velocity, hence w squared for a power: at
    // 10 Hz w is about 62.83, and a power of 3948 becomes about 1.
    const double w = kTwoPi * f;
    return p / (w * w);
}

const COctaveManager& ReferenceBands()
{
    // Built at the first call and shared by all objects; ComputeBandFunction compares line counts
    // against it.
    static const COctaveManager reference(0, 2.0, 16000.0);
    return reference;
}
} // namespace

CUFDaqData::CUFDaqData() = default;
CUFDaqData::~CUFDaqData() = default;

int CUFDaqData::KeyIndex(int localPoint) const
{
    const auto it = m_keyIndex.find(localPoint);
    return it == m_keyIndex.end() ? -1 : it->second;
}

void CUFDaqData::IndexDataset(CHALVFreqData* dataset)
{
    const double rpm = dataset->GetRpm();
    // No RPM is equal to a NaN; an RPM taken already keeps its first dataset.
    if (!std::isnan(rpm))
        m_firstDatasets.emplace(std::pair{dataset->GetIndex()->GetFirstNumber(), rpm}, dataset);
}

BOOL CUFDaqData::AddDataset(std::unique_ptr<CHALVFreqData> dataset, const COctaveManager& bands, int tolerance)
{
    if (!dataset || !dataset->GetIndex())
        return FALSE;
    const qint64 t = dataset->GetIndex()->GetTime().GetTime();
    // The time is compared with the last accepted dataset, not the first: with tolerance 5, times
    // 100, 104 and 108 are all taken. A stored time below 1 counts as none and accepts any
    // dataset.
    if (m_nTime >= 1 && std::llabs(t - m_nTime) > tolerance)
        return FALSE;
    m_nTime = t;
    const int lp = dataset->GetIndex()->GetFirstNumber();
    if (KeyIndex(lp) < 0) {
        // Function, key, flag, spectrum function and store of a local point share one index. It is
        // taken from m_keys before the push, so all five vectors have to be extended in this
        // block.
        m_bandFuncs.push_back(
            std::make_unique<CZuRpmFunc>(QString(), bands.GetFreqCount(), nullptr, ElementKind::BandResponse));
        m_keyIndex.emplace(lp, static_cast<int>(m_keys.size()));
        m_keys.push_back(lp);
        m_flags.push_back(1);
        m_spectrumFuncs.push_back(std::make_unique<CZuRpmFunc>(QString(), 0, nullptr, ElementKind::BandResponse));
        m_spectrumStores.emplace_back();
    }
    // Indexed before the move, which leaves the local pointer empty.
    IndexDataset(dataset.get());
    m_datasets.push_back(std::move(dataset));
    m_use.push_back(1);
    return TRUE;
}

void CUFDaqData::DropUnused()
{
    std::vector<std::unique_ptr<CHALVFreqData>> kept;
    // A dataset without a use mark counts as used.
    for (std::size_t i = 0; i < m_datasets.size(); ++i)
        if (i >= m_use.size() || m_use[i] != 0)
            kept.push_back(std::move(m_datasets[i]));
    m_datasets.swap(kept);
    m_use.assign(m_datasets.size(), 1);
    // The index is rebuilt because it may point to dropped datasets, and because a later dataset
    // of the same point and RPM may now be the first. The keys of local points stay, even when
    // their last dataset went.
    m_firstDatasets.clear();
    for (const auto& d : m_datasets)
        IndexDataset(d.get());
}

const CUFDaqData::Rows* CUFDaqData::RowsAt(double rpm, int localPoint) const
{
    const int k = KeyIndex(localPoint);
    // No row is equal to a NaN.
    if (k < 0 || std::isnan(rpm))
        return nullptr;
    // The band computation creates the entry before the spectrum is stored, so one of its two
    // pointers can still be null.
    const auto it = m_rows.find({k, rpm});
    return it == m_rows.end() ? nullptr : &it->second;
}

CZuFunc* CUFDaqData::FindBandFunction(double rpm, int localPoint) const
{
    const Rows* rows = RowsAt(rpm, localPoint);
    return rows ? rows->band : nullptr;
}

CZuFunc* CUFDaqData::FindSpectrumFunction(double rpm, int localPoint) const
{
    const Rows* rows = RowsAt(rpm, localPoint);
    return rows ? rows->spectrum : nullptr;
}

CHALVFreqData* CUFDaqData::FindDataset(double rpm, int localPoint) const
{
    if (std::isnan(rpm))
        return nullptr;
    const auto it = m_firstDatasets.find({localPoint, rpm});
    return it == m_firstDatasets.end() ? nullptr : it->second;
}

TAG_UFREADOPTIONS CUFDaqData::ReadOptions(int gSetting, BOOL squareRoot) const
{
    TAG_UFREADOPTIONS options;
    options.reload = 0;
    options.reverse = 0;
    // Conversion from g is asked for only when the setting is 1 and the data is of a structure.
    options.gToSI = gSetting == 1 && IsStructure() ? 1 : 0;
    options.squareRoot = squareRoot ? 1 : 0;
    return options;
}

CHALVFreqData* CUFDaqData::DatasetToLoad(double rpm, int localPoint) const
{
    CHALVFreqData* dataset = FindDataset(rpm, localPoint);
    // Repeats the early exits of LoadAndCompute, so a dataset comes back only when that call would
    // still have to load it.
    if (!dataset || KeyIndex(localPoint) < 0 || FindBandFunction(rpm, localPoint))
        return nullptr;
    return dataset;
}

void CUFDaqData::ReadAhead(CHALVFreqData& dataset, int gSetting, BOOL squareRoot, CUFTextFile& file) const
{
    // The options come from the same helper as in LoadAndCompute, so both reads treat the values
    // alike. The caller's file object is used and m_file stays untouched.
    const TAG_UFREADOPTIONS options = ReadOptions(gSetting, squareRoot);
    // A read ahead that fails is read again, and told, by LoadAndCompute.
    (void)dataset.Load(QFileInfo(dataset.GetIndex()->GetFilePath()).path(), &options, file);
}

BOOL CUFDaqData::LoadAndCompute(double rpm, int localPoint, int gSetting, const COctaveManager& bands,
                                BOOL squareRoot, CoreStatus& status)
{
    // FALSE with a good status means there is no such dataset or local point; FALSE with a failed
    // status means the load failed.
    status = CoreStatus();
    CHALVFreqData* dataset = FindDataset(rpm, localPoint);
    if (!dataset)
        return FALSE;
    const int key = KeyIndex(localPoint);
    if (key < 0)
        return FALSE;
    // Results are kept per local point and RPM, so other bands, g setting or square root take
    // effect only after FreeFunctions.
    if (FindBandFunction(rpm, localPoint))
        return TRUE;
    const TAG_UFREADOPTIONS options = ReadOptions(gSetting, squareRoot);
    // One file object serves successive loads until FreeFunctions releases it.
    if (!m_file)
        m_file = std::make_unique<CUFTextFile>();
    status = dataset->Load(QFileInfo(dataset->GetIndex()->GetFilePath()).path(), &options, *m_file);
    if (!status.ok())
        return FALSE;
    const bool acceleration =
        dataset->GetIndex()->GetAxis(CUF58Index::AxisOrdinateNumerator).specificType == kAccelerationType;
    // Both results need the raw values, so these are freed only after the second. The dataset
    // itself stays and can be loaded again.
    ComputeBandFunction(*dataset, key, rpm, bands, acceleration);
    StoreSpectrum(*dataset, key, rpm, acceleration);
    dataset->FreeValues();
    return TRUE;
}

double CUFDaqData::BandRms(const CHALVUFData& dataset, int first, int count, bool acceleration)
{
    const auto& values = dataset.GetValues();
    double sum = 0.0;
    for (int i = std::max(0, first); i < first + count && i < static_cast<int>(values.size()); ++i) {
        const double f = dataset.GetFrequency(i);
        if (f > 0.0)
            sum += Power(values[static_cast<std::size_t>(i)], f, acceleration);
    }
    // The summed power is doubled before the root: two lines of power 1 give sqrt(2 x 2) = 2.
    return std::sqrt(2.0 * sum);
}

void CUFDaqData::ComputeBandFunction(const CHALVUFData& dataset, int key, double rpm, const COctaveManager& bands,
                                     bool acceleration)
{
    const int count = bands.GetFreqCount();
    auto* row = new CZuFunc(QString::number(rpm), count, nullptr, ElementKind::None);
    const CHALVUFIndex* index = dataset.GetIndex();
    const int lines = static_cast<int>(dataset.GetValues().size());
    CBandInfoManager map;
    map.SetOctaveManager(&bands);
    // Both band maps get the same line spacing and line count, so their lines per band can be
    // compared. The settings must be in place before Build.
    map.SetLineSpacing(index->GetAbscissaIncrement());
    map.SetLineCount(lines);
    map.Build();
    CBandInfoManager reference;
    reference.SetOctaveManager(&ReferenceBands());
    reference.SetLineSpacing(index->GetAbscissaIncrement());
    reference.SetLineCount(lines);
    reference.Build();
    const CBandInfoList* info = map.GetBandInfoList();
    const CBandInfoList* refInfo = reference.GetBandInfoList();
    for (int i = 0; i < count; ++i) {
        double value = 0.0;
        if (i < info->GetSize()) {
            const tagBandInfo& b = info->GetAt(i);
            value = BandRms(dataset, b.firstLine, b.lineCount, acceleration);
            const CFreqInfo* fi = bands.GetFreqInfo(i);
            if (fi && fi->GetDomainType() == 3) {
                // For this domain type the value is scaled by the root of the line ratio: 3 from a
                // band of 10 lines, with 40 in the reference band of that centre, becomes 3 x
                // sqrt(4) = 6.
                const int r = refInfo->FindCentre(b.centre);
                // A band without lines, or without a reference band of its
                // centre, has no corrected value.
                if (r < 0 || b.lineCount <= 0)
                    value = 0.0;
                else
                    value *= std::sqrt(static_cast<double>(refInfo->GetAt(r).lineCount) / b.lineCount);
            }
        }
        // Written for every band, also those beyond the band map, so each row has the full count
        // with 0 where nothing was computed.
        row->DataIndex(i) = bands.GetFreq(i);
        row->DataValue(i) = value;
    }
    // m_rows only borrows the row for fast lookup; the RPM function is where it is kept. An entry
    // already present keeps its first row.
    m_bandFuncs[static_cast<std::size_t>(key)]->AddRpmData(rpm, row);
    Rows& rows = m_rows[{key, rpm}];
    if (!rows.band)
        rows.band = row;
}

void CUFDaqData::StoreSpectrum(const CHALVUFData& dataset, int key, double rpm, bool acceleration)
{
    const auto& values = dataset.GetValues();
    const int n = static_cast<int>(values.size());
    // The frequency of line i as the dataset gives it (GetFrequency), without a call per line.
    const double minimum = dataset.GetIndex()->GetAbscissaMinimum();
    const double increment = dataset.GetIndex()->GetAbscissaIncrement();
    const auto frequency = [minimum, increment](int i) { return minimum + i * increment; };
    CZuRpmFunc* spectra = m_spectrumFuncs[static_cast<std::size_t>(key)].get();
    std::shared_ptr<CZuValueStore>& store = m_spectrumStores[static_cast<std::size_t>(key)];
    // The rows of a local point share one value store. A spare left by FreeFunctions is preferred
    // to a new one; m_spares may be null.
    if (!store && m_spares && !m_spares->empty()) {
        store = std::move(m_spares->back());
        m_spares->pop_back();
    }
    if (!store)
        store = CZuValueStore::Create();
    auto* row = new CZuFunc(QString::number(rpm), 0, nullptr, ElementKind::None, store);
    // The spectra of a local point mostly lie on the same lines: the last
    // one's index is taken over when it is the same.
    const CZuFunc* last = spectra->GetRpmCount() > 0 ? spectra->GetRpmData(spectra->GetRpmCount() - 1) : nullptr;
    // The comparison is exact, line by line, because a shared index must give the very frequencies
    // this dataset has. A different line count rules sharing out at once.
    bool same = last && last->GetDataCount() == n;
    if (same) {
        const double* lines = last->GetIndexArray().data();
        for (int i = 0; i < n; ++i)
            if (lines[i] != frequency(i)) {
                same = false;
                break;
            }
    }
    if (same) {
        row->ShareIndex(*last);
    } else {
        row->SetDataCount(n);
        for (int i = 0; i < n; ++i)
            row->DataIndex(i) = frequency(i);
    }
    // Fetched only now, because the row was created with no data and gets its size in the branches
    // above.
    double* power = row->GetDataPointer();
    for (int i = 0; i < n; ++i)
        power[i] = Power(values[static_cast<std::size_t>(i)], frequency(i), acceleration);
    spectra->AddRpmData(rpm, row);
    Rows& rows = m_rows[{key, rpm}];
    if (!rows.spectrum)
        rows.spectrum = row;
}

double CUFDaqData::OrderBandValue(double rpm, int localPoint, double order, double bandwidth) const
{
    const CZuFunc* row = FindSpectrumFunction(rpm, localPoint);
    if (!row)
        return 0.0;
    // RPM / 60 is revolutions a second: 3000 RPM and order 2 give 100 Hz, and a bandwidth of 10
    // covers 95 up to but not including 105 Hz. With the upper edge left out, adjoining bands do
    // not count a line twice.
    const double fo = rpm * order / 60.0;
    const double lower = fo - bandwidth / 2.0;
    const double upper = fo + bandwidth / 2.0;
    const std::vector<double>& lines = row->GetIndexArray();
    const int n = row->GetDataCount();
    // The lines of a spectrum are evenly spaced: when they rise, the band's
    // first line is found by halving; otherwise they are walked from the
    // first.
    int i = 0;
    // The count is tested first because front and back need a line to exist.
    if (n > 0 && lines.front() <= lines.back())
        i = static_cast<int>(std::lower_bound(lines.begin(), lines.end(), lower) - lines.begin());
    double sum = 0.0;
    for (; i < n; ++i) {
        const double f = lines[static_cast<std::size_t>(i)];
        if (f >= upper)
            break;
        if (f >= lower)
            sum += row->DataValue(i);
    }
    // The stored values are powers already, divided for acceleration in StoreSpectrum, so they are
    // only summed here. A band without lines gives 0, as does a missing spectrum.
    return std::sqrt(2.0 * sum);
}

void CUFDaqData::FreeFunctions()
{
    m_file.reset();
    // Cleared before the functions drop their rows, since the map points into them.
    m_rows.clear();
    for (auto& f : m_bandFuncs)
        f->RemoveAllData();
    for (auto& f : m_spectrumFuncs)
        f->RemoveAllData();
    // Comes after the rows are removed, as they share the stores and would keep the use count
    // above 1. A store that is not recycled is simply released, and StoreSpectrum gets another
    // when needed. The vectors keep their length, so key indexes stay valid.
    for (auto& store : m_spectrumStores) {
        // With its rows gone nothing else holds the store.
        if (store && m_spares && store.use_count() == 1 && store->Recycle())
            m_spares->push_back(std::move(store));
        store.reset();
    }
}

void CUFDaqData::FreeData()
{
    FreeFunctions();
    // The index goes before the datasets it points to. Keys, flags and the stored time remain, so
    // a dataset added later is still tested against that time.
    m_firstDatasets.clear();
    m_datasets.clear();
    m_use.clear();
}
