#pragma once
// The records of what was measured: one excitation per measured subsystem
// and one holder of the engine pulse signal below an experiment project,
// data sets (repeats) below them and one datum per channel in each set.
#include "core/channels/ChannelInfo.h"
#include "core/elements/MElement.h"
#include "core/elements/ZuStdData.h"
#include "core/measurement/RpmInfo.h"

#include <QString>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class CArchive;
class CExpDataSet;
class CExpProject;
class CRPMOptions;
class CSensor;
class CStdioFile;

namespace MeasurementIds {
constexpr UINT PulseDataName = 6194;      // name of the pulse-signal datum
constexpr UINT DataSetName = 7016;        // "%d": 1-based position of a data set
constexpr UINT ChannelDataName = 7044;    // "%s %d": subsystem, local point + 1
constexpr UINT SensorMissing = 7107;      // "%s": the sensor ID
} // namespace MeasurementIds

// The name of the pulse-signal holder.
inline const char* const kRpmSignalDataName = "Engine RPM Signal Data";

// Base of the two holders of data sets.
class CDataSetHolder : public CMElement {
    DECLARE_DYNAMIC(CDataSetHolder)
public:
    CDataSetHolder() = default;
    CDataSetHolder(const QString& name, CMElement* owner, int kind) : CMElement(name, owner, kind) {}

    // Appends a new data set and renumbers them all; gives the new set.
    CExpDataSet* AddDataSet();
    // Names child i by string 7016 with i + 1.
    void RenumberDataSets();
    // The child at the index when it is a data set; null otherwise.
    CExpDataSet* GetDataSet(int index) const;
};

// The data sets of one measured subsystem. Archive form: the element part,
// then the subsystem name.
class CExcitation : public CDataSetHolder {
    DECLARE_SERIAL(CExcitation)
public:
    CExcitation();
    CExcitation(const QString& name, CMElement* owner, int kind = ElementKind::Excitation);
    ~CExcitation() override;

    const QString& GetSubsystemName() const { return m_strSubsystemName; }
    void SetSubsystemName(const QString& name) { m_strSubsystemName = name; }
    // The experiment index the experiment project gives the subsystem name.
    int GetSubsystemIndex() const;

    void Serialize(CArchive& ar) override;

private:
    QString m_strSubsystemName;
};

// The data sets of the engine pulse signal. Archive form: the element part.
class CRPMSignalData : public CDataSetHolder {
    DECLARE_SERIAL(CRPMSignalData)
public:
    CRPMSignalData();
    explicit CRPMSignalData(CMElement* owner);

    void Serialize(CArchive& ar) override;
};

class CExpData;

// Memory of sample buffers. Buffers of 2 MB and more are kept on huge
// pages where the system has them: a buffer that a read fills at once then
// costs one page fault per 2 MB instead of one per 4 kB.
void* AllocateSampleMemory(std::size_t bytes);
void FreeSampleMemory(void* memory, std::size_t bytes) noexcept;

// While one lives on a thread, the sample buffers of 2 MB and more that the
// thread frees are kept (up to 256 MB) for its next buffers of the same
// size: a thread that reads experiment after experiment then maps their
// memory and takes its page faults once. What is kept is given back when
// the thread's last one ends.
class CSampleMemoryReuse {
public:
    CSampleMemoryReuse();
    ~CSampleMemoryReuse();
    CSampleMemoryReuse(const CSampleMemoryReuse&) = delete;
    CSampleMemoryReuse& operator=(const CSampleMemoryReuse&) = delete;
};

// While one lives on a thread, the channels of 2 MB and more (unless another
// size is given) that the thread reads from a .daq file (not the pulse
// signal) leave their samples in the file: the datum keeps its own handle on
// the file and reads the blocks a calculation asks for (CopyRpmSegment) into
// the caller's buffer, or all of them at the first other use. A thread that
// calculates experiment after experiment then neither copies nor holds every
// sample of a file at once.
class CDeferredSampleReading {
public:
    explicit CDeferredSampleReading(long long fromBytes = 2 << 20);
    ~CDeferredSampleReading();
    CDeferredSampleReading(const CDeferredSampleReading&) = delete;
    CDeferredSampleReading& operator=(const CDeferredSampleReading&) = delete;
    // Whether one lives on the calling thread.
    static bool Active();

private:
    long long m_previous;
};

// An allocator that leaves new elements of a plain type unset unless a value
// is given, so that a buffer sized for a read is written once, by the read,
// and not filled with zeros before it.
template <class T>
struct CUnsetAllocator : std::allocator<T> {
    CUnsetAllocator() = default;
    template <class U>
    CUnsetAllocator(const CUnsetAllocator<U>&) noexcept
    {
    }
    template <class U>
    struct rebind {
        using other = CUnsetAllocator<U>;
    };
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateSampleMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeSampleMemory(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The samples of one channel.
using SampleVector = std::vector<float, CUnsetAllocator<float>>;

// One repeat of a measurement: one datum per local point (or the pulse
// datum). Archive form: the element part.
class CExpDataSet : public CMElement {
    DECLARE_SERIAL(CExpDataSet)
public:
    CExpDataSet();
    CExpDataSet(const QString& name, CMElement* owner, int kind = ElementKind::DataSet);
    ~CExpDataSet() override;

    CExpData* FindDataByLocalPoint(int n) const;
    // Creates the data of a new set from the experiment project's sensor
    // groups; gives the first child, or null.
    CExpData* CreateDataElements();
    // Gives a new datum its sensor record and sampling frequency; FALSE
    // (after message 7107) when the sensor is missing from the database.
    BOOL AssignSensor(CExpData* datum);
    // The experiment project above the holder; null when there is none.
    CExpProject* GetExpProject() const;

    void Serialize(CArchive& ar) override;
};

// The samples of one channel with the sensor that produced them and the
// pulse-detection settings. Archive form (versionable schema 3): the element
// part, sampling frequency, the sensor as an object, local point number,
// engine count, pulse count, detection level, gear count, the sample count
// and the samples (4 bytes each).
class CExpData : public CMElement, public IDataWriter {
    DECLARE_SERIAL(CExpData)
public:
    static constexpr int kSchema = 3;

    CExpData();
    CExpData(const QString& name, CMElement* owner, int kind);
    ~CExpData() override;

    float GetSamplingFrequency() const { return m_fSamplingFrequency; }
    void SetSamplingFrequency(float fs) { m_fSamplingFrequency = fs; }
    int GetLocalPointNumber() const { return m_nLocalPoint; }
    void SetLocalPointNumber(int n) { m_nLocalPoint = n; }
    int GetEngineCount() const { return m_nEngineCount; }
    int GetPulseCount() const { return m_nPulseCount; }
    float GetDetectionLevel() const { return m_fDetectionLevel; }
    float GetGearCount() const { return m_fGearCount; }
    void SetGearCount(float g) { m_fGearCount = g; }
    // n >= 0 is stored; a negative n takes the DAQ project's value (stays
    // when there is none, and 0 is given).
    int SetEngineCount(int n);
    int SetPulseCount(int n);
    // 0 takes the DAQ project's detection level when there is one.
    void SetDetectionLevel(float level);

    float* GetData() { return Loaded().data(); }
    const float* GetData() const { return Loaded().data(); }
    int GetDataCount() const { return m_pDeferred ? DeferredCount() : static_cast<int>(m_samples.size()); }
    // Resizes the samples; new samples are 0.
    void SetDataSize(int n);
    SampleVector& Samples() { return Loaded(); }
    const SampleVector& Samples() const { return Loaded(); }
    // TRUE while the samples are still in the file they were read from.
    BOOL IsDeferred() const { return m_pDeferred ? TRUE : FALSE; }

    double GetSpectrumRpm() const { return m_dSpectrumRpm; }
    float GetSpectrumLineSpacing() const { return m_fLineSpacing; }
    int GetSpectrumLineCount() const { return m_nLineCount; }

    CExpProject* GetExpProject() const;
    // The samples only when the datum hangs under a data set under a holder
    // that has an owner; else null.
    const float* GetDataIfAttached() const;
    BOOL GetChannelInfo(CHANNELINFO& out) const;
    BOOL GetSensorInfo(SENSORINFO& out) const;
    // Replaces the sensor record; when the sensitivity changes between two
    // non-zero values every sample is rescaled by old / new.
    BOOL SetSensorInfo(const SENSORINFO& info);
    CSensor* GetSensor() const { return m_pSensor.get(); }
    int IsLocalPointEnabled() const;

    float GetPeakValue() const;
    float GetPeakVoltage() const;
    // Sum of squared samples over the sampling frequency; 0 when the
    // sampling frequency is not positive.
    double GetSignalEnergy() const;
    BOOL IsOverInputRange(float fraction) const;
    float GetHighPassFrequency() const;
    int GetWindowType() const;

    CExpData* GetRpmSignalData() const;
    CRPMInfoListInt* GetRpmInfoList();
    int BuildRpmInfoList(const CRPMOptions* options);
    int DetectRpmInfo(CRPMInfoListInt& list) const;
    int DetectRpmInfoFloat(CRPMInfoListFloat& list) const;
    int MatchRpmPoints(const CRPMOptions& options, const CRPMInfoListFloat& list);
    BOOL GetRpmSegment(double rpm, const float** start, int* count);
    // The same segment copied into out (read from the file when the samples
    // are still there); FALSE leaves out as it was.
    BOOL CopyRpmSegment(double rpm, std::vector<float>& out);
    BOOL CalcSpectrum(double rpm);
    float GetSpectrumMagnitude(int line) const;
    float GetAverageMagnitude(int first, int count) const;

    int WriteData(CStdioFile* file, const QString& option) override;

    void Serialize(CArchive& ar) override;

private:
    // Both holders of the sample count the spectrum and segment use.
    int AttachedCount() const { return IsAttached() ? GetDataCount() : 0; }
    bool IsAttached() const;
    // The first sample and the length of the segment of an RPM point.
    bool FindRpmSegment(double rpm, int& first, int& length);
    // The samples, read in first when they were left in the file.
    SampleVector& Loaded() const
    {
        if (m_pDeferred)
            LoadDeferred();
        return m_samples;
    }
    void LoadDeferred() const;
    int DeferredCount() const;
    // The holder (excitation or pulse holder) above the data set.
    CMElement* GetHolder() const;

    double m_dSpectrumRpm = 0.0;
    float m_fLineSpacing = 0.0f;
    int m_nLineCount = 0;
    std::vector<float> m_part1;
    std::vector<float> m_part2;
    mutable SampleVector m_samples;
    // Where the samples stand in their file while they are left there.
    struct DeferredSamples;
    mutable std::shared_ptr<const DeferredSamples> m_pDeferred;
    std::unique_ptr<CRPMInfoListInt> m_pRpmInfoList;
    float m_fSamplingFrequency = 0.0f;
    std::unique_ptr<CSensor> m_pSensor;
    int m_nLocalPoint = -1;
    int m_nEngineCount = 0;
    int m_nPulseCount = 0;
    float m_fDetectionLevel = 0.0f;
    float m_fGearCount = 1.0f;
};
