#pragma once
// The acquisition data file (.daq) of an experiment: four header strings,
// the experiment and an experiment project with the pulse signal, the
// target excitation and the experiment's excitation. CDAQIO names, reads,
// merges and writes these files for a list of experiments; each read and
// write gives its outcome as a status (done, or the messages of the files
// that could not be read or written, in order).
#include "platform/CoreStatus.h"
#include "core/elements/MElement.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CArchive;
class CDataWriteConsent;
class CDAQExperiment;
class CExpProject;

class CDAQIO {
public:
    // Error codes of the files that cannot be read or written (the
    // recalculation's error file is sorted by them).
    enum : int {
        kFileNotFound = 1,
        kCannotOpen = 2,
        kEmptyFile = 3,
        kArchiveError = 4,
        kReadOnly = 5,
        kExperimentMissing = 6,
        kInvalidFile = 8, // no marker: not an acquisition data file
    };
    // Message strings of the codes.
    static constexpr UINT kMsgNotFound = 7065;
    static constexpr UINT kMsgCannotOpen = 7055;
    static constexpr UINT kMsgEmpty = 7064;
    // A file whose content could not be read, or not be written (both of
    // code kArchiveError): the message says which.
    static constexpr UINT kMsgCannotRead = 7905;
    static constexpr UINT kMsgCannotWrite = 7906;
    static constexpr UINT kMsgReadOnly = 7066;
    static constexpr UINT kMsgMissing = 7069;
    static constexpr UINT kMsgInvalid = 7085;
    static constexpr UINT kMsgUnexpected = 6213;
    // "%s": the file or folder that cannot be written; no run is started.
    static constexpr UINT kMsgCannotStore = 7070;
    // The project has no folder yet; no run is started.
    static constexpr UINT kMsgNoFolder = 7072;
    // "%s": a data file that no answer of the user lets be written; it was
    // left as it is.
    static constexpr UINT kMsgNotAgreed = 7939;
    // "%s", "%s": the data folder, and the files in it (one a line) whose
    // names a new measurement passed over and left as they are: no saved
    // project file of the folder reads them, another program may hold them.
    static constexpr UINT kMsgLeftAlone = 7925;

    explicit CDAQIO(CDAQExperiment* experiment);
    explicit CDAQIO(const CMElementList& experiments);
    virtual ~CDAQIO();

    void SetCopyBack(int flag) { m_nCopyBack = flag; }
    int GetCopyBack() const { return m_nCopyBack; }
    const CMElementList& GetExperiments() const { return m_experiments; }

    static QString GetDAQFileName(const CDAQExperiment* experiment);
    // The file in the project's data folder; empty when either is empty.
    static QString GetDAQFilePath(const CDAQExperiment* experiment);
    static BOOL DAQFileExists(const CDAQExperiment* experiment);
    static QString FilterFileName(const QString& text);

    // Reads every experiment's file; merges several. Gives the project (null
    // when nothing could be read or an experiment is missing) and fills
    // status: done when every file was read, else failed with the message of
    // each file that could not be read and then of the experiment missing
    // from the files, in the order met (failed without a message when
    // nothing was there to read). A file whose save was cut short in its
    // rewrite in place is put right before it is read
    // (RecoverCutShortSave), and that is told first, read or not.
    std::unique_ptr<CExpProject> Load(CoreStatus& status);
    // Writes the file of every experiment whose file the consent names,
    // from the project: done when all were written, else failed with the
    // message of each file not written, in order; the others are written
    // all the same. A file that holds something else on disk than when the
    // project read or wrote it (another program or window wrote it since) is
    // written over only when the consent's OverwriteChanged names it;
    // otherwise it is left as it is and named in *kept (no failure: the
    // project still holds what it would have written). A file the consent
    // does not name is left as it is and named in *kept too.
    CoreStatus SaveAll(CExpProject* project, const CDataWriteConsent& consent, QStringList* kept = nullptr);
    // The names of the experiments' files (GetDAQFileName), in list order.
    QStringList FileNames() const;
    // Those of them that hold something else on disk than when the project
    // read or wrote them.
    QStringList ChangedOnDisk(const CExpProject* project) const;
    // Whether every experiment's file can be written where the project keeps
    // it, tried before a run; the message names the file or folder that
    // cannot be written, or says that the project has no folder yet.
    CoreStatus CheckWritable() const;
    // Whether the open project's data folder takes new files, tried before
    // new experiments are made: the folder is made when it is missing; the
    // message names the folder that cannot be written, or says that the
    // project has no folder yet.
    static CoreStatus CheckDataFolder();

    // The message of an error code for an experiment's file (the path names
    // a file that is no acquisition data file), in an exclamation box; a
    // write (writing true) is told as one, every other error as a read.
    static CoreStatus ErrorStatus(int code, const CDAQExperiment* experiment, const QString& path = QString(),
                                  bool writing = false);
    // The error code of the first message of a code in a status this reader
    // gave (after what the look at a file's cut-short save told); 0 when it
    // has none.
    static int ErrorCode(const CoreStatus& status);
    // The header of the recalculation's error file for index 0 to 5.
    static QString GetErrorHeader(int index);

    // One file, read or written at an explicit path (the path rules above
    // give it for the list's operations). Each notes in the project what
    // the file held when it was read or written (CExpProject::FindFileStamp).
    // The status as Load's, for that one file. A file whose name the consent
    // does not name is not written (failed with kMsgNotAgreed).
    std::unique_ptr<CExpProject> ReadFile(CDAQExperiment* experiment, const QString& path, CoreStatus& status);
    CoreStatus WriteFile(CDAQExperiment* experiment, CExpProject* project, const QString& path,
                         const CDataWriteConsent& consent);

    // What the looks at the files read for saves of them cut short told
    // (their old bytes put back), in the order read: also at the start of
    // the status of each file's read.
    const CoreStatus& CutShortSavesTold() const { return m_looked; }

    // The first header string (it carries the marker "EXENAME:").
    static QString ProgramHeaderText();

private:
    // ReadFile's read of the file as it is.
    std::unique_ptr<CExpProject> ReadWholeFile(CDAQExperiment* experiment, const QString& path, CoreStatus& status);
    std::unique_ptr<CExpProject> ReadArchive(CDAQExperiment* experiment, const QString& path, CArchive& ar,
                                             CoreStatus& status);
    CExpProject* Merge(std::vector<CExpProject*>& projects);

    int m_nCopyBack = 0;
    CMElementList m_experiments;
    CoreStatus m_looked;
};
