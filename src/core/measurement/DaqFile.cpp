#include "core/measurement/DaqFile.h"

#include "core/measurement/ExpInfo.h"
#include "core/measurement/ExpProject.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/projectbase/ProjectIds.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/ModuleInfo.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <memory>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {
const QLatin1String kMarker("EXENAME:");
const char kAllowed[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890-_";

// The experiment project's DAQ project: the owner of the experiment's group.
CDaqProject* DaqProjectOf(const CDAQExperiment* experiment)
{
    const CMElement* group = experiment ? experiment->GetOwner() : nullptr;
    return group ? dynamic_cast<CDaqProject*>(group->GetOwner()) : nullptr;
}

// Holds the file a save replaces, so that freeing its storage (tens of
// milliseconds for a file of hundreds of megabytes) happens after the save
// has returned rather than inside the rename that replaces it.
class ReplacedFile {
public:
    explicit ReplacedFile(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
    }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    ~ReplacedFile()
    {
        if (m_fd < 0)
            return;
        const int fd = m_fd;
        try {
            std::thread([fd] { ::close(fd); }).detach();
        } catch (const std::system_error&) {
            ::close(fd); // no thread to spare: freed here, then
        }
    }

private:
    int m_fd;
};

// Empties a project's experiment list, deleting the experiments (copies read from files).
void DeleteListedExperiments(CExpProject* project)
{
    project->GetChildList().Clear(TRUE);
}
} // namespace

CDAQIO::CDAQIO(CDAQExperiment* experiment)
{
    if (experiment)
        m_experiments.Add(experiment);
}

CDAQIO::CDAQIO(const CMElementList& experiments)
{
    m_experiments.Append(experiments);
}

CDAQIO::~CDAQIO() = default;

// ---------------------------------------------------------------- names

QString CDAQIO::FilterFileName(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() < 128 && c.unicode() != 0 && std::strchr(kAllowed, c.toLatin1()))
            out += c;
    return out;
}

QString CDAQIO::GetDAQFileName(const CDAQExperiment* experiment)
{
    if (!experiment)
        return {};
    const QString text = Sprintf(QStringLiteral("%s_%02d%02d_%s-%s"),
                                 {experiment->GetExpName(), experiment->GetProjectNumber(), experiment->GetNumber(),
                                  experiment->GetFirstSubsystemName(), experiment->GetSecondSubsystemName()});
    return FilterFileName(text) + QStringLiteral(".daq");
}

QString CDAQIO::GetDAQFilePath(const CDAQExperiment* experiment)
{
    const QString folder = GetProjectDataFolder();
    const QString name = GetDAQFileName(experiment);
    if (folder.isEmpty() || name.isEmpty())
        return {};
    return folder + QLatin1Char('/') + name;
}

BOOL CDAQIO::DAQFileExists(const CDAQExperiment* experiment)
{
    const QString path = GetDAQFilePath(experiment);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString CDAQIO::SetAsideLeftover(const CDAQExperiment* experiment)
{
    const QString path = GetDAQFilePath(experiment);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    for (int n = 1; n < 1000; ++n) {
        const QString aside = SetAsideRecordingPath(path, n);
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        return QFile::rename(path, aside) ? aside : QString();
    }
    return {};
}

QString CDAQIO::ProgramHeaderText()
{
    const CModuleInfo module = CModuleInfo::Current();
    const QString text = FormatResString(ProjectIds::InfoFileName, {module.GetFileName()});
    // The reader recognises a .daq file by the marker; a wording of the
    // program string without it still gives readable files.
    if (text.contains(kMarker))
        return text;
    return QString(kMarker) + module.GetFileName();
}

// ---------------------------------------------------------------- errors

CDAQIO::tagERRORINFO CDAQIO::GetFirstError() const
{
    return m_errors.empty() ? tagERRORINFO{} : m_errors.front();
}

CDAQIO::tagERRORINFO CDAQIO::GetLastError() const
{
    return m_errors.empty() ? tagERRORINFO{} : m_errors.back();
}

QString CDAQIO::GetFirstErrorMessage() const
{
    return m_errors.empty() ? QString() : FormatErrorMessage(m_errors.front());
}

QString CDAQIO::GetLastErrorMessage() const
{
    return m_errors.empty() ? QString() : FormatErrorMessage(m_errors.back());
}

QString CDAQIO::FormatErrorMessage(const tagERRORINFO& error)
{
    return ErrorStatus(error).Text();
}

CoreStatus CDAQIO::ErrorStatus(const tagERRORINFO& error)
{
    UINT id = kMsgUnexpected;
    switch (error.nCode) {
    case kFileNotFound: id = kMsgNotFound; break;
    case kCannotOpen: id = kMsgCannotOpen; break;
    case kEmptyFile: id = kMsgEmpty; break;
    case kArchiveError: id = kMsgArchive; break;
    case kReadOnly: id = kMsgReadOnly; break;
    case kExperimentMissing: id = kMsgMissing; break;
    case kInvalidFile: id = kMsgInvalid; break;
    default: break;
    }
    CoreStatus status = CoreStatus::Failed(kMsgUnexpected);
    // A file that is no acquisition data file is named by its path.
    if (id != kMsgUnexpected && error.pExperiment)
        status = CoreStatus::Failed(id, {id == kMsgInvalid && !error.strPath.isEmpty() ? error.strPath
                                                                                      : GetDAQFileName(error.pExperiment)});
    return status.WithBoxType(MB_OK | MB_ICONEXCLAMATION);
}

CoreStatus CDAQIO::GetErrorStatus() const
{
    CoreStatus status;
    for (const tagERRORINFO& error : m_errors)
        status = std::move(status).Then(ErrorStatus(error));
    return status;
}

QString CDAQIO::GetErrorHeader(int index)
{
    static const char* const kHeaders[] = {
        "##### FILE NOT FOUND #####", "##### FAILED TO OPEN #####", "##### FILE LENGTH ZERO #####",
        "##### FAILED TO READ #####", "##### INVALID DAQ FILE #####", "##### FAILED TO CALC #####",
    };
    const char* text = index >= 0 && index < 6 ? kHeaders[index] : "##### UNEXPECTED ERROR #####";
    return QStringLiteral("\n") + QString::fromLatin1(text) + QStringLiteral("\n");
}

// ---------------------------------------------------------------- reading

CExpProject* CDAQIO::ReadArchive(CDAQExperiment* experiment, const QString& path, CArchive& ar)
{
    const QString first = ar.ReadString();
    if (!first.contains(kMarker)) {
        AddError(kInvalidFile, experiment, path);
        return nullptr;
    }
    for (int i = 0; i < 3; ++i)
        ar.ReadString();
    std::unique_ptr<CDAQExperiment> read = ar.ReadOwned<CDAQExperiment>();
    std::unique_ptr<CExpProject> project = ar.ReadOwned<CExpProject>();
    if (!read || !project)
        return nullptr;
    project->GetChildList().Add(read.release());
    return project.release();
}

CExpProject* CDAQIO::ReadFile(CDAQExperiment* experiment, const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    const QFileInfo info(path);
    if (!info.exists()) {
        AddError(kFileNotFound, experiment);
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AddError(kCannotOpen, experiment);
        return nullptr;
    }
    if (file.size() == 0) {
        AddError(kEmptyFile, experiment);
        return nullptr;
    }
    CExpProject* project = nullptr;
    try {
        CArchive ar(&file, CArchive::load, path);
        project = ReadArchive(experiment, path, ar);
    } catch (const CArchiveException&) {
        AddError(kArchiveError, experiment);
        return nullptr;
    } catch (const CFileException&) {
        AddError(kArchiveError, experiment);
        return nullptr;
    } catch (const std::exception&) {
        AddError(kArchiveError, experiment);
        return nullptr;
    }
    if (project)
        project->SetDaqProject(DaqProjectOf(experiment));
    return project;
}

CExpProject* CDAQIO::Merge(std::vector<CExpProject*>& projects)
{
    CExpProject* first = projects.front();
    auto* merged = new CExpProject(first->GetName(), nullptr);
    merged->SetDaqProject(first->GetDaqProject());
    merged->SetProjectRecords(first->GetDAQConfig(), first->GetCalcOptions());
    merged->SetRpmMode(first->GetRpmMode());
    // The channels' input ranges come along, or the next save would drop them.
    merged->SetChannelValues(first->GetChannelValues());
    if (CRPMSignalData* pulse = first->FindRpmSignalData()) {
        first->DeleteChild(pulse, FALSE);
        merged->AddChild(pulse);
    }
    if (CExcitation* target = first->FindTargetExcitation()) {
        first->DeleteChild(target, FALSE);
        merged->AddChild(target);
    }
    for (CExpProject* p : projects) {
        // A file without the excitation of its experiment adds none.
        if (CExcitation* own = p->FindExperimentExcitation(0)) {
            p->DeleteChild(own, FALSE);
            merged->AddChild(own);
        }
        merged->GetChildList().Append(p->GetChildList());
        p->GetChildList().Clear(FALSE);
        delete p;
    }
    projects.clear();
    return merged;
}

CExpProject* CDAQIO::Load()
{
    m_errors.clear();
    std::vector<CExpProject*> read;
    for (CMElement* e : m_experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(e);
        if (CExpProject* p = ReadFile(experiment, GetDAQFilePath(experiment)))
            read.push_back(p);
    }
    if (read.empty())
        return nullptr;
    CExpProject* result = read.size() == 1 ? read.front() : Merge(read);

    const CMElementList& found = result->GetChildList();
    for (CMElement* e : m_experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(e);
        bool match = false;
        for (CMElement* f : found) {
            const auto* copy = dynamic_cast<const CDAQExperiment*>(f);
            if (experiment && copy && copy->GetFirstSubsystemName() == experiment->GetFirstSubsystemName() &&
                copy->GetSecondSubsystemName() == experiment->GetSecondSubsystemName() &&
                copy->GetExpName() == experiment->GetExpName()) {
                match = true;
                break;
            }
        }
        if (!match) {
            AddError(kExperimentMissing, experiment);
            DeleteListedExperiments(result);
            delete result;
            return nullptr;
        }
    }
    if (m_nCopyBack == 1) {
        for (CMElement* e : m_experiments) {
            auto* experiment = dynamic_cast<CDAQExperiment*>(e);
            for (CMElement* f : found) {
                const auto* copy = dynamic_cast<const CDAQExperiment*>(f);
                if (experiment && copy && copy->GetExpName() == experiment->GetExpName()) {
                    experiment->GetExpInfo()->Copy(*copy->GetExpInfo());
                    *experiment->GetCalcOptions() = *copy->GetCalcOptions();
                    break;
                }
            }
        }
    }
    DeleteListedExperiments(result);
    result->SetChildList(m_experiments);
    return result;
}

// ---------------------------------------------------------------- writing

BOOL CDAQIO::WriteFile(CDAQExperiment* experiment, CExpProject* project, const QString& path)
{
    if (!experiment || !project || path.isEmpty())
        return FALSE;
    // Read-only is a property of the file, not of who runs the program:
    // decided from the permission bits before anything is written.
    const QFileInfo info(path);
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner)) {
        AddError(kReadOnly, experiment);
        return FALSE;
    }
    std::unique_ptr<CExpProject> made(project->MakeWritingProject(experiment));
    if (!made)
        return FALSE;
    // The new content goes to a temporary file beside the old one and
    // replaces it only when everything was written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        AddError(kCannotOpen, experiment);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store, path);
        const CModuleInfo module = CModuleInfo::Current();
        ar << ProgramHeaderText();
        ar << FormatResString(ProjectIds::InfoModifiedTime,
                              {CTime(module.GetModifiedTime()).Format("%m/%d/%Y(%H:%M:%S)")});
        ar << FormatResString(ProjectIds::InfoFileVersion, {module.GetFileVersionText()});
        ar << FormatResString(ProjectIds::InfoProductVersion, {module.GetProductVersionText()});
        ar.WriteObject(experiment);
        ar.WriteObject(made.get());
        ar.Close();
    } catch (const std::exception&) {
        file.cancelWriting();
        AddError(kArchiveError, experiment);
        return FALSE;
    }
    const ReplacedFile replaced(path);
    if (!file.commit()) {
        AddError(kArchiveError, experiment);
        return FALSE;
    }
    return TRUE;
}

CoreStatus CDAQIO::CheckWritable() const
{
    for (CMElement* e : m_experiments) {
        const auto* experiment = dynamic_cast<const CDAQExperiment*>(e);
        if (!experiment)
            continue;
        const QString path = GetDAQFilePath(experiment);
        if (path.isEmpty())
            return CoreStatus::Failed(kMsgNoFolder);
        // The same rule as the writer's for a file that is there already.
        const QFileInfo info(path);
        if (info.exists() && (!info.isFile() || !(info.permissions() & QFileDevice::WriteOwner)))
            return CoreStatus::Failed(kMsgCannotStore, {QDir::toNativeSeparators(path)});
        // The writer makes a temporary file beside the file first: one made
        // and removed here says whether the folder takes it.
        QTemporaryFile probe(path + QStringLiteral(".XXXXXX"));
        if (!probe.open())
            return CoreStatus::Failed(kMsgCannotStore, {QDir::toNativeSeparators(info.absolutePath())});
    }
    return {};
}

CoreStatus CDAQIO::CheckDataFolder()
{
    const QString folder = GetProjectDataFolder();
    if (folder.isEmpty())
        return CoreStatus::Failed(kMsgNoFolder);
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
    // The project's own data folder: made again when it went missing; a
    // file in its place or a folder that cannot be made refuses.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return CoreStatus::Failed(kMsgCannotStore, {shown});
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("probe.XXXXXX")));
    if (!QFileInfo(folder).isDir() || !probe.open())
        return CoreStatus::Failed(kMsgCannotStore, {shown});
    return {};
}

BOOL CDAQIO::SaveAll(CExpProject* project)
{
    m_errors.clear();
    if (!project)
        return FALSE;
    BOOL all = TRUE;
    for (CMElement* e : m_experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(e);
        if (!WriteFile(experiment, project, GetDAQFilePath(experiment)))
            all = FALSE;
    }
    return all;
}
