#pragma once
// Short names of subsystems: made from the full names, kept unique, edited
// by the user, and matched by any of their ";"-separated alternatives.
#include "platform/Object.h"

#include <QString>
#include <QStringList>

// Works on a table of full subsystem names and the parallel table of
// short-name entries (entry i belongs to subsystem i).
class CSubsystemManager : public CObject {
public:
    // Binds to both tables; an empty entry table is filled with a short name
    // for every subsystem (MakeAll).
    CSubsystemManager(const QStringList& names, QStringList& entries);

    // Makes a short name for every subsystem, in order, and appends them.
    void MakeAll();
    // The short name of a full name, made unique against the entries present.
    QString MakeShortName(const QString& name) const;
    // The abbreviation of a full name before it is made unique.
    static QString Abbreviate(const QString& name);

    // The full name of the first subsystem one of whose alternatives equals
    // the text without regard to case; empty when there is none.
    QString FindByShortName(const QString& text) const;
    // The first alternative of an entry; empty outside the table.
    QString GetShortName(int index) const;
    QString GetShortNameOf(const QString& name) const;
    // The whole entry; empty outside the table.
    QString GetEntry(int index) const;
    // Sets an entry; an index outside the table changes nothing.
    void SetEntry(int index, const QString& text);

private:
    const QStringList& m_names;
    QStringList& m_entries;
};
