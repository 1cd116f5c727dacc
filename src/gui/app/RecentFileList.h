#pragma once
// The recent-file list of the File menu: newest first, kept in the settings
// store under "Software\Orvanne\VARNO\Recent File List" as "File1".."FileN".
#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    explicit CRecentFileList(int size = 4) : m_size(size) {}
    // Reads the stored entries (missing ones are skipped).
    void ReadList();
    void WriteList() const;
    // Puts path first, dropping an older entry of the same file and the
    // entries beyond the size; stores the list.
    void Add(const QString& path);
    void Remove(int index);
    int GetSize() const { return m_size; }
    const QStringList& Entries() const { return m_entries; }
    // The menu text of an entry: "&1 name" (the file name, then the folder
    // when two entries share a name).
    QString MenuText(int index) const;

private:
    int m_size;
    QStringList m_entries;
};
