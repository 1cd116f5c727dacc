/*
 * Holds measured channels as a tree of project, holder, data set and datum, and derives peaks, RPM
 * lists, sample blocks and spectra from their samples. CreateDataElements builds the data of a set
 * and gives each its sensor. Serialize loads samples into memory or leaves a large channel in its
 * file, where LoadDeferred or CopyRpmSegment fetches them later. For a spectrum, the pulse datum
 * of the equally named set supplies the RPM positions, FindRpmSegment places a block around one,
 * and CalcSpectrum transforms it. Buffer reuse and deferred reading are switched per thread by
 * scope objects.
 */
#include "core/measurement/ExpData.h"

#include "core/elements/StdioFile.h"
#include "core/elements/ZfxOle.h"
#include "core/measurement/ExpProject.h"
#include "core/results/RPMOptions.h"
#include "core/measurement/RpmDetection.h"
#include "core/measurement/SpectralCore.h"
#include "core/channels/Sensor.h"
#include "core/measurement/DaqProject.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Rounds up to whole 2 MB units: 3 MB becomes 4 MB. Allocating and freeing both use it, so the
// size unmapped equals the size mapped.
std::size_t HugePageSize(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// The buffers a thread keeps for reuse, while it has reuse scopes.
struct KeptSampleMemory {
    static constexpr std::size_t kMostBytes = std::size_t(256) << 20;
    int scopes = 0;
    std::size_t bytes = 0;
    std::vector<std::pair<void*, std::size_t>> blocks; // mapping, size
};
// One store per thread needs no lock. A block goes to the store of the thread that frees it,
// whichever thread allocated it.
thread_local KeptSampleMemory t_kept;

// The smallest channel a thread leaves in its file; none without a scope.
constexpr long long kNoDeferring = std::numeric_limits<long long>::max();
thread_local long long t_deferFromBytes = kNoDeferring;

// A file descriptor of its own on a .daq file, closed with the last datum
// that reads from it.
class SampleFileHandle {
public:
    // The duplicate stays usable after the archive closes its own descriptor, and close-on-exec
    // keeps it out of started programs. A failed duplication leaves a negative number, which
    // IsOpen reports.
    explicit SampleFileHandle(int descriptor) : m_descriptor(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0)) {}
    ~SampleFileHandle()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    // A copy would close the same descriptor twice.
    SampleFileHandle(const SampleFileHandle&) = delete;
    SampleFileHandle& operator=(const SampleFileHandle&) = delete;
    bool IsOpen() const { return m_descriptor >= 0; }

    // Reads exactly bytes at offset; false on an error or a file cut short.
    bool ReadAt(void* out, std::size_t bytes, std::int64_t offset) const
    {
        auto* to = static_cast<char*>(out);
        while (bytes > 0) {
            // The duplicate shares its file position with the original descriptor. pread takes an
            // explicit offset and leaves that position alone, so the archive's own reading is not
            // disturbed.
            const ssize_t got = ::pread(m_descriptor, to, bytes, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            // A result of 0 is the end of the file, reached before all bytes were read. A merely
            // short read goes round the loop again for the rest.
            if (got <= 0)
                return false;
            to += got;
            bytes -= static_cast<std::size_t>(got);
            offset += got;
        }
        return true;
    }

private:
    int m_descriptor;
};
} // namespace

// What a datum keeps in place of its samples while they stay in the file. Serialize empties
// m_samples when it sets this, so count then stands for the size.
struct CExpData::DeferredSamples {
    std::shared_ptr<const SampleFileHandle> file;
    std::int64_t offset = 0; // of the first sample in the file
    int count = 0;
};

CDeferredSampleReading::CDeferredSampleReading(long long fromBytes) : m_previous(t_deferFromBytes)
{
    // At least 1, so that a datum of 0 bytes is not deferred even when 0 or a negative size is
    // passed.
    t_deferFromBytes = std::max(1LL, fromBytes);
}

CDeferredSampleReading::~CDeferredSampleReading()
{
    // Scopes nest by restoring the threshold found at their start, so they must end in reverse
    // order and on the thread that opened them.
    t_deferFromBytes = m_previous;
}

bool CDeferredSampleReading::Active()
{
    return t_deferFromBytes != kNoDeferring;
}

CSampleMemoryReuse::CSampleMemoryReuse()
{
    ++t_kept.scopes;
}

CSampleMemoryReuse::~CSampleMemoryReuse()
{
    // Nested scopes share one store; the blocks are unmapped when the outermost scope ends.
    if (--t_kept.scopes > 0)
        return;
    for (const auto& [memory, size] : t_kept.blocks)
        ::munmap(memory, size);
    t_kept.blocks.clear();
    t_kept.bytes = 0;
}

// Requests below 2 MB come from operator new, larger ones from a kept block or a new mapping. A
// kept block still holds its former contents, so callers must not expect zeros. The same byte
// count has to be passed to FreeSampleMemory, since it decides how the memory is released.
void* AllocateSampleMemory(std::size_t bytes)
{
    if (bytes < kHugePage)
        return ::operator new(bytes);
    const std::size_t size = HugePageSize(bytes);
    for (auto it = t_kept.blocks.begin(); it != t_kept.blocks.end(); ++it) {
        // The size must match exactly, because freeing works out the size from the caller's count
        // and would lose the tail of a larger block. Requests of 3 MB and 3.5 MB both round to 4
        // MB and can share one.
        if (it->second == size) {
            void* memory = it->first;
            t_kept.blocks.erase(it);
            t_kept.bytes -= size;
            return memory;
        }
    }
    // A mapping of its own on 2 MB boundaries, so that every 2 MB of it can
    // be one huge page (a block inside the heap's mappings often cannot).
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not a null pointer.
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto first = reinterpret_cast<std::uintptr_t>(mapped);
    // The extra 2 MB leave room to move the start up to a boundary. For 4 MB mapped from address 5
    // MB, the mapping spans 5 to 11 MB; the block becomes 6 to 10 MB, and the pieces on both sides
    // are given back.
    const std::uintptr_t start = (first + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
    if (start > first)
        ::munmap(mapped, start - first);
    if (const std::uintptr_t end = start + size; end < first + size + kHugePage)
        ::munmap(reinterpret_cast<void*>(end), first + size + kHugePage - end);
#ifdef MADV_HUGEPAGE
    // Only a wish: without huge pages the buffer stays on small ones.
    ::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

void FreeSampleMemory(void* memory, std::size_t bytes) noexcept
{
    // The same threshold as in AllocateSampleMemory; the two must change together, or memory from
    // one source would be released to the other.
    if (bytes < kHugePage) {
        ::operator delete(memory);
        return;
    }
    if (!memory)
        return;
    const std::size_t size = HugePageSize(bytes);
    // Blocks are kept only inside a reuse scope and up to 256 MB in total; beyond that they go
    // back to the system.
    if (t_kept.scopes > 0 && t_kept.bytes + size <= KeptSampleMemory::kMostBytes) {
        try {
            // Appending can throw, and this function is noexcept. The byte total is raised only
            // after the append, so it stays right when the block is unmapped instead.
            t_kept.blocks.emplace_back(memory, size);
            t_kept.bytes += size;
            return;
        } catch (const std::bad_alloc&) {
            // Not kept, then.
        }
    }
    ::munmap(memory, size);
}

// The holder base can be recognised at run time but not created from an archive; the classes below
// it can be.
IMPLEMENT_DYNAMIC(CDataSetHolder, CMElement)
IMPLEMENT_SERIAL(CExcitation, CDataSetHolder, 0)
IMPLEMENT_SERIAL(CRPMSignalData, CDataSetHolder, 0)
IMPLEMENT_SERIAL(CExpDataSet, CMElement, 0)
IMPLEMENT_SERIAL(CExpData, CMElement, VERSIONABLE_SCHEMA | CExpData::kSchema)

using namespace MeasurementIds;

namespace {
// Returned for a line or range outside the spectrum. A magnitude is a square root and so not
// negative, which keeps the two apart.
constexpr float kLowestFloat = -std::numeric_limits<float>::max();
} // namespace

// ---------------------------------------------------------------- holders

CExpDataSet* CDataSetHolder::AddDataSet()
{
    auto* set = new CExpDataSet(QString(), this, ElementKind::DataSet);
    AddChild(set);
    // The set starts with an empty name and gets its number here, after it has a position among
    // the children.
    RenumberDataSets();
    return set;
}

// Names follow the position, counted from 1. GetRpmSignalData pairs an excitation's set with the
// pulse set by this name, so sets at the same position in both holders belong together.
void CDataSetHolder::RenumberDataSets()
{
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->SetName(FormatResString(DataSetName, {i + 1}));
}

CExpDataSet* CDataSetHolder::GetDataSet(int index) const
{
    return dynamic_cast<CExpDataSet*>(GetChild(index));
}

CExcitation::CExcitation()
{
    // Each constructor locks once and the destructor unlocks once. A further constructor has to
    // lock too, or the balance is lost.
    ZfxOleLockApp();
}

CExcitation::CExcitation(const QString& name, CMElement* owner, int kind) : CDataSetHolder(name, owner, kind)
{
    ZfxOleLockApp();
}

CExcitation::~CExcitation()
{
    ZfxOleUnlockApp();
}

int CExcitation::GetSubsystemIndex() const
{
    const auto* project = dynamic_cast<const CExpProject*>(GetOwner());
    return project ? project->FindExperiment(m_strSubsystemName) : -1;
}

void CExcitation::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    // Written and read in the same place after the base part; this order is the file format.
    if (ar.IsStoring())
        ar << m_strSubsystemName;
    else
        ar >> m_strSubsystemName;
}

CRPMSignalData::CRPMSignalData() = default;

CRPMSignalData::CRPMSignalData(CMElement* owner)
    : CDataSetHolder(QString::fromLatin1(kRpmSignalDataName), owner, ElementKind::PulseData)
{
}

void CRPMSignalData::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
}

// ---------------------------------------------------------------- data set

CExpDataSet::CExpDataSet()
{
    ZfxOleLockApp();
}

CExpDataSet::CExpDataSet(const QString& name, CMElement* owner, int kind) : CMElement(name, owner, kind)
{
    ZfxOleLockApp();
}

CExpDataSet::~CExpDataSet()
{
    ZfxOleUnlockApp();
}

void CExpDataSet::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
}

CExpProject* CExpDataSet::GetExpProject() const
{
    return GetOwner() ? dynamic_cast<CExpProject*>(GetOwner()->GetOwner()) : nullptr;
}

// Searches by the stored local point number, not by child position, and passes over children of
// another type. Null means that no channel has this number.
CExpData* CExpDataSet::FindDataByLocalPoint(int n) const
{
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* d = dynamic_cast<CExpData*>(GetChild(i));
        if (d && d->GetLocalPointNumber() == n)
            return d;
    }
    return nullptr;
}

namespace {
// The four pulse settings of a new datum, taken through the setters so
// that negative counts and a zero level fall back to the DAQ settings.
void SetPulseSettings(CExpData* d, const CExpProject* project)
{
    // Without a project, -1 asks the setter for its fallback.
    const int engine = project ? static_cast<int>(project->GetEngineCount()) : -1;
    const int pulse = project ? static_cast<int>(project->GetPulseCount()) : -1;
    d->SetEngineCount(engine);
    d->SetPulseCount(pulse);
    d->SetDetectionLevel(project ? project->GetDetectionLevel() : 0.0f);
    if (project)
        d->SetGearCount(project->GetGearCount());
}
} // namespace

// A set under the pulse holder gets one datum; a set under an excitation gets one per member of
// the subsystem's sensor group. The first datum is returned, or null when the holder does not fit,
// a sensor is missing or the group is empty.
CExpData* CExpDataSet::CreateDataElements()
{
    CMElement* holder = GetOwner();
    CExpProject* project = GetExpProject();
    if (dynamic_cast<CRPMSignalData*>(holder)) {
        // The owner is given at construction because the setters and AssignSensor look for the
        // project before AddChild is called. Until release, the unique_ptr deletes the datum if no
        // sensor can be assigned.
        auto d = std::make_unique<CExpData>(ResString(PulseDataName), this, ElementKind::PulseData);
        SetPulseSettings(d.get(), project);
        if (!AssignSensor(d.get()))
            return nullptr;
        CExpData* raw = d.release();
        AddChild(raw);
        return raw;
    }
    auto* excitation = dynamic_cast<CExcitation*>(holder);
    if (!excitation || !project)
        return nullptr;
    const QString subsystem = excitation->GetSubsystemName();
    const int n = project->GetGroupMemberCountByName(subsystem);
    const CBaseProject* daq = project->GetDaqProject();
    // Any answer other than 1, or no DAQ project, makes the channel acoustic.
    const int kind = daq && daq->IsStructure(subsystem) == 1 ? ElementKind::StructureData : ElementKind::AcousticData;
    for (int lp = 0; lp < n; ++lp) {
        // The shown number counts from 1, the local point number from 0: the first channel is
        // named with 1 and stored as 0.
        auto d = std::make_unique<CExpData>(FormatResString(ChannelDataName, {subsystem, lp + 1}), this, kind);
        d->SetLocalPointNumber(lp);
        SetPulseSettings(d.get(), project);
        if (!AssignSensor(d.get()))
            return nullptr;
        AddChild(d.release());
    }
    return n > 0 ? dynamic_cast<CExpData*>(GetChild(0)) : nullptr;
}

// Gives a datum its sensor data and sampling frequency. Pulse data get a new neutral sensor and
// need no project; a channel needs one, and the user is told when its sensor is missing.
BOOL CExpDataSet::AssignSensor(CExpData* datum)
{
    if (!datum)
        return FALSE;
    CMElement* holder = GetOwner();
    CExpProject* project = GetExpProject();
    if (dynamic_cast<CRPMSignalData*>(holder)) {
        datum->SetSensorInfo(SENSORINFO::NewSensor());
        datum->SetSamplingFrequency(project ? project->GetSamplingFrequency() : 0.0f);
        return TRUE;
    }
    auto* excitation = dynamic_cast<CExcitation*>(holder);
    if (!excitation || !project)
        return FALSE;
    const QString subsystem = excitation->GetSubsystemName();
    const int member = datum->GetLocalPointNumber();
    CSensor* sensor = project->GetSensorByName(subsystem, member);
    if (!sensor) {
        AfxMessageBox(FormatResString(SensorMissing, {project->GetSensorNameByName(subsystem, member)}),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // A copy, so the channel number and input range set below do not alter the project's sensor.
    SENSORINFO info = sensor->GetSensorInfo();
    info.channel.nIndex = project->GetGroupMemberByName(subsystem, member);
    info.channel.fInputRange = project->GetChannelValue(info.channel.nIndex);
    datum->SetSensorInfo(info);
    datum->SetSamplingFrequency(project->GetSamplingFrequency());
    return TRUE;
}

// ---------------------------------------------------------------- datum

CExpData::CExpData() : m_pSensor(std::make_unique<CSensor>())
{
    ZfxOleLockApp();
}

CExpData::CExpData(const QString& name, CMElement* owner, int kind)
    : CMElement(name, owner, kind), m_pSensor(std::make_unique<CSensor>())
{
    ZfxOleLockApp();
}

CExpData::~CExpData()
{
    ZfxOleUnlockApp();
}

CMElement* CExpData::GetHolder() const
{
    return GetOwner() ? GetOwner()->GetOwner() : nullptr;
}

CExpProject* CExpData::GetExpProject() const
{
    CMElement* holder = GetHolder();
    return holder ? dynamic_cast<CExpProject*>(holder->GetOwner()) : nullptr;
}

// A count of 0 or more is taken as it is; a negative one asks for the project's setting. Without a
// project or DAQ settings the negative number is stored, yet 0 is returned, so the result can
// differ from the member.
int CExpData::SetEngineCount(int n)
{
    if (n >= 0) {
        m_nEngineCount = n;
        return n;
    }
    const CExpProject* project = GetExpProject();
    if (!project || !project->GetDAQConfig()) {
        m_nEngineCount = n;
        return 0;
    }
    m_nEngineCount = static_cast<int>(project->GetEngineCount());
    return m_nEngineCount;
}

int CExpData::SetPulseCount(int n)
{
    if (n >= 0) {
        m_nPulseCount = n;
        return n;
    }
    const CExpProject* project = GetExpProject();
    if (!project || !project->GetDAQConfig()) {
        m_nPulseCount = n;
        return 0;
    }
    m_nPulseCount = static_cast<int>(project->GetPulseCount());
    return m_nPulseCount;
}

// A level of 0 asks for the project's level and stays 0 when there is no project or no DAQ
// settings.
void CExpData::SetDetectionLevel(float level)
{
    m_fDetectionLevel = level;
    const CExpProject* project = GetExpProject();
    if (level == 0.0f && project && project->GetDAQConfig())
        m_fDetectionLevel = project->GetDetectionLevel();
}

void CExpData::SetDataSize(int n)
{
    // Existing samples are kept up to the new size and added ones are 0. A negative size counts as
    // 0.
    Loaded().resize(static_cast<std::size_t>(std::max(0, n)), 0.0f);
}

int CExpData::DeferredCount() const
{
    return m_pDeferred->count;
}

// Replaces the note about the file with the samples themselves. Though const, it changes members
// and takes no lock, so two threads must not trigger the first load of one datum together.
void CExpData::LoadDeferred() const
{
    // The local pointer keeps the descriptor open until the read is done.
    const std::shared_ptr<const DeferredSamples> deferred = std::move(m_pDeferred);
    m_pDeferred.reset();
    SampleVector samples(static_cast<std::size_t>(deferred->count));
    // A file that fails now (cut short or unreadable since it was opened)
    // leaves the datum without samples rather than with invented ones.
    if (!deferred->file->ReadAt(samples.data(), samples.size() * sizeof(float), deferred->offset))
        samples.clear();
    m_samples.swap(samples);
}

// Attached means that the whole chain exists: a data set, a holder above it and an owner above
// that. A datum still in an unattached set does not qualify.
bool CExpData::IsAttached() const
{
    const CMElement* set = GetOwner();
    if (!dynamic_cast<const CExpDataSet*>(set))
        return false;
    const CMElement* holder = set->GetOwner();
    return dynamic_cast<const CDataSetHolder*>(holder) && holder->GetOwner();
}

const float* CExpData::GetDataIfAttached() const
{
    return IsAttached() ? Loaded().data() : nullptr;
}

BOOL CExpData::GetChannelInfo(CHANNELINFO& out) const
{
    if (!m_pSensor)
        return FALSE;
    out = m_pSensor->GetChannelInfo();
    return TRUE;
}

BOOL CExpData::GetSensorInfo(SENSORINFO& out) const
{
    if (!m_pSensor)
        return FALSE;
    out = m_pSensor->GetSensorInfo();
    return TRUE;
}

BOOL CExpData::SetSensorInfo(const SENSORINFO& info)
{
    if (!m_pSensor)
        return FALSE;
    // Read before SetSensorInfo overwrites it, as the ratio needs both values.
    const float oldSensitivity = m_pSensor->GetChannelInfo().fSensitivity;
    const float newSensitivity = info.channel.fSensitivity;
    m_pSensor->SetSensorInfo(info);
    // Samples are in the physical unit: a new sensitivity rescales them. A
    // sensitivity of 0 (or not finite) on either side gives no usable
    // ratio, so the samples are left as they are.
    if (oldSensitivity != newSensitivity && oldSensitivity != 0.0f && newSensitivity != 0.0f &&
        std::isfinite(oldSensitivity) && std::isfinite(newSensitivity)) {
        // Keeps the voltage the same: a sample of 2.0 at sensitivity 0.01 is 0.02 V; at a new
        // sensitivity of 0.02 the ratio is 0.5 and the sample becomes 1.0, again 0.02 V.
        const float ratio = oldSensitivity / newSensitivity;
        for (float& x : Loaded())
            x *= ratio;
    }
    return TRUE;
}

// The pulse channel counts as enabled without asking the project. For other channels the project's
// flag decides, and without an excitation or project the answer is 0.
int CExpData::IsLocalPointEnabled() const
{
    CMElement* holder = GetHolder();
    if (dynamic_cast<CRPMSignalData*>(holder))
        return 1;
    auto* excitation = dynamic_cast<CExcitation*>(holder);
    const CExpProject* project = GetExpProject();
    if (!excitation || !project)
        return 0;
    return project->GetLPFlag(excitation->GetSubsystemName(), m_nLocalPoint);
}

float CExpData::GetPeakValue() const
{
    float peak = 0.0f;
    // A NaN sample fails the comparison inside std::max and leaves the peak as it was.
    for (float x : Loaded())
        peak = std::max(peak, std::fabs(x));
    return peak;
}

float CExpData::GetPeakVoltage() const
{
    return GetPeakValue() * (m_pSensor ? m_pSensor->GetChannelInfo().fSensitivity : 0.0f);
}

double CExpData::GetSignalEnergy() const
{
    // Written as a negated comparison so that a NaN frequency is turned away as well as 0 and
    // negative ones.
    if (!(m_fSamplingFrequency > 0.0f))
        return 0.0;
    double sum = 0.0;
    for (float x : Loaded())
        sum += static_cast<double>(x) * x;
    // The sum of squares times the sample interval: 1000 samples of 2.0 at 1000 Hz give 4000 /
    // 1000 = 4.
    return sum / m_fSamplingFrequency;
}

BOOL CExpData::IsOverInputRange(float fraction) const
{
    const float limit = m_pSensor ? m_pSensor->GetChannelInfo().fLimit : 0.0f;
    // A limit or fraction of 0 switches the test off, and the samples are then not scanned.
    // Reaching the threshold counts: with a limit of 10 and a fraction of 0.5, a peak of 5 is
    // over.
    return limit != 0.0f && fraction != 0.0f && GetPeakValue() >= limit * fraction;
}

float CExpData::GetHighPassFrequency() const
{
    const CExpProject* project = GetExpProject();
    return project ? project->GetHighPassFrequency() : 0.0f;
}

int CExpData::GetWindowType() const
{
    const CExpProject* project = GetExpProject();
    return project ? project->GetWindowType() : 0;
}

// Finds the pulse datum recorded with this one by looking in the pulse holder for a set with the
// same name. CreateDataElements puts a single datum into such a set, hence child 0.
CExpData* CExpData::GetRpmSignalData() const
{
    const CExpProject* project = GetExpProject();
    const CMElement* set = GetOwner();
    CRPMSignalData* pulse = project ? project->FindRpmSignalData() : nullptr;
    if (!pulse || !set)
        return nullptr;
    for (int i = 0; i < pulse->GetChildCount(); ++i) {
        CExpDataSet* s = pulse->GetDataSet(i);
        if (s && s->GetName() == set->GetName())
            return dynamic_cast<CExpData*>(s->GetChild(0));
    }
    return nullptr;
}

// Built on first use with the project's RPM settings and then kept. Loading the datum anew drops
// it.
CRPMInfoListInt* CExpData::GetRpmInfoList()
{
    if (!m_pRpmInfoList)
        BuildRpmInfoList(nullptr);
    return m_pRpmInfoList.get();
}

int CExpData::DetectRpmInfo(CRPMInfoListInt& list) const
{
    CRpmDetection detection;
    detection.SetEngineCount(m_nEngineCount);
    detection.SetPulseCount(m_nPulseCount);
    detection.SetSamplingFrequency(m_fSamplingFrequency);
    list.RemoveAll();
    const SampleVector& samples = Loaded();
    return detection.GetRpmInfo(samples.data(), static_cast<int>(samples.size()), list);
}

int CExpData::DetectRpmInfoFloat(CRPMInfoListFloat& list) const
{
    CRpmDetection detection;
    detection.SetEngineCount(m_nEngineCount);
    detection.SetPulseCount(m_nPulseCount);
    detection.SetSamplingFrequency(m_fSamplingFrequency);
    list.RemoveAll();
    const SampleVector& samples = Loaded();
    return detection.GetRpmInfoFloat(samples.data(), static_cast<int>(samples.size()), list);
}

// Detects the RPM over all samples, then reduces the result to the requested RPM points. A list
// that already exists is returned as it is, even when other options are passed now.
int CExpData::BuildRpmInfoList(const CRPMOptions* options)
{
    if (m_pRpmInfoList)
        return m_pRpmInfoList->GetCount();
    // Created before the detection, so a result without entries also counts as built and is not
    // computed again.
    m_pRpmInfoList = std::make_unique<CRPMInfoListInt>();
    const CExpProject* project = GetExpProject();
    if (project) {
        SetEngineCount(static_cast<int>(project->GetEngineCount()));
        SetPulseCount(static_cast<int>(project->GetPulseCount()));
    }
    CRPMInfoListFloat all;
    DetectRpmInfoFloat(all);
    if (options) {
        MatchRpmPoints(*options, all);
    } else {
        // Without options, the project's start, end and step define the RPM points.
        CRPMOptions temporary;
        temporary.SetMode(0);
        if (project) {
            temporary.SetStartRpm(static_cast<float>(project->GetStartRpm()));
            temporary.SetEndRpm(static_cast<float>(project->GetEndRpm()));
            temporary.SetRpmStep(static_cast<float>(project->GetRpmStep()));
        }
        MatchRpmPoints(temporary, all);
    }
    return m_pRpmInfoList->GetCount();
}

// Walks the points and the detected list side by side, giving each point the first unused entry at
// or above it. It depends on both rising in RPM. For points 1000 and 1050 and detected values 990,
// 1003.5, 1020 and 1052, the matches are 1003.5 and 1052.
int CExpData::MatchRpmPoints(const CRPMOptions& options, const CRPMInfoListFloat& list)
{
    if (!m_pRpmInfoList)
        m_pRpmInfoList = std::make_unique<CRPMInfoListInt>();
    m_pRpmInfoList->RemoveAll();
    std::vector<float> points;
    options.GetRpmPointsFloat(points);
    int search = 0;
    for (float value : points) {
        const int point = static_cast<int>(value);
        int k = search;
        while (k < list.GetCount() && list[k].rpm < point)
            ++k;
        // A point above the remaining detected values gets no record, so the list can be shorter
        // than the points.
        if (k >= list.GetCount())
            continue;
        // The record carries the requested RPM, not the detected one, so FindRpm can look it up by
        // the point. The start is rounded to the nearest sample: 1234.6 becomes 1235.
        m_pRpmInfoList->AddTail(tagIRPMINFO{point, static_cast<int>(list[k].start + 0.5), 0});
        search = k + 1;
    }
    return m_pRpmInfoList->GetCount();
}

// Gives a pointer into the datum's own samples, which holds only until they are resized or loaded
// again. Both outputs are optional.
BOOL CExpData::GetRpmSegment(double rpm, const float** start, int* count)
{
    int first = 0;
    int length = 0;
    if (!FindRpmSegment(rpm, first, length))
        return FALSE;
    if (start)
        *start = Loaded().data() + first;
    if (count)
        *count = length;
    return TRUE;
}

// Copies the block instead of pointing at it. For a deferred datum it reads just these samples,
// and the rest of the channel stays in the file.
BOOL CExpData::CopyRpmSegment(double rpm, std::vector<float>& out)
{
    int first = 0;
    int length = 0;
    if (!FindRpmSegment(rpm, first, length))
        return FALSE;
    if (!m_pDeferred) {
        out.assign(m_samples.data() + first, m_samples.data() + first + length);
        return TRUE;
    }
    // Read into a buffer of this thread, then trade it for the caller's: the
    // caller's block stays as it was when the read fails, and after the
    // first block the two buffers are reused without allocating or filling.
    thread_local std::vector<float> segment;
    segment.resize(static_cast<std::size_t>(length));
    // The position is the channel's offset plus 4 bytes per sample: block start 1000 lies 4000
    // bytes further on.
    if (!m_pDeferred->file->ReadAt(segment.data(), segment.size() * sizeof(float),
                                   m_pDeferred->offset + static_cast<std::int64_t>(first) * static_cast<std::int64_t>(sizeof(float))))
        return FALSE;
    out.swap(segment);
    return TRUE;
}

// Places a block of samples around the pulse position of an RPM. The position comes from the
// paired pulse datum and is used as a sample index in this channel.
bool CExpData::FindRpmSegment(double rpm, int& firstSample, int& segmentLength)
{
    CExpData* pulse = GetRpmSignalData();
    CExpProject* project = GetExpProject();
    if (!pulse || !project)
        return false;
    CRPMInfoListInt* list = pulse->GetRpmInfoList();
    // The RPM is cut to a whole number, as the points are in MatchRpmPoints: 1500.9 looks for
    // 1500.
    const tagIRPMINFO* record = list ? list->FindRpm(static_cast<int>(rpm)) : nullptr;
    if (!record)
        return false;
    int first = record->start;
    const int length =
        project->GetBlockMode() != 0 ? record->count : project->GetBlockSize(m_fSamplingFrequency, 0.0f, 0.0f);
    const int n = AttachedCount();
    if (first >= n || length <= 0)
        return false;
    // The block is centred and then pushed inside the recording. With 10000 samples and a length
    // of 1024, a position of 5000 starts at 4488, 200 starts at 0, and 9900 moves back from 9388
    // to 8976.
    first -= length / 2;
    if (first < 0)
        first = 0;
    // Must come before the shift below, which would otherwise give a negative start.
    if (n < length)
        return false;
    if (first + length > n)
        first = n - length;
    firstSample = first;
    segmentLength = length;
    return true;
}

// Computes the spectrum that GetSpectrumMagnitude and GetAverageMagnitude read afterwards. Mode 0
// takes the block around the RPM, mode 1 the whole recording; other modes pass no samples on.
BOOL CExpData::CalcSpectrum(double rpm)
{
    // Succeeds without computing, so the previous spectrum stays in place.
    if (rpm <= 0.0)
        return TRUE;
    const CExpProject* project = GetExpProject();
    const int mode = project ? project->GetRpmMode() : 0;
    const float* samples = nullptr;
    int count = 0;
    if (mode == 0) {
        if (!GetRpmSegment(rpm, &samples, &count))
            return FALSE;
    } else if (mode == 1) {
        samples = GetDataIfAttached();
        count = samples ? GetDataCount() : 0;
    }
    CFFT fft;
    fft.SetData(samples, count);
    fft.SetSamplingFrequency(m_fSamplingFrequency);
    fft.SetHighPassFrequency(GetHighPassFrequency());
    fft.SetWindowType(GetWindowType());
    fft.Calculate(m_part1, m_part2);
    m_fLineSpacing = fft.GetLineSpacing();
    m_nLineCount = fft.GetLineCount();
    m_dSpectrumRpm = rpm;
    return TRUE;
}

float CExpData::GetSpectrumMagnitude(int line) const
{
    // The line count and both arrays are checked separately, so a line missing from one of them is
    // not read.
    if (line < 0 || line >= m_nLineCount || line >= static_cast<int>(m_part1.size()) ||
        line >= static_cast<int>(m_part2.size()))
        return kLowestFloat;
    const float a = m_part1[static_cast<std::size_t>(line)];
    const float b = m_part2[static_cast<std::size_t>(line)];
    // The two parts combine as the sides of a right angle: 3 and 4 give 5.
    return std::sqrt(a * a + b * b);
}

float CExpData::GetAverageMagnitude(int first, int count) const
{
    if (first <= 0 || count <= 0 || first >= m_nLineCount || count >= m_nLineCount || first + count > m_nLineCount)
        return kLowestFloat;
    double sum = 0.0;
    for (int i = first; i < first + count; ++i)
        sum += GetSpectrumMagnitude(i);
    return static_cast<float>(sum / count);
}

// An empty option writes the full dump, "PulsePosList" the pulse positions, and other options
// write nothing. The result is 1 in each case, even without a file, so it tells nothing about
// success.
int CExpData::WriteData(CStdioFile* file, const QString& option)
{
    if (!file)
        return 1;
    const CMElement* set = GetOwner();
    const CMElement* holder = GetHolder();
    const QString heading = Sprintf(QStringLiteral("[%s]-[%s]-[%s]\n"),
                                    {holder ? holder->GetName() : QString(), set ? set->GetName() : QString(), GetName()});
    auto section = [&](const char* title) {
        file->WriteString(QStringLiteral("\n") + QString::fromLatin1(title) + QStringLiteral("\n\n"));
    };
    if (option.isEmpty()) {
        file->WriteString(heading);
        section("##### RAW DATA #####");
        QString block;
        const SampleVector& samples = Loaded();
        for (std::size_t i = 0; i < samples.size(); ++i) {
            block += Sprintf(QStringLiteral("%d\t%e\n"), {static_cast<int>(i), static_cast<double>(samples[i])});
            // Lines are gathered into blocks of about 65536 characters to save a write per sample;
            // the rest follows after the loop.
            if (block.size() > 65536) {
                file->WriteString(block);
                block.clear();
            }
        }
        file->WriteString(block);
        section("##### RPM INFO LIST #####");
        if (CRPMInfoListInt* list = GetRpmInfoList())
            for (const tagIRPMINFO& r : *list)
                file->WriteString(Sprintf(QStringLiteral("%d\t%d\t%d\n"), {r.rpm, r.start, r.count}));
        section("##### ALL RPM INFO LIST #####");
        CRPMInfoListFloat all;
        DetectRpmInfoFloat(all);
        for (const tagFRPMINFO& r : all)
            file->WriteString(Sprintf(QStringLiteral("%e\t%e\t%d\n"), {r.rpm, r.start, r.count}));
        section("##### VARIABLES #####");
        file->WriteString(Sprintf(QStringLiteral("Sampling Freq:\t%e\n"), {static_cast<double>(m_fSamplingFrequency)}));
        file->WriteString(Sprintf(QStringLiteral("Local Point Number:\t%d\n"), {m_nLocalPoint}));
        file->WriteString(Sprintf(QStringLiteral("Engine Count:\t%d\n"), {m_nEngineCount}));
        file->WriteString(Sprintf(QStringLiteral("Pulse Count:\t%d\n"), {m_nPulseCount}));
        file->WriteString(Sprintf(QStringLiteral("Detection Level:\t%e\n"), {static_cast<double>(m_fDetectionLevel)}));
        file->WriteString(Sprintf(QStringLiteral("Gear Count:\t%e\n"), {static_cast<double>(m_fGearCount)}));
        // Starts from a new sensor, so the fields below have values even when the datum has no
        // sensor to copy from.
        SENSORINFO info = SENSORINFO::NewSensor();
        GetSensorInfo(info);
        section("##### SENSOR INFO #####");
        file->WriteString(Sprintf(QStringLiteral("ID:\t%s\n"), {info.strID}));
        file->WriteString(Sprintf(QStringLiteral("Manufacturer:\t%s\n"), {info.strManufacturer}));
        file->WriteString(Sprintf(QStringLiteral("Model:\t%s\n"), {info.strModel}));
        file->WriteString(Sprintf(QStringLiteral("Serial Number:\t%s\n"), {info.strSerialNumber}));
        section("##### CHANNEL INFO #####");
        const CHANNELINFO& c = info.channel;
        file->WriteString(Sprintf(QStringLiteral("Channel:\t%d\n"), {c.nIndex}));
        file->WriteString(Sprintf(QStringLiteral("Attach Point:\t%s\n"), {c.strName}));
        file->WriteString(Sprintf(QStringLiteral("Comment:\t%s\n"), {c.strText}));
        file->WriteString(Sprintf(QStringLiteral("Data Type:\t%d\n"), {c.nUnitCode}));
        file->WriteString(Sprintf(QStringLiteral("Sensitivity:\t%e\n"), {static_cast<double>(c.fSensitivity)}));
        file->WriteString(Sprintf(QStringLiteral("Unit:\t%d\n"), {c.nGFlag}));
        file->WriteString(Sprintf(QStringLiteral("Range:\t%e\n"), {static_cast<double>(c.fSecondScale)}));
        file->WriteString(Sprintf(QStringLiteral("Auto Range:\t%d\n"), {c.nFlag}));
        file->WriteString(Sprintf(QStringLiteral("Coupling:\t%d\n"), {c.nMode}));
        file->WriteString(Sprintf(QStringLiteral("Scale:\t%e\n"), {static_cast<double>(c.fInputRange)}));
        file->WriteString(Sprintf(QStringLiteral("Limit:\t%e\n"), {static_cast<double>(c.fLimit)}));
    } else if (option == QLatin1String("PulsePosList")) {
        CRpmDetection detection;
        std::vector<int> positions;
        const SampleVector& samples = Loaded();
        detection.GetPulsePositions(samples.data(), static_cast<int>(samples.size()), positions, 0.0f);
        file->WriteString(heading);
        section("##### PULSE POS LIST #####");
        for (std::size_t i = 0; i < positions.size(); ++i)
            file->WriteString(Sprintf(QStringLiteral("%d\t%d\n"), {static_cast<int>(i), positions[i]}));
    }
    return 1;
}

// Stores and loads the same sequence: base part, sampling frequency, sensor, settings, sample
// count, raw samples. A field added on one side needs its counterpart at the same place on the
// other.
void CExpData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CMElement::Serialize(ar);
        ar << m_fSamplingFrequency;
        ar.WriteObject(m_pSensor.get());
        // Fixed 32-bit numbers keep the layout independent of the size of int.
        ar << static_cast<std::int32_t>(m_nLocalPoint) << static_cast<std::int32_t>(m_nEngineCount)
           << static_cast<std::int32_t>(m_nPulseCount) << m_fDetectionLevel << m_fGearCount;
        // Deferred samples are brought into memory first, so the count written next matches the
        // data behind it.
        const SampleVector& samples = Loaded();
        ar << static_cast<std::int32_t>(samples.size());
        if (!samples.empty())
            ar.Write(samples.data(), static_cast<qint64>(samples.size() * sizeof(float)));
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    // A schema of all ones is let through; any other below kSchema is refused.
    if (schema != 0xFFFFFFFFu && schema < static_cast<UINT>(kSchema))
        ar.Fail(CArchiveException::badSchema, QStringLiteral("A measured datum is too old"));
    CMElement::Serialize(ar);
    ar >> m_fSamplingFrequency;
    m_pSensor.reset();
    m_pSensor = ar.ReadOwned<CSensor>();
    if (!m_pSensor)
        ar.Fail(CArchiveException::badIndex, QStringLiteral("A measured datum lacks its sensor"));
    std::int32_t lp = 0, engine = 0, pulse = 0, count = 0;
    ar >> lp >> engine >> pulse >> m_fDetectionLevel >> m_fGearCount;
    m_nLocalPoint = lp;
    m_nEngineCount = engine;
    m_nPulseCount = pulse;
    // The negated test also catches NaN, so the gear count is above 0 after loading.
    if (!(m_fGearCount > 0.0f))
        m_fGearCount = 1.0f;
    ar >> count;
    if (count < 0)
        ar.Fail(CArchiveException::badIndex, QStringLiteral("A measured datum has a negative sample count"));
    // The count is checked before it sizes a buffer or moves the file position.
    ar.CheckCount(static_cast<quint64>(count), sizeof(float));
    // A note from an earlier load would point to the old samples.
    m_pDeferred.reset();
    // Multiplied in 64 bits, since a large count times 4 does not fit into an int.
    const auto bytes = static_cast<qint64>(count) * static_cast<qint64>(sizeof(float));
    int descriptor = -1;
    qint64 offset = 0;
    // Pulse data are read at once, because RPM detection runs over the whole channel. Other
    // channels stay in the file when they reach the thread's threshold and the archive can name a
    // file position.
    if (GetKind() != ElementKind::PulseData && bytes >= t_deferFromBytes &&
        ar.GetFilePosition(descriptor, offset)) {
        auto file = std::make_shared<const SampleFileHandle>(descriptor);
        if (file->IsOpen()) {
            // Moves the archive past the samples, so the next object is read from its proper
            // place. If the descriptor could not be duplicated, nothing is skipped and the normal
            // read below takes over.
            ar.Skip(bytes);
            // Swapping with an empty vector releases the memory; clear would keep the capacity.
            SampleVector().swap(m_samples);
            m_pDeferred = std::make_shared<const DeferredSamples>(DeferredSamples{std::move(file), offset, count});
            m_pRpmInfoList.reset();
            return;
        }
    }
    // Sized once and read straight into, without zeros written first.
    SampleVector samples(static_cast<std::size_t>(count));
    if (count > 0)
        ar.Read(samples.data(), static_cast<qint64>(samples.size() * sizeof(float)));
    // Swapped in after the read has succeeded, so a read that throws leaves the previous samples
    // in place.
    m_samples.swap(samples);
    // The list was derived from the former samples and is built again when next asked for.
    m_pRpmInfoList.reset();
}
