// The channel database command: Shift, Ctrl and Alt together export, any
// other keys import; what the user is told afterwards, the report beside a
// file that failed, and the project marked modified by an import.
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "gui/planning/ChannelDBCommand.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Runs the channel database command on the project of a document and checks its result, the files
// it leaves, what the user is shown and the modified flag. Answers to file prompts are queued in
// env.ui() before the command runs, and the recorded calls are read afterwards; with nothing
// queued the prompt counts as cancelled. m_open links doc as the open project document and is
// declared after it, so the link is destroyed before the document.
class ChannelDBCommand : public ::testing::Test {
protected:
    QString Write(const char* name, const QByteArray& content) const
    {
        QFile f(QDir(env.tempPath()).filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file closes when f goes out of scope, so the content is written out before the
        // command opens the returned path.
        f.write(content);
        return f.fileName();
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        // Opened without the Text flag, so \r\n reaches the comparisons unchanged. A file that
        // cannot be opened reads as empty and fails the checks on its text.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    testing_support::TestEnvironment env;
    CVARNODoc doc;
    CScopedHook m_open = InstallHook(SetOpenProjectDocumentLink, &doc);
};

TEST_F(ChannelDBCommand, ModifiersChooseTheDirection)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool exporting;
    };
    // Export needs all three keys; an extra keypad flag does not spoil it, while two of the three
    // still mean import.
    const Case cases[] = {
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, true},
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, true},
        {Qt::ShiftModifier | Qt::ControlModifier, false},
        {Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsChannelDBExport(c.modifiers), c.exporting) << c.modifiers.toInt();
        // Drops the calls of the previous case, so that the single call checked below belongs to
        // this one.
        env.ui().Clear();
        // Cancelled prompts: nothing runs, nothing is said.
        EXPECT_FALSE(RunChannelDBCommand(*doc.GetProject(), nullptr, c.modifiers));
        ASSERT_EQ(env.ui().Calls().size(), 1u);
        // For a file prompt, type is 0 for saving and 1 for opening; for a message it holds the
        // MB_ flags.
        EXPECT_EQ(env.ui().Calls()[0].type, c.exporting ? 0u : 1u) << "save prompt for the export";
    }
    // The call left over from the loop is that of its last case, an import.
    EXPECT_TRUE(env.ui().Calls()[0].filter.contains(QStringLiteral("*.xlsx"))) << "the import offers workbooks";
}

TEST_F(ChannelDBCommand, ExportOfAnEmptyDatabaseWritesTheHeaderAndSaysSo)
{
    const QString out = QDir(env.tempPath()).filePath(QStringLiteral("channels.txt"));
    env.ui().QueueFiles({out});
    EXPECT_TRUE(RunChannelDBCommand(*doc.GetProject(), nullptr, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    const QByteArray text = ReadAll(out);
    // What stands between "#@" and the title is left open; the rest of the header is compared byte
    // for byte.
    EXPECT_TRUE(text.startsWith("#@"));
    EXPECT_TRUE(text.contains(" [Channel Database]\r\n# " + out.toUtf8() + "\r\n#\r\n[Subsystem]\t[OMRA SN]\t[OMRA CH]\t[Sensor]\r\n"))
        << text.toStdString();
    // Call 0 is the file prompt, call 1 the closing message.
    ASSERT_EQ(env.ui().Calls().size(), 2u);
    EXPECT_EQ(env.ui().Calls()[1].text, ResString(ChannelDBIds::Done));
    // The icon is only part of the flags, so the mask removes the others before the comparison.
    EXPECT_EQ(env.ui().Calls()[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_FALSE(doc.IsModified()) << "an export changes nothing";
}

TEST_F(ChannelDBCommand, ImportMarksTheProjectModified)
{
    // A file of nothing but # lines still imports successfully, and that alone marks the project
    // modified.
    env.ui().QueueFiles({Write("comments.txt", "#@Bench\r\n# nothing else\r\n")});
    EXPECT_TRUE(RunChannelDBCommand(*doc.GetProject(), nullptr, Qt::NoModifier));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(env.ui().Messages().size(), 1u);
    EXPECT_EQ(env.ui().Messages()[0], ResString(ChannelDBIds::Done));
}

TEST_F(ChannelDBCommand, FailedImportNamesItsReportThenSaysItFailed)
{
    // Without a model no subsystem is known: the line is refused.
    const QString path = Write("db.txt", "Engine\t12\t1\tACC1\r\n");
    env.ui().QueueFiles({path});
    EXPECT_FALSE(RunChannelDBCommand(*doc.GetProject(), nullptr, Qt::ShiftModifier));
    // The ending is added to the full name, so "db.txt" gets "db.txt.err.txt" beside it.
    const QString report = path + QStringLiteral(".err.txt");
    EXPECT_TRUE(QFile::exists(report));
    const auto messages = env.ui().Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], FormatResString(CVARNOProject::kChannelReportWritten, {report}));
    EXPECT_EQ(messages[1], ResString(ChannelDBIds::NotDone));
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
