#pragma once
// The scan of a universal file for its datasets 58: every dataset 58 gets
// its index record with the parsed header and point names; datasets of
// other types are passed over.
#include "platform/CoreStatus.h"
#include "core/planning/UFIndex.h"
#include "platform/Types.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CUFTextFile;

// The messages of the scan and split of universal files.
namespace UFScanIds {
constexpr UINT FileError = 7320;   // a file error while scanning (cause, file)
constexpr UINT IndexFailed = 7321; // a dataset header that cannot be used (its five ID lines)
constexpr UINT FileFailed = 7322;  // the file given up after a dataset that cannot be read (file)
constexpr UINT SplitFailed = 7323; // a file error while splitting (cause, file)
} // namespace UFScanIds

class CUFScanner {
public:
    // Called at every dataset delimiter with the position in the file as a
    // whole percentage; returning false cancels the scan. By default the
    // progress sink's cancel request is polled.
    using PositionCallback = std::function<bool(int percent)>;

    CUFScanner();
    virtual ~CUFScanner();

    void SetPositionCallback(PositionCallback callback) { m_position = std::move(callback); }

    // Scans a file. Fails after a cancel (no message), after a file error
    // (FileError) and after a dataset that cannot be read (IndexFailed, or
    // the message of a subclass, followed by FileFailed); the indexes read
    // before stay. Shows nothing.
    CoreStatus ScanFile(const QString& path);
    // The message of a file given up for a dataset that cannot be read.
    static CoreStatus FileFailed(const QString& path);

    // The indexes of the datasets 58 found, in file order.
    std::vector<std::unique_ptr<CHALVUFIndex>>& GetIndexes() { return m_indexes; }

protected:
    // Reads one dataset right after its opening delimiter: the type line,
    // and for a dataset 58 its index. Returns true when the type line was
    // itself a delimiter (an empty dataset, closed at once). A header that
    // cannot be read fails the dataset (FailDataset).
    virtual bool ReadDataset(CUFTextFile& file);
    // Takes the index of a dataset 58; by default it is kept in GetIndexes.
    virtual void AddDataset(std::unique_ptr<CHALVUFIndex> index);
    // Fails the dataset being read with its message (and its box type):
    // the scan stops after it and gives up the file. The first failure
    // counts.
    void FailDataset(const CoreStatus& status);
    bool DatasetFailed() const { return m_datasetFailed; }
    // The status of the dataset that failed, followed by FileFailed; done
    // while no dataset has failed.
    CoreStatus DatasetFailure(const QString& path) const;

private:
    PositionCallback m_position;
    CoreStatus m_failure;
    bool m_datasetFailed = false;
    std::vector<std::unique_ptr<CHALVUFIndex>> m_indexes;
};
