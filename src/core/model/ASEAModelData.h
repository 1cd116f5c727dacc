#pragma once
// The analytical SEA model of a model project: the subsystems of a model file
// (shells "-F", then cavities "-"), their modal densities and wave numbers
// per band and the eta matrix, filled from the model file's ".dat" companion.
//
// The companion is a text file read line by line: a line starting "#@" gives
// the title; other lines are records of the first section marker they hold,
// tested in this order: "<Shell>", "<Cavity>", "<Modal Density", "<Wave
// Number>", "<Intrinsic DLF", "<CLF>". Fields are tab-separated; the marker
// field comes first.
//   <Shell>          name, -, area, -, perimeter, mass
//   <Cavity>         name, -, area, volume
//   <Modal Density   wave name, -, one value per band
//   <Wave Number>    wave name, -, one value per band
//   <Intrinsic DLF   wave name, -, one DLF per band (adds DLF * n to the diagonal)
//   <CLF>            wave name i, wave name j, one CLF eta_ij per band
// Flexural names ("-F") of shells take part in every value section, acoustic
// names ("-") of cavities in the modal density, DLF and CLF sections; other
// lines (a cavity's wave number, other wave types) are skipped. A cavity
// without a "<Modal Density" line has the modal density of its volume:
// n(f) = 4 pi f^2 V / c^3 at each band centre, with c = 343 m/s (the volume of
// the model file, or of its "<Cavity>" line once that is read); a cavity
// without a positive volume has 0. A DLF or CLF line uses the modal
// densities present when it is read, so "<Cavity>" and "<Modal Density" lines
// come before the DLF and CLF lines of the same subsystems.
#include "platform/CoreStatus.h"
#include "core/model/SEAModelData.h"

#include <memory>

class CHSEAAnalyticalDataFiles;
class CModelData;
class CZuVecFunc;

class CASEAModelData : public CSEAModelData {
    DECLARE_SERIAL(CASEAModelData)
public:
    static constexpr int kKind = ElementKind::AnalyticalModel;
    // Speed of sound in air [m/s] of the cavities' modal densities.
    static constexpr double kSpeedOfSound = 343.0;

    CASEAModelData();
    explicit CASEAModelData(CMElement* parent);
    ~CASEAModelData() override;

    // Reads the model file and fills the model from its companion. Fails
    // with message 6073 when the model file cannot be read, 7010 with the
    // path when the companion cannot be opened, without a message when its
    // content does not fit the model.
    CoreStatus LoadModelFile(const QString& path);
    // The model file object (the first descendant of kind 21); with warn
    // set, message 6017 when there is none.
    CModelData* GetModelData(BOOL warn);
    // TRUE when every left subsystem has its right partner (and there is one).
    BOOL IsSymmetricModel() const;

    // The companion path of a model file: its extension replaced by "dat"
    // (".dat" appended when it has none).
    static QString CompanionPath(const QString& modelPath);

    CHSEAAnalyticalDataFiles* GetAnalyticalDataFiles() const { return m_pAnalyticalDataFiles.get(); }
    void SetAnalyticalDataFiles(std::unique_ptr<CHSEAAnalyticalDataFiles> files);

    // The model data part, then the data files record as an object (or null).
    void Serialize(CArchive& ar) override;

private:
    // Builds the subsystem table and the three functions from the model file.
    int PrepareCompanionRead(CModelData& model);
    CoreStatus ReadCompanion(CModelData& model);
    // Gives entry k of the subsystem table, when it is a cavity, the modal
    // density of its volume (0 without a positive volume).
    void SetCavityModalDensity(CModelData& model, CZuVecFunc& nd, int k);

    std::unique_ptr<CHSEAAnalyticalDataFiles> m_pAnalyticalDataFiles;
};

namespace AseaIds {
constexpr UINT NoModelFile = 6017;
constexpr UINT ModelFileUnreadable = 6073;
constexpr UINT DefaultTitle = 6214;
constexpr UINT CompanionUnreadable = 7010; // the companion path
constexpr UINT WaveNumberName = 11802;
constexpr UINT EtaMatrixName = 11803;
constexpr UINT ModalDensityName = 11804;
constexpr int TitleKey = 39;
} // namespace AseaIds
