#pragma once
// SEA data: an element with a band set, a subsystem table, a serial number
// and connection flags between subsystems, whose numbers live in child
// function elements. The SEA model and data-set classes override the
// loss-factor accessors; the base answers "no value".
//
// Connection flags: CreateConnectionInfo takes a connection-subsystem list
// (names without wave suffix) and sizes one flag byte per ordered pair and
// band, all 0; UpdateConnectionInfo (overridden by the model classes) sets
// them. A flag byte is a set of bits the classes choose (1 connected in the
// analytical model, 0x10 connected through measured data, ...).
//
// The text block of the data part (Export / Import):
//   [ZuData]
//   Name<TAB><name>
//   Bands<TAB><band type><TAB><start><TAB><end><TAB><count>
//   <centre><TAB><lower><TAB><upper><TAB><domain type>   one line per band
//   Subsystems<TAB><count>
//   <name>                                               one line per subsystem
//   [EndZuData]
#include "core/bands/OctaveManager.h"
#include "core/elements/MElement.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuStringList.h"

#include <QString>
#include <memory>
#include <vector>

class CStdioFile;
class CZuClfFunc;
class CZuDlfFunc;
class CZuMatFunc;
class CZuVecFunc;

// The answer of a value accessor that cannot give a value: the negative of
// the largest single-precision number.
constexpr double kZuNoValue = -3.4028234663852886e+38;

class CZuData : public CMElement, public IZuStdDataAccessor {
    DECLARE_SERIAL(CZuData)
public:
    // Element kinds of the functions the accessors look for among the children.
    static constexpr int kKindEtaMatrix = ElementKind::EtaMatrix;
    static constexpr int kKindModalDensity = ElementKind::ModalDensity;
    static constexpr int kKindWaveNumber = ElementKind::WaveNumber;
    static constexpr int kKindClfDlfMatrix = ElementKind::ClfDlfMatrix;
    static constexpr int kKindTotalDlf = ElementKind::TotalDlf;
    static constexpr int kKindIntrinsicDlf = ElementKind::IntrinsicDlf;

    // Empty name, no owner, kind -1, band type -1, frequencies 0.
    CZuData();
    CZuData(const QString& name, CMElement* owner, int kind, int bandType, double startFreq, double endFreq);
    ~CZuData() override;

    // Band set.
    void SetFreqInfo(int bandType, double startFreq, double endFreq);
    // Takes over the bands of a band set (a copy).
    void SetOctaveManager(const COctaveManager& bands);
    int GetFreqCount() const { return m_bands.GetFreqCount(); }
    // The centre of band i (0 out of range).
    double GetFreq(int i) const { return m_bands.GetFreq(i); }
    double GetStartFreq() const { return m_startFreq; }
    double GetEndFreq() const { return m_endFreq; }
    int GetBandType() const { return m_bandType; }
    int GetFreqDomainType() const { return m_bands.GetDomainType(); }
    COctaveManagerEx* GetOctaveManager() { return &m_bands; }
    const COctaveManagerEx* GetOctaveManager() const { return &m_bands; }

    // Subsystem table (never null).
    CZuSubsystemTable* GetSubsystemTable() { return m_table.get(); }
    const CZuSubsystemTable* GetSubsystemTable() const { return m_table.get(); }
    // Takes ownership of the table (null: an empty table).
    void SetSubsystemTable(CZuSubsystemTable* table);
    // Takes a copy of the names.
    void SetSubsystemTable(const CZuSubsystemTable& table) { *m_table = table; }
    // The subsystem names with their wave suffix removed, each once, in
    // table order.
    CZuSubsystemTable GetNoWaveSubsystemTable() const;

    // Serial number: every data object made gets the next number of the
    // creation count; the count is kept by the project between sessions.
    int GetSerialNumber() const { return m_serialNumber; }
    void SetSerialNumber(int serial) { m_serialNumber = serial; }
    static DWORD GetCreationCount();
    static void SetCreationCount(DWORD count);

    // Merge order of the data (0 none, -1 results).
    virtual BOOL IsMerge() const { return m_mergeOrder > 0 ? TRUE : FALSE; }
    virtual int GetMergeOrder() const { return m_mergeOrder; }
    virtual void SetMergeOrder(int order) { m_mergeOrder = order; }
    DWORD GetDataFlag() const { return m_dataFlag; }
    void SetDataFlag(DWORD flag) { m_dataFlag = flag; }

    // Loss factors, modal densities and wave numbers by subsystem name.
    // Value forms give kZuNoValue, array forms 0 (values untouched),
    // element forms null, unless a class overrides them.
    virtual double ExtractClf(QString from, QString to, UINT band);
    virtual int ExtractClf(QString from, QString to, double* values, UINT count);
    virtual CMElement* ExtractClf(QString a, QString b);
    virtual double ExtractIntrinsicDlf(QString name, UINT band);
    virtual int ExtractIntrinsicDlf(QString name, double* values, UINT count);
    virtual CMElement* ExtractIntrinsicDlf(QString name);
    virtual double ExtractTotalDlf(QString name, UINT band);
    virtual int ExtractTotalDlf(QString name, double* values, UINT count);
    virtual CMElement* ExtractTotalDlf(QString name);
    virtual double ExtractModalDensity(QString name, UINT band);
    virtual int ExtractModalDensity(QString name, double* values, UINT count);
    virtual double ExtractWaveNumber(QString name, UINT band);
    virtual int ExtractWaveNumber(QString name, double* values, UINT count);

    // The function children: the first direct child of kind 2 that is a
    // matrix (eta matrix), of kind 4 / 35 that is a vector (modal density /
    // wave number), the first descendant of kind 31 that is a matrix (CLF
    // and total DLF matrix). The flag is for classes that build these on
    // demand; the base ignores it.
    virtual CZuMatFunc* GetEtaMatrix(int flag);
    virtual CZuVecFunc* GetModalDensity(int flag);
    virtual CZuVecFunc* GetWaveNumber(int flag);
    virtual CZuMatFunc* GetClfDlfMatrix(int flag);
    // The CLF child of the pair (first, second); when there is none and
    // noSwap is 0, the one of (second, first), and then the caller's two
    // names are exchanged so that first is the function's first subsystem.
    virtual CZuClfFunc* GetClf(QString& first, QString& second, int noSwap);
    // The total (kind 42) or intrinsic (kind 43) DLF child of a subsystem.
    virtual CZuDlfFunc* GetTotalDlf(QString name);
    virtual CZuDlfFunc* GetIntrinsicDlf(QString name);

    // Connections.
    // The names of the subsystems connected to name (flags of the pair in
    // either direction, at that band or at any band when band is not below
    // the band count, masked by mask unless it is 0) are added to list in
    // list order; gives the number added.
    virtual int GetConnections(QString name, CZuSubsystemTable* list, UINT band, BYTE mask);
    // The flags of the pair in both directions, combined over all bands; 0
    // when either name is not in the connection list. option is reserved.
    virtual BYTE IsConnected(QString a, QString b, UINT option);
    // Takes a copy of the list, sizes the flags (all 0), then asks
    // UpdateConnectionInfo; gives its answer. Null clears the connections.
    virtual int CreateConnectionInfo(const CZuSubsystemTable* list);
    // Sets the flags from the data; the base has nothing to compute (0).
    virtual int UpdateConnectionInfo();
    // Recomputes the data from a source (a solve); the base does nothing (0).
    virtual int UpdateAllData(CZuData* source, long flag, CObject* extra);
    // The connection-subsystem list, or null before CreateConnectionInfo.
    const CZuSubsystemTable* GetAllSubsystems() const { return m_connections.get(); }
    // The index of a name in the connection list (also found without its
    // wave suffix), or -1.
    int GetConnectionIndex(const QString& name) const;
    BYTE GetConnectionFlag(int from, int to, int band) const;
    void SetConnectionFlag(int from, int to, int band, BYTE flag);
    void ClearConnectionFlags();

    // Text form of the data part; non-zero on success. Import leaves the
    // file where the block began when it cannot read it.
    virtual int Export(CStdioFile& file);
    virtual int Import(CStdioFile& file);

    // Classes that keep a property list override these (the base has none).
    CZuStdDataList* GetZuStdDataList() override { return nullptr; }
    const CZuStdDataList* GetZuStdDataList() const override { return nullptr; }

    // The element part, a format version, the band definition and bands,
    // the subsystem table, serial number, merge order and data flag.
    // Connections are not stored: the project rebuilds them after loading.
    void Serialize(CArchive& ar) override;

private:
    std::size_t FlagOffset(int from, int to, int band) const;

    int m_bandType = -1;
    double m_startFreq = 0.0;
    double m_endFreq = 0.0;
    COctaveManagerEx m_bands;
    std::unique_ptr<CZuSubsystemTable> m_table;
    int m_serialNumber = 0;
    int m_mergeOrder = 0;
    DWORD m_dataFlag = 0;
    std::unique_ptr<CZuSubsystemTable> m_connections;
    int m_connectionBands = 0;
    std::vector<BYTE> m_connectionFlags;
};
