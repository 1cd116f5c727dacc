#pragma once
// The scan of a universal file for its datasets 58: every dataset 58 gets
// its index record with the parsed header and point names; datasets of
// other types are passed over.
#include "core/planning/UFIndex.h"
#include "platform/Types.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CUFTextFile;

class CUFScanner {
public:
    // Called at every dataset delimiter with the position in the file as a
    // whole percentage; returning false cancels the scan. By default the
    // progress sink's cancel request is polled.
    using PositionCallback = std::function<bool(int percent)>;

    CUFScanner();
    virtual ~CUFScanner();

    void SetPositionCallback(PositionCallback callback) { m_position = std::move(callback); }

    // Scans a file. FALSE after a cancel (no message), after a file error
    // ("File ERR(%d): Importing file [%s].") and after a dataset whose header
    // cannot be read ("Filed to make a UF index data. ..." then "Faild to
    // Importe the file [%s]."); the indexes read before stay.
    BOOL ScanFile(const QString& path);
    // The message of a file given up for a dataset that cannot be read.
    static void ShowFileFailed(const QString& path);

    // The indexes of the datasets 58 found, in file order.
    std::vector<std::unique_ptr<CHALVUFIndex>>& GetIndexes() { return m_indexes; }

protected:
    // Reads one dataset right after its opening delimiter: the type line,
    // and for a dataset 58 its index. Returns true when the type line was
    // itself a delimiter (an empty dataset, closed at once). Throws
    // CUserException after showing the message of a header that cannot be
    // read.
    virtual bool ReadDataset(CUFTextFile& file);
    // Takes the index of a dataset 58; by default it is kept in GetIndexes.
    virtual void AddDataset(std::unique_ptr<CHALVUFIndex> index);

private:
    PositionCallback m_position;
    std::vector<std::unique_ptr<CHALVUFIndex>> m_indexes;
};
