/*
 * Walks a universal file line by line and treats each delimiter line as a switch between outside
 * and inside a dataset. ScanFile owns that switch and hands the file to ReadDataset right after an
 * opening delimiter; ReadDataset reads the type line and, for a 58, the index header, which
 * AddDataset stores. Lines it leaves unread are passed over by ScanFile until the next delimiter.
 * A failure travels back through m_datasetFailed and m_failure, not through ReadDataset's return
 * value.
 */
#include "core/planning/UFScanner.h"

#include "core/planning/UFTextFile.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Progress.h"

using namespace UFScanIds;

CUFScanner::CUFScanner()
    : m_position([](int) { return !Progress().IsCancelled(); })
{
}

CUFScanner::~CUFScanner() = default;

CoreStatus CUFScanner::ScanFile(const QString& path)
{
    // Only the failure state is reset here; m_indexes keeps what earlier scans added.
    m_failure = CoreStatus();
    m_datasetFailed = false;
    try {
        CUFTextFile file;
        file.Open(path);
        const qint64 length = file.GetLength();
        bool inside = false;
        std::string_view line;
        while (file.ReadLine(line)) {
            if (!UFIsDelimiter(line))
                continue;
            const int percent = length > 0 ? static_cast<int>(file.GetPosition() * 100 / length) : 100;
            if (m_position && !m_position(percent))
                return CoreStatus::Failed();
            inside = !inside;
            // True means the type line was itself a delimiter and closed the dataset; without this
            // reset the next opening delimiter would count as a closing one.
            if (inside && ReadDataset(file))
                inside = false;
            if (m_datasetFailed)
                return DatasetFailure(path);
        }
        return CoreStatus();
    } catch (const CFileException& e) {
        return CoreStatus::Failed(FileError, {static_cast<int>(e.GetCause()), path});
    }
}

CoreStatus CUFScanner::FileFailed(const QString& path)
{
    return CoreStatus::Failed(UFScanIds::FileFailed, {path});
}

void CUFScanner::FailDataset(const CoreStatus& status)
{
    if (m_datasetFailed)
        return;
    m_datasetFailed = true;
    m_failure = status;
}

CoreStatus CUFScanner::DatasetFailure(const QString& path) const
{
    if (!m_datasetFailed)
        return CoreStatus();
    return m_failure.Then(FileFailed(path));
}

bool CUFScanner::ReadDataset(CUFTextFile& file)
{
    std::string_view line;
    if (!file.ReadLine(line))
        return false;
    if (UFIsDelimiter(line))
        return true;
    if (!UFHasMarker(line, "    58"))
        return false;
    auto index = std::make_unique<CHALVUFIndex>();
    index->SetFilePath(file.GetFilePath());
    // The position has to be taken before ReadHeader reads on.
    index->SetPosition(file.GetPosition());
    if (!index->ReadHeader(file)) {
        FailDataset(CoreStatus::Failed(IndexFailed, {index->GetIdLine(0), index->GetIdLine(1), index->GetIdLine(2),
                                                     index->GetIdLine(3), index->GetIdLine(4)}));
        return false;
    }
    AddDataset(std::move(index));
    return false;
}

void CUFScanner::AddDataset(std::unique_ptr<CHALVUFIndex> index)
{
    m_indexes.push_back(std::move(index));
}
