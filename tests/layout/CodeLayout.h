#pragma once
// The searches of the code-layout test: the files of the checkout, the
// lines a pattern finds in them, the names a source defines at file scope,
// and an allowlist that says why a finding may stay.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <vector>

namespace code_layout {

// The checkout's top folder.
QString Root();

// The files under the given folders of the checkout (paths relative to the
// top, sorted) whose names end in one of the suffixes; tests/layout, which
// names what the rules search for, is left out.
QStringList Files(const QStringList& folders, const QStringList& suffixes);

// A file's text (read once).
const QString& Text(const QString& relativePath);

// A line a search found.
struct Finding {
    QString file;
    int line = 0;
    QString text;
};

// Every line of the files that the pattern matches.
std::vector<Finding> Search(const QStringList& files, const QRegularExpression& pattern);
// The same over the code alone: the pattern is matched against each line
// with its comments and the contents of its literals blanked (Blanked), and
// the finding gives the line as it stands.
std::vector<Finding> SearchCode(const QStringList& files, const QRegularExpression& pattern);

// A finding that may stay: in that file, on a line that holds the text,
// and why.
struct Allowed {
    QString file;
    QString text;
    QString reason;
};

// The findings that no entry allows.
std::vector<Finding> NotAllowed(const std::vector<Finding>& findings, const std::vector<Allowed>& allowed);

// The entries that allow no finding (the code they named has changed) or
// that name no text (they would allow every line of a file).
std::vector<Allowed> Unused(const std::vector<Finding>& findings, const std::vector<Allowed>& allowed);

// Those entries, one a line, after the sentence that says to remove them.
QString UnusedReport(const QString& rule, const std::vector<Allowed>& unused);

// The rule's sentence and then each finding, one a line.
QString Report(const QString& rule, const std::vector<Finding>& findings);

// The source text with comments and the contents of string and character
// literals blanked; line breaks stay where they were.
QString Blanked(const QString& text);

// The names a C++ source defines at file scope, which a second source of
// one batch cannot define again: what its anonymous namespaces hold, its
// static functions and variables, its constants and inline variables at
// namespace scope, the classes and enumerations (with their
// enumerators) it defines, its type and namespace aliases and its macros,
// attributes ([[...]], __attribute__) and all. Overloads count as one name. A name a
// using-declaration brings in is given as "using <name>": two sources may
// both declare it, but no other may define it.
std::set<QString> FileScopeNames(const QString& text);

// The sources a folder's CMakeLists.txt names APART, each with the comment
// beside it (its reason); a comment is no entry.
std::map<QString, QString> ApartSources(const QString& listText);

// A folder whose sources are compiled in batches: its .cpp files, and
// those named APART in its CMakeLists.txt with the reason beside each.
struct BatchFolder {
    QString folder;
    QStringList sources;
    std::map<QString, QString> apart; // file name -> the comment beside it
};
std::vector<BatchFolder> BatchFolders();

} // namespace code_layout
