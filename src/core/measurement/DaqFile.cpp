#include "core/measurement/DaqFile.h"

#include "core/elements/StdioFile.h"
#include "core/measurement/ExpInfo.h"
#include "core/measurement/ExpProject.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/projectbase/DataWriteConsent.h"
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

namespace {
// The message of each error code.
constexpr std::pair<int, UINT> kCodeMessages[] = {
    {CDAQIO::kFileNotFound, CDAQIO::kMsgNotFound}, {CDAQIO::kCannotOpen, CDAQIO::kMsgCannotOpen},
    {CDAQIO::kEmptyFile, CDAQIO::kMsgEmpty},       {CDAQIO::kArchiveError, CDAQIO::kMsgCannotRead},
    {CDAQIO::kArchiveError, CDAQIO::kMsgCannotWrite},
    {CDAQIO::kReadOnly, CDAQIO::kMsgReadOnly},     {CDAQIO::kExperimentMissing, CDAQIO::kMsgMissing},
    {CDAQIO::kInvalidFile, CDAQIO::kMsgInvalid},
};
} // namespace

CoreStatus CDAQIO::ErrorStatus(int code, const CDAQExperiment* experiment, const QString& path, bool writing)
{
    UINT id = kMsgUnexpected;
    for (const auto& [known, message] : kCodeMessages)
        if (known == code && id == kMsgUnexpected)
            id = message;
    if (code == kArchiveError)
        id = writing ? kMsgCannotWrite : kMsgCannotRead;
    CoreStatus status = CoreStatus::Failed(kMsgUnexpected);
    // A file that is no acquisition data file is named by its path.
    if (id != kMsgUnexpected && experiment)
        status = CoreStatus::Failed(id, {id == kMsgInvalid && !path.isEmpty() ? path : GetDAQFileName(experiment)});
    return status.WithBoxType(MB_OK | MB_ICONEXCLAMATION);
}

int CDAQIO::ErrorCode(const CoreStatus& status)
{
    std::vector<UINT> ids{status.id()};
    for (const CoreStatus& next : status.FollowOn())
        ids.push_back(next.id());
    for (const UINT id : ids)
        for (const auto& [code, message] : kCodeMessages)
            if (id != 0 && message == id)
                return code;
    return 0;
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

std::unique_ptr<CExpProject> CDAQIO::ReadArchive(CDAQExperiment* experiment, const QString& path, CArchive& ar,
                                                 CoreStatus& status)
{
    const QString first = ar.ReadString();
    if (!first.contains(kMarker)) {
        status = ErrorStatus(kInvalidFile, experiment, path);
        return nullptr;
    }
    for (int i = 0; i < 3; ++i)
        ar.ReadString();
    std::unique_ptr<CDAQExperiment> read = ar.ReadOwned<CDAQExperiment>();
    std::unique_ptr<CExpProject> project = ar.ReadOwned<CExpProject>();
    if (!read || !project) {
        status = CoreStatus::Failed();
        return nullptr;
    }
    project->GetChildList().Add(read.release());
    return project;
}

std::unique_ptr<CExpProject> CDAQIO::ReadFile(CDAQExperiment* experiment, const QString& path, CoreStatus& status)
{
    status = CoreStatus();
    if (path.isEmpty()) {
        status = CoreStatus::Failed();
        return nullptr;
    }
    // A save of the file cut short in its rewrite in place is put right
    // first (its old bytes back where it is part new, part old), and told
    // before whatever the read gives.
    const CoreStatus looked = RecoverCutShortSave(path);
    std::unique_ptr<CExpProject> project = ReadWholeFile(experiment, path, status);
    if (looked.id() != 0) {
        m_looked = std::move(m_looked).Then(looked);
        const CoreStatus read = std::exchange(status, looked);
        if (!read.ok() || read.id() != 0)
            status = std::move(status).Then(read);
    }
    return project;
}

std::unique_ptr<CExpProject> CDAQIO::ReadWholeFile(CDAQExperiment* experiment, const QString& path, CoreStatus& status)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        status = ErrorStatus(kFileNotFound, experiment);
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        status = ErrorStatus(kCannotOpen, experiment);
        return nullptr;
    }
    if (file.size() == 0) {
        status = ErrorStatus(kEmptyFile, experiment);
        return nullptr;
    }
    std::unique_ptr<CExpProject> project;
    try {
        CArchive ar(&file, CArchive::load, path);
        project = ReadArchive(experiment, path, ar, status);
    } catch (const CArchiveException&) {
        status = ErrorStatus(kArchiveError, experiment);
        return nullptr;
    } catch (const CFileException&) {
        status = ErrorStatus(kArchiveError, experiment);
        return nullptr;
    } catch (const std::exception&) {
        status = ErrorStatus(kArchiveError, experiment);
        return nullptr;
    }
    if (project) {
        project->SetDaqProject(DaqProjectOf(experiment));
        // The bytes just read, from the file that was opened, whatever has
        // been put under its name since.
        // A read that leaves the samples in the file hashes none of them.
        project->SetFileStamp(info.fileName(), CFileStamp::Of(file, !CDeferredSampleReading::Active()));
    }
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
        merged->AddFileStamps(*p);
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

std::unique_ptr<CExpProject> CDAQIO::Load(CoreStatus& status)
{
    status = CoreStatus();
    std::vector<std::unique_ptr<CExpProject>> read;
    for (CMElement* e : m_experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(e);
        CoreStatus file;
        std::unique_ptr<CExpProject> p = ReadFile(experiment, GetDAQFilePath(experiment), file);
        if (p)
            read.push_back(std::move(p));
        // A file read without anything to say of it is no failure of the
        // whole: an experiment it lacks is told below. A file read may have
        // something to say (its old bytes put back).
        if (file.id() != 0 || !file.FollowOn().empty())
            status = std::move(status).Then(file);
    }
    if (read.empty()) {
        if (status.ok())
            status = CoreStatus::Failed();
        return nullptr;
    }
    std::unique_ptr<CExpProject> result;
    if (read.size() == 1) {
        result = std::move(read.front());
    } else {
        std::vector<CExpProject*> parts;
        for (std::unique_ptr<CExpProject>& p : read)
            parts.push_back(p.release());
        result.reset(Merge(parts));
    }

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
            status = std::move(status).Then(ErrorStatus(kExperimentMissing, experiment));
            DeleteListedExperiments(result.get());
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
    DeleteListedExperiments(result.get());
    result->SetChildList(m_experiments);
    return result;
}

// ---------------------------------------------------------------- writing

CoreStatus CDAQIO::WriteFile(CDAQExperiment* experiment, CExpProject* project, const QString& path,
                             const CDataWriteConsent& consent)
{
    if (!experiment || !project || path.isEmpty())
        return CoreStatus::Failed();
    // Only a file the user's answer names is written.
    if (!consent.Files().contains(QFileInfo(path).fileName()))
        return CoreStatus::Failed(kMsgNotAgreed, {QDir::toNativeSeparators(path)});
    // Read-only is a property of the file, not of who runs the program:
    // decided from the permission bits before anything is written.
    const QFileInfo info(path);
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner))
        return ErrorStatus(kReadOnly, experiment);
    std::unique_ptr<CExpProject> made(project->MakeWritingProject(experiment));
    if (!made)
        return CoreStatus::Failed();
    // The new content goes to a temporary file beside the old one and
    // replaces it only when everything was written.
    // A file not written says the system's reason below the message, at
    // whichever step the system refused it: a folder that takes no new
    // file is a write refused, not a file that cannot be opened.
    const ReplacedFile replaced(path);
    const CoreStatus written = WriteFileWith(
        path,
        [&](CStdioFile& file) {
            try {
                CArchive ar(file.Device(), CArchive::store, path);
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
                // A write the system refused is told by the writer, with the
                // system's reason; the file is dropped either way.
                return file.Refused() ? CoreStatus::Failed() : ErrorStatus(kArchiveError, experiment, QString(), true);
            }
            return CoreStatus();
        },
        [&](const WriteFailure& failure) {
            return ErrorStatus(kArchiveError, experiment, QString(), true).WithDetail(failure.reason);
        });
    if (!written.ok())
        return written;
    project->SetFileStamp(info.fileName(), CFileStamp::OfPath(path));
    return {};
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

CoreStatus CDAQIO::SaveAll(CExpProject* project, const CDataWriteConsent& consent, QStringList* kept)
{
    if (!project)
        return CoreStatus::Failed();
    CoreStatus status;
    for (CMElement* e : m_experiments) {
        auto* experiment = dynamic_cast<CDAQExperiment*>(e);
        const QString path = GetDAQFilePath(experiment);
        const QString name = QFileInfo(path).fileName();
        // Another program or window wrote the file since: written over only
        // when the user agreed.
        const CFileStamp* stamp = project->FindFileStamp(name);
        if (!consent.Files().contains(name) ||
            (stamp && !consent.OverwriteChanged().contains(name) && stamp->ChangedAt(path))) {
            if (kept)
                *kept << name;
            continue;
        }
        if (CoreStatus written = WriteFile(experiment, project, path, consent); !written.ok())
            status = std::move(status).Then(written);
    }
    return status;
}

QStringList CDAQIO::FileNames() const
{
    QStringList names;
    for (CMElement* e : m_experiments)
        if (const auto* experiment = dynamic_cast<const CDAQExperiment*>(e))
            names << GetDAQFileName(experiment);
    return names;
}

QStringList CDAQIO::ChangedOnDisk(const CExpProject* project) const
{
    QStringList changed;
    if (!project)
        return changed;
    for (CMElement* e : m_experiments) {
        const auto* experiment = dynamic_cast<const CDAQExperiment*>(e);
        const QString path = GetDAQFilePath(experiment);
        const QString name = QFileInfo(path).fileName();
        if (const CFileStamp* stamp = project->FindFileStamp(name); stamp && stamp->ChangedAt(path))
            changed << name;
    }
    return changed;
}
