#pragma once
// What a file held when this program read or wrote it, to tell later
// whether another program (or another window) has put something else
// there since: its size, its time and identity on disk, and a hash of its
// bytes.
#include <QString>
#include <QtGlobal>

class QFile;

class CFileStamp {
public:
    // No file stamped.
    CFileStamp() = default;
    // The file open for reading as it is now (its bytes from the start; the
    // position is left at its end); an empty stamp when it cannot be read.
    // Without the hash (withBytes false: a reader that leaves most of the
    // file unread) only its size, time and identity are kept: any other
    // counts as a change, the same as none.
    static CFileStamp Of(QFile& file, bool withBytes = true);
    // The file at path as it is now; empty when it cannot be read.
    static CFileStamp OfPath(const QString& path);

    bool IsEmpty() const { return !m_stamped; }
    qint64 Size() const { return m_size; }

    // Whether the file at path holds other bytes than those stamped. A file
    // of the same size, time and identity is taken as unchanged without
    // reading it, unless it was stamped within a moment of its time (the
    // file system's clock is too coarse to tell a write in that moment); a
    // copy or a file rewritten with the same bytes is unchanged. A file that is gone or cannot be read counts as unchanged
    // (writing it loses nothing of anyone else's), as does an empty stamp.
    bool ChangedAt(const QString& path) const;

private:
    qint64 m_size = -1;
    qint64 m_modifiedNs = 0;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    // When the stamp was taken, on the clock of the file times.
    qint64 m_stampedNs = 0;
    // A hash of the bytes, for comparisons within one run of the program
    // (it is never stored).
    size_t m_hash = 0;
    bool m_hashed = false;
    bool m_stamped = false;
};
