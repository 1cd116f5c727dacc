#pragma once
// Exchange of analyses between projects and the project's text exports:
// an analysis project written to and read from its own file (.vap), the
// hybrid SEA model written as text with the source subsystems, an
// element's text dump, and the merge of results from a compatible
// analysis project. Files are written to a temporary file that replaces
// the old one only when the whole write succeeded.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <vector>

class CAnalysisProject;
class CMElement;
class CVARNODoc;
class CVARNOProject;

namespace exchange {

// Strings of the exchange.
constexpr UINT kVapNotRead = 21700;      // "%s" could not be read as an exported analysis project
constexpr UINT kVapNotWritten = 21701;   // "%s" could not be written
constexpr UINT kVapRenamed = 7370;       // "%s" was imported as "%s": the name is in use

// The file prompts of the analysis project file.
inline constexpr const char* kVapExtension = "vap";
inline constexpr const char* kVapFilter = "VARNO Analysis Project (*.vap)|*.vap||";
inline constexpr const char* kVapExportTitle = "Export Analysis Project";
inline constexpr const char* kVapImportTitle = "Import Analysis Project";
// The message of a failed model text export: "Failed to export the HSEA model."
constexpr UINT kHseaExportFailed = 7431;

// Writes the analysis project as the one object of an archive file.
// Failed (an old file untouched) when it cannot be written; a file the
// system refused fails with the file and the system's reason.
CoreStatus WriteAnalysisProjectFile(const CAnalysisProject& project, const QString& path);

// Reads the one analysis project of an archive file; null with status
// kVapNotRead when the file is missing, holds another class, is cut short
// or carries bytes after the object. The caller owns the project.
CAnalysisProject* ReadAnalysisProjectFile(const QString& path, CoreStatus* status = nullptr);
// The same from the bytes of such a file; name stands for it in the message.
CAnalysisProject* ReadAnalysisProjectData(const QByteArray& bytes, const QString& name, CoreStatus* status = nullptr);

// Reads the file and adds its project to the document's root as a new
// child (the next project number becomes its ID), gives it its tab and
// marks the document modified. A project whose name a child already has
// is renamed as a duplicate would be ("Copy of " before it) and the status
// tells it (kVapRenamed, done). Null (nothing added) when it does not read.
CAnalysisProject* ImportAnalysisProject(CVARNODoc& doc, const QString& path, CoreStatus* status = nullptr);

// Writes the model project's hybrid SEA model as text: the dated header of
// kind "HSEA", "#Hybrid SEA Model", the model's own export and, when that
// succeeded, "\n#Source Subsystems\n" and one "[Src]<TAB><name>" line per
// source subsystem. Failed with nothing to tell (an old file untouched)
// without a hybrid model or when the model's export fails; a file the
// system refused fails with the file and the system's reason.
CoreStatus ExportHSEAModelText(CVARNOProject& root, const QString& path);

// Writes the element's text dump (its data-writer operation with the
// parameter) into the file (WriteDataFile). Failed with nothing to tell
// when the element writes no dump.
CoreStatus WriteElementDump(CMElement* element, const QString& path, const QString& parameter);
// Whether the element writes a text dump.
bool CanDumpElement(const CMElement* element);

// The analysis projects among the root's children whose results can be
// merged into the target: not the target, same project type, equal order
// lists, RPM options and band sets; in child order.
std::vector<CAnalysisProject*> MergeCandidates(const CVARNOProject& root, const CAnalysisProject& target);
// The target's RPM points, in the order the merge's check boxes list them.
std::vector<double> MergeRpmPoints(const CAnalysisProject& target);
// Copies the source's input energies and input powers into the target at
// the checked RPM points (one flag per point), subsystem by subsystem in
// the source folder's order until a subsystem is missing on either side;
// only rows and bands that both functions hold are copied. Gives the
// number of functions that took values.
int MergeAnalysisResults(CAnalysisProject& target, const CAnalysisProject& source, const std::vector<bool>& checked);

} // namespace exchange
