/*
 * Moves analyses, model text and results between projects and files. An analysis travels as one
 * archived object: import reads it completely, settles its name, and only then hands it to the
 * document root, its tab and the modified flag, in that order. The HSEA text is composed in memory
 * first, so a model that gives up half-way never reaches the target path. Merging has two steps:
 * the candidate list compares type, orders, RPM options and bands, and the copy then pairs values
 * purely by index, which is meaningful only for projects that passed that comparison.
 */
#include "core/project/AnalysisExchange.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/bands/OctaveManager.h"
#include "core/common/ObjectFiles.h"
#include "core/common/VerRes.h"
#include "core/elements/MElement.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuStdData.h"
#include "core/elements/ZuStringList.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <functional>
#include <memory>

namespace exchange {

namespace {

// Writes text made in memory by write into the file the one way; the file
// is replaced only when write gave TRUE and every byte reached the disk.
// Failed with nothing to tell when write gave up; a file the system
// refused fails with the file and the reason.
CoreStatus WriteTextAtomically(const QString& path, const std::function<BOOL(CStdioFile&)>& write)
{
    if (path.isEmpty())
        return CoreStatus::Failed();
    QBuffer buffer;
    // The buffer is declared outside the try block because the text object dies inside it, while
    // the collected bytes are still needed for WriteWholeFile at the end.
    buffer.open(QIODevice::WriteOnly);
    BOOL ok = FALSE;
    try {
        CStdioFile text(&buffer);
        ok = write(text);
    } catch (const CException&) {
        // An exception while composing counts as giving up, so the caller gets the plain failure
        // and the path is not opened.
        ok = FALSE;
    }
    if (!ok)
        return CoreStatus::Failed();
    return WriteWholeFile(path, buffer.data());
}

} // namespace

CoreStatus WriteAnalysisProjectFile(const CAnalysisProject& project, const QString& path)
{
    return WriteObjectToFile(&project, path);
}

CAnalysisProject* ReadAnalysisProjectData(const QByteArray& bytes, const QString& name, CoreStatus* status)
{
    // Each refusal after this point goes through this lambda, so a cut-short archive, another
    // class and trailing bytes all give the same message. A project already read is freed by the
    // unique_ptr when the function returns.
    auto refuse = [&]() -> CAnalysisProject* {
        if (status)
            *status = CoreStatus::Failed(kVapNotRead, {name});
        return nullptr;
    };
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return refuse();
    std::unique_ptr<CAnalysisProject> project;
    try {
        CArchive ar(&buffer, CArchive::load, name);
        project = ar.ReadOwned<CAnalysisProject>();
        // The object is all the file holds.
        if (ar.BytesLeft() != 0)
            return refuse();
    } catch (const CException&) {
        return refuse();
    }
    if (!project)
        return refuse();
    // Success is reported only after all checks have passed. ImportAnalysisProject may replace
    // this status afterwards with the notice of a rename.
    if (status)
        *status = CoreStatus();
    return project.release();
}

CAnalysisProject* ReadAnalysisProjectFile(const QString& path, CoreStatus* status)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (status)
            *status = CoreStatus::Failed(kVapNotRead, {path});
        return nullptr;
    }
    return ReadAnalysisProjectData(file.readAll(), path, status);
}

CAnalysisProject* ImportAnalysisProject(CVARNODoc& doc, const QString& path, CoreStatus* status)
{
    CAnalysisProject* project = ReadAnalysisProjectFile(path, status);
    if (!project)
        return nullptr;
    // Analyses are found by name: one whose name is in use comes in under
    // the name a duplicate of it would have.
    const QString name = project->GetName();
    // A free name comes back unchanged, so a difference means a clash. The search has to run
    // before AddProject, since afterwards the new child would itself be among the names in use.
    const QString unused = doc.GetProject()->UnusedProjectName(name);
    if (unused != name) {
        project->SetName(unused);
        if (status)
            *status = CoreStatus::Done(kVapRenamed, {name, unused});
    }
    doc.GetProject()->AddProject(project);
    if (IProjectWindow* window = ProjectWindow())
        window->AddProjectTab(project);
    // The new child is part of the project only once it is saved.
    doc.SetModifiedFlag(TRUE);
    return project;
}

CoreStatus ExportHSEAModelText(CVARNOProject& root, const QString& path)
{
    CModelProject* model = root.GetModelProject();
    CHSEAModelData* data = model ? model->GetHSEAModelData() : nullptr;
    // A root without a model project and a model without hybrid data both end here, before any
    // text is made.
    if (!data)
        return CoreStatus::Failed();
    return WriteTextAtomically(path, [&](CStdioFile& file) -> BOOL {
        file.WriteString(DatedTextHeader(QStringLiteral("HSEA"), path));
        file.WriteString(QStringLiteral("#Hybrid SEA Model\n"));
        if (!data->Export(file))
            return FALSE;
        // The section follows only a successful model export. With an empty subsystem table the
        // heading is still written, with no lines under it.
        QString sources = QStringLiteral("\n#Source Subsystems\n");
        const CZuSubsystemTable* table = root.GetSubsystemTable();
        for (int i = 0; i < table->GetCount(); ++i)
            sources += QStringLiteral("[Src]\t") + table->At(i) + QLatin1Char('\n');
        file.WriteString(sources);
        return TRUE;
    });
}

bool CanDumpElement(const CMElement* element)
{
    return dynamic_cast<const IDataWriter*>(element) != nullptr;
}

CoreStatus WriteElementDump(CMElement* element, const QString& path, const QString& parameter)
{
    auto* writer = dynamic_cast<IDataWriter*>(element);
    if (!writer || path.isEmpty())
        return CoreStatus::Failed();
    return WriteDataFile(*writer, path, parameter);
}

// ---------------------------------------------------------------- merge

std::vector<CAnalysisProject*> MergeCandidates(const CVARNOProject& root, const CAnalysisProject& target)
{
    std::vector<CAnalysisProject*> list;
    const COctaveManagerEx* targetBands = target.GetOctaveManager();
    for (int i = 0; i < root.GetProjectCount(); ++i) {
        auto* p = dynamic_cast<CAnalysisProject*>(root.GetProjectAt(i));
        if (!p || p == &target)
            continue;
        // Equality is required because the merge copies by position: row 3 of the source must mean
        // the same RPM as row 3 of the target.
        if (p->GetProjectType() != target.GetProjectType() || !(p->GetOrders() == target.GetOrders()) ||
            !(p->GetRPMOptions() == target.GetRPMOptions()))
            continue;
        const COctaveManagerEx* bands = p->GetOctaveManager();
        // Two projects without a band manager match; one with and one without do not. The contents
        // are compared only when both exist, which also keeps the null pointers from being
        // dereferenced.
        if ((bands == nullptr) != (targetBands == nullptr) || (bands && !(*bands == *targetBands)))
            continue;
        list.push_back(p);
    }
    return list;
}

std::vector<double> MergeRpmPoints(const CAnalysisProject& target)
{
    std::vector<double> points;
    target.GetRPMOptions().GetRpmPoints(points);
    return points;
}

namespace {

// An index beyond the flags counts as unchecked, so a flag list shorter than the function copies
// fewer rows instead of reading past its end.
bool Checked(const std::vector<bool>& checked, int i)
{
    return i >= 0 && i < static_cast<int>(checked.size()) && checked[i];
}

void CopyRpmRows(CZuRpmFunc& target, const CZuRpmFunc& source, const std::vector<bool>& checked)
{
    // Only the common part is copied. With 10 target rows and 8 source rows, target rows 8 and 9
    // keep their values even when they are checked.
    const int rows = std::min(target.GetRpmCount(), source.GetRpmCount());
    const int bands = std::min(target.GetFreqCount(), source.GetFreqCount());
    for (int i = 0; i < rows; ++i) {
        if (!Checked(checked, i))
            continue;
        for (int j = 0; j < bands; ++j)
            target.DataValue(i, j) = source.DataValue(i, j);
    }
}

void CopyVectorPoints(CMultiVectorFunction& target, const CMultiVectorFunction& source, const std::vector<bool>& checked)
{
    // The flags select points, so a checked point is copied in each subsystem column both
    // functions have.
    const int points = std::min(target.GetDataCount(), source.GetDataCount());
    const int columns = std::min(target.GetSubsystemCount(), source.GetSubsystemCount());
    for (int k = 0; k < columns; ++k)
        for (int j = 0; j < points; ++j)
            if (Checked(checked, j))
                target.DataValue(j, k) = source.DataValue(j, k);
}

// Copies between the functions of one folder kind; true when values were copied.
bool CopyFunction(CMElement* to, const CMElement* from, const std::vector<bool>& checked)
{
    // Both sides must be of the same class for a copy. The pairs are tried in turn, and a mixed
    // pair falls through to false, so MergeFolder does not count it.
    auto* rpmTo = dynamic_cast<CZuRpmFunc*>(to);
    auto* rpmFrom = dynamic_cast<const CZuRpmFunc*>(from);
    if (rpmTo && rpmFrom) {
        CopyRpmRows(*rpmTo, *rpmFrom, checked);
        return true;
    }
    auto* vecTo = dynamic_cast<CMultiVectorFunction*>(to);
    auto* vecFrom = dynamic_cast<const CMultiVectorFunction*>(from);
    if (vecTo && vecFrom) {
        CopyVectorPoints(*vecTo, *vecFrom, checked);
        return true;
    }
    auto* otTo = dynamic_cast<CZuOTFunc*>(to);
    auto* otFrom = dynamic_cast<const CZuOTFunc*>(from);
    if (otTo && otFrom) {
        const int orders = std::min(otTo->GetOrderCount(), otFrom->GetOrderCount());
        // The one flag list applies to each order's RPM function alike; an order missing on either
        // side is skipped, yet the function still counts as copied.
        for (int k = 0; k < orders; ++k) {
            CZuRpmFunc* a = otTo->GetRpmFunc(k);
            const CZuRpmFunc* b = otFrom->GetRpmFunc(k);
            if (a && b)
                CopyRpmRows(*a, *b, checked);
        }
        return true;
    }
    return false;
}

template <class Folder>
int MergeFolder(Folder* to, Folder* from, const std::vector<bool>& checked)
{
    if (!to || !from)
        return 0;
    CZuSubsystemTable names;
    from->GetSubsystems(names);
    int copied = 0;
    for (int i = 0; i < names.GetCount(); ++i) {
        CMElement* a = to->FindBySubsystem(names.At(i));
        CMElement* b = from->FindBySubsystem(names.At(i));
        // The first missing subsystem ends the folder instead of being skipped. With names A, B, C
        // and B absent from the target, only A is merged.
        if (!a || !b)
            break;
        if (CopyFunction(a, b, checked))
            ++copied;
    }
    return copied;
}

} // namespace

int MergeAnalysisResults(CAnalysisProject& target, const CAnalysisProject& source, const std::vector<bool>& checked)
{
    int copied = MergeFolder(target.FindInputEnergyFolder(), source.FindInputEnergyFolder(), checked);
    copied += MergeFolder(target.FindInputPowerFolder(), source.FindInputPowerFolder(), checked);
    return copied;
}

} // namespace exchange
