/*
 * Turns the line-based menu and toolbar text of a language bundle into two maps keyed by resource
 * id. LoadFromCurrentBundle finds the text and hands it to Parse, which cuts each line into a
 * first word and the rest and fills the maps as blocks open and close. A parse error leaves both
 * maps empty, so callers see either a whole file or nothing of it. Menu and Toolbar return
 * pointers into the maps, which the next Parse invalidates.
 */
#include "gui/app/MenuResource.h"

#include "platform/Resources.h"

#include <QFile>
#include <QStringList>

namespace {

// Reads left to right, so an escaped backslash followed by "t" gives a backslash and a "t", not a
// tab. Other escaped characters stand for themselves, and a lone backslash at the end is kept.
QString Unescape(const QString& raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size()) {
            const QChar c = raw[++i];
            out += c == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : c;
        } else {
            out += raw[i];
        }
    }
    return out;
}

// Splits "word rest of line" at the first run of blanks.
void SplitFirst(const QString& line, QString& first, QString& rest)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        first = line;
        rest.clear();
        return;
    }
    // Writes first before reading line again, so the caller must not pass the same string as both.
    first = line.left(blank);
    rest = line.mid(blank + 1).trimmed();
}

// Takes decimal or, after "0x", hexadecimal: "0x65" and "101" both give 101. Empty or malformed
// text returns false with id set to 0.
bool ParseId(const QString& text, UINT& id)
{
    bool ok = false;
    id = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    return ok;
}

} // namespace

bool CMenuResources::Parse(const QByteArray& data, QString* error)
{
    m_menus.clear();
    m_toolbars.clear();
    auto fail = [&](int line, const QString& cause) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(cause);
        m_menus.clear();
        m_toolbars.clear();
        return false;
    };

    // The entries being filled: the menu's popup list, then nested popups.
    std::vector<std::vector<MenuEntry>*> stack;
    // Non-null while a toolbar block is open. A toolbar opens only when the stack is empty, so the
    // two are never in use together.
    std::vector<ToolbarButton>* toolbar = nullptr;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNo = n + 1;
        // Trimming drops the indentation and also the carriage return of a CRLF line end.
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString word, rest;
        SplitFirst(line, word, rest);
        if (toolbar) {
            if (word == QLatin1String("end")) {
                toolbar = nullptr;
            } else if (word == QLatin1String("separator")) {
                ToolbarButton b;
                b.separator = true;
                toolbar->push_back(b);
            } else if (word == QLatin1String("button")) {
                QString idText, tail;
                SplitFirst(rest, idText, tail);
                ToolbarButton b;
                if (!ParseId(idText, b.id))
                    return fail(lineNo, QStringLiteral("bad command id"));
                // "new New Project" gives the image "new" and the tip "New Project"; both may stay
                // empty.
                SplitFirst(tail, b.image, b.tip);
                b.tip = Unescape(b.tip);
                toolbar->push_back(b);
            } else {
                return fail(lineNo, QStringLiteral("unknown toolbar entry"));
            }
            continue;
        }
        // Outside a block the id is checked before the word, so a stray "end" is reported as a bad
        // resource id.
        if (stack.empty()) {
            UINT id = 0;
            if (!ParseId(rest, id))
                return fail(lineNo, QStringLiteral("bad resource id"));
            if (word == QLatin1String("menu")) {
                auto& popups = m_menus[id];
                // A repeated id replaces the earlier menu instead of adding to it.
                popups.clear();
                stack.push_back(&popups);
            } else if (word == QLatin1String("toolbar")) {
                toolbar = &m_toolbars[id];
                toolbar->clear();
            } else {
                return fail(lineNo, QStringLiteral("unknown resource"));
            }
            continue;
        }
        std::vector<MenuEntry>& entries = *stack.back();
        if (word == QLatin1String("end")) {
            stack.pop_back();
        } else if (word == QLatin1String("popup")) {
            MenuEntry e;
            e.type = MenuEntry::Popup;
            e.text = Unescape(rest);
            entries.push_back(std::move(e));
            // This pointer into the parent's last entry stays valid because nothing is added to
            // the parent until the popup's "end" takes it off the stack; a push there could move
            // the entries.
            stack.push_back(&entries.back().children);
        } else if (stack.size() == 1) {
            return fail(lineNo, QStringLiteral("a menu holds popups only"));
        } else if (word == QLatin1String("separator")) {
            MenuEntry e;
            e.type = MenuEntry::Separator;
            entries.push_back(std::move(e));
        } else if (word == QLatin1String("recent")) {
            MenuEntry e;
            e.type = MenuEntry::RecentFiles;
            entries.push_back(std::move(e));
        } else if (word == QLatin1String("item")) {
            QString idText, text;
            SplitFirst(rest, idText, text);
            MenuEntry e;
            if (!ParseId(idText, e.id) || text.isEmpty())
                return fail(lineNo, QStringLiteral("bad item"));
            // Unescaping comes first, since the separator is written as "\t" in the file:
            // "&Open\tCtrl+O" becomes the text "&Open" and the shortcut "Ctrl+O".
            const QString full = Unescape(text);
            const qsizetype tab = full.indexOf(QLatin1Char('\t'));
            e.text = tab < 0 ? full : full.left(tab);
            e.shortcut = tab < 0 ? QString() : full.mid(tab + 1);
            entries.push_back(std::move(e));
        } else {
            return fail(lineNo, QStringLiteral("unknown menu entry"));
        }
    }
    if (!stack.empty() || toolbar)
        return fail(static_cast<int>(lines.size()), QStringLiteral("missing end"));
    return true;
}

// Without a bundle or its file the menus loaded earlier stay in place; only a failure inside Parse
// empties them.
bool CMenuResources::LoadFromCurrentBundle(QString* error)
{
    const CResourceBundle* bundle = CurrentBundle();
    if (!bundle || bundle->Root().isEmpty()) {
        if (error)
            *error = QStringLiteral("no bundle");
        return false;
    }
    QFile file(QStringLiteral(":/%1/menus.txt").arg(bundle->Root()));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the bundle has no menus");
        return false;
    }
    return Parse(file.readAll(), error);
}

// A menu declared without popups gives a pointer to an empty list, not null.
const std::vector<MenuEntry>* CMenuResources::Menu(UINT id) const
{
    auto it = m_menus.find(id);
    return it == m_menus.end() ? nullptr : &it->second;
}

const std::vector<ToolbarButton>* CMenuResources::Toolbar(UINT id) const
{
    auto it = m_toolbars.find(id);
    return it == m_toolbars.end() ? nullptr : &it->second;
}
