#include "core/planning/UFScanner.h"

#include "core/planning/UFTextFile.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Progress.h"
#include "platform/UiSink.h"

CUFScanner::CUFScanner()
    : m_position([](int) { return !Progress().IsCancelled(); })
{
}

CUFScanner::~CUFScanner() = default;

BOOL CUFScanner::ScanFile(const QString& path)
{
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
                return FALSE;
            inside = !inside;
            if (inside && ReadDataset(file))
                inside = false;
        }
        return TRUE;
    } catch (const CFileException& e) {
        AfxMessageBox(Sprintf("File ERR(%d): Importing file [%s].", {static_cast<int>(e.GetCause()), path}));
        return FALSE;
    } catch (const CUserException&) {
        ShowFileFailed(path);
        return FALSE;
    }
}

void CUFScanner::ShowFileFailed(const QString& path)
{
    AfxMessageBox(Sprintf("Faild to Importe the file [%s].", {path}));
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
    index->SetPosition(file.GetPosition());
    if (!index->ReadHeader(file)) {
        AfxMessageBox(Sprintf("Filed to make a UF index data.\n%s\n%s\n%s\n%s\n%s\n",
                              {index->GetIdLine(0), index->GetIdLine(1), index->GetIdLine(2), index->GetIdLine(3),
                               index->GetIdLine(4)}));
        throw CUserException();
    }
    AddDataset(std::move(index));
    return false;
}

void CUFScanner::AddDataset(std::unique_ptr<CHALVUFIndex> index)
{
    m_indexes.push_back(std::move(index));
}
