#pragma once
// The spectra of one subsystem measured at one time during a universal-file
// import, and their reduction to band values per local point and RPM, to
// narrow-band power spectra and to order values.
#include "core/planning/UFData.h"
#include "platform/Types.h"

#include <QString>

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CoreStatus;
class COctaveManager;
class CUFTextFile;
class CZuFunc;
class CZuRpmFunc;
class CZuValueStore;

class CUFDaqData {
public:
    CUFDaqData();
    ~CUFDaqData();
    CUFDaqData(const CUFDaqData&) = delete;
    CUFDaqData& operator=(const CUFDaqData&) = delete;

    QString m_strName;
    int m_nType = 0;             // below 5 structures, 5 and up cavities
    double m_dMassOrVolume = 0.0;
    double m_dScale = 1.0;       // the spectrum scale factor
    QString m_strFilePath;       // the universal file of the latest dataset
    qint64 m_nTime = 0;          // seconds; that of the latest dataset

    bool IsStructure() const { return m_nType < 5; }

    // Takes the dataset unless the entry has a time (1 or more) from which
    // the dataset's differs by more than the tolerance. The first dataset of
    // a local point adds its band and spectrum functions. TRUE when taken.
    BOOL AddDataset(std::unique_ptr<CHALVFreqData> dataset, const COctaveManager& bands, int tolerance);

    // Reads the dataset of that RPM and local point, stores its band values
    // and its spectrum at that RPM, and releases its values. TRUE when they
    // were made (or were made before). The universal file stays open for
    // the next dataset until the functions are freed. Where the user is to
    // be told why the values could not be read, status says it.
    BOOL LoadAndCompute(double rpm, int localPoint, int gSetting, const COctaveManager& bands, BOOL squareRoot,
                        CoreStatus& status);
    // The dataset LoadAndCompute reads for that RPM and local point, none
    // when there is none or its values are made already.
    CHALVFreqData* DatasetToLoad(double rpm, int localPoint) const;
    // Reads a dataset's values ahead, with the options LoadAndCompute reads
    // them with, through a file of the caller's (for a worker thread: it
    // changes nothing but the dataset). LoadAndCompute then takes the values
    // held; a dataset that cannot be read is left without values.
    void ReadAhead(CHALVFreqData& dataset, int gSetting, BOOL squareRoot, CUFTextFile& file) const;
    CZuFunc* FindBandFunction(double rpm, int localPoint) const;
    CZuFunc* FindSpectrumFunction(double rpm, int localPoint) const;
    // sqrt(2 x the sum of the spectrum lines in [f - width / 2, f + width / 2)),
    // f = rpm x order / 60; 0 without a spectrum at that RPM.
    double OrderBandValue(double rpm, int localPoint, double order, double bandwidth) const;
    // Deletes the rows of the functions and every dataset.
    void FreeData();
    // Deletes the rows of the functions only, and closes the universal file.
    void FreeFunctions();
    // Where the memory of spectra let go is kept for the spectra of other
    // entries of the same import (their pages are then not faulted in
    // again), and where this entry takes it from first; none by default.
    void SetSpareStores(std::vector<std::shared_ptr<CZuValueStore>>* spares) { m_spares = spares; }

    // sqrt(2 x sum |X|^2) over the lines first .. first + count - 1 above
    // 0 Hz; X divided by j 2 pi f for acceleration.
    static double BandRms(const CHALVUFData& dataset, int first, int count, bool acceleration);

    int GetDatasetCount() const { return static_cast<int>(m_datasets.size()); }
    CHALVFreqData* GetDataset(int i) const { return m_datasets[static_cast<std::size_t>(i)].get(); }
    // Use flags of the datasets (the data check's ticks), 1 at first.
    std::vector<int>& UseFlags() { return m_use; }
    // Deletes the datasets whose use flag is 0.
    void DropUnused();
    const std::vector<int>& GetLocalPointKeys() const { return m_keys; }

private:
    CHALVFreqData* FindDataset(double rpm, int localPoint) const;
    TAG_UFREADOPTIONS ReadOptions(int gSetting, BOOL squareRoot) const;
    int KeyIndex(int localPoint) const;
    // Makes the dataset the one of its local point and RPM unless one was
    // added before it.
    void IndexDataset(CHALVFreqData* dataset);
    void ComputeBandFunction(const CHALVUFData& dataset, int key, double rpm, const COctaveManager& bands,
                             bool acceleration);
    void StoreSpectrum(const CHALVUFData& dataset, int key, double rpm, bool acceleration);

    // The band and spectrum rows of a local point key at an RPM: the
    // functions' first rows of that RPM, found without walking the rows.
    struct Rows {
        CZuFunc* band = nullptr;
        CZuFunc* spectrum = nullptr;
    };
    const Rows* RowsAt(double rpm, int localPoint) const;

    std::map<std::pair<int, double>, Rows> m_rows;
    // The first dataset of each local point and RPM, in the order the
    // datasets were added (what FindDataset gives), by the local point and
    // RPM a dataset had when it was added; none for an RPM that is not a
    // number, which no RPM equals.
    std::map<std::pair<int, double>, CHALVFreqData*> m_firstDatasets;
    // The place of each local point in m_keys.
    std::unordered_map<int, int> m_keyIndex;
    std::vector<std::unique_ptr<CZuRpmFunc>> m_bandFuncs;
    std::vector<std::unique_ptr<CZuRpmFunc>> m_spectrumFuncs;
    // The memory of each local point's spectra, one store per point.
    std::vector<std::shared_ptr<CZuValueStore>> m_spectrumStores;
    std::vector<std::shared_ptr<CZuValueStore>>* m_spares = nullptr;
    // The file the datasets are read from, open between them.
    std::unique_ptr<CUFTextFile> m_file;
    std::vector<int> m_keys;
    std::vector<int> m_flags;
    std::vector<std::unique_ptr<CHALVFreqData>> m_datasets;
    std::vector<int> m_use;
};
