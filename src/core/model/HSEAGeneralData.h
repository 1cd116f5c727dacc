#pragma once
// One data set of the hybrid SEA method under a model project: CLFs, total or
// intrinsic DLFs, a CLF & total-DLF matrix, input powers or energy ratios,
// each held as child functions over the set's bands.
//
// Set types: 1 CLF & total-DLF matrix (kind 31), 2 CLFs, 3 total DLFs,
// 4 intrinsic DLFs, 5 input powers, 6 energy ratios.
//
// Sectioned text: the data part, an empty line, the section line of the set
// type ("[CLFs/Total DLFs]", "[CLFs]", "[Total DLFs]", "[Intrindic DLFs]",
// "[Input powers]"), then the function blocks up to the first block that
// cannot be read. An energy-ratio set writes no section line, and its text
// does not import.
#include "core/elements/ZuData.h"

class CEnergyRatioFunction;
class CZuPowerFunc;

class CHSEAGeneralData : public CZuData {
    DECLARE_SERIAL(CHSEAGeneralData)
public:
    enum SetType : int {
        kNone = 0,
        kClfDlfMatrix = 1,
        kClfs = 2,
        kTotalDlfs = 3,
        kIntrinsicDlfs = 4,
        kInputPowers = 5,
        kEnergyRatios = 6,
    };
    // The element kind of the matrix of a type-1 set.
    static constexpr int kKindMatrix = ElementKind::ClfDlfMatrix;
    // The oldest archive schema that loads.
    static constexpr UINT kOldestSchema = 13;

    CHSEAGeneralData();
    CHSEAGeneralData(const QString& name, CMElement* owner, int kind, int bandType, double startFreq,
                     double endFreq);
    ~CHSEAGeneralData() override;

    int GetSetType() const { return m_nSetType; }
    void SetSetType(int type) { m_nSetType = type; }
    // The section title of a set type; empty for a type without one.
    static QString SectionTitle(int setType);

    // An input-power function of a power kind (0 to 3), every band 1.0; an
    // existing one is reused after the user agrees (message 7095), returned
    // unchanged when not. Null for another power kind.
    CZuPowerFunc* CreateInputPower(const QString& name, int powerKind);
    // The energy-ratio function of a pair (made with every value 0 when
    // missing); null for two equal names.
    CEnergyRatioFunction* CreateEnergyRatio(const QString& first, const QString& second);
    CZuPowerFunc* FindInputPower(const QString& name, int powerKind) const;
    CEnergyRatioFunction* FindEnergyRatio(const QString& first, const QString& second) const;
    // Takes over the bands of the band list and deletes it.
    using CZuData::SetOctaveManager;
    void SetOctaveManager(COctaveManagerEx* bands);

    // CLFs of the set's CLF functions (by element name, either order).
    double ExtractClf(QString first, QString second, UINT band) override;
    int ExtractClf(QString first, QString second, double* values, UINT count) override;
    CZuClfFunc* GetClf(QString& first, QString& second, int noSwap) override;
    int UpdateConnectionInfo() override;
    int Export(CStdioFile& file) override;
    // Reads what Export wrote; an input-power set also reads the input
    // power block of an analysis (ImportInputPowerBlock) in its place.
    int Import(CStdioFile& file) override;
    // Reads an analysis's input power block: "[<name>]", the user-defined
    // bands ("USER_DEFINED_FREQUENCY_DOMAIN", the first and last centre,
    // then "centre<TAB>lower<TAB>upper" up to the last centre), the
    // subsystem names up to an empty line, an "[Input powers]" section line
    // (of one RPM, or the first of an all-RPM block) and its rows: "[<name>]
    // <TAB>3", then the name and one value per band. The set takes the
    // name, the bands, the subsystems and one input power per row (read up
    // to the first line that is no such row) and becomes an input-power
    // set. 0, the file where it was, when the head does not read.
    int ImportInputPowerBlock(CStdioFile& file);

    CZuStdDataList* GetZuStdDataList() override { return &m_properties; }
    const CZuStdDataList* GetZuStdDataList() const override { return &m_properties; }

    // The data part, the set type and the property list (schema 15);
    // schema 13 and 14 archives hold a band list after the set type, schema
    // 13 no property list; older schemas are refused.
    void Serialize(CArchive& ar) override;

private:
    void AddName(const QString& name);

    std::int32_t m_nSetType = 0;
    CZuStdDataList m_properties;
};

namespace GeneralDataIds {
constexpr UINT EnergyRatioName = 7025; // second, first
constexpr UINT ReplaceInputPower = 7095;
constexpr UINT DataName = 7028;        // name, serial number
// Names of input-power functions by power kind 0 to 3.
constexpr UINT PowerName[4] = {7030, 7029, 7031, 7032};
constexpr int PowerKind[4] = {ElementKind::InputPower, ElementKind::Energy, ElementKind::Pressure,
                              ElementKind::Velocity};
} // namespace GeneralDataIds
