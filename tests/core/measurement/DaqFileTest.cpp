// The acquisition data file: names, round trips, merging, read-only targets,
// failed saves and damaged files.
#include "core/project/SyntheticRunUp.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProject.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpInfo.h"
#include "core/measurement/ExpProject.h"
#include "core/results/ZuRpmFunc.h"
#include "core/project/ProjectProviders.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include "core/measurement/DaqFile.h"
#include "platform/Archive.h"
#include "support/ChildProcess.h"
#include "support/StatusTexts.h"
#include "support/TestDataWrite.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::Bytes;
using testing_support::ToldIds;
using testing_support::ToldTexts;

namespace {
// A file that cannot be opened gives the same empty array as an empty file, so a test that cares
// whether the file is there asks QFileInfo::exists or looks at the load status instead.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates and fills the file in place, so it stays the same file on disk, unlike a save that
// puts a new file in its place. The bytes are flushed when f goes out of scope. A failed ASSERT
// leaves this helper alone; the calling test runs on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Walks from the project's child to its data set and then to the datum. A child that is no data
// set holder, a missing set or a datum of another class gives null. In the projects used here
// child 0 holds the pulse signal, child 1 the target and the children from 2 on one excitation
// each.
CExpData* Datum(CExpProject* project, int child, int set = 0, int datum = 0)
{
    auto* holder = dynamic_cast<CDataSetHolder*>(project->GetChild(child));
    CExpDataSet* s = holder ? holder->GetDataSet(set) : nullptr;
    return s ? dynamic_cast<CExpData*>(s->GetChild(datum)) : nullptr;
}

// Every datum below two projects' children a and b holds the same samples and sensor.
void ExpectSameHolder(CMElement* a, CMElement* b)
{
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetName(), b->GetName());
    // The counts are asserted before each loop, because both trees are indexed by the count of a.
    // A failed assert returns from this helper only, so a caller that loops over holders goes on
    // to the next one.
    ASSERT_EQ(a->GetChildCount(), b->GetChildCount()) << a->GetName().toStdString();
    for (int s = 0; s < a->GetChildCount(); ++s) {
        CMElement* sa = a->GetChild(s);
        CMElement* sb = b->GetChild(s);
        EXPECT_EQ(sa->GetName(), sb->GetName());
        ASSERT_EQ(sa->GetChildCount(), sb->GetChildCount());
        for (int d = 0; d < sa->GetChildCount(); ++d) {
            auto* da = dynamic_cast<CExpData*>(sa->GetChild(d));
            auto* db = dynamic_cast<CExpData*>(sb->GetChild(d));
            ASSERT_NE(da, nullptr);
            ASSERT_NE(db, nullptr);
            EXPECT_EQ(da->GetName(), db->GetName());
            EXPECT_EQ(da->GetKind(), db->GetKind());
            EXPECT_EQ(da->GetSamplingFrequency(), db->GetSamplingFrequency());
            EXPECT_EQ(da->GetLocalPointNumber(), db->GetLocalPointNumber());
            EXPECT_EQ(da->GetEngineCount(), db->GetEngineCount());
            EXPECT_EQ(da->GetPulseCount(), db->GetPulseCount());
            // An exact comparison with no tolerance, since samples must come back from the file
            // unchanged. Wrapped in EXPECT_TRUE so that a mismatch prints the channel's name
            // rather than its samples. On a deferred channel this call also brings the samples in
            // from the file, which the deferred test further down relies on.
            EXPECT_TRUE(da->Samples() == db->Samples()) << da->GetName().toStdString();
            SENSORINFO ia, ib;
            da->GetSensorInfo(ia);
            db->GetSensorInfo(ib);
            EXPECT_EQ(ia.strID, ib.strID);
            EXPECT_EQ(ia.channel.fSensitivity, ib.channel.fSensitivity);
        }
    }
}

// Header strings of a .daq file as the program writes them, then the rest.
Bytes DaqHeader(const char* first = "EXENAME:VARNO")
{
    // The first string decides whether the reader takes the file for its own: "Program: other"
    // there gives kMsgInvalid, while the default followed by bad content gets past that check and
    // gives kMsgCannotRead. The other three carry filler text.
    return Bytes().str(first).str("Program date: x").str("File version: x").str("Product version: x");
}

// Open descriptors of this process on files under folder that were deleted
// or replaced.
int DeletedFilesHeldUnder(const QString& folder)
{
    // Linux lists each open descriptor as a link in /proc/self/fd and adds " (deleted)" to the
    // target once the file has no name left, which also happens when another file is renamed over
    // it. Such a link points at a path that does not exist, and QDir leaves out broken links
    // unless QDir::System is given.
    int held = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(folder) && target.endsWith(QStringLiteral(" (deleted)")))
            ++held;
    }
    return held;
}
} // namespace

TEST(DaqFileName, PairLabelNumbersAndSubsystemsWithoutForbiddenCharacters)
{
    CDAQExperiment e;
    e.SetExpName(QStringLiteral("S1/P2"));
    e.SetProjectNumber(3);
    e.SetNumber(7);
    e.GetExpInfo()->SetSubsystemName(0, QStringLiteral("Floor Panel"));
    e.GetExpInfo()->SetSubsystemName(1, QStringLiteral("Cab (air)"));
    // The slash, the spaces and the brackets are dropped. Project 3 and experiment 7 become 03 and
    // 07, and the two subsystem names are joined by a hyphen.
    EXPECT_EQ(CDAQIO::GetDAQFileName(&e), QStringLiteral("S1P2_0307_FloorPanel-Cabair.daq"));
    e.SetProjectNumber(-1);
    e.SetNumber(123);
    // The two numbers are padded to two digits separately and set side by side: -1 fills its field
    // as "-1" and 123 overflows its own, giving "-1123". A single number, -1 * 100 + 123 = 23,
    // would give "0023" instead.
    EXPECT_EQ(CDAQIO::GetDAQFileName(&e), QStringLiteral("S1P2_-1123_FloorPanel-Cabair.daq"));
    EXPECT_EQ(CDAQIO::GetDAQFileName(nullptr), QString());
    // Plain letters, digits, the underscore and the hyphen stay; the accented letter goes along
    // with the space and the punctuation. The dot goes too, so the .daq ending cannot be passed
    // through this filter.
    EXPECT_EQ(CDAQIO::FilterFileName(QStringLiteral("a.b/c\\d:e*f?g\"h<i>j|k l_m-n\u00e9o9")),
              QStringLiteral("abcdefghijkl_m-no9"));
    // Without an open project there is no data folder and so no path.
    EXPECT_EQ(CDAQIO::GetDAQFilePath(&e), QString());
}

TEST(DaqFileErrors, HeadersAndMessagesByCode)
{
    testing_support::TestEnvironment env;
    EXPECT_EQ(CDAQIO::GetErrorHeader(0), QStringLiteral("\n##### FILE NOT FOUND #####\n"));
    EXPECT_EQ(CDAQIO::GetErrorHeader(4), QStringLiteral("\n##### INVALID DAQ FILE #####\n"));
    EXPECT_EQ(CDAQIO::GetErrorHeader(5), QStringLiteral("\n##### FAILED TO CALC #####\n"));
    // Codes without a header of their own, 6 as much as a negative one, share the same fallback
    // text.
    EXPECT_EQ(CDAQIO::GetErrorHeader(6), QStringLiteral("\n##### UNEXPECTED ERROR #####\n"));
    EXPECT_EQ(CDAQIO::GetErrorHeader(-1), QStringLiteral("\n##### UNEXPECTED ERROR #####\n"));
    CDAQExperiment e;
    e.SetExpName(QStringLiteral("S1/P2"));
    EXPECT_TRUE(CDAQIO::ErrorStatus(5, &e).Text().contains(CDAQIO::GetDAQFileName(&e)));
    // The text for code 5 needs the experiment for its file name. Without one, and for the
    // unlisted code 7 even with one, the general text 6213 is used. That text belongs to no code,
    // which is why ErrorCode gives 0 for it below.
    EXPECT_EQ(CDAQIO::ErrorStatus(5, nullptr).Text(), ResString(6213));
    EXPECT_EQ(CDAQIO::ErrorStatus(7, &e).Text(), ResString(6213));
    // Each code's message gives the code back; a status without a message has none.
    for (int code : {CDAQIO::kFileNotFound, CDAQIO::kCannotOpen, CDAQIO::kEmptyFile, CDAQIO::kArchiveError,
                     CDAQIO::kReadOnly, CDAQIO::kExperimentMissing, CDAQIO::kInvalidFile})
        EXPECT_EQ(CDAQIO::ErrorCode(CDAQIO::ErrorStatus(code, &e)), code) << code;
    EXPECT_EQ(CDAQIO::ErrorCode(CDAQIO::ErrorStatus(7, &e)), 0);
    EXPECT_EQ(CDAQIO::ErrorCode(CoreStatus()), 0);
    EXPECT_EQ(CDAQIO::ErrorCode(CoreStatus::Failed()), 0);
}

TEST(DaqFileRoundTrip, OneExperimentSurvivesWriteAndRead)
{
    testing_support::TestEnvironment env;
    // One experiment with two target channels and three channels on its excitation side, besides
    // the pulse channel. Uneven counts show up a mix-up of the two holders that equal ones would
    // hide.
    synthetic::Spec spec = synthetic::MakeSpec(1, 2, 3);
    spec.repeats = 2;
    // Declared after env, so it is destroyed first, while the temporary folder it was built on is
    // still there.
    synthetic::Experiment x(env.tempPath(), spec);
    x.project->SetRpmMode(1);
    CDAQExperiment* e = x.experiments[0];
    e->GetExpInfo()->SetComment(QStringLiteral("first run"));
    e->GetCalcOptions()->SetWindowType(4);

    CDAQIO writer(e);
    // SaveAll takes the project that holds the data and a consent that says which files may be
    // written. AllOf names all files of this writer; the tests further down narrow it.
    const CoreStatus saved = writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer));
    ASSERT_TRUE(saved.ok());
    EXPECT_TRUE(ToldIds(saved).empty());
    EXPECT_TRUE(CDAQIO::DAQFileExists(e));
    // The number is the DAQ project's ID times 100 plus the experiment number 1, padded to four
    // digits: an ID of 3 gives 301 and so "0301". The slash in the pair label is dropped here as
    // well.
    EXPECT_EQ(QFileInfo(CDAQIO::GetDAQFilePath(e)).fileName(),
              QStringLiteral("S1P0_%1_FloorPanel1-Cabair.daq").arg(x.daq->GetID() * 100 + 1, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(QFileInfo(CDAQIO::GetDAQFilePath(e)).absolutePath(), QFileInfo(env.tempPath() + "/Data").absoluteFilePath());
    const QByteArray bytes = ReadAll(CDAQIO::GetDAQFilePath(e));
    // Strings are stored with their length in front, one byte for a short one, so the text itself
    // begins at offset 1.
    EXPECT_TRUE(bytes.mid(1, 8) == "EXENAME:");

    // The live record and options are moved away from what was saved (window type 4 in the file, 1
    // in memory). Otherwise the copy-back checked at the end would pass without anything having
    // been copied.
    e->GetExpInfo()->SetComment(QStringLiteral("changed since"));
    e->GetCalcOptions()->SetWindowType(1);
    CDAQIO reader(e);
    // Has to be set before Load, because Load is the step that copies the record and options back
    // into the live experiment.
    reader.SetCopyBack(1);
    CoreStatus read;
    std::unique_ptr<CExpProject> loaded = reader.Load(read);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(read.ok());
    EXPECT_TRUE(ToldIds(read).empty());
    EXPECT_EQ(loaded->GetName(), QStringLiteral("DAQ System"));
    EXPECT_EQ(loaded->GetRpmMode(), 1);
    // The loaded project is tied to the DAQ project that is open, not to one rebuilt from the
    // file.
    EXPECT_EQ(loaded->GetDaqProject(), x.daq);
    EXPECT_EQ(loaded->GetChannelValues(), x.project->GetChannelValues());
    ASSERT_EQ(loaded->GetChildList().GetSize(), 1);
    EXPECT_EQ(loaded->GetChildList()[0], e); // the live experiment, not the copy read
    ASSERT_EQ(loaded->GetChildCount(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectSameHolder(loaded->GetChild(i), x.project->GetChild(i));
    // Copy-back: the record and options of the file replace the live ones.
    EXPECT_EQ(e->GetExpInfo()->GetComment(), QStringLiteral("first run"));
    // Back at 4, the value in the file, after having been set to 1 in memory.
    EXPECT_EQ(e->GetCalcOptions()->GetWindowType(), 4);
}

TEST(DaqFileRoundTrip, TwoFilesMergeIntoPulseTargetAndOneExcitationEach)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 2));
    CMElementList both;
    both.Add(x.experiments[0]);
    both.Add(x.experiments[1]);
    CDAQIO writer(both);
    ASSERT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
    // Each file holds the pulse signal, the target and its own excitation only.
    {
        CDAQIO one(x.experiments[1]);
        CoreStatus singleTold;
    std::unique_ptr<CExpProject> single = one.Load(singleTold);
        ASSERT_NE(single, nullptr);
        ASSERT_EQ(single->GetChildCount(), 3);
        // Children 0 and 1 are the shared pulse signal and target, so an experiment's own
        // excitation is at index 2 of its file, whichever experiment it is.
        EXPECT_EQ(single->GetChild(2)->GetName(), QStringLiteral("Floor Panel 2"));
    }
    CDAQIO reader(both);
    CoreStatus mergedTold;
    std::unique_ptr<CExpProject> merged = reader.Load(mergedTold);
    ASSERT_NE(merged, nullptr);
    // Two files with three children each merge into four, not six: the pulse signal and the target
    // are taken once and each file adds its own excitation.
    ASSERT_EQ(merged->GetChildCount(), 4);
    EXPECT_EQ(merged->GetChildList().GetSize(), 2);
    for (int i = 0; i < 4; ++i) {
        ExpectSameHolder(merged->GetChild(i), x.project->GetChild(i));
        // The children come out of separate files but must all name the merged project as their
        // owner, as that is the one project Load hands back.
        EXPECT_EQ(merged->GetChild(i)->GetOwner(), merged.get());
    }
}

TEST(DaqFileRoundTrip, MergeSkipsAFileWithoutItsExcitation)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 1));
    CDAQIO first(x.experiments[0]);
    ASSERT_TRUE(first.SaveAll(x.project.get(), CTestDataWrite::AllOf(first)).ok());
    // The second file names its experiment but carries only pulse and target data.
    CExpProject partial(QStringLiteral("DAQ System"), nullptr);
    // Duplicates are added, so that partial has children of its own and x.project keeps its own
    // for the comparison and for its own destruction.
    partial.AddChild(x.project->GetChild(0)->Duplicate(&partial));
    partial.AddChild(x.project->GetChild(1)->Duplicate(&partial));
    {
        // An inner block, so that the file is closed before the reader opens it.
        QFile f(CDAQIO::GetDAQFilePath(x.experiments[1]));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        CArchive ar(&f, CArchive::store);
        // The file is laid out by hand in the order the reader expects: four header strings, the
        // experiment, then the project with the data. Only the first header string has to be
        // filled for the reader to accept the file.
        ar << QStringLiteral("EXENAME:VARNO") << QString() << QString() << QString();
        ar.WriteObject(x.experiments[1]);
        ar.WriteObject(&partial);
        // Closing the archive flushes its buffer into f, so it has to happen while f is still
        // open.
        ar.Close();
    }
    CMElementList both;
    both.Add(x.experiments[0]);
    both.Add(x.experiments[1]);
    CDAQIO reader(both);
    CoreStatus mergedTold;
    std::unique_ptr<CExpProject> merged = reader.Load(mergedTold);
    ASSERT_NE(merged, nullptr);
    // Pulse signal, target and the first file's excitation. The second file adds nothing, yet the
    // load as a whole still gives a project.
    ASSERT_EQ(merged->GetChildCount(), 3);
    EXPECT_EQ(merged->GetChild(2)->GetName(), QStringLiteral("Floor Panel 1"));
}

TEST(DaqFileSave, AReadOnlyTargetIsReportedAndTheOthersAreWritten)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 1));
    CMElementList both;
    both.Add(x.experiments[0]);
    both.Add(x.experiments[1]);
    CDAQIO writer(both);
    ASSERT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
    const QString locked = CDAQIO::GetDAQFilePath(x.experiments[0]);
    const QString open = CDAQIO::GetDAQFilePath(x.experiments[1]);
    const QByteArray lockedBefore = ReadAll(locked);
    const QByteArray openBefore = ReadAll(open);
    // Only the file loses its write permission, the folder keeps it. Putting a new file in place
    // of an old one needs rights on the folder alone, so the save has to look at the file's own
    // permission to refuse it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    Datum(x.project.get(), 1)->GetData()[0] = 42.0f; // the target: in both files
    const CoreStatus saved = writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer));
    EXPECT_FALSE(saved.ok());
    // Exactly one message, for the locked file. The locked file comes first in the list, so the
    // changed second file below also shows that the refusal does not stop the files after it.
    ASSERT_EQ(ToldIds(saved), std::vector<UINT>{CDAQIO::kMsgReadOnly});
    EXPECT_EQ(CDAQIO::ErrorCode(saved), CDAQIO::kReadOnly);
    EXPECT_EQ(saved.args(), std::vector<FmtArg>{CDAQIO::GetDAQFileName(x.experiments[0])});
    EXPECT_TRUE(saved.Text().contains(CDAQIO::GetDAQFileName(x.experiments[0])));
    EXPECT_EQ(ReadAll(locked), lockedBefore);
    EXPECT_NE(ReadAll(open), openBefore);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

namespace {
// An element that cannot be written to an archive: a save meeting it fails half way.
class CUnwritableElement : public CMElement {
    // DYNAMIC rather than SERIAL: the class has run-time type information but no schema to be
    // stored with, and the archive refuses to write an object of such a class.
    DECLARE_DYNAMIC(CUnwritableElement)
public:
    CUnwritableElement() : CMElement(QStringLiteral("bad"), nullptr, 1) {}
};
IMPLEMENT_DYNAMIC(CUnwritableElement, CMElement)
} // namespace

// A file whose content cannot be read, and one that cannot be written, are
// told apart: the message says which, with the file's name.
TEST(DaqFileMessages, AFileNotReadAndAFileNotWrittenAreToldAsSuch)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 1, 1));
    CDAQIO writer(x.experiments[0]);
    ASSERT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
    const QString path = CDAQIO::GetDAQFilePath(x.experiments[0]);
    const QString name = CDAQIO::GetDAQFileName(x.experiments[0]);
    const QByteArray whole = ReadAll(path);

    // Read: the file cut short in its content.
    WriteAll(path, whole.left(whole.size() / 2));
    CoreStatus read;
    CDAQIO reader(x.experiments[0]);
    EXPECT_EQ(reader.Load(read), nullptr);
    // The whole list is compared, so the failed read must tell this one text and no other: the
    // message, a line break and the bare file name without its folder.
    EXPECT_EQ(testing_support::ToldTexts(read),
              std::vector<QString>{QStringLiteral("The DAQ file could not be read.\n") + name});

    // Written: a save that meets an element it cannot write.
    WriteAll(path, whole);
    // Added as the last element of the excitation holder, so real content has already gone out
    // when the save meets it. The project takes the element over; nothing in the test deletes it.
    x.project->GetChild(2)->AddChild(new CUnwritableElement);
    const CoreStatus saved = writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer));
    ASSERT_FALSE(testing_support::ToldTexts(saved).empty());
    // Only the last text told is checked, which leaves room for others before it.
    EXPECT_EQ(testing_support::ToldTexts(saved).back(), QStringLiteral("The DAQ file could not be written.\n") + name);
    EXPECT_EQ(ReadAll(path), whole);
}

// A save into a Data folder that takes no new file (read-only to the
// user) is a write refused: it is told as a file not written, never as one
// not opened, with the folder and the system's reason below it. Run as
// "nobody" where the test runs as root, whom no folder refuses.
TEST(DaqFileMessages, ASaveIntoAFolderThatTakesNoNewFileIsToldAsAWrite)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 1, 1));
    CDAQIO writer(x.experiments[0]);
    ASSERT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
    const QString path = CDAQIO::GetDAQFilePath(x.experiments[0]);
    const QString name = CDAQIO::GetDAQFileName(x.experiments[0]);
    const QByteArray whole = ReadAll(path);
    const QString folder = QFileInfo(path).absolutePath();
    // Permission bits do not hold root back, so as root the save must run under another user for
    // the folder to refuse it.
    const bool root = ::geteuid() == 0;
    const passwd* nobody = root ? ::getpwnam("nobody") : nullptr;
    if (root && !nobody)
        GTEST_SKIP() << "no user \"nobody\" to write as";
    if (root) {
        // The way down to the file open to all, the file the writer's own.
        for (QString at = folder; at.startsWith(env.tempPath()); at = QFileInfo(at).absolutePath()) {
            // Climbs from the Data folder to the temporary folder, both included, and opens each
            // level for reading and passing through. Without that "nobody" could be stopped on the
            // way down, and the test would see a different refusal from the one it is about.
            ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0755), 0);
            if (at == env.tempPath())
                break;
        }
        // The file itself must be writable for the user who saves. Otherwise the save would be
        // refused as a read-only target before the folder's permission came into play.
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    // 0555 lets the folder be listed and entered but lets no new file be made in it, so the save
    // fails when it creates its new file there.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const uid_t uid = nobody ? nobody->pw_uid : 0;
    const gid_t gid = nobody ? nobody->pw_gid : 0;
    // The save runs in a child process because a root process that has given up its user ID cannot
    // take it back. The first function prepares the child: groups first, then the group, then the
    // user, since after setuid the right to change the groups is gone. The second function does
    // the save and returns its findings as bytes, as the status object itself stays in the child.
    const QByteArray got = testing_support::RunInChild(
        [&] { return !root || (::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0); },
        [&] {
            const CoreStatus saved = writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer));
            const std::vector<QString> texts = testing_support::ToldTexts(saved);
            // The detail is taken from the last follow-on status where there is one, to go with
            // the last text, and otherwise from the status itself.
            const QString detail = saved.FollowOn().empty() ? saved.Detail() : saved.FollowOn().back().Detail();
            // Three fields with a zero byte between them: done or failed, the last text, the
            // detail. A missing text leaves its field empty, so the number of fields stays three.
            return QByteArray(saved.ok() ? "done" : "failed") + '\0' + (texts.empty() ? QString() : texts.back()).toUtf8() +
                   '\0' + detail.toUtf8();
        });
    // The folder is made writable again before the checks that may end the test, so that the
    // temporary folder can be cleaned up whatever they find.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const QList<QByteArray> told = got.split('\0');
    // Any other number of fields means that the child did not get as far as its report; what did
    // arrive is then printed.
    ASSERT_EQ(told.size(), 3) << got.toStdString();
    EXPECT_EQ(told[0], QByteArray("failed"));
    EXPECT_EQ(told[1].toStdString(), (QStringLiteral("The DAQ file could not be written.\n") + name).toStdString());
    const QString detail = QString::fromUtf8(told[2]);
    EXPECT_TRUE(detail.contains(QDir::toNativeSeparators(folder))) << detail.toStdString();
    // The reason is built with strerror instead of being written out, because its wording depends
    // on the system and its language.
    EXPECT_TRUE(detail.contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << detail.toStdString();
    EXPECT_EQ(ReadAll(path), whole);
}

TEST(DaqFileSave, AFailedSaveLeavesTheOldFileIntact)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 1, 1));
    CDAQIO writer(x.experiments[0]);
    ASSERT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
    const QString path = CDAQIO::GetDAQFilePath(x.experiments[0]);
    const QByteArray before = ReadAll(path);
    x.project->GetChild(2)->AddChild(new CUnwritableElement);
    const CoreStatus saved = writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer));
    EXPECT_FALSE(saved.ok());
    ASSERT_FALSE(ToldIds(saved).empty());
    // The last message must be the one for a file not written. The bytes compared next show that
    // the new content is not put in place of the old file until it is complete.
    EXPECT_EQ(ToldIds(saved).back(), CDAQIO::kMsgCannotWrite);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files).size(), 1); // no temporary file left
}

TEST(DaqFileSave, ASaveOverAnOldFileReplacesItAndLetsTheOldOneGo)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 1, 1));
    CDAQIO writer(x.experiments[0]);
    const QString path = CDAQIO::GetDAQFilePath(x.experiments[0]);
    ASSERT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
    const QByteArray first = ReadAll(path);
    // Gives the two saves different content; with equal bytes the test could not tell a replaced
    // file from one left alone.
    x.experiments[0]->GetExpInfo()->SetComment(QStringLiteral("Second take"));
    ASSERT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
    const QByteArray second = ReadAll(path);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.contains("Second take"));
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files).size(), 1);
    // The replaced file's storage is let go soon after the save returns.
    const QString folder = QFileInfo(path).absolutePath();
    // Polls for up to 200 times 10 ms, two seconds in all, and stops as soon as no descriptor is
    // left. An open descriptor keeps a replaced file's storage on the disk although its name is
    // gone. The count is taken once more after the loop, so running out of time fails the test.
    for (int wait = 0; wait < 200 && DeletedFilesHeldUnder(folder) > 0; ++wait)
        QThread::msleep(10);
    EXPECT_EQ(DeletedFilesHeldUnder(folder), 0);
}

// A file read into a project (as a window reads it), then changed on disk by
// someone else, is not written over by the project's save unless the save
// names it; a file that holds the same bytes as when it was read (touched,
// or put back as a copy) or that is gone is written as always.
TEST(DaqFileSave, AFileChangedOnDiskSinceItWasReadIsWrittenOverOnlyWhenNamed)
{
    // What happens to the file between the read and the save. Only the two states that leave other
    // bytes in an existing file count as changed; a new time, a new file with the same bytes and a
    // missing file do not.
    enum class Disk { Untouched, NewTime, CopyOfItself, OtherBytesSameSize, Longer, Removed };
    const struct {
        const char* name;
        Disk disk;
        bool named;   // the save names the file among those it may write over
        bool changed; // the file counts as changed since it was read
    } cases[] = {
        {"untouched", Disk::Untouched, false, false},
        {"a new time, the same bytes", Disk::NewTime, false, false},
        {"replaced by a copy of itself", Disk::CopyOfItself, false, false},
        {"other bytes of the same size", Disk::OtherBytesSameSize, false, true},
        {"other bytes of the same size, named", Disk::OtherBytesSameSize, true, true},
        {"a longer file", Disk::Longer, false, true},
        {"a longer file, named", Disk::Longer, true, true},
        {"removed", Disk::Removed, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, experiment and project, so the state one case leaves on
        // disk does not reach the next.
        testing_support::TestEnvironment env;
        synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 1, 1));
        CDAQExperiment* e = x.experiments[0];
        CDAQIO one(e);
        ASSERT_TRUE(one.SaveAll(x.project.get(), CTestDataWrite::AllOf(one)).ok());
        const QString path = CDAQIO::GetDAQFilePath(e);
        const QString name = CDAQIO::GetDAQFileName(e);

        // Read as a window reads it.
        CDAQIO io(e);
        CoreStatus read;
        std::unique_ptr<CExpProject> shown = io.Load(read);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(read.ok());
        // Load leaves a stamp of the file on the project it returns, kept under the file's name.
        // This is what a later save goes by, so the project saved below has to be the loaded one
        // and not x.project.
        ASSERT_NE(shown->FindFileStamp(name), nullptr);

        // Someone else at the file.
        const QByteArray original = ReadAll(path);
        // From here on other follows what is on disk, so that a file the save must leave alone can
        // be compared byte for byte.
        QByteArray other = original;
        switch (c.disk) {
        case Disk::Untouched:
            break;
        case Disk::NewTime: {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // An hour back, which no coarse file clock can blur into the old time. QFile can set
            // the time of an open file only, hence the open before it.
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
            break;
        }
        case Disk::CopyOfItself:
            ASSERT_TRUE(QFile::copy(path, path + QStringLiteral(".copy")));
            // QFile::rename does not replace an existing file, so the original has to go first.
            // The result is a different file on disk with the same bytes.
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(path + QStringLiteral(".copy"), path));
            break;
        case Disk::OtherBytesSameSize:
            // In place: the same file, size and (within the file system's
            // clock) time.
            other[other.size() - 1] = static_cast<char>(other[other.size() - 1] ^ 0x5A);
            // Xor with a mask that is not zero changes the last byte whatever it was. Neither size
            // nor, possibly, time gives this change away, so it takes a look at the content to
            // find it.
            WriteAll(path, other);
            break;
        case Disk::Longer:
            other += QByteArray("more");
            WriteAll(path, other);
            break;
        case Disk::Removed:
            ASSERT_TRUE(QFile::remove(path));
            break;
        }
        // Asked before the save and answered with file names, not paths. A removed file is not
        // listed: there is nothing left that a save could overwrite.
        EXPECT_EQ(io.ChangedOnDisk(shown.get()), c.changed ? QStringList{name} : QStringList());

        // The window's change, saved.
        e->GetExpInfo()->SetComment(QStringLiteral("The window's change"));
        QStringList kept;
        // The consent covers the writer's files, and its second list names those that may be
        // written over even though they changed. The names of files left alone come back in kept.
        const CoreStatus saved = io.SaveAll(shown.get(), CTestDataWrite::AllOf(io, c.named ? QStringList{name} : QStringList()), &kept);
        // A file left alone for this reason is not a failure: the status is still good, and kept
        // is the way to learn of it.
        EXPECT_TRUE(saved.ok());
        // The longer file, not named, gives !true || false, so it is kept. The same file when
        // named is written, and an unchanged file is written without being named.
        const bool written = !c.changed || c.named;
        EXPECT_EQ(kept, written ? QStringList() : QStringList{name});
        const QByteArray after = ReadAll(path);
        EXPECT_EQ(after.contains("The window's change"), written);
        if (!written) {
            EXPECT_EQ(after, other);
        }
        // What was written is the project's now: the next save asks nothing.
        if (written) {
            // The save has to renew the stamp from the read. With the old one the project's own
            // write would look like someone else's change at the next save.
            EXPECT_TRUE(io.ChangedOnDisk(shown.get()).isEmpty());
        }
        shown->GetChildList().Clear(FALSE);
    }
}

// Only the files a save is allowed to write are written; the others are
// left as they are and named.
TEST(DaqFileSave, OnlyTheFilesNamedAreWrittenWhenTheSaveNamesThem)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 1));
    CMElementList both;
    both.Add(x.experiments[0]);
    both.Add(x.experiments[1]);
    CDAQIO writer(both);
    ASSERT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
    EXPECT_EQ(writer.FileNames(),
              (QStringList{CDAQIO::GetDAQFileName(x.experiments[0]), CDAQIO::GetDAQFileName(x.experiments[1])}));
    const QString first = CDAQIO::GetDAQFilePath(x.experiments[0]);
    const QString second = CDAQIO::GetDAQFilePath(x.experiments[1]);
    // Read before the save, to show that the second file keeps its old bytes although the target
    // in memory, which it also holds, has changed.
    const QByteArray secondBefore = ReadAll(second);
    Datum(x.project.get(), 1)->GetData()[0] = 42.0f; // the target: in both files
    const QByteArray firstBefore = ReadAll(first);
    QStringList kept;
    const QStringList only{CDAQIO::GetDAQFileName(x.experiments[0])};
    // Files allows the listed names and nothing else. The save succeeds although one of the
    // writer's two files was not written.
    EXPECT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::Files(only), &kept).ok());
    EXPECT_EQ(kept, QStringList{CDAQIO::GetDAQFileName(x.experiments[1])});
    EXPECT_NE(ReadAll(first), firstBefore);
    EXPECT_EQ(ReadAll(second), secondBefore);
}

// The one-file writer takes the consent too: a file it does not name is
// refused with its message and left byte for byte (there or not), one it
// names is written.
TEST(DaqFileSave, TheOneFileWriterWritesOnlyAFileItsConsentNames)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 1, 1));
    CDAQExperiment* e = x.experiments[0];
    const QString path = CDAQIO::GetDAQFilePath(e);
    const QString name = QFileInfo(path).fileName();
    const struct {
        const char* what;
        bool there;
        QStringList files;
        bool written;
    } cases[] = {
        {"absent, consent of another file", false, {QStringLiteral("other.daq")}, false},
        {"present, consent of no file", true, {}, false},
        {"present, consent of another file", true, {QStringLiteral("other.daq")}, false},
        {"present, consent of the file", true, {name}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts without a file. The result is ignored because there is none to remove
        // the first time.
        QFile::remove(path);
        if (c.there)
            WriteAll(path, "another program's bytes");
        CDAQIO writer(e);
        // The path is given apart from the experiment. The consent lists bare file names, so it is
        // the last part of the path that has to match.
        const CoreStatus written = writer.WriteFile(e, x.project.get(), path, CTestDataWrite::Files(c.files));
        EXPECT_EQ(written.ok(), c.written);
        if (c.written) {
            EXPECT_EQ(ReadAll(path).mid(1, 8), QByteArray("EXENAME:"));
            continue;
        }
        // A refused file is an error here, unlike in SaveAll, where a file outside the consent is
        // merely listed in kept. The message carries the full path with the platform's separators.
        EXPECT_EQ(ToldIds(written), std::vector<UINT>{CDAQIO::kMsgNotAgreed});
        EXPECT_EQ(ToldTexts(written),
                  std::vector<QString>{FormatResString(CDAQIO::kMsgNotAgreed, {QDir::toNativeSeparators(path)})});
        // A refusal creates nothing either: a file that was absent is still absent.
        EXPECT_EQ(QFileInfo::exists(path), c.there);
        if (c.there) {
            EXPECT_EQ(ReadAll(path), QByteArray("another program's bytes"));
        }
    }
}

// The writers of a window's data files cannot be called without a consent.
template <class IO>
concept SavesWithoutConsent = requires(IO& io, CExpProject* project) { io.SaveAll(project); };
template <class IO>
concept WritesAFileWithoutConsent = requires(IO& io, CDAQExperiment* e, CExpProject* project, const QString& path) {
    io.WriteFile(e, project, path);
};
// A call that does not compile makes its concept false instead of stopping the build, which works
// only because IO is a template parameter. Giving the consent parameter a default value would make
// the call valid and fail these asserts at compile time.
static_assert(!SavesWithoutConsent<CDAQIO>);
static_assert(!WritesAFileWithoutConsent<CDAQIO>);

TEST(DaqFileLoad, MissingEmptyAndForeignFilesGiveTheirErrors)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 1, 1));
    CDAQExperiment* e = x.experiments[0];
    const QString path = CDAQIO::GetDAQFilePath(e);
    CDAQIO io(e);
    CoreStatus missing;
    // Nothing has been saved yet, so the path leads to no file. Each of the three loads gets a
    // fresh status, so that one error is not counted with the next.
    EXPECT_EQ(io.Load(missing), nullptr);
    EXPECT_FALSE(missing.ok());
    ASSERT_EQ(ToldIds(missing), std::vector<UINT>{CDAQIO::kMsgNotFound});
    EXPECT_EQ(CDAQIO::ErrorCode(missing), CDAQIO::kFileNotFound);

    WriteAll(path, QByteArray());
    CoreStatus empty;
    EXPECT_EQ(io.Load(empty), nullptr);
    EXPECT_FALSE(empty.ok());
    ASSERT_EQ(ToldIds(empty), std::vector<UINT>{CDAQIO::kMsgEmpty});
    EXPECT_EQ(CDAQIO::ErrorCode(empty), CDAQIO::kEmptyFile);

    // A well-formed header whose first string is not the expected one. The file is told as
    // invalid, which is a different message from that for a file of the right kind with damaged
    // content.
    WriteAll(path, DaqHeader("Program: other"));
    CoreStatus status;
    EXPECT_EQ(io.Load(status), nullptr);
    ASSERT_EQ(ToldIds(status), std::vector<UINT>{CDAQIO::kMsgInvalid});
    EXPECT_EQ(CDAQIO::ErrorCode(status), CDAQIO::kInvalidFile);
    // The reader shows nothing; its status names the file by its path.
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(status.FollowOn().empty());
    EXPECT_EQ(status.Text(), FormatResString(CDAQIO::kMsgInvalid, {path}));
    EXPECT_EQ(status.BoxType(), UINT(MB_OK | MB_ICONEXCLAMATION));
}

TEST(DaqFileLoad, DamagedFilesGiveErrorFourNeverACrash)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(1, 1, 1));
    CDAQExperiment* e = x.experiments[0];
    const QString path = CDAQIO::GetDAQFilePath(e);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case has a good header and then breaks another step: a class name nobody registered, a
    // known class where the experiment belongs, a child count the file cannot hold, an end in the
    // middle of the object, and an experiment with schema 4 where the others have 6. In the count
    // case 0xFFFF announces that a 32-bit count follows, here 2,147,483,647 children.
    const Case cases[] = {
        {"unknown class", DaqHeader().newClass(6, "CNoSuchExperiment").str("01").i32(ElementKind::Experiment).u16(0)},
        {"wrong class", DaqHeader().newClass(3, "CExpProject").str("x").i32(ElementKind::Project).u16(0).u32(0).u32(0)},
        {"absurd child count",
         DaqHeader().newClass(6, "CDAQExperiment").str("01").i32(ElementKind::Experiment).u16(0xFFFF).u32(0x7FFFFFFF)},
        {"truncated", DaqHeader().newClass(6, "CDAQExperiment").str("01")},
        {"old experiment", DaqHeader().newClass(4, "CDAQExperiment").str("01").i32(ElementKind::Experiment).u16(0)},
    };
    for (const Case& c : cases) {
        WriteAll(path, c.bytes);
        CDAQIO io(e);
        CoreStatus told;
        EXPECT_EQ(io.Load(told), nullptr) << c.what;
        EXPECT_FALSE(told.ok()) << c.what;
        ASSERT_EQ(ToldIds(told), std::vector<UINT>{CDAQIO::kMsgCannotRead}) << c.what;
    }
    // A file cut short anywhere in real content also gives error 4.
    CDAQIO writer(e);
    ASSERT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
    const QByteArray whole = ReadAll(path);
    // An early cut, one in the middle and one that takes just the last byte, so even a file that
    // is nearly complete must be refused. The explicit qsizetype gives the list a single element
    // type.
    for (qsizetype cut : {qsizetype(70), whole.size() / 2, whole.size() - 1}) {
        WriteAll(path, whole.left(cut));
        CDAQIO io(e);
        CoreStatus told;
        EXPECT_EQ(io.Load(told), nullptr) << cut;
        EXPECT_FALSE(told.ok()) << cut;
        ASSERT_EQ(ToldIds(told), std::vector<UINT>{CDAQIO::kMsgCannotRead}) << cut;
    }
}

TEST(DaqFileLoad, AFileOfAnotherExperimentGivesErrorSix)
{
    testing_support::TestEnvironment env;
    synthetic::Experiment x(env.tempPath(), synthetic::MakeSpec(2, 1, 1));
    CDAQIO first(x.experiments[0]);
    ASSERT_TRUE(first.SaveAll(x.project.get(), CTestDataWrite::AllOf(first)).ok());
    // The copy is a sound file under the second experiment's name, but the experiment inside is
    // the first one. QFile::copy does not overwrite; it works here because only the first
    // experiment has been saved.
    ASSERT_TRUE(QFile::copy(CDAQIO::GetDAQFilePath(x.experiments[0]), CDAQIO::GetDAQFilePath(x.experiments[1])));
    CDAQIO io(x.experiments[1]);
    CoreStatus told;
    EXPECT_EQ(io.Load(told), nullptr);
    EXPECT_FALSE(told.ok());
    ASSERT_EQ(ToldIds(told), std::vector<UINT>{CDAQIO::kMsgMissing});
    EXPECT_EQ(told.args(), std::vector<FmtArg>{CDAQIO::GetDAQFileName(x.experiments[1])});
}

TEST(DaqFileRoundTrip, SixteenChannelsSurviveWriteReadAndMerge)
{
    testing_support::TestEnvironment env;
    // 15 sine channels (5 target, 5 per first subsystem) plus the pulse channel.
    synthetic::Spec spec = synthetic::MakeSpec(2, 5, 5, 4096.0f, 2.0);
    synthetic::Experiment x(env.tempPath(), spec);
    CMElementList both;
    both.Add(x.experiments[0]);
    both.Add(x.experiments[1]);
    CDAQIO writer(both);
    ASSERT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
    CDAQIO reader(both);
    CoreStatus mergedTold;
    std::unique_ptr<CExpProject> merged = reader.Load(mergedTold);
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->GetChildCount(), 4);
    for (int i = 0; i < 4; ++i)
        ExpectSameHolder(merged->GetChild(i), x.project->GetChild(i));
    // The merged project writes the same files again (input ranges included).
    const QByteArray before = ReadAll(CDAQIO::GetDAQFilePath(x.experiments[1]));
    merged->SetDaqProject(x.daq);
    ASSERT_TRUE(writer.SaveAll(merged.get(), CTestDataWrite::AllOf(writer)).ok());
    const QByteArray after = ReadAll(CDAQIO::GetDAQFilePath(x.experiments[1]));
    qsizetype diff = 0;
    // Looks for the first byte that differs, purely for the failure message below; the shorter of
    // the two arrays limits the search.
    while (diff < std::min(after.size(), before.size()) && after[diff] == before[diff])
        ++diff;
    EXPECT_TRUE(after == before) << "sizes " << before.size() << " " << after.size() << " differ at " << diff << ": "
                                 << before.mid(diff - 40, 80).toHex().toStdString() << " / "
                                 << after.mid(diff - 40, 80).toHex().toStdString();
    // The known amplitude of a channel: 0.5 + k for channel k of the spec.
    const CExpData* target3 = Datum(merged.get(), 1, 0, 2);
    ASSERT_NE(target3, nullptr);
    EXPECT_NEAR(target3->GetPeakValue(), 2.5, 1e-3);
}

namespace {
// One experiment whose channels are past 2 MB each (563,200 samples), so
// that a reading thread that defers samples leaves them in the file.
struct LargeChannels {
    // The order of the members matters: x is built on env's folder and e is taken from x, and
    // members are initialised in the order in which they are declared.
    testing_support::TestEnvironment env;
    // 51200 samples a second for 11 seconds are 563,200 samples; at 4 bytes each that is 2,252,800
    // bytes, just over the 2,097,152 bytes of 2 MB. A shorter or slower recording could fall below
    // the limit and be read in full.
    synthetic::Experiment x{env.tempPath(), synthetic::MakeSpec(1, 2, 2, 51200.0f, 11.0)};
    CDAQExperiment* e = x.experiments[0];

    LargeChannels()
    {
        CDAQIO writer(e);
        // EXPECT and not ASSERT, because a failed ASSERT returns from the function, which gtest
        // does not allow in a constructor.
        EXPECT_TRUE(writer.SaveAll(x.project.get(), CTestDataWrite::AllOf(writer)).ok());
    }
    std::unique_ptr<CExpProject> Read(bool deferred)
    {
        // Deferring is in force as long as this object lives, so it must outlast the Load below.
        // Channels that were deferred stay so after it is gone, until their samples are used.
        std::optional<CDeferredSampleReading> scope;
        if (deferred)
            scope.emplace();
        CDAQIO reader(e);
        CoreStatus told;
        return reader.Load(told);
    }
};

std::vector<CExpData*> AllData(CExpProject* project)
{
    CMElementList found;
    // TRUE makes the search go down the whole tree. It matches by run-time class, so the
    // static_cast below needs no check. The pulse signal is among the data found.
    project->Find(RUNTIME_CLASS(CExpData), found, TRUE);
    std::vector<CExpData*> data;
    for (CMElement* element : found)
        data.push_back(static_cast<CExpData*>(element));
    return data;
}

// Every value of the RPM functions a calculation gives, in order.
std::vector<double> CalculatedValues(CExpProject* project)
{
    CMElementList results;
    // The calculation is expected to give 1 here. Results of another class than CZuRpmFunc are
    // passed over below, and the values are taken speed by speed and then frequency by frequency,
    // so two runs can be compared element by element.
    EXPECT_EQ(project->CalculateBands(results), 1);
    std::vector<double> values;
    for (CMElement* element : results)
        if (auto* f = dynamic_cast<CZuRpmFunc*>(element))
            for (int r = 0; r < f->GetRpmCount(); ++r)
                for (int j = 0; j < f->GetFreqCount(); ++j)
                    values.push_back(f->GetValue(r, j));
    // The numbers have been copied out by now, so the returned vector does not depend on the
    // results released here.
    results.Clear(TRUE);
    return values;
}
} // namespace

TEST(DaqFileDeferred, ChannelsLeftInTheFileGiveTheSegmentsSamplesAndResultsOfAFullRead)
{
    LargeChannels f;
    std::unique_ptr<CExpProject> full = f.Read(false);
    std::unique_ptr<CExpProject> deferred = f.Read(true);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(deferred, nullptr);
    const std::vector<CExpData*> a = AllData(full.get());
    const std::vector<CExpData*> b = AllData(deferred.get());
    ASSERT_EQ(a.size(), 5u) << "the pulse signal and four channels";
    ASSERT_EQ(b.size(), a.size());
    int segments = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool pulse = b[i]->GetKind() == ElementKind::PulseData;
        // The pulse signal is the exception: it is read at once even while deferring is in force,
        // though it is past the size limit too.
        EXPECT_EQ(b[i]->IsDeferred(), pulse ? FALSE : TRUE) << i;
        EXPECT_FALSE(a[i]->IsDeferred());
        EXPECT_EQ(b[i]->GetDataCount(), a[i]->GetDataCount());
        // 2 MB divided by 4 bytes a sample is 524,288 samples, and 563,200 is above that. The
        // count has to be known while the samples are still in the file.
        EXPECT_GT(b[i]->GetDataCount(), (2 << 20) / 4);
        for (int rpm = deferred->GetStartRpm(); !pulse && rpm <= deferred->GetEndRpm(); rpm += 250) {
            const float* start = nullptr;
            int count = 0;
            std::vector<float> copied;
            // The full read can hand out a pointer into its samples. The deferred one has none in
            // memory, so its segment is copied out. Both must also agree on the speeds for which
            // there is no segment.
            const BOOL found = a[i]->GetRpmSegment(rpm, &start, &count);
            EXPECT_EQ(b[i]->CopyRpmSegment(rpm, copied), found) << rpm;
            if (found) {
                EXPECT_TRUE(copied == std::vector<float>(start, start + count)) << i << " " << rpm;
                ++segments;
            }
        }
        EXPECT_EQ(b[i]->IsDeferred(), pulse ? FALSE : TRUE) << "segments leave the samples in the file";
    }
    // Guards against a loop that compared nothing: more than 20 segments over the four channels,
    // so more than five a channel on average.
    EXPECT_GT(segments, 4 * 5);
    const std::vector<double> values = CalculatedValues(full.get());
    // Makes sure that the equality below is not one between empty or all-zero results.
    EXPECT_GT(std::count_if(values.begin(), values.end(), [](double v) { return v > 0.0; }), 100);
    // Exact equality of the values: the same samples must go through the same calculation,
    // wherever they were kept.
    EXPECT_EQ(CalculatedValues(deferred.get()), values);
    // Comes after the segment checks because it calls Samples(), which ends the deferral that
    // those checks depend on.
    for (int i = 0; i < deferred->GetChildCount(); ++i)
        ExpectSameHolder(deferred->GetChild(i), full->GetChild(i));
    for (CExpData* d : b)
        EXPECT_FALSE(d->IsDeferred()) << "any other use reads them all";
}

TEST(DaqFileDeferred, AFileCutShortBeforeOrAfterTheReadNeverGivesInventedSamples)
{
    LargeChannels f;
    const QString path = CDAQIO::GetDAQFilePath(f.e);
    const QByteArray whole = ReadAll(path);
    // Cut inside the samples: the reader refuses the file as it does without deferring.
    WriteAll(path, whole.left(whole.size() - 1000));
    {
        // Samples left in the file are not read by Load, so the missing 1000 bytes have to be
        // noticed without reading them. Otherwise the cut would come to light only when the
        // samples are used.
        const CDeferredSampleReading scope;
        CDAQIO reader(f.e);
        CoreStatus told;
        EXPECT_EQ(reader.Load(told), nullptr);
        EXPECT_FALSE(told.ok());
        ASSERT_EQ(ToldIds(told), std::vector<UINT>{CDAQIO::kMsgCannotRead});
    }
    // Cut after the read: blocks past the cut are not given, and the samples read
    // at first other use are none rather than zeros.
    WriteAll(path, whole);
    std::unique_ptr<CExpProject> deferred = f.Read(true);
    ASSERT_NE(deferred, nullptr);
    // The cut is made in place, so it reaches the deferred channels whether they go back to the
    // file by its path or by a descriptor already open.
    WriteAll(path, whole.left(whole.size() / 2));
    const std::vector<CExpData*> data = AllData(deferred.get());
    // The last of five channels of equal length starts at about four fifths of the file, well past
    // the cut in the middle.
    CExpData* last = data.back();
    ASSERT_TRUE(last->IsDeferred());
    // Filled beforehand, so that a segment left alone can be told from one that was cleared or
    // filled with zeros.
    std::vector<float> segment{1.0f};
    EXPECT_FALSE(last->CopyRpmSegment(deferred->GetEndRpm(), segment));
    EXPECT_EQ(segment, std::vector<float>{1.0f}) << "left as it was";
    // The count is still the one noted at the read, as nothing has asked for the samples yet.
    // Samples() then goes to the file, finds them incomplete and gives none, and from then on the
    // count is 0. The order of these three checks is therefore part of the test.
    EXPECT_EQ(last->GetDataCount(), 563200);
    EXPECT_TRUE(last->Samples().empty());
    EXPECT_EQ(last->GetDataCount(), 0);
}
