#pragma once
// The common base of the analytical and the hybrid SEA model: SEA data whose
// numbers live in three child functions (eta matrix, modal density, wave
// number), from which every CLF and DLF is derived.
//
// With E the eta matrix at a band and n_i the modal density of subsystem i:
//   CLF from i to j        eta_ij      = -E[row j][column i] / n_i
//   total DLF of i         eta_tot,i   =  E[row i][column i] / n_i
//   intrinsic DLF of i     eta_int,i   =  (sum over rows r of E[r][column i]) / n_i
// A coupling of 1e-20 is switched off but stays non-zero. A value that cannot
// be given is kZuNoValue; so is every loss factor of a subsystem whose modal
// density is 0 at that band (a cavity the model file gives no values for).
//
// The model also keeps a folder of 1 W energy responses, one per source
// subsystem, which the energy-response solver fills and reuses.
#include "core/elements/ZuData.h"

#include <memory>

class CUpdateLog;

class CSEAModelData : public CZuData {
    DECLARE_SERIAL(CSEAModelData)
public:
    static constexpr int kKindUnitPowerFolder = ElementKind::Folder;
    static constexpr int kKindUnitPowerResponse = ElementKind::ModalEnergy;
    static constexpr int kKindClfFunc = ElementKind::ClfFunction;
    // Archives below this schema have no property list.
    static constexpr UINT kSchemaWithProperties = 20;

    CSEAModelData();
    CSEAModelData(const QString& name, CMElement* owner, int kind, int bandType, double startFreq, double endFreq);
    ~CSEAModelData() override;

    // Value, array and element forms of the extractions.
    double ExtractClf(QString from, QString to, UINT band) override;
    int ExtractClf(QString from, QString to, double* values, UINT count) override;
    CMElement* ExtractClf(QString a, QString b) override;
    double ExtractIntrinsicDlf(QString name, UINT band) override;
    int ExtractIntrinsicDlf(QString name, double* values, UINT count) override;
    CMElement* ExtractIntrinsicDlf(QString name) override;
    double ExtractTotalDlf(QString name, UINT band) override;
    int ExtractTotalDlf(QString name, double* values, UINT count) override;
    CMElement* ExtractTotalDlf(QString name) override;
    // Band and count are checked against the function's band count: an
    // out-of-range request gives kZuNoValue, respectively 0.
    double ExtractModalDensity(QString name, UINT band) override;
    int ExtractModalDensity(QString name, double* values, UINT count) override;
    double ExtractWaveNumber(QString name, UINT band) override;
    int ExtractWaveNumber(QString name, double* values, UINT count) override;

    // Recomputes the connection flags from the eta matrix (|CLF| >= 1e-15
    // sets 1); names of the connection list are completed with their wave
    // suffix through the owning project.
    int UpdateConnectionInfo() override;
    // The data part, then the eta matrix, modal density and wave number.
    int Export(CStdioFile& file) override;
    int Import(CStdioFile& file) override;

    // Takes over the bands, subsystem table and the three functions of
    // another SEA data object. Non-zero on success.
    virtual int CopyModelData(CZuData* source);
    // The matrix the solver uses for a source subsystem (here the eta matrix).
    virtual CZuMatFunc* GetSolveMatrix(QString source);
    // Applies a model update log; the base applies nothing (0).
    virtual int ApplyUpdateLog(CUpdateLog* log);

    // The 1 W response cache.
    CMElement* GetUnitPowerResponseFolder();
    int GetUnitPowerResponseCount();
    CZuVecFunc* GetUnitPowerResponseAt(int i);
    CZuVecFunc* FindUnitPowerResponse(const QString& source);
    CZuVecFunc* GetUnitPowerResponse(const QString& source);
    // Stores a solved response: the whole of it for a band outside the
    // points, else that band only. Non-zero on success.
    int SetUnitPowerResponse(const QString& source, CZuVecFunc* response, int band);

    UINT GetMergedFlag() const { return m_nMerged; }
    void SetMergedFlag(UINT flag) { m_nMerged = flag; }

    CZuStdDataList* GetZuStdDataList() override { return &m_properties; }
    const CZuStdDataList* GetZuStdDataList() const override { return &m_properties; }

    // The data part, then the property list (schema 20 and later).
    void Serialize(CArchive& ar) override;

protected:
    // The index of a name in the eta matrix columns / rows, with message
    // 11611 when it is absent.
    int ColumnOrWarn(const CZuMatFunc& eta, const QString& name) const;
    int RowOrWarn(const CZuMatFunc& eta, const QString& name) const;

    UINT m_nMerged = 0;
    std::unique_ptr<CZuMatFunc> m_pSolveMatrix;
    CZuStdDataList m_properties;
};

// String ids of the SEA model data.
namespace SeaModelIds {
constexpr UINT UnitPowerFolder = 6000;
constexpr UINT ClfName = 11608;          // two subsystem names
constexpr UINT IntrinsicDlfName = 11609; // one subsystem name
constexpr UINT TotalDlfName = 11610;     // one subsystem name
constexpr UINT NotInModel = 11611;       // one subsystem name
} // namespace SeaModelIds
