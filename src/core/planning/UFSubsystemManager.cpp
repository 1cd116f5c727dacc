/*
 * Keeps a table of short names beside a table of full names, matched by index. Both tables belong
 * to the caller and are held by reference, so they must outlive the manager, and changes to
 * entries reach the caller's list at once. MakeAll builds each entry with MakeShortName, which
 * abbreviates the full name and then numbers it until it is free; lookups read the entries as
 * lists of alternatives separated by semicolons.
 */
#include "core/planning/UFSubsystemManager.h"

#include "platform/Format.h"

CSubsystemManager::CSubsystemManager(const QStringList& names, QStringList& entries)
    : m_names(names), m_entries(entries)
{
    if (m_entries.isEmpty())
        MakeAll();
}

void CSubsystemManager::MakeAll()
{
    // Appending one by one matters: MakeShortName compares with the entries already made.
    for (const QString& name : m_names)
        m_entries.append(MakeShortName(name));
}

QString CSubsystemManager::Abbreviate(const QString& fullName)
{
    // The side.
    QString name = fullName;
    QString side;
    if (name.endsWith(QLatin1String("-R"))) {
        name.chop(2);
        side = QStringLiteral("R");
    } else if (name.endsWith(QLatin1String("-L"))) {
        name.chop(2);
        side = QStringLiteral("L");
    } else if (name.endsWith(QLatin1String("-C"))) {
        name.chop(2);
    }
    while (name.endsWith(u' '))
        name.chop(1);

    // The words: a blank ends a word, an upper-case letter starts one.
    QStringList words;
    QString word;
    auto endWord = [&]() {
        if (!word.isEmpty())
            words.append(word);
        word.clear();
    };
    for (QChar c : name) {
        if (c == u' ') {
            endWord();
        } else if (c >= u'A' && c <= u'Z') {
            endWord();
            word.append(c);
        } else {
            word.append(c);
        }
    }
    endWord();

    QString abbreviation;
    // A single word is kept whole, so "Hood-C" gives "Hood" and "Hood-L" gives "HoodL". Otherwise
    // each word gives its first letter, except Fr and Rr, which stay whole: "Fr Door-L" becomes
    // "FrDL".
    if (words.size() <= 1) {
        abbreviation = name;
    } else {
        for (const QString& w : words)
            abbreviation += (w == QLatin1String("Fr") || w == QLatin1String("Rr")) ? w : w.left(1);
    }
    return abbreviation + side;
}

QString CSubsystemManager::MakeShortName(const QString& name) const
{
    const QString base = Abbreviate(name);
    QString candidate = base;
    // With "FrDL" already present the result is "FrDL~1", then "FrDL~2".
    for (int n = 1; m_entries.contains(candidate, Qt::CaseSensitive); ++n)
        candidate = Sprintf("%s~%1d", {base, n});
    return candidate;
}

QString CSubsystemManager::FindByShortName(const QString& text) const
{
    // The shorter table limits the search, so an entry without a matching name is not looked up.
    const qsizetype count = std::min(m_names.size(), m_entries.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QStringList alternatives = m_entries[i].split(u';');
        for (const QString& alternative : alternatives) {
            if (alternative.compare(text, Qt::CaseInsensitive) == 0)
                return m_names[i];
        }
    }
    return QString();
}

QString CSubsystemManager::GetShortName(int index) const
{
    return GetEntry(index).section(u';', 0, 0);
}

QString CSubsystemManager::GetShortNameOf(const QString& name) const
{
    // An unknown name gives index -1, for which GetEntry returns an empty string.
    return GetShortName(static_cast<int>(m_names.indexOf(name)));
}

QString CSubsystemManager::GetEntry(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return QString();
    return m_entries[index];
}

void CSubsystemManager::SetEntry(int index, const QString& text)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries[index] = text;
}
