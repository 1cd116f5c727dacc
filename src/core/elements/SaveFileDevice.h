#pragma once
// The temporary file of the one writer (StdioFile.h): CStdioFile writes
// into it, and it takes the old file's place when it is whole. Internal to
// core/elements: included by the writer's own sources only.
//
// The file written is the one the system reaches through the path: links
// are followed as the system follows them (a chain, a linked folder and
// ".." after it, a link that names no file yet), and a link stays a link.
// The new file keeps the old one's mode, owner and group. A file the new
// one cannot stand for (one with more names, hard links, or one whose
// owner, group or mode the system does not let the user give a new file)
// is rewritten in place once the new bytes are whole and synced beside it,
// its old bytes kept aside until then and put back on a failure: every
// name reads the new bytes or the old ones, and keeps its owner, group and
// mode. The copies beside it are readable by no more users than the file:
// they take its group where the system lets the user give it, else only
// the user may read them.
#include "core/elements/StdioFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <utility>
#include <vector>

namespace writer_detail {

// The temporary file beside the one to write: bytes are gathered in a
// buffer and written out in pieces (a large write goes to the file as it
// is), and the first refusal is kept with the system's reason (a piece the
// system took only in part is followed by one for the rest, which meets
// the refusal itself). Finish syncs and closes the file and renames it
// over the old one; a file not finished is removed. The file it replaces,
// and how, is told at the top.
class SaveFileDevice : public QIODevice {
public:
    ~SaveFileDevice() override { Cancel(); }

    // Makes the temporary file beside the file path reaches. False with
    // the reason when it cannot be made.
    bool Create(const QString& path, QString& reason);

    bool Failed() const { return m_error != 0; }
    // The step the system refused (a write unless a later one is named).
    FileStep Step() const { return m_step; }
    QString Reason() const;
    // Where the old bytes are, when they could not be put back.
    const QByteArray& KeptPath() const { return m_keptPath; }

    // Writes what is buffered, syncs the file to the disk, closes it and
    // puts it in the old file's place. False (the temporary file removed)
    // with the system's reason on the first refusal.
    bool Finish();

    // Drops the temporary file.
    void Cancel();

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    static constexpr qsizetype kPiece = 64 * 1024;

    void WriteBuffer();

    // The new bytes, whole and synced in the temporary file, written into
    // the old file itself: its old bytes are kept aside first and put back
    // when the system refuses any of the new ones. Kept aside where they
    // could not be put back (m_keptPath). In RewriteInPlace.cpp.
    void RewriteInPlace();

    QByteArray m_final;
    QByteArray m_folder;
    QByteArray m_name;
    QByteArray m_temp;
    QByteArray m_keptPath;
    QByteArray m_buffer;
    // Old bytes kept of the file by rewrites cut short, left where they
    // were (with their new bytes' files): removed once the file is whole.
    std::vector<std::pair<QByteArray, QByteArray>> m_left;
    int m_fd = -1;
    int m_lock = -1;
    int m_error = 0;
    FileStep m_step = FileStep::Write;
    bool m_inPlace = false;
};

} // namespace writer_detail
