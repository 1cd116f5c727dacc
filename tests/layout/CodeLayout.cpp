/*
 * Searches the checkout's sources as text and picks out the names that C++ sources define at file
 * scope, without a compiler. Files gives paths relative to Root, Text reads and keeps the
 * contents, and Search and SearchCode turn matching lines into findings, which NotAllowed and
 * Unused hold against an allowlist. Blanked takes comments and literals out of the way for
 * SearchCode and NameScanner; it keeps the length and the line breaks, so a position in its result
 * is the same position in the source. BatchFolders joins a folder's sources with what its
 * CMakeLists.txt says of them.
 */
#include "layout/CodeLayout.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace code_layout {

QString Root()
{
    // cleanPath folds the ".." parts away, so that the paths built on the root and those taken
    // relative to it have one spelling.
    return QDir::cleanPath(testing_support::TestDataPath("/../.."));
}

QStringList Files(const QStringList& folders, const QStringList& suffixes)
{
    QStringList files;
    // A folder that does not exist gives no files and no error, so a search over a mistyped folder
    // finds nothing.
    const QDir root(Root());
    for (const QString& folder : folders) {
        QDirIterator it(root.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The rules' own text names what they search for.
            if (path.contains(QLatin1String("/tests/layout/")))
                continue;
            // The suffix is compared with the end of the whole path, so "/CMakeLists.txt" with its
            // slash takes only files of exactly that name.
            if (std::any_of(suffixes.begin(), suffixes.end(), [&](const QString& s) { return path.endsWith(s); }))
                files << root.relativeFilePath(path);
        }
    }
    // The iterator promises no order, so sorting makes the reports the same on each machine.
    // Folders that overlap, such as "src" and "src/core", give a file twice; one copy is kept.
    files.sort();
    files.removeDuplicates();
    return files;
}

const QString& Text(const QString& relativePath)
{
    // The references handed out point into this map. Adding to a std::map moves none of its
    // entries, so a caller may keep one text while it asks for others.
    static std::map<QString, QString> texts;
    auto it = texts.find(relativePath);
    if (it == texts.end()) {
        QFile f(QDir(Root()).filePath(relativePath));
        QString text;
        // A file that cannot be opened is kept as an empty text, and later calls give that empty
        // text again without another try.
        if (f.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(f.readAll());
        it = texts.emplace(relativePath, text).first;
    }
    return it->second;
}

std::vector<Finding> Search(const QStringList& files, const QRegularExpression& pattern)
{
    std::vector<Finding> found;
    for (const QString& file : files) {
        // Patterns see one line at a time and untrimmed, so a "^\s*" meets the real indentation
        // and no match can run over a line break. A line that matches several times is one
        // finding, with its number counted from 1.
        const QStringList lines = Text(file).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            if (pattern.match(lines[i]).hasMatch())
                found.push_back({file, i + 1, lines[i].trimmed()});
    }
    return found;
}

std::vector<Finding> SearchCode(const QStringList& files, const QRegularExpression& pattern)
{
    std::vector<Finding> found;
    for (const QString& file : files) {
        const QString& text = Text(file);
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Both lists are cut at the same line breaks, because Blanked keeps them, so index i is
        // the same line in each. The match is made on the blanked line and the finding takes the
        // original, which lets an allowlist entry quote a literal that the pattern never saw.
        const QStringList code = Blanked(text).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size() && i < code.size(); ++i)
            if (pattern.match(code[i]).hasMatch())
                found.push_back({file, i + 1, lines[i].trimmed()});
    }
    return found;
}

namespace {

bool Allows(const Allowed& a, const Finding& f)
{
    // An empty text must be refused first: every string contains the empty one, so such an entry
    // would allow its whole file. The text is a plain part of the trimmed line, not a pattern, and
    // may allow several lines.
    return !a.text.isEmpty() && a.file == f.file && f.text.contains(a.text);
}

} // namespace

std::vector<Finding> NotAllowed(const std::vector<Finding>& findings, const std::vector<Allowed>& allowed)
{
    std::vector<Finding> left;
    for (const Finding& f : findings) {
        // One matching entry is enough, and the findings that are left keep their order.
        const bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const Allowed& a) { return Allows(a, f); });
        if (!ok)
            left.push_back(f);
    }
    return left;
}

std::vector<Allowed> Unused(const std::vector<Finding>& findings, const std::vector<Allowed>& allowed)
{
    std::vector<Allowed> unused;
    for (const Allowed& a : allowed) {
        // This needs the findings before NotAllowed has thinned them out. When two entries fit the
        // same line, both count as used.
        const bool used = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) { return Allows(a, f); });
        if (!used)
            unused.push_back(a);
    }
    return unused;
}

QString UnusedReport(const QString& rule, const std::vector<Allowed>& unused)
{
    QString out = QStringLiteral("An allowlist entry names the text of the lines it allows, and each entry allows "
                                 "one at least: remove an entry that allows none (the code it named has changed) "
                                 "and name the lines of one that names none. Of the rule \"%1\":")
                      .arg(rule);
    // The three texts go in with one call, which replaces the markers in a single pass, so a "%1"
    // inside an allowlisted line is printed as it is.
    for (const Allowed& a : unused)
        out += QStringLiteral("\n  %1: \"%2\" (%3)").arg(a.file, a.text, a.reason);
    return out;
}

QString Report(const QString& rule, const std::vector<Finding>& findings)
{
    QString out = rule;
    // The line's text goes in last, since a later arg would take a "%1" inside it for a marker of
    // its own.
    for (const Finding& f : findings)
        out += QStringLiteral("\n  %1:%2: %3").arg(f.file).arg(f.line).arg(f.text);
    return out;
}

namespace {

// Whether the quote at i separates digits (1'000) rather than opening a
// character literal (u'x').
bool InNumber(const QString& text, int i)
{
    // Walks back to the start of the run of letters, digits and quotes before the quote. In
    // 1'000'000 the second quote leads back to the first 1, a digit, so it separates digits; in
    // u'x' the run starts with u, and with nothing before the quote b stays at i, so both open a
    // literal.
    int b = i;
    while (b > 0 && (text[b - 1].isLetterOrNumber() || text[b - 1] == QLatin1Char('\'')))
        --b;
    return b < i && text[b].isDigit();
}

} // namespace

// The scan reads text and writes spaces into the copy, so what is already blanked cannot change
// how the rest is read. Comments go with their marks, while literals keep their quotes: f("a;b")
// becomes f("   ").
QString Blanked(const QString& text)
{
    QString out = text;
    const int n = out.size();
    auto blank = [&](int from, int to) {
        // The bound by n is needed: the literal branch may give an end beyond the text when it
        // stops after a backslash. Line breaks are passed over so that line numbers stay true.
        for (int k = from; k < to && k < n; ++k)
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
    };
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            int end = text.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = n;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int end = text.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') && (i == 0 || !text[i - 1].isLetterOrNumber())) {
            // A raw string: R"delimiter( ... )delimiter".
            const int open = text.indexOf(QLatin1Char('('), i + 2);
            // With no parenthesis ahead this is no raw string; the next round meets the quote and
            // takes it for an ordinary literal.
            if (open < 0) {
                ++i;
                continue;
            }
            // The closing mark repeats the delimiter: for R"re( the part between the quote and the
            // parenthesis is "re", so the literal ends only at )re" and a bare )" inside it is
            // passed over.
            const QString close = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
            int end = text.indexOf(close, open);
            end = end < 0 ? n : end + close.size();
            // Starts after the opening quote and stops before the closing one, so the delimiter
            // and its parentheses are blanked with the contents.
            blank(i + 2, end - 1);
            i = end;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !InNumber(text, i))) {
            // A literal (a quote between digits is a digit separator).
            int k = i + 1;
            // A literal that is not closed ends at its line break, so one stray quote cannot
            // swallow the lines below. A backslash takes the next character with it: the quote in
            // \" does not end the literal.
            while (k < n && text[k] != c && text[k] != QLatin1Char('\n')) {
                if (text[k] == QLatin1Char('\\'))
                    ++k;
                ++k;
            }
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

namespace {

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The identifier that ends just before position end (blanks skipped), and
// whether "::" stands before it.
QString IdentifierBefore(const QString& s, int end, bool* qualified)
{
    // For "int CThing::Member" this gives "Member" with qualified set. It gives an empty name when
    // no identifier character stands before end, which IsKeyword later turns away.
    int e = end;
    while (e > 0 && s[e - 1].isSpace())
        --e;
    int b = e;
    while (b > 0 && IsIdentifierChar(s[b - 1]))
        --b;
    int q = b;
    while (q > 0 && s[q - 1].isSpace())
        --q;
    if (qualified)
        *qualified = q >= 2 && s[q - 1] == QLatin1Char(':') && s[q - 2] == QLatin1Char(':');
    return s.mid(b, e - b);
}

// Drops the attributes ([[...]], __attribute__((...)), __declspec(...))
// of a statement.
QString WithoutAttributes(QString s)
{
    static const QRegularExpression attribute(QStringLiteral("\\[\\[[^\\]]*\\]\\]"));
    s.remove(attribute);
    static const QRegularExpression gnu(QStringLiteral("\\b(__attribute__|__declspec)\\s*\\("));
    // Each removal shifts the text, so the search starts again from the front. Parentheses are
    // counted because the arguments nest: in __attribute__((unused)) only the second closing one
    // brings the depth back to 0.
    for (auto m = gnu.match(s); m.hasMatch(); m = gnu.match(s)) {
        int depth = 0;
        int k = m.capturedEnd() - 1;
        for (; k < s.size(); ++k) {
            if (s[k] == QLatin1Char('('))
                ++depth;
            else if (s[k] == QLatin1Char(')') && --depth == 0)
                break;
        }
        s.remove(m.capturedStart(), k + 1 - m.capturedStart());
    }
    return s;
}

// Drops a leading "template <...>" and attributes.
QString WithoutTemplateHead(QString s)
{
    // simplified leaves single spaces between words, which the patterns in Declare count on.
    s = WithoutAttributes(s).simplified();
    // A member template of a template has two heads, hence the loop. The depth keeps the inner ">"
    // of "template <template <class> class T>" from ending the head early.
    while (s.startsWith(QLatin1String("template"))) {
        const int open = s.indexOf(QLatin1Char('<'));
        if (open < 0)
            break;
        int depth = 0;
        int k = open;
        for (; k < s.size(); ++k) {
            if (s[k] == QLatin1Char('<'))
                ++depth;
            else if (s[k] == QLatin1Char('>') && --depth == 0)
                break;
        }
        s = s.mid(k + 1).trimmed();
    }
    return s;
}

bool IsMacroName(const QString& name)
{
    // Only the spelling is tested, so a function such as MAX_OF passes too; Declare tells the two
    // apart by what stands before the name.
    static const QRegularExpression caps(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    return caps.match(name).hasMatch();
}

bool IsKeyword(const QString& name)
{
    static const std::set<QString> words = {
        QStringLiteral("static_assert"), QStringLiteral("decltype"), QStringLiteral("sizeof"),
        QStringLiteral("alignas"), QStringLiteral("noexcept"), QStringLiteral("operator"), QStringLiteral("requires")};
    // An empty name and one that starts with a digit are refused as well, so the caller has one
    // test for everything that cannot be a declared name.
    return words.count(name) > 0 || name.isEmpty() || name[0].isDigit();
}

// One open brace on NameScanner's stack. The default values describe an ordinary body, of a
// function or a class, inside which nothing is at file scope.
struct Scope {
    bool isNamespace = false;
    bool anonymous = false;
    // An enumeration's body, whose enumerators are names at file scope.
    bool enumeration = false;
    // The index of the opening brace in the scanned text, from which Run cuts out an enumeration's
    // body once it closes.
    int bodyStart = 0;
    // A brace inside parentheses (a lambda in a default argument): the
    // statement goes on after it.
    bool inStatement = false;
};

// Walks the text once, gathers each statement at namespace level and gives it to Declare at its
// ";" or "{". The text must be blanked first, or a brace in a literal or comment would upset the
// stack. One object serves one Run, as its scopes, statement and names carry over.
class NameScanner
{
public:
    explicit NameScanner(const QString& text) : m_text(text) {}

    std::set<QString> Run()
    {
        // Directives go first: they end without a semicolon and would otherwise run into the
        // statement after them.
        Preprocessor();
        int parens = 0;
        for (int i = 0; i < m_text.size(); ++i) {
            const QChar c = m_text[i];
            // Inside a body only the braces matter, to find where it ends; its statements are not
            // gathered.
            if (!AtNamespaceLevel()) {
                if (c == QLatin1Char('{')) {
                    m_scopes.push_back({});
                } else if (c == QLatin1Char('}')) {
                    // Copied, because the entry is gone after pop_back and its fields are read
                    // below.
                    const Scope done = m_scopes.back();
                    m_scopes.pop_back();
                    if (AtNamespaceLevel()) {
                        // m_pendingStatic still belongs to this body's head, since no Declare runs
                        // while a body is open.
                        if (done.enumeration && Internal(m_pendingStatic))
                            Enumerators(m_text.mid(done.bodyStart + 1, i - done.bodyStart - 1));
                        if (!done.inStatement) {
                            m_statement.clear();
                            parens = 0;
                        }
                    }
                }
                continue;
            }
            if (c == QLatin1Char('{')) {
                const QString s = m_statement.simplified();
                static const QRegularExpression ns(QStringLiteral("^(inline )?namespace( [\\w:]+)?$"));
                static const QRegularExpression externC(QStringLiteral("^extern \"[^\"]*\"$"));
                const auto m = ns.match(s);
                // Tested before the kinds of namespace and without clearing the statement, so that
                // in "int F(T f = [] {})" the text after the lambda still joins "int F(".
                if (parens > 0) {
                    Scope inner;
                    inner.inStatement = true;
                    m_scopes.push_back(inner);
                    continue;
                }
                if (m.hasMatch()) {
                    m_scopes.push_back({true, m.captured(2).isEmpty(), false, i, false});
                } else if (externC.match(s).hasMatch()) {
                    // Blanked has already emptied the quotes of extern "C", so the pattern takes
                    // whatever stands between them. Its contents stay at file scope.
                    m_scopes.push_back({true, false, false, i, false});
                } else {
                    Scope body;
                    body.bodyStart = i;
                    // Whatever else opens a brace is a definition: a function, a type or a
                    // variable's initialiser. For "int x{3};" the name is taken here, and the
                    // later ";" meets an empty statement.
                    body.enumeration = Declare(s, true);
                    m_scopes.push_back(body);
                    m_statement.clear();
                    continue;
                }
                m_statement.clear();
            } else if (c == QLatin1Char('}')) {
                // A closing brace without a partner is passed over rather than popping an empty
                // stack.
                if (!m_scopes.empty())
                    m_scopes.pop_back();
                m_statement.clear();
                parens = 0;
            } else if (c == QLatin1Char(';') && parens == 0) {
                // A semicolon inside parentheses does not come here, so an argument list stays in
                // one piece.
                Declare(m_statement.simplified(), false);
                m_statement.clear();
            } else {
                m_statement += c;
                if (c == QLatin1Char('('))
                    ++parens;
                else if (c == QLatin1Char(')') && parens > 0 && --parens == 0)
                    EndOfMacroCall(i);
            }
        }
        return m_names;
    }

private:
    // Macros: defined names (not undefined again later); the directives
    // are blanked for the scan.
    void Preprocessor()
    {
        static const QRegularExpression define(QStringLiteral("^\\s*#\\s*define\\s+(\\w+)"));
        static const QRegularExpression undef(QStringLiteral("^\\s*#\\s*undef\\s+(\\w+)"));
        std::set<QString> defined, undefined;
        int i = 0;
        while (i < m_text.size()) {
            int end = m_text.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = m_text.size();
            const QString line = m_text.mid(i, end - i);
            if (line.trimmed().startsWith(QLatin1Char('#'))) {
                if (const auto m = define.match(line); m.hasMatch())
                    defined.insert(m.captured(1));
                if (const auto m = undef.match(line); m.hasMatch())
                    undefined.insert(m.captured(1));
                // Continued lines belong to the directive.
                while (end < m_text.size() && m_text.mid(i, end - i).trimmed().endsWith(QLatin1Char('\\'))) {
                    int next = m_text.indexOf(QLatin1Char('\n'), end + 1);
                    end = next < 0 ? m_text.size() : next;
                }
                // Overwritten in place rather than cut, so the loop's positions stay valid. A
                // macro counts wherever it is defined, since directives know no namespaces.
                for (int k = i; k < end; ++k)
                    m_text[k] = QLatin1Char(' ');
            }
            i = end + 1;
        }
        for (const QString& d : defined)
            if (!undefined.count(d))
                m_names.insert(d);
    }

    bool AtNamespaceLevel() const
    {
        // With no open brace this is true: the top of the file counts as namespace level.
        return std::all_of(m_scopes.begin(), m_scopes.end(), [](const Scope& s) { return s.isNamespace; });
    }

    bool InAnonymousNamespace() const
    {
        // One anonymous namespace anywhere on the stack is enough, as a named one inside it is
        // private to the file too.
        return std::any_of(m_scopes.begin(), m_scopes.end(), [](const Scope& s) { return s.anonymous; });
    }

    bool Internal(bool isStatic) const { return isStatic || InAnonymousNamespace(); }

    // A macro called without a semicolon (IMPLEMENT_SERIAL(...)) ends its
    // statement.
    void EndOfMacroCall(int closing)
    {
        static const QRegularExpression call(QStringLiteral("^\\s*[A-Z][A-Z0-9_]*\\s*\\("));
        if (!call.match(m_statement).hasMatch())
            return;
        int k = closing + 1;
        while (k < m_text.size() && m_text[k].isSpace())
            ++k;
        // A call followed by ";" or "{" ends in Run like any other statement, as TEST(Suite, Case)
        // { does. Otherwise the text is dropped: without that, the "namespace {" after
        // IMPLEMENT_SERIAL(...) would read as part of the macro's statement and not be known as a
        // namespace.
        if (k < m_text.size() && (m_text[k] == QLatin1Char(';') || m_text[k] == QLatin1Char('{')))
            return;
        m_statement.clear();
    }

    void Enumerators(const QString& body)
    {
        // "kSecond = 4" gives kSecond. A trailing comma gives an empty part, and a comma in a call
        // such as kA = F(1, 2) gives "2)", which is no identifier; both are dropped.
        for (const QString& part : body.split(QLatin1Char(','))) {
            const QString name = part.section(QLatin1Char('='), 0, 0).trimmed();
            if (!name.isEmpty() && std::all_of(name.begin(), name.end(), IsIdentifierChar))
                m_names.insert(name);
        }
    }

    // Notes the name a statement at namespace scope declares, when it is
    // one at file scope; gives whether its body is that of an unscoped
    // enumeration whose enumerators are too.
    bool Declare(const QString& statement, bool hasBody)
    {
        m_pendingStatic = false;
        const QString s = WithoutTemplateHead(statement);
        // A namespace alias is a name of the file's scope.
        static const QRegularExpression namespaceAlias(QStringLiteral("^namespace (\\w+) ?="));
        // Must come before the test that turns away everything starting with "namespace".
        if (const auto m = namespaceAlias.match(s); m.hasMatch()) {
            m_names.insert(m.captured(1));
            return false;
        }
        if (s.isEmpty() || s.startsWith(QLatin1String("using namespace")) || s.startsWith(QLatin1String("namespace"))
            || s.startsWith(QLatin1String("friend")))
            return false;
        static const QRegularExpression alias(QStringLiteral("^using (\\w+) ?="));
        if (const auto m = alias.match(s); m.hasMatch()) {
            m_names.insert(m.captured(1));
            return false;
        }
        // A using-declaration may stand in two sources (one entity), but not
        // beside another source's definition of the name.
        static const QRegularExpression declaration(QStringLiteral("^using (?:typename )?[\\w:]*::(\\w+)$"));
        if (const auto m = declaration.match(s); m.hasMatch()) {
            // The prefix keeps "using Shared" apart from a definition of Shared, so the caller can
            // allow the one twice and still find a clash between them.
            m_names.insert(QStringLiteral("using ") + m.captured(1));
            return false;
        }
        if (s.startsWith(QLatin1String("using ")))
            return false;
        if (s.startsWith(QLatin1String("typedef "))) {
            static const QRegularExpression pointer(QStringLiteral("\\(\\s*\\*\\s*(\\w+)\\s*\\)"));
            // In "typedef void (*Fn)(int)" the name stands inside the parentheses; in other forms
            // it is the last word.
            if (const auto m = pointer.match(s); m.hasMatch())
                m_names.insert(m.captured(1));
            else
                m_names.insert(IdentifierBefore(s, s.size(), nullptr));
            return false;
        }
        static const QRegularExpression type(QStringLiteral(
            "^(?:(?:static|inline|constexpr|const) )*(class|struct|union|enum(?: class| struct)?)(?: (\\w+))?(?: final)?(?: ?:.*)?$"));
        if (const auto m = type.match(s); m.hasMatch() && !s.contains(QLatin1Char('('))) {
            if (!hasBody)
                return false; // a declaration only
            if (!m.captured(2).isEmpty())
                m_names.insert(m.captured(2));
            m_pendingStatic = true; // its enumerators are names at file scope wherever it stands
            // "enum class" and "enum struct" are captured with their second word and fail this
            // test, so only an unscoped enumeration gives its enumerators.
            return m.captured(1) == QLatin1String("enum");
        }
        if (s.startsWith(QLatin1String("extern ")) && !hasBody)
            return false;
        static const QRegularExpression staticWord(QStringLiteral("^(?:\\w+ )*?static\\b(?!_)"));
        // An inline variable is defined once in a batch, too (an inline
        // function may be an overload, as PrintTo for the tests' types).
        static const QRegularExpression inlineWord(QStringLiteral("^(?:\\w+ )*?inline\\b"));
        const bool isInline = inlineWord.match(s).hasMatch();
        static const QRegularExpression constWord(QStringLiteral("^(?:(?:static|constexpr|const|volatile) )*(?:constexpr|const)\\b"));
        const bool isStatic = staticWord.match(s).hasMatch() && !s.startsWith(QLatin1String("static_assert"));
        // The first of "(", "=", "[" or "{" outside angle brackets and
        // parentheses.
        int angle = 0;
        int at = -1;
        QChar what;
        for (int k = 0; k < s.size() && at < 0; ++k) {
            const QChar c = s[k];
            if (c == QLatin1Char('<'))
                ++angle;
            else if (c == QLatin1Char('>') && angle > 0)
                --angle;
            else if (angle == 0 && (c == QLatin1Char('(') || c == QLatin1Char('=') || c == QLatin1Char('['))) {
                at = k;
                what = c;
            }
        }
        // Without any of these signs, as in "static int g_x", the name is the statement's last
        // word.
        if (at < 0)
            at = s.size();
        bool qualified = false;
        const QString name = IdentifierBefore(s, at, &qualified);
        // A qualified name defines a member of something declared elsewhere, as in "int
        // CThing::Member()", and adds nothing to the file's own names.
        if (qualified || IsKeyword(name) || s.contains(QRegularExpression(QStringLiteral("\\boperator\\b"))))
            return false;
        if (what == QLatin1Char('(')) {
            // A macro's call (TEST(...), IMPLEMENT_SERIAL(...)) starts with
            // its name; a function of capitals has a type before it.
            if (IsMacroName(name) && s.startsWith(name))
                return false;
            // A declaration without a body counts like a definition. An inline function that is
            // neither static nor in an anonymous namespace is left out.
            if (Internal(isStatic))
                m_names.insert(name);
            return false;
        }
        // A variable: at namespace scope a constant is the file's own.
        const bool constant = constWord.match(s).hasMatch() && !s.startsWith(QLatin1String("extern"));
        // A plain global variable, neither constant nor inline, is not counted unless it is static
        // or in an anonymous namespace.
        if (Internal(isStatic) || constant || isInline)
            m_names.insert(name);
        return false;
    }

    // The blanked source, in which Preprocessor also blanks the directives before the scan.
    QString m_text;
    std::vector<Scope> m_scopes;
    // What has been read at namespace level since the last statement ended, still with its line
    // breaks.
    QString m_statement;
    std::set<QString> m_names;
    // Set by Declare for a type with a body and read by Run when that body closes.
    bool m_pendingStatic = false;
};

} // namespace

std::set<QString> FileScopeNames(const QString& text)
{
    return NameScanner(Blanked(text)).Run();
}

std::map<QString, QString> ApartSources(const QString& listText)
{
    // The code of each line, its comment blanked: a comment that holds the
    // word is no entry.
    QStringList code = listText.split(QLatin1Char('\n'));
    QStringList comments;
    for (QString& line : code) {
        const int hash = line.indexOf(QLatin1Char('#'));
        comments << (hash < 0 ? QString() : line.mid(hash + 1).trimmed());
        if (hash >= 0)
            line.truncate(hash);
    }
    // APART <names...> up to the closing parenthesis, a comment beside
    // each name (on its line) giving the reason.
    std::map<QString, QString> apart;
    // Only the first APART outside a comment counts, and it must be a whole word.
    static const QRegularExpression word(QStringLiteral("\\bAPART\\b"));
    bool in = false;
    for (int i = 0; i < code.size(); ++i) {
        QString line = code[i];
        if (!in) {
            const auto m = word.match(line);
            if (!m.hasMatch())
                continue;
            in = true;
            // The rest of the line is kept, since names may follow the word at once.
            line = line.mid(m.capturedEnd());
        }
        const int close = line.indexOf(QLatin1Char(')'));
        // Names before the parenthesis on its own line still count; what comes after belongs to
        // other commands.
        if (close >= 0)
            line.truncate(close);
        // Names on one line share that line's comment. A line without one gives an empty reason,
        // which the batch test reports.
        for (const QString& name : line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            apart[name] = comments[i];
        if (close >= 0)
            break;
    }
    return apart;
}

std::vector<BatchFolder> BatchFolders()
{
    std::vector<BatchFolder> folders;
    static const QRegularExpression batched(QStringLiteral("varno_folder_(library|test)\\s*\\("));
    for (const QString& list : Files({QStringLiteral("src"), QStringLiteral("tests")}, {QStringLiteral("/CMakeLists.txt")})) {
        const QString& text = Text(list);
        if (!batched.match(text).hasMatch())
            continue;
        BatchFolder folder;
        // "src/core/bands/CMakeLists.txt" gives "src/core/bands".
        folder.folder = list.left(list.lastIndexOf(QLatin1Char('/')));
        const QDir dir(QDir(Root()).filePath(folder.folder));
        // entryList does not go into subfolders, so a source belongs to the folder whose own list
        // makes the batches.
        for (const QString& cpp : dir.entryList({QStringLiteral("*.cpp")}, QDir::Files, QDir::Name))
            folder.sources << folder.folder + QLatin1Char('/') + cpp;
        folder.apart = ApartSources(text);
        folders.push_back(folder);
    }
    return folders;
}

} // namespace code_layout
