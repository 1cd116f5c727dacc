/*
 * Serves the open project and its elements to automation clients. CAutomationObjects makes one
 * dispatch object per program object and view and hands the same one out again; TablesOf picks the
 * member tables that fit the element's class. A call lands in a table lambda, which casts the
 * dispatch object back to its wrapper, checks arguments and refuses by throwing, and then works on
 * the live element. When an element is destroyed, the registry marks its dispatch objects gone and
 * forgets them, so a client's old reference is refused. AppProxy lends its host callbacks to the
 * registry, which lets calls on the model be refused while a window waits for an answer.
 */
#include "core/project/AutomationObjects.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "platform/NumberText.h"
#include "core/common/ObjectFiles.h"
#include "core/common/VerRes.h"
#include "core/elements/ElementLifetime.h"
#include "core/elements/MElement.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZfxOle.h"
#include "core/elements/ZuFunc.h"
#include "core/measurement/AveExpData.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqFile.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "core/measurement/ExpProject.h"
#include "core/model/ASEAModelData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/modeldb/ModelData.h"
#include "core/planning/ExtUFDaqProject.h"
#include "core/project/ExperimentDocumentHooks.h"
#include "core/project/ProjectHistory.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectFolders.h"
#include "core/results/RPMOptions.h"
#include "core/results/ZuRpmFunc.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Refusals of the object model.
constexpr int kNotFound = 2;
constexpr UINT kNotFoundId = 11901;
constexpr int kOutOfRange = 3;
constexpr UINT kOutOfRangeId = 11902;
constexpr int kNotInteger = 5;
constexpr UINT kNotIntegerId = 11904;
// These two codes have no message constant beside them: they are thrown with ids declared
// elsewhere, for an object that has ended and for a window waiting for an answer.
constexpr int kGone = 6;
constexpr int kWaitingForAnswer = 7;

// The argument number counts from 1, as the client sees it. Because these helpers never return,
// code after a null or range check may use the value without an else branch.
[[noreturn]] void NotFound(int arg) { ZfxThrowOleDispatchException(kNotFound, kNotFoundId, 0, arg); }
[[noreturn]] void OutOfRange(int arg) { ZfxThrowOleDispatchException(kOutOfRange, kOutOfRangeId, 0, arg); }

// The messages of an argument refused for its value: each names the
// argument and the values it may take.
namespace ArgumentIds {
constexpr UINT EndBelowStart = 7882;   // "%s %s": the end and the start
constexpr UINT StepNotPositive = 7883; // "%s": the step
// "%s %s %s %s %s": the step, the start, the end, the most points, the smallest step.
constexpr UINT StepTooSmall = 7884;
// "%s %s %s %s": the RPM, the DAQ project, the lowest and highest RPM measured.
constexpr UINT RpmNotMeasured = 7885;
// "%s %d %s %s %s": the RPM, the count of points, the analysis, its first and last point.
constexpr UINT RpmNotAPoint = 7886;
// "%s %s %s %s": the end RPM, the DAQ project, the lowest and highest RPM measured.
constexpr UINT EndRpmNotMeasured = 7992;
// "%s %s %s %s %s %s": the start and end RPM, a point of the range in a gap,
// the gap's lower and upper end, the DAQ project.
constexpr UINT RangeCrossesUnmeasuredGap = 8310;
// "%d %d %d %d": the row, the half width, the first and last row with a full window.
constexpr UINT NoFullAverageWindow = 7987;
// "%d %d %d": the half width, the count of rows, the largest half width that
// leaves a row with a full window.
constexpr UINT NoRowWithFullAverageWindow = 7991;
} // namespace ArgumentIds

// Shares its code with OutOfRange but carries a full message. The values must match the
// placeholders listed beside each id in number, order and type, since they are filled in by
// position.
[[noreturn]] void ArgumentRefused(int arg, UINT id, std::initializer_list<FmtArg> values)
{
    throw COleDispatchException(kOutOfRange, id, 0, arg, FormatResString(id, values));
}

// An RPM as a value the user reads: a whole number with all
// its digits, another with the digits that read back.
QString RpmText(double rpm)
{
    // Below 1e15 each whole number is exact in a double, so no digit is invented: 3000.0 reads
    // "3000", while 2500.5 takes the other path. Infinity and NaN also take the other path,
    // because the finite test comes first.
    if (std::isfinite(rpm) && rpm == std::trunc(rpm) && std::fabs(rpm) < 1e15)
        return QString::number(rpm, 'f', 0);
    return number_text::DoubleText(rpm);
}

// A range of the averages is checked as the RPM fields check it: one that
// holds no point, or more points than are evaluated, is refused with its
// argument (the start is the second, the end the third, the step the fourth).
// The smallest step stated is one the range takes: a point between the
// measured rows is answered with the resampled value.
void CheckRpmRangeArguments(float start, float end, float step)
{
    using number_text::FloatText;
    // The refusing cases need no break because ArgumentRefused does not return. Only a step that
    // is too small leaves the switch, to reach the message with the five values below.
    switch (CRPMOptions::CheckRangeAsStated(start, end, step)) {
    case CRPMOptions::RangeFault::kNone:
        return;
    case CRPMOptions::RangeFault::kNoPoint:
        ArgumentRefused(3, ArgumentIds::EndBelowStart, {FloatText(end), FloatText(start)});
    case CRPMOptions::RangeFault::kStepNotPositive:
        ArgumentRefused(4, ArgumentIds::StepNotPositive, {FloatText(step)});
    case CRPMOptions::RangeFault::kStepTooSmall:
        break;
    }
    ArgumentRefused(4, ArgumentIds::StepTooSmall,
                    {FloatText(step), FloatText(start), FloatText(end), QString::number(CRPMOptions::kMaxRangePoints),
                     FloatText(CRPMOptions::SmallestStep(start, end, false))});
}

// Indexes count from 0 while the argument number counts from 1. A count of 0 refuses each index,
// so an empty list needs no test of its own at the call.
void CheckIndex(int index, int count, int arg)
{
    if (index < 0 || index >= count)
        OutOfRange(arg);
}

// An argument kept in single precision: a value beyond its range is a
// type mismatch, as an integer argument beyond I4.
float SingleArg(const QVariantList& args, int i)
{
    // The range is tested in double precision before the cast, because converting a double beyond
    // the float range is undefined. The index i counts from 0, so the message adds 1.
    const double d = DispArgDouble(args, i);
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        throw COleException(DISP_E_TYPEMISMATCH, QStringLiteral("Argument %1 is out of range.").arg(i + 1));
    return static_cast<float>(d);
}

QString Normalised(const QString& name)
{
    // RemoveWaveSign works in place, so it gets a copy and the caller's text stays as it was.
    QString bare = name;
    CGfxUtil::RemoveWaveSign(bare);
    return bare;
}

// The list is built on first use, so it exists whenever the first registry is constructed. It does
// not own its entries: the constructor of CAutomationObjects adds one and the destructor takes it
// out.
std::vector<CAutomationObjects*>& Registries()
{
    static std::vector<CAutomationObjects*> registries;
    return registries;
}

// ------------------------------------------------------------ object kinds

// A dispatch object that stands for a live object of the program; anchor
// is the element whose end ends it.
class CAutoObject : public CDispatchObject {
public:
    // The table pointers can be held without ownership because the tables passed in here are
    // function-local statics that last until the program ends.
    CAutoObject(CAutomationObjects& objects, const std::vector<const DispTable*>& tables)
        : CDispatchObject(&objects), m_objects(objects), m_tables(tables)
    {
    }
    std::vector<const DispTable*> GetDispatchTables() const override { return m_tables; }
    // The dispatch object outlives its element when a client still holds it. The flag turns such a
    // call into a refusal before the wrapper's element pointer, which no longer points at a live
    // object, is used.
    void CheckAlive() const override
    {
        if (m_gone)
            ZfxThrowOleDispatchException(kGone, kDispObjectGoneStringId);
    }
    // Called by OnElementDestroyed; the flag is not cleared again, so a gone object stays gone.
    void SetGone() { m_gone = true; }
    CAutomationObjects& Objects() { return m_objects; }

private:
    CAutomationObjects& m_objects;
    std::vector<const DispTable*> m_tables;
    bool m_gone = false;
};

// The document is not an element, so the destruction listener cannot end this object. It is judged
// on each check by comparing its pointer with the open project document; the cast to the interface
// is needed so that both sides are the same pointer type.
class CAutoDoc : public CAutoObject {
public:
    CAutoDoc(CAutomationObjects& objects, const std::vector<const DispTable*>& tables, CVARNODoc* doc)
        : CAutoObject(objects, tables), m_doc(doc)
    {
    }
    // The document lives while it is the open project document.
    void CheckAlive() const override
    {
        CAutoObject::CheckAlive();
        if (OpenProjectDocument() != static_cast<IProjectDocument*>(m_doc))
            ZfxThrowOleDispatchException(kGone, kDispObjectGoneStringId);
    }
    CVARNODoc* m_doc;
};

// Holds the element by its base class. The real class is not recorded here: it is implied by the
// tables the object was given, and El relies on that.
class CAutoElement : public CAutoObject {
public:
    CAutoElement(CAutomationObjects& objects, const std::vector<const DispTable*>& tables, CMElement* element)
        : CAutoObject(objects, tables), m_element(element)
    {
    }
    CMElement* m_element;
};

// Keeps the project and not its options, so the options are fetched from the project on each call
// and the project's destruction ends this object too.
class CAutoRPMOptions : public CAutoObject {
public:
    CAutoRPMOptions(CAutomationObjects& objects, const std::vector<const DispTable*>& tables, CAnalysisProject* project)
        : CAutoObject(objects, tables), m_project(project)
    {
    }
    CAnalysisProject* m_project;
};

// A subsystem table: the one its owner element holds now (asked afresh on
// every call, so that a table the owner replaced is never touched).
class CAutoSubsystemTable : public CAutoObject {
public:
    CAutoSubsystemTable(CAutomationObjects& objects, const std::vector<const DispTable*>& tables, CMElement* owner,
                        std::function<CZuSubsystemTable*(CMElement*)> table)
        : CAutoObject(objects, tables), m_owner(owner), m_table(std::move(table))
    {
    }
    // The stored function is asked again on each call and must give a table, as its result is
    // dereferenced. Function and owner belong together: the function casts the owner without a
    // check, so OfSubsystemTable chooses it from the owner's class.
    CZuSubsystemTable& Table() const { return *m_table(m_owner); }

private:
    CMElement* m_owner;
    std::function<CZuSubsystemTable*(CMElement*)> m_table;
};

// Neither cast is checked. This holds only because TablesOf gives an element the tables of its own
// class and bases, so a table that uses El<T> must be listed solely for elements that are a T.
template <class T>
T& El(CDispatchObject& o)
{
    return *static_cast<T*>(static_cast<CAutoElement&>(o).m_element);
}

// These shortcuts cast without a check too. Doc and Root fit only members of the document table,
// and Opt only members of the RPM options table; Objs fits each kind derived from CAutoObject,
// which AppProxy is not.
CVARNODoc& Doc(CDispatchObject& o) { return *static_cast<CAutoDoc&>(o).m_doc; }
CVARNOProject& Root(CDispatchObject& o) { return *Doc(o).GetProject(); }
CAutomationObjects& Objs(CDispatchObject& o) { return static_cast<CAutoObject&>(o).Objects(); }
CRPMOptions& Opt(CDispatchObject& o) { return static_cast<CAutoRPMOptions&>(o).m_project->GetRPMOptions(); }

// Wraps an element for the client through the registry, so that asking twice for the same element
// gives the same object. A null element gives a null object, which is how members answer "there is
// none" without refusing the call.
QVariant Obj(CDispatchObject& o, CMElement* e) { return DispObjectValue(Objs(o).OfElement(e)); }

// A window whose command waits for the user's answer is never closed or
// written under it: a call that closes or writes is refused and nothing is
// closed or written.
void RefuseWhileWaiting(const AppProxyHost* h)
{
    // Without a host or without the callback nothing can be waiting, so the call goes on. Calls
    // that close or write must ask this before their first effect.
    if (h && h->waitingForAnswer && h->waitingForAnswer())
        ZfxThrowOleDispatchException(kWaitingForAnswer, AutomationIds::WaitingForAnswer);
}

// The same for a call on an object of the model.
void RefuseWhileWaitingForTheModel(CDispatchObject& o) { RefuseWhileWaiting(Objs(o).Host()); }

using M = DispMember;
using Args = const QVariantList&;

// ------------------------------------------------------------ tables

const DispTable& ElementTable()
{
    // Built once, on the first call. Each entry holds the name, the kind, the function that
    // answers, and a setter that is left empty for members that cannot be assigned.
    static const DispTable t{"CMElement",
                             {
                                 {"Name", M::property, [](CDispatchObject& o, Args) { return QVariant(El<CMElement>(o).GetName()); }, {}},
                             }};
    return t;
}

const DispTable& BaseProjectTable()
{
    static const DispTable t{"CBaseProject",
                             {
                                 {"ProjectID", M::property,
                                  [](CDispatchObject& o, Args) { return QVariant(qint32(El<CBaseProject>(o).GetID())); }, {}},
                             }};
    return t;
}

// Looks at the first child only and gives null when that child is of another class. This is the
// rule of the ModelProject member; the other members of this table that need the model ask the
// root through AnyModel.
CModelProject* ModelOf(CDispatchObject& o)
{
    CVARNOProject& root = Root(o);
    return root.GetProjectCount() > 0 ? dynamic_cast<CModelProject*>(root.GetProjectAt(0)) : nullptr;
}

CModelProject* AnyModel(CDispatchObject& o) { return Root(o).GetModelProject(); }

// The name must match exactly, and the first match in child order wins. The dynamic_cast also
// accepts classes derived from T, so asking for a base class finds the derived projects as well.
template <class T>
T* ChildNamed(CDispatchObject& o, const QString& name)
{
    CVARNOProject& root = Root(o);
    for (int i = 0; i < root.GetProjectCount(); ++i) {
        if (auto* p = dynamic_cast<T*>(root.GetProjectAt(i)); p && p->GetName() == name)
            return p;
    }
    return nullptr;
}

// Gives null for a missing model, an unknown name and a subsystem of another kind alike. The
// callers turn each of these into 0.0, so a plate name given to a cavity member answers 0.0 and is
// not refused.
template <class T>
T* ModelSubsystem(CDispatchObject& o, const QString& name)
{
    CModelProject* model = AnyModel(o);
    return model ? dynamic_cast<T*>(model->GetModelSubsystem(name, FALSE, FALSE)) : nullptr;
}

const DispTable& DocTable()
{
    static const DispTable t{
        "CVARNODoc",
        {
            {"FilePathName", M::property, [](CDispatchObject& o, Args) { return QVariant(Doc(o).GetPathName()); }, {}},
            {"AppVersion", M::property, [](CDispatchObject& o, Args) { return QVariant(Doc(o).GetProperties()->GetString(43)); }, {}},
            {"ProjectCount", M::property, [](CDispatchObject& o, Args) { return QVariant(qint32(Root(o).GetProjectCount())); }, {}},
            {"Project", M::property,
             [](CDispatchObject& o, Args a) {
                 const int i = DispArgLong(a, 0);
                 // The index is checked before the child is fetched: with 3 projects, 0 to 2 are
                 // taken, and 3 is refused as argument 1.
                 CheckIndex(i, Root(o).GetProjectCount(), 1);
                 return Obj(o, Root(o).GetProjectAt(i));
             },
             {}},
            {"ModelProject", M::property, [](CDispatchObject& o, Args) { return Obj(o, ModelOf(o)); }, {}},
            {"DAQProject", M::property,
             [](CDispatchObject& o, Args a) {
                 CDaqProject* p = ChildNamed<CDaqProject>(o, DispArgString(a, 0));
                 if (!p)
                     NotFound(1);
                 return Obj(o, p);
             },
             {}},
            {"IsInputSubsystem", M::method,
             [](CDispatchObject& o, Args a) { return QVariant(Root(o).GetSubsystemTable()->GetIndex(DispArgString(a, 0)) >= 0); }, {}},
            {"Save", M::method,
             [](CDispatchObject& o, Args) {
                 // Asked before DoSave, so a refused call leaves the file on disk as it is.
                 RefuseWhileWaitingForTheModel(o);
                 return QVariant(Doc(o).DoSave(Doc(o).GetPathName(), TRUE) != FALSE);
             },
             {}},
            {"SaveAs", M::method,
             [](CDispatchObject& o, Args a) {
                 // The path is read before the waiting check, so an unusable argument is refused
                 // as such even while a window waits.
                 const QString path = DispArgString(a, 0);
                 RefuseWhileWaitingForTheModel(o);
                 return QVariant(Doc(o).DoSave(path, TRUE) != FALSE);
             },
             {}},
            {"ProjectName", M::property,
             [](CDispatchObject& o, Args a) {
                 const int i = DispArgLong(a, 0);
                 CheckIndex(i, Root(o).GetProjectCount(), 1);
                 return QVariant(Root(o).GetProjectAt(i)->GetName());
             },
             {}},
            {"AnalysisProject", M::property,
             [](CDispatchObject& o, Args a) {
                 CAnalysisProject* p = ChildNamed<CAnalysisProject>(o, DispArgString(a, 0));
                 if (!p)
                     NotFound(1);
                 return Obj(o, p);
             },
             {}},
            {"Subsystems", M::property, [](CDispatchObject& o, Args) { return DispObjectValue(Objs(o).OfSubsystemTable(AnyModel(o))); }, {}},
            {"ASEAModelData", M::property,
             [](CDispatchObject& o, Args) {
                 CModelProject* m = AnyModel(o);
                 // Without a model the element is null, and the client gets an empty object value,
                 // not an error.
                 return Obj(o, m ? m->GetASEAModelData() : nullptr);
             },
             {}},
            {"HSEAModelData", M::property,
             [](CDispatchObject& o, Args) {
                 CModelProject* m = AnyModel(o);
                 return Obj(o, m ? m->GetHSEAModelData() : nullptr);
             },
             {}},
            {"TargetSubsystem", M::property, [](CDispatchObject& o, Args) { return QVariant(Root(o).GetTargetSubsystem()); }, {}},
            {"IsStructure", M::method,
             [](CDispatchObject& o, Args a) {
                 CModelProject* m = AnyModel(o);
                 // The short circuit makes the answer false without a model, so the name is then
                 // not even read from the arguments.
                 return QVariant(m && m->IsStructure(Normalised(DispArgString(a, 0))));
             },
             {}},
            {"IsAcoustic", M::method,
             [](CDispatchObject& o, Args a) {
                 CModelProject* m = AnyModel(o);
                 return QVariant(m && m->IsAcoustic(Normalised(DispArgString(a, 0))));
             },
             {}},
            {"GetSubsystemType", M::method,
             [](CDispatchObject& o, Args a) {
                 QString name = Normalised(DispArgString(a, 0));
                 // -1 stands for "no model". With a model the type is narrowed to 16 bits, the
                 // width this member answers in.
                 return QVariant::fromValue<qint16>(AnyModel(o) ? qint16(Root(o).GetSubsystemType(name, FALSE)) : qint16(-1));
             },
             {}},
            {"IsConnected", M::method,
             [](CDispatchObject& o, Args a) {
                 CModelProject* m = AnyModel(o);
                 // The comparison binds tighter than the "and", so this reads as: there is a
                 // model, and its connection value is not 0. Any nonzero value counts as
                 // connected.
                 return QVariant(m && m->IsConnected(Normalised(DispArgString(a, 0)), Normalised(DispArgString(a, 1))) != 0);
             },
             {}},
            {"IsTargetSubsystem", M::method,
             [](CDispatchObject& o, Args a) { return QVariant(Normalised(DispArgString(a, 0)) == Root(o).GetTargetSubsystem()); }, {}},
            {"GetPlateMass", M::method,
             [](CDispatchObject& o, Args a) {
                 auto* s = ModelSubsystem<CModelShell>(o, DispArgString(a, 0));
                 return QVariant(s ? s->m_dMass : 0.0);
             },
             {}},
            {"GetPlateArea", M::method,
             [](CDispatchObject& o, Args a) {
                 auto* s = ModelSubsystem<CModelShell>(o, DispArgString(a, 0));
                 return QVariant(s ? s->GetArea() : 0.0);
             },
             {}},
            {"GetCavityVolume", M::method,
             [](CDispatchObject& o, Args a) {
                 auto* s = ModelSubsystem<CModelCavity>(o, DispArgString(a, 0));
                 return QVariant(s ? s->m_dVolume : 0.0);
             },
             {}},
            {"GetCavitySurfaceArea", M::method,
             [](CDispatchObject& o, Args a) {
                 auto* s = ModelSubsystem<CModelCavity>(o, DispArgString(a, 0));
                 return QVariant(s ? s->m_dArea : 0.0);
             },
             {}},
            {"DAQDir", M::property,
             [](CDispatchObject& o, Args) { return QVariant(Doc(o).GetPathName().isEmpty() ? QString() : GetProjectDataFolder()); }, {}},
            {"ExtUFDAQProject", M::property,
             [](CDispatchObject& o, Args a) {
                 CExtUFDaqProject* p = ChildNamed<CExtUFDaqProject>(o, DispArgString(a, 0));
                 if (!p)
                     NotFound(1);
                 return Obj(o, p);
             },
             {}},
            {"IsNarrowBand", M::property,
             [](CDispatchObject& o, Args a) { return QVariant(ChildNamed<CExtUFDaqProject>(o, DispArgString(a, 0)) != nullptr); }, {}},
        }};
    return t;
}

// The RPM of an export of an RPM analysis is one of the analysis's points:
// the export writes the rows at that RPM, and another has none. (An
// order-tracking analysis takes any order, as its export dialog does.)
void CheckExportValueArgument(const CAnalysisProject& project, double value)
{
    // Order tracking skips the test because its value is an order, not an RPM point of the
    // analysis.
    if (project.GetProjectType() == CAnalysisProject::kOrderTracking)
        return;
    std::vector<double> points;
    project.GetRPMOptions().GetRpmPoints(points);
    // The comparison is in single precision so that a value which went through a float still
    // matches. A client's 1000.1 and the stored 1000.0999755859375 differ as doubles but are the
    // same float.
    for (double point : points)
        if (static_cast<float>(point) == static_cast<float>(value))
            return;
    // An empty list has no smallest or largest element to dereference, so 0 and 0 stand in for the
    // message. The minimum and maximum are searched for because a list of RPMs need not be in
    // rising order.
    const auto [lowest, highest] = points.empty() ? std::pair<double, double>{0.0, 0.0}
                                                  : std::pair<double, double>{*std::min_element(points.begin(), points.end()),
                                                                              *std::max_element(points.begin(), points.end())};
    ArgumentRefused(2, ArgumentIds::RpmNotAPoint,
                    {RpmText(value), static_cast<int>(points.size()), project.GetName(), RpmText(lowest), RpmText(highest)});
}

const DispTable& AnalysisTable()
{
    static const DispTable t{
        "CAnalysisProject",
        {
            {"RPMOption", M::property,
             [](CDispatchObject& o, Args) { return DispObjectValue(Objs(o).OfRPMOptions(&El<CAnalysisProject>(o))); }, {}},
            {"ExportInputEnergy", M::method,
             [](CDispatchObject& o, Args a) {
                 CAnalysisProject& p = El<CAnalysisProject>(o);
                 // The value is checked first, then the waiting window, and only then does the
                 // export touch the path. A refusal at either check leaves an existing file
                 // unchanged.
                 const double value = DispArgDouble(a, 1);
                 CheckExportValueArgument(p, value);
                 RefuseWhileWaitingForTheModel(o);
                 return QVariant(ExportAnalysisInputs(p, DispArgString(a, 0), value, FALSE, -1, 50.0) != FALSE);
             },
             {}},
            {"ExportInputPower", M::method,
             [](CDispatchObject& o, Args a) {
                 CAnalysisProject& p = El<CAnalysisProject>(o);
                 const double value = DispArgDouble(a, 1);
                 CheckExportValueArgument(p, value);
                 RefuseWhileWaitingForTheModel(o);
                 return QVariant(ExportAnalysisInputs(p, DispArgString(a, 0), value, TRUE, 2, 50.0) != FALSE);
             },
             {}},
            {"DAQProject", M::property,
             [](CDispatchObject& o, Args) {
                 CAnalysisProject& p = El<CAnalysisProject>(o);
                 // A negative ID means that no DAQ project is assigned; the lookup is then skipped
                 // and the client gets an empty object value.
                 return Obj(o, p.GetDAQProjectID() < 0 ? nullptr : p.GetDAQProject());
             },
             {}},
            {"OrderCount", M::property,
             [](CDispatchObject& o, Args) { return QVariant(qint32(El<CAnalysisProject>(o).GetOrders().GetSize())); }, {}},
            {"Order", M::property,
             [](CDispatchObject& o, Args a) {
                 const COrderList& orders = El<CAnalysisProject>(o).GetOrders();
                 const int i = DispArgLong(a, 0);
                 // Orders are counted from 0, and the check runs against the same list the value
                 // is then read from.
                 CheckIndex(i, orders.GetSize(), 1);
                 return QVariant(orders.GetAt(i));
             },
             {}},
            {"ProjectType", M::property,
             [](CDispatchObject& o, Args) { return QVariant(qint32(El<CAnalysisProject>(o).GetProjectType())); }, {}},
            {"ExportOTInputEnergy", M::method,
             [](CDispatchObject& o, Args a) {
                 CAnalysisProject& p = El<CAnalysisProject>(o);
                 const double value = DispArgDouble(a, 1);
                 // Passes at once for an order-tracking analysis; an RPM analysis called through
                 // this member is still held to its own points. Unlike the two simpler exports,
                 // the band type and width come from the client as arguments 3 and 4.
                 CheckExportValueArgument(p, value);
                 RefuseWhileWaitingForTheModel(o);
                 return QVariant(ExportAnalysisInputs(p, DispArgString(a, 0), value, FALSE, DispArgLong(a, 2),
                                                      DispArgDouble(a, 3)) != FALSE);
             },
             {}},
        }};
    return t;
}

// Counts the points the RPM member will index. Mode 0 is a start, end and step; mode 1 is a list;
// another mode has no points.
int RpmCount(const CRPMOptions& r)
{
    if (r.GetMode() == 0) {
        const double step = r.GetRpmStep();
        // Written as "not above 0" so that a NaN step is caught as well as 0 and negative ones,
        // before the division.
        if (!(step > 0))
            return 0;
        // Start 1000, end 2000 and step 300 give 1000 / 300 + 1 = 4.33, so 4 points: 1000, 1300,
        // 1600 and 1900. An end far enough below the start gives a negative count, which makes
        // CheckIndex refuse each index.
        const double n = (static_cast<double>(r.GetEndRpm()) - static_cast<double>(r.GetStartRpm())) / step + 1;
        // Truncated toward zero; a count beyond I4 is held at its limit.
        if (std::isnan(n))
            return 0;
        // Clamped while still a double, because casting a value outside the int range is
        // undefined.
        return static_cast<int>(std::clamp(n, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    }
    if (r.GetMode() == 1)
        return r.GetRpmList().GetSize();
    return 0;
}

const DispTable& RPMOptionsTable()
{
    static const DispTable t{
        "CRPMOptions",
        {
            {"Type", M::property, [](CDispatchObject& o, Args) { return QVariant::fromValue<qint16>(qint16(Opt(o).GetMode())); }, {}},
            {"StartRPM", M::property,
             [](CDispatchObject& o, Args) {
                 const CRPMOptions& r = Opt(o);
                 if (r.GetMode() == 0)
                     return QVariant(double(r.GetStartRpm()));
                 // For a list this is the first entry as stored, not the smallest; an empty list
                 // gives 0.0. EndRPM takes the last entry in the same way.
                 if (r.GetMode() == 1 && r.GetRpmList().GetSize() > 0)
                     return QVariant(double(r.GetRpmList().GetAt(0)));
                 return QVariant(0.0);
             },
             {}},
            {"EndRPM", M::property,
             [](CDispatchObject& o, Args) {
                 const CRPMOptions& r = Opt(o);
                 if (r.GetMode() == 0)
                     return QVariant(double(r.GetEndRpm()));
                 if (r.GetMode() == 1 && r.GetRpmList().GetSize() > 0)
                     return QVariant(double(r.GetRpmList().GetAt(r.GetRpmList().GetSize() - 1)));
                 return QVariant(0.0);
             },
             {}},
            {"RPMWidth", M::property,
             [](CDispatchObject& o, Args) {
                 const CRPMOptions& r = Opt(o);
                 return QVariant(r.GetMode() == 0 || r.GetMode() == 1 ? double(r.GetRpmStep()) : 0.0);
             },
             {}},
            {"Count", M::property, [](CDispatchObject& o, Args) { return QVariant(qint32(RpmCount(Opt(o)))); }, {}},
            {"RPM", M::property,
             [](CDispatchObject& o, Args a) {
                 const CRPMOptions& r = Opt(o);
                 const int i = DispArgLong(a, 0);
                 // Uses the same count that the Count member reports, so a client looping from 0
                 // to Count - 1 is not refused.
                 CheckIndex(i, RpmCount(r), 1);
                 // Each point is computed from the start instead of being summed up, so rounding
                 // does not accumulate: with start 1000 and step 300, index 3 gives 1000 + 3 * 300
                 // = 1900.
                 if (r.GetMode() == 0)
                     return QVariant(double(r.GetStartRpm()) + i * double(r.GetRpmStep()));
                 return QVariant(double(r.GetRpmList().GetAt(i)));
             },
             {}},
        }};
    return t;
}

const DispTable& HistoryTable()
{
    // Makes a getter for one text property. The key is captured by value because the getter lives
    // on in the static table long after this call has ended.
    auto text = [](int key) {
        return [key](CDispatchObject& o, Args) { return QVariant(El<CProjectHistory>(o).GetStringProperty(key)); };
    };
    // The same for a date: the stored long value goes through DispDateFromTime, so the client gets
    // a dispatch date and not the raw number.
    auto date = [](int key) {
        return [key](CDispatchObject& o, Args) { return QVariant(DispDateFromTime(El<CProjectHistory>(o).GetLongProperty(key))); };
    };
    static const DispTable t{
        "CProjectHistory",
        {
            {"PathName", M::property, text(CProjectHistory::kPathName), {}},
            {"FileName", M::property, [](CDispatchObject& o, Args) { return QVariant(El<CProjectHistory>(o).GetFileName()); }, {}},
            {"CreationDate", M::property, date(CProjectHistory::kCreationDate), {}},
            {"ModifiedDate", M::property, date(CProjectHistory::kModifiedDate), {}},
            {"AppName", M::property, [](CDispatchObject& o, Args) { return QVariant(El<CProjectHistory>(o).GetName()); }, {}},
            {"AppVersion", M::property, text(CProjectHistory::kAppVersion), {}},
            {"TRAModelName", M::property, text(CProjectHistory::kTRAModelName), {}},
            {"Note", M::property, text(CProjectHistory::kNote), {}},
        }};
    return t;
}

// Does not return null. The refusal tells the client which argument failed: 1 when no group holds
// the subsystem, 2 when that group has no experiment with this number.
CDAQExperiment* FindExperiment(CDaqProject& p, const QString& subsystem, int number)
{
    CVARNOExp* group = p.FindExperimentGroupFor(subsystem);
    if (!group)
        NotFound(1);
    CDAQExperiment* e = group->FindExperiment(number);
    if (!e)
        NotFound(2);
    return e;
}

// The RPM rows the checked experiments measured a subsystem at, each once,
// in order.
std::vector<double> MeasuredRpms(CDaqProject& p, const QString& subsystem)
{
    CMElementList experiments;
    p.GetCheckedExperimentsWithSubsystem(subsystem, experiments);
    std::vector<double> rows;
    for (CMElement* e : experiments) {
        // An element of another class, or an experiment that did not measure the subsystem, gives
        // a null function. The loop condition tests for it, so it adds no rows.
        const auto* experiment = dynamic_cast<const CDAQExperiment*>(e);
        const CZuRpmFunc* f = experiment ? experiment->FindRpmFunc(subsystem) : nullptr;
        for (int r = 0; f && r < f->GetRpmCount(); ++r)
            rows.push_back(f->GetRpm(r));
    }
    // Sorting has to come first, since unique removes only neighbouring equals. Experiments at
    // 1000, 1500 and at 1500, 2000 give 1000, 1500, 2000. Callers rely on the order when they take
    // front and back as the lowest and highest RPM.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The first and last RPM each checked experiment measured the subsystem at.
std::vector<std::pair<double, double>> MeasuredRuns(CDaqProject& p, const QString& subsystem)
{
    CMElementList experiments;
    p.GetCheckedExperimentsWithSubsystem(subsystem, experiments);
    std::vector<std::pair<double, double>> runs;
    for (CMElement* e : experiments) {
        const auto* experiment = dynamic_cast<const CDAQExperiment*>(e);
        const CZuRpmFunc* f = experiment ? experiment->FindRpmFunc(subsystem) : nullptr;
        // A function without rows has no run, and the minimum of an empty array must not be
        // dereferenced.
        if (!f || f->GetRpmCount() == 0)
            continue;
        const std::vector<double>& rpms = f->GetRpmArray();
        // Searched for and not taken from the ends, so a run recorded with falling RPM still gives
        // its low end first. Runs are neither merged nor sorted; overlapping ones may both be in
        // the list.
        runs.emplace_back(*std::min_element(rpms.begin(), rpms.end()), *std::max_element(rpms.begin(), rpms.end()));
    }
    return runs;
}

// An RPM of the averaged energy is one of the rows the checked experiments
// measured the subsystem at: outside them, or between two, there is no
// level, and the refusal names the argument and the rows.
void CheckMeasuredRpmArgument(CDaqProject& p, const QString& subsystem, int rpm)
{
    // Works in two stages, with a message for each: first the RPM must lie between the lowest and
    // highest row, then an experiment must have a row there. With rows at 1000 and 1500, 900 fails
    // the first stage, and 1200 fails the second unless a function finds a row for it.
    const std::vector<double> rows = MeasuredRpms(p, subsystem);
    // Without measurements the average is all 0, as before.
    if (rows.empty())
        return;
    const double lowest = rows.front();
    const double highest = rows.back();
    if (rpm < lowest || rpm > highest)
        ArgumentRefused(2, ArgumentIds::RpmNotMeasured,
                        {QString::number(rpm), p.GetName(), RpmText(lowest), RpmText(highest)});
    // The rows the average reads: a row of an experiment at this RPM.
    CMElementList experiments;
    p.GetCheckedExperimentsWithSubsystem(subsystem, experiments);
    for (CMElement* e : experiments) {
        const auto* experiment = dynamic_cast<const CDAQExperiment*>(e);
        const CZuRpmFunc* f = experiment ? experiment->FindRpmFunc(subsystem) : nullptr;
        // Each function's own lookup decides, not a comparison with the collected rows, so the
        // check follows the function's way of matching an RPM. One experiment with a row is
        // enough.
        if (f && f->GetRpmIndex(rpm) >= 0)
            return;
    }
    ArgumentRefused(2, ArgumentIds::RpmNotAPoint,
                    {QString::number(rpm), static_cast<int>(rows.size()), p.GetName(), RpmText(lowest), RpmText(highest)});
}

// Every point of a range of the averaged result lies within the RPMs the
// checked experiments measured the subsystem at: a point between two
// measured rows is answered from the rows on either side, one outside
// them has no measured level. The refusal names the argument that reaches
// out: the start (the second argument) below or above the run, the end
// (the third) above it.
void CheckMeasuredRangeArgument(CDaqProject& p, const QString& subsystem, const CRPMOptions& options)
{
    // Callers check the range itself beforehand with CheckRpmRangeArguments, which refuses a step
    // that would produce too many points; here the points are all generated and tested one by one.
    const std::vector<double> rows = MeasuredRpms(p, subsystem);
    // Without measurements the average is all 0, as before.
    if (rows.empty())
        return;
    const QString lowest = RpmText(rows.front());
    const QString highest = RpmText(rows.back());
    // The start is judged first. Once it is known to lie inside, a point beyond the highest row
    // can only be the fault of the end.
    const double start = options.GetStartRpm();
    if (start < rows.front() || start > rows.back())
        ArgumentRefused(2, ArgumentIds::RpmNotMeasured, {RpmText(start), p.GetName(), lowest, highest});
    std::vector<double> points;
    options.GetRpmPoints(points);
    // The last point is tested, not the stated end. If the measured rows reach 2000 and the points
    // stop at 2000, a stated end of 2050 is accepted; the message still shows the end as the
    // client gave it.
    if (!points.empty() && points.back() > rows.back())
        ArgumentRefused(3, ArgumentIds::EndRpmNotMeasured, {RpmText(options.GetEndRpm()), p.GetName(), lowest, highest});
    // Each experiment gives a level from its first to its last row; a point
    // between the runs of experiments that cover separate RPM ranges has
    // none. The refusal names the gap and the argument that reaches into it.
    const std::vector<std::pair<double, double>> runs = MeasuredRuns(p, subsystem);
    // Finds the gap around an uncovered point. With runs 1000 to 2000 and 3000 to 4000 and the
    // point 2500, below rises to 2000, above falls to 3000, and no run covers the point, so the
    // refusal names the gap 2000 to 3000.
    for (double point : points) {
        double below = rows.front();
        double above = rows.back();
        bool covered = false;
        for (const auto& [first, last] : runs) {
            // Both ends of a run belong to it, so a point exactly on the first or last row is
            // covered. A single experiment at one RPM covers just that RPM.
            covered = covered || (point >= first && point <= last);
            if (last < point)
                below = std::max(below, last);
            if (first > point)
                above = std::min(above, first);
        }
        // When the very first point lies in the gap the start is to blame, argument 2; for a later
        // point it is the end, argument 3. The first uncovered point ends the check.
        if (!covered)
            ArgumentRefused(point == points.front() ? 2 : 3, ArgumentIds::RangeCrossesUnmeasuredGap,
                            {RpmText(options.GetStartRpm()), RpmText(options.GetEndRpm()), RpmText(point),
                             RpmText(below), RpmText(above), p.GetName()});
    }
}

// Chooses who averages: the project itself for the target subsystem, else the experiment group
// that holds the subsystem. Null comes back when no group does. The order-tracking variant takes
// neither the interactive flag nor the options, so both are ignored when ot is set.
CMElement* AveragedResult(CDaqProject& p, const QString& name, bool ot, BOOL interactive, CRPMOptions* options)
{
    CVARNOProject* root = dynamic_cast<CVARNOProject*>(p.GetRoot());
    // Without a root of the expected class the target subsystem cannot be told apart, and the name
    // is then looked up among the groups like another.
    if (root && name == root->GetTargetSubsystem())
        return ot ? p.AverageExperimentDataOT(name, FALSE) : p.AverageExperimentData(name, interactive, options);
    CVARNOExp* group = p.FindExperimentGroupFor(name);
    if (!group)
        return nullptr;
    return ot ? group->AverageExperimentDataOT(name, FALSE) : group->AverageExperimentData(name, interactive, options);
}

const DispTable& DaqTable()
{
    static const DispTable t{
        "CDaqProject",
        {
            {"GetExpData", M::method,
             [](CDispatchObject& o, Args a) {
                 return Obj(o, FindExperiment(El<CDaqProject>(o), Normalised(DispArgString(a, 0)), DispArgLong(a, 1)));
             },
             {}},
            {"OpenDAQRawData", M::method,
             [](CDispatchObject& o, Args a) {
                 CDaqProject& p = El<CDaqProject>(o);
                 // Refuses an unknown subsystem or number before the hook is asked, so the hook
                 // gets an experiment that exists. With no hook installed the client gets an empty
                 // object value.
                 CDAQExperiment* e = FindExperiment(p, Normalised(DispArgString(a, 0)), DispArgLong(a, 1));
                 const OpenDAQRawDataHook& hook = GetOpenDAQRawDataHook();
                 return Obj(o, hook ? hook(&p, e) : nullptr);
             },
             {}},
            {"GetAveragedResultData", M::method,
             [](CDispatchObject& o, Args a) { return Obj(o, AveragedResult(El<CDaqProject>(o), DispArgString(a, 0), false, TRUE, nullptr)); },
             {}},
            {"GetAveragedResultDataOT", M::method,
             [](CDispatchObject& o, Args a) { return Obj(o, AveragedResult(El<CDaqProject>(o), DispArgString(a, 0), true, FALSE, nullptr)); },
             {}},
            {"GetAveragedEnergy", M::method,
             [](CDispatchObject& o, Args a) {
                 CDaqProject& p = El<CDaqProject>(o);
                 COctaveManagerEx* bands = p.GetOctaveManagerEx();
                 // A project without bands counts 0, so a band of 0 or more is then refused and
                 // the list of all bands is empty.
                 const int count = bands ? bands->GetFreqCount() : 0;
                 // -1 stands for "all bands" and stays when the argument is left out. A negative
                 // band from the client has the same effect: the upper limit alone is checked, and
                 // the full list is returned.
                 int band = -1;
                 const QVariant b = DispArgOptional(a, 2);
                 if (!IsDispMissing(b)) {
                     // A nonzero result means the value did not convert to an integer, which has
                     // its own refusal, distinct from a band that is too high.
                     if (VariantToInt(b, band) != 0)
                         ZfxThrowOleDispatchException(kNotInteger, kNotIntegerId, 0, 3);
                     if (band >= count)
                         OutOfRange(3);
                 }
                 const QString name = Normalised(DispArgString(a, 0));
                 const int rpm = DispArgLong(a, 1);
                 // Runs after the band check and before the averaging, so an RPM with no measured
                 // row is refused and not answered with zeros. Zeros remain the answer when
                 // nothing was measured.
                 CheckMeasuredRpmArgument(p, name, rpm);
                 std::vector<double> values(static_cast<size_t>(count), 0.0);
                 CAveExpData average;
                 average.SetProject(&p);
                 // A failed average may have filled part of the values, so they are set back to 0.
                 if (!average.AverageEnergyAtRpm(name, rpm, values))
                     std::fill(values.begin(), values.end(), 0.0);
                 // Brings the vector back to one value per band, whatever the averaging left, so
                 // that indexing with a checked band stays inside it.
                 values.resize(static_cast<size_t>(count), 0.0);
                 if (band >= 0)
                     return QVariant(values[static_cast<size_t>(band)]);
                 return QVariant::fromValue(QList<double>(values.begin(), values.end()));
             },
             {}},
            {"StartRpm", M::property,
             [](CDispatchObject& o, Args) {
                 const CDAQConfig* c = El<CDaqProject>(o).GetDAQConfig();
                 // With a nonzero RPM mode the start and the end both answer the fixed RPM and the
                 // step answers 0, so a client sees a range of one point.
                 return QVariant(qint32(c->GetRpmMode() != 0 ? c->GetFixedRpm() : c->GetStartRpm()));
             },
             {}},
            {"EndRpm", M::property,
             [](CDispatchObject& o, Args) {
                 const CDAQConfig* c = El<CDaqProject>(o).GetDAQConfig();
                 return QVariant(qint32(c->GetRpmMode() != 0 ? c->GetFixedRpm() : c->GetEndRpm()));
             },
             {}},
            {"DeltaRpm", M::property,
             [](CDispatchObject& o, Args) {
                 const CDAQConfig* c = El<CDaqProject>(o).GetDAQConfig();
                 return QVariant(qint32(c->GetRpmMode() != 0 ? 0 : c->GetRpmStep()));
             },
             {}},
            {"FreqCountEx", M::property,
             [](CDispatchObject& o, Args) {
                 COctaveManagerEx* b = El<CDaqProject>(o).GetOctaveManagerEx();
                 return QVariant(qint32(b ? b->GetFreqCount() : 0));
             },
             {}},
            {"FreqEx", M::property,
             [](CDispatchObject& o, Args a) {
                 COctaveManagerEx* b = El<CDaqProject>(o).GetOctaveManagerEx();
                 const int i = DispArgLong(a, 0);
                 // An index outside the band set answers 0.0 here and is not refused, unlike the
                 // Freq member of the RPM functions and data objects.
                 return QVariant(b && i >= 0 && i < b->GetFreqCount() ? b->GetFreq(i) : 0.0);
             },
             {}},
            {"GetAveragedResultData2", M::method,
             [](CDispatchObject& o, Args a) {
                 // The options are local and in mode 0, a range, so the project's own RPM settings
                 // are not changed by this call.
                 CRPMOptions options;
                 options.SetMode(0);
                 options.SetStartRpm(SingleArg(a, 1));
                 options.SetEndRpm(SingleArg(a, 2));
                 options.SetRpmStep(SingleArg(a, 3));
                 const QString subsystem = Normalised(DispArgString(a, 0));
                 // This order matters: the first check bounds the number of points, and the second
                 // generates them. Swapped, a tiny step would build a huge list before it was
                 // refused. Both see the values after rounding to single precision, the ones the
                 // averaging uses.
                 CheckRpmRangeArguments(options.GetStartRpm(), options.GetEndRpm(), options.GetRpmStep());
                 CheckMeasuredRangeArgument(El<CDaqProject>(o), subsystem, options);
                 return Obj(o, AveragedResult(El<CDaqProject>(o), DispArgString(a, 0), false, FALSE, &options));
             },
             {}},
        }};
    return t;
}

const DispTable& ExperimentTable()
{
    static const DispTable t{"CDAQExperiment",
                             {
                                 {"DAQFilePath", M::property,
                                  [](CDispatchObject& o, Args) { return QVariant(CDAQIO::GetDAQFilePath(&El<CDAQExperiment>(o))); }, {}},
                             }};
    return t;
}

// Has no members of its own; TablesOf lists it for RPM functions between their own table and the
// element table.
const DispTable& TableDataTable()
{
    static const DispTable t{"CZuTableData", {}};
    return t;
}

// The moving average at row i and band j; a row without a full window has
// none, and the refusal names the row (the first argument) and the rows
// that have one.
double SMAValue(const CZuRpmFunc& f, int i, int j)
{
    // Without averaging the raw value is returned, so SMAValue and Value agree as long as RpmSMA
    // is below 1. The caller has checked both indexes.
    if (f.GetAverageWidth() < 1)
        return f.DataValue(i, j);
    // In another axis mode the averaging function takes its two indexes the other way round; the
    // client's argument order stays row, then band.
    const double v = f.GetAxisMode() == 0 ? f.GetAveragedValue(i, j) : f.GetAveragedValue(j, i);
    if (v == kNoAveragedValue) {
        const int w = f.GetAverageWidth();
        // A half width set before the rows became fewer may leave no row
        // with a full window: that is said, not a range of no rows.
        if (w > f.GetHighestAverageWidth())
            ArgumentRefused(1, ArgumentIds::NoRowWithFullAverageWindow,
                            {w, f.GetRpmCount(), f.GetHighestAverageWidth()});
        // The window reaches w rows to each side. With 10 rows and a half width of 2, rows 2 to 7
        // have a full window, as 10 - 1 - 2 = 7, so rows 0, 1, 8 and 9 are refused with that
        // range.
        ArgumentRefused(1, ArgumentIds::NoFullAverageWindow, {i, w, w, f.GetRpmCount() - 1 - w});
    }
    return v;
}

// The half width of the moving average: below 1 no average, else up to
// the largest that leaves a row with a full window; a wider one is refused
// and the width held stays. The width is held as given.
void SetSMAWidth(CZuRpmFunc& f, int w)
{
    // Tested before anything is stored, which is what keeps the old width after a refusal. The
    // limit depends on the current row count, so SMAValue has to test again when it reads.
    if (w > f.GetHighestAverageWidth())
        ArgumentRefused(1, ArgumentIds::NoRowWithFullAverageWindow, {w, f.GetRpmCount(), f.GetHighestAverageWidth()});
    f.SetAverageWidth(w);
}

const DispTable& RpmFuncTable()
{
    static const DispTable t{
        "CZuRpmFunc",
        {
            {"RpmFunc", M::property, [](CDispatchObject& o, Args a) { return Obj(o, El<CZuRpmFunc>(o).FindRpmData(DispArgDouble(a, 0))); }, {}},
            {"RpmDataCount", M::property, [](CDispatchObject& o, Args) { return QVariant(qint32(El<CZuRpmFunc>(o).GetRpmCount())); }, {}},
            {"Rpm", M::property,
             [](CDispatchObject& o, Args a) {
                 const int i = DispArgLong(a, 0);
                 CheckIndex(i, El<CZuRpmFunc>(o).GetRpmCount(), 1);
                 return QVariant(El<CZuRpmFunc>(o).GetRpm(i));
             },
             {}},
            {"RpmIndex", M::property,
             [](CDispatchObject& o, Args a) { return QVariant(qint32(El<CZuRpmFunc>(o).GetRpmIndex(DispArgDouble(a, 0)))); }, {}},
            {"FreqDataCount", M::property, [](CDispatchObject& o, Args) { return QVariant(qint32(El<CZuRpmFunc>(o).GetFreqCount())); }, {}},
            {"Freq", M::property,
             [](CDispatchObject& o, Args a) {
                 const int j = DispArgLong(a, 0);
                 CheckIndex(j, El<CZuRpmFunc>(o).GetFreqCount(), 1);
                 return QVariant(El<CZuRpmFunc>(o).GetFreq(j));
             },
             {}},
            {"RpmSMA", M::propertyRW, [](CDispatchObject& o, Args) { return QVariant(qint32(El<CZuRpmFunc>(o).GetAverageWidth())); },
             [](CDispatchObject& o, Args, const QVariant& v) { SetSMAWidth(El<CZuRpmFunc>(o), DispArgLong({v}, 0)); }},
            {"Value", M::property,
             [](CDispatchObject& o, Args a) {
                 const CZuRpmFunc& f = El<CZuRpmFunc>(o);
                 const int i = DispArgLong(a, 0);
                 const int j = DispArgLong(a, 1);
                 // The two indexes are checked one after the other so that the refusal names the
                 // right argument; when both are wrong, the row is named.
                 CheckIndex(i, f.GetRpmCount(), 1);
                 CheckIndex(j, f.GetFreqCount(), 2);
                 return QVariant(f.DataValue(i, j));
             },
             {}},
            {"SMAValue", M::property,
             [](CDispatchObject& o, Args a) {
                 const CZuRpmFunc& f = El<CZuRpmFunc>(o);
                 const int i = DispArgLong(a, 0);
                 const int j = DispArgLong(a, 1);
                 CheckIndex(i, f.GetRpmCount(), 1);
                 CheckIndex(j, f.GetFreqCount(), 2);
                 return QVariant(SMAValue(f, i, j));
             },
             {}},
        }};
    return t;
}

const DispTable& ExpProjectTable()
{
    static const DispTable t{
        "CExpProject",
        {
            {"SubsystemData", M::property,
             [](CDispatchObject& o, Args a) {
                 // The name is stripped of its wave sign before the search, so a client may pass
                 // it with or without one.
                 CExcitation* e = El<CExpProject>(o).FindExcitation(Normalised(DispArgString(a, 0)));
                 if (!e)
                     NotFound(1);
                 return Obj(o, e);
             },
             {}},
            {"GetExpDataCount", M::method, [](CDispatchObject& o, Args) { return QVariant(qint32(El<CExpProject>(o).GetChildCount())); }, {}},
            {"GetExpData", M::method,
             [](CDispatchObject& o, Args a) {
                 // The index is optional, and leaving it out means the first child. A project
                 // without children refuses even that default, as 0 is not below a count of 0.
                 int index = 0;
                 const QVariant v = DispArgOptional(a, 0);
                 if (!IsDispMissing(v) && VariantToInt(v, index) != 0)
                     ZfxThrowOleDispatchException(kNotInteger, kNotIntegerId, 0, 1);
                 CheckIndex(index, El<CExpProject>(o).GetChildCount(), 1);
                 return Obj(o, El<CExpProject>(o).GetChild(index));
             },
             {}},
        }};
    return t;
}

// Writes the raw samples of one local point over all data sets; through a
// temporary file, so that a refusal part-way leaves the old file or none.
BOOL ExportRawSamples(CExcitation& excitation, int localPoint, const QString& path)
{
    // A point missing from a data set is refused (the exception goes on to
    // the caller); a refused write leaves the old file.
    const CoreStatus written = WriteFileWith(path, [&](CStdioFile& file) {
        // The heading counts local points from 1 while the argument and the lookup count from 0:
        // local point 0 is written as LP#1.
        file.WriteString(QStringLiteral("[%1 - LP#%2]\n").arg(excitation.GetSubsystemName()).arg(localPoint + 1));
        long counter = 0;
        bool first = true;
        for (int s = 0; s < excitation.GetChildCount(); ++s) {
            auto* set = dynamic_cast<CExpDataSet*>(excitation.GetChild(s));
            if (!set)
                continue;
            CExpData* data = set->FindDataByLocalPoint(localPoint);
            // The refusal is thrown from inside the writer on purpose: a file with a data set
            // silently missing would shift the numbers of the samples after it.
            if (!data)
                OutOfRange(1);
            if (first)
                file.WriteString(Sprintf(QStringLiteral("Sampling Freq.\t%e\n"), {double(data->GetSamplingFrequency())}));
            // Lines are gathered per data set and written in one go. The sampling frequency stands
            // once at the top, taken from the first data set, and applies to the whole file.
            QString lines;
            for (float v : data->Samples())
                lines += Sprintf(QStringLiteral("%d\t%e\n"), {counter++, double(v)});
            file.WriteString(lines);
            first = false;
        }
        return CoreStatus();
    });
    // The client gets only success or failure from a refused write; the reason in the status is
    // not passed on.
    return written.ok() ? TRUE : FALSE;
}

const DispTable& ExcitationTable()
{
    static const DispTable t{
        "CExcitation",
        {
            {"SubsystemIndex", M::property, [](CDispatchObject& o, Args) { return QVariant(qint32(El<CExcitation>(o).GetSubsystemIndex())); }, {}},
            {"SubsystemName", M::property, [](CDispatchObject& o, Args) { return QVariant(El<CExcitation>(o).GetSubsystemName()); }, {}},
            {"ExpDataSetCount", M::property, [](CDispatchObject& o, Args) { return QVariant(qint32(El<CExcitation>(o).GetChildCount())); }, {}},
            {"ExpDataSet", M::property,
             [](CDispatchObject& o, Args a) {
                 const int i = DispArgLong(a, 0);
                 CheckIndex(i, El<CExcitation>(o).GetChildCount(), 1);
                 return Obj(o, El<CExcitation>(o).GetDataSet(i));
             },
             {}},
            {"ExportDAQRawData", M::method,
             [](CDispatchObject& o, Args a) {
                 RefuseWhileWaitingForTheModel(o);
                 return QVariant(ExportRawSamples(El<CExcitation>(o), DispArgLong(a, 0), DispArgString(a, 1)) != FALSE);
             },
             {}},
        }};
    return t;
}

const DispTable& ExpDataSetTable()
{
    static const DispTable t{"CExpDataSet",
                             {
                                 {"ExpData", M::property,
                                  [](CDispatchObject& o, Args a) {
                                      // The argument is a local point and not a position in the
                                      // list of children, so no index check is possible; a point
                                      // the set lacks is refused as out of range.
                                      CExpData* d = El<CExpDataSet>(o).FindDataByLocalPoint(DispArgLong(a, 0));
                                      if (!d)
                                          OutOfRange(1);
                                      return Obj(o, d);
                                  },
                                  {}},
                             }};
    return t;
}

const DispTable& ExpDataTable()
{
    static const DispTable t{"CExpData",
                             {
                                 {"ExportDAQRawData", M::method,
                                  [](CDispatchObject& o, Args a) {
                                      // Asked before the file is opened, as in the other exports,
                                      // so a refusal leaves an old file alone.
                                      RefuseWhileWaitingForTheModel(o);
                                      return QVariant(
                                          WriteDataFile(El<CExpData>(o), DispArgString(a, 0), QString()).ok());
                                  },
                                  {}},
                             }};
    return t;
}

const DispTable& ExtDaqTable()
{
    static const DispTable t{
        "CExtUFDaqProject",
        {
            {"GetUFCount", M::method, [](CDispatchObject& o, Args) { return QVariant(qint32(El<CExtUFDaqProject>(o).GetFileList().GetCount())); }, {}},
            {"GetUFPath", M::method,
             [](CDispatchObject& o, Args a) {
                 const CZuStringList& files = El<CExtUFDaqProject>(o).GetFileList();
                 const int i = DispArgLong(a, 0);
                 CheckIndex(i, files.GetCount(), 1);
                 return QVariant(files[i]);
             },
             {}},
            {"GetNodeIDCount", M::method,
             [](CDispatchObject& o, Args a) {
                 // The project's own node list is handed to the lookup, and GetNodeID indexes that
                 // same list. A client therefore asks for the count of a subsystem first and then
                 // reads the nodes, and a count for another subsystem should not come in between.
                 CExtUFDaqProject& p = El<CExtUFDaqProject>(o);
                 return QVariant(qint32(p.GetSubsystemNodes(DispArgString(a, 0), p.GetNodeIDs())));
             },
             {}},
            {"GetNodeID", M::method,
             [](CDispatchObject& o, Args a) {
                 const std::vector<int>& nodes = El<CExtUFDaqProject>(o).GetNodeIDs();
                 const int i = DispArgLong(a, 0);
                 // Checked against the list as it stands now, so an empty list refuses each index.
                 CheckIndex(i, static_cast<int>(nodes.size()), 1);
                 return QVariant(qint32(nodes[static_cast<size_t>(i)]));
             },
             {}},
        }};
    return t;
}

// Fits only objects made by OfSubsystemTable. The table is fetched anew at each use, so a
// reference to it should not be kept from one call to the next.
CZuSubsystemTable& Names(CDispatchObject& o) { return static_cast<CAutoSubsystemTable&>(o).Table(); }

const DispTable& SubsystemTableTable()
{
    static const DispTable t{
        "CZuSubsystemTable",
        {
            {"Count", M::property, [](CDispatchObject& o, Args) { return QVariant(qint32(Names(o).GetCount())); }, {}},
            {"Item", M::property,
             [](CDispatchObject& o, Args a) {
                 const int i = DispArgLong(a, 0);
                 CheckIndex(i, Names(o).GetCount(), 1);
                 return QVariant(Names(o)[i]);
             },
             {}},
            {"GetIndex", M::method, [](CDispatchObject& o, Args a) { return QVariant(qint32(Names(o).GetIndex(DispArgString(a, 0)))); }, {}},
        }};
    return t;
}

// A band argument of a data object: 3 / 11902 outside its band set.
UINT DataBand(CZuData& data, Args a, int i)
{
    // Here i counts from 0 and the refusal adds 1. The range check comes before the cast to
    // unsigned, where a negative band would turn into a huge one.
    const int band = DispArgLong(a, i);
    CheckIndex(band, data.GetFreqCount(), i + 1);
    return static_cast<UINT>(band);
}

// A subsystem argument of a data object, exactly as its table names it:
// 2 / 11901 for a name the data does not hold. Loss factors also need the
// name in the eta matrix.
QString DataSubsystem(CZuData& data, Args a, int i, bool lossFactor)
{
    // The name is not stripped of its wave sign, so it must be spelled as in the table. A client
    // can take it from the Subsystems member.
    const QString name = DispArgString(a, i);
    bool known = data.GetSubsystemTable()->GetIndex(name) >= 0;
    if (known && lossFactor) {
        CZuMatFunc* eta = data.GetEtaMatrix(1);
        // The name must be both a row and a column of the matrix, because a loss factor may be
        // asked for in either direction. A missing matrix makes the name unknown, and the refusal
        // is the same as for a name not in the table.
        known = eta && eta->GetRowIndex(name) >= 0 && eta->GetColIndex(name) >= 0;
    }
    if (!known)
        NotFound(i + 1);
    return name;
}

const DispTable& ZuDataTable()
{
    static const DispTable t{
        "CZuData",
        {
            {"FreqCount", M::property, [](CDispatchObject& o, Args) { return QVariant(qint32(El<CZuData>(o).GetFreqCount())); }, {}},
            {"Freq", M::property,
             [](CDispatchObject& o, Args a) {
                 CZuData& d = El<CZuData>(o);
                 return QVariant(d.GetFreq(static_cast<int>(DataBand(d, a, 0))));
             },
             {}},
            {"Subsystems", M::property, [](CDispatchObject& o, Args) { return DispObjectValue(Objs(o).OfSubsystemTable(&El<CZuData>(o))); }, {}},
            {"ModalDensity", M::property,
             [](CDispatchObject& o, Args a) {
                 CZuData& d = El<CZuData>(o);
                 // The name is settled in a statement of its own before the band. Inside one call
                 // the order of evaluation is not fixed, and with two bad arguments the refusal
                 // could then name either of them.
                 const QString name = DataSubsystem(d, a, 0, false);
                 return QVariant(d.ExtractModalDensity(name, DataBand(d, a, 1)));
             },
             {}},
            {"WaveNumber", M::property,
             [](CDispatchObject& o, Args a) {
                 CZuData& d = El<CZuData>(o);
                 const QString name = DataSubsystem(d, a, 0, false);
                 return QVariant(d.ExtractWaveNumber(name, DataBand(d, a, 1)));
             },
             {}},
            {"Clf", M::property,
             [](CDispatchObject& o, Args a) {
                 CZuData& d = El<CZuData>(o);
                 // Both subsystems are checked before the band, so the refusals come in argument
                 // order: 1, then 2, then 3.
                 const QString from = DataSubsystem(d, a, 0, true);
                 const QString to = DataSubsystem(d, a, 1, true);
                 return QVariant(d.ExtractClf(from, to, DataBand(d, a, 2)));
             },
             {}},
            {"TotalDlf", M::property,
             [](CDispatchObject& o, Args a) {
                 CZuData& d = El<CZuData>(o);
                 const QString name = DataSubsystem(d, a, 0, true);
                 return QVariant(d.ExtractTotalDlf(name, DataBand(d, a, 1)));
             },
             {}},
            {"IntrinsicDlf", M::property,
             [](CDispatchObject& o, Args a) {
                 CZuData& d = El<CZuData>(o);
                 const QString name = DataSubsystem(d, a, 0, true);
                 return QVariant(d.ExtractIntrinsicDlf(name, DataBand(d, a, 1)));
             },
             {}},
        }};
    return t;
}

// The order of the tests matters, because a cast to a base class also succeeds for derived ones.
// Analysis and DAQ projects are tested before CBaseProject, and CExtUFDaqProject before
// CDaqProject; moved further down, they would lose their own members. A new class belongs above
// its bases, with its own table first in the list.
std::vector<const DispTable*> TablesOf(CMElement* e)
{
    if (dynamic_cast<CExpProject*>(e))
        return {&ExpProjectTable(), &ElementTable()};
    if (dynamic_cast<CExcitation*>(e))
        return {&ExcitationTable(), &ElementTable()};
    if (dynamic_cast<CExpDataSet*>(e))
        return {&ExpDataSetTable(), &ElementTable()};
    if (dynamic_cast<CExpData*>(e))
        return {&ExpDataTable(), &ElementTable()};
    if (dynamic_cast<CAnalysisProject*>(e))
        return {&AnalysisTable(), &BaseProjectTable(), &ElementTable()};
    // Also carries the table of CDaqProject, so the DAQ members work on these projects as well.
    if (dynamic_cast<CExtUFDaqProject*>(e))
        return {&ExtDaqTable(), &DaqTable(), &BaseProjectTable(), &ElementTable()};
    if (dynamic_cast<CDaqProject*>(e))
        return {&DaqTable(), &BaseProjectTable(), &ElementTable()};
    if (dynamic_cast<CBaseProject*>(e))
        return {&BaseProjectTable(), &ElementTable()};
    if (dynamic_cast<CProjectHistory*>(e))
        return {&HistoryTable(), &ElementTable()};
    if (dynamic_cast<CDAQExperiment*>(e))
        return {&ExperimentTable(), &ElementTable()};
    if (dynamic_cast<CZuRpmFunc*>(e))
        return {&RpmFuncTable(), &TableDataTable(), &ElementTable()};
    if (dynamic_cast<CZuData*>(e))
        return {&ZuDataTable(), &ElementTable()};
    // An element of another class still answers its name.
    return {&ElementTable()};
}

// ------------------------------------------------------------ AppProxy

AppProxy& App(CDispatchObject& o) { return static_cast<AppProxy&>(o); }

// The proxy asks its own host directly and not the one in the registry, which may belong to a
// proxy created later.
void RefuseWhileWaitingForAnswer(CDispatchObject& o) { RefuseWhileWaiting(&App(o).Host()); }

const DispTable& AppTable()
{
    static const DispTable t{
        "AppProxy",
        {
            {"ProjectFile", M::property,
             [](CDispatchObject& o, Args) {
                 // With no callback or no open document the pointer is null, and the client gets
                 // an empty object value.
                 const AppProxyHost& h = App(o).Host();
                 return DispObjectValue(App(o).Objects().OfDocument(h.openDocument ? h.openDocument() : nullptr));
             },
             {}},
            {"IsVisible", M::property,
             [](CDispatchObject& o, Args) {
                 const AppProxyHost& h = App(o).Host();
                 return QVariant(h.isVisible && h.isVisible());
             },
             {}},
            {"SetVisible", M::method,
             [](CDispatchObject& o, Args a) {
                 const bool show = DispArgBool(a, 0);
                 const AppProxyHost& h = App(o).Host();
                 // Without both callbacks the current state cannot be compared with the wanted
                 // one, so nothing is done.
                 if (!h.setVisible || !h.isVisible)
                     return QVariant();
                 // The window is touched only when its state changes, so a repeated
                 // SetVisible(true) does nothing. The first real show passes true as second value;
                 // after hiding, the next show passes false. The flag is cleared after the call,
                 // so the host still sees it set.
                 if (show && !h.isVisible()) {
                     h.setVisible(true, AppProxy::FirstShow());
                     AppProxy::FirstShow() = false;
                 } else if (!show && h.isVisible()) {
                     h.setVisible(false, false);
                 }
                 return QVariant();
             },
             {}},
            {"GetOpenFilename", M::method,
             [](CDispatchObject& o, Args a) {
                 const QString dir = DispArgString(a, 0);
                 QString filter = DispArgString(a, 1);
                 const QString title = DispArgString(a, 2);
                 // An empty filter would leave the prompt without a file type, so all files are
                 // offered. The text is in pairs of label and pattern, separated by bars and ended
                 // by two.
                 if (filter.isEmpty())
                     filter = QStringLiteral("All Files (*.*)|*.*||");
                 const AppProxyHost& h = App(o).Host();
                 return QVariant(h.getOpenFilename ? h.getOpenFilename(dir, filter, title) : QString());
             },
             {}},
            {"OpenProjectFile", M::method,
             [](CDispatchObject& o, Args a) {
                 const QString path = DispArgString(a, 0);
                 // A missing file answers false before the waiting window is considered, so that
                 // answer comes even while a window waits.
                 if (path.isEmpty() || !QFileInfo::exists(path))
                     return QVariant(false);
                 RefuseWhileWaitingForAnswer(o);
                 const AppProxyHost& h = App(o).Host();
                 return QVariant(h.openProjectFile && h.openProjectFile(path));
             },
             {}},
            {"CloseProjectFile", M::method,
             [](CDispatchObject& o, Args) {
                 // Refused before anything is closed; once past this, the host's callback does the
                 // closing and the member has no value to return.
                 RefuseWhileWaitingForAnswer(o);
                 if (App(o).Host().closeAll)
                     App(o).Host().closeAll();
                 return QVariant();
             },
             {}},
            {"GetHwnd", M::method,
             [](CDispatchObject& o, Args) { return QVariant(qint32(App(o).Host().hwnd ? App(o).Host().hwnd() : 0)); }, {}},
            {"GetProcessID", M::method, [](CDispatchObject&, Args) { return QVariant(qint32(QCoreApplication::applicationPid())); }, {}},
            {"CloseWindows", M::method,
             [](CDispatchObject& o, Args) {
                 RefuseWhileWaitingForAnswer(o);
                 if (App(o).Host().closeWindows)
                     App(o).Host().closeWindows();
                 return QVariant();
             },
             {}},
            {"Version", M::property,
             [](CDispatchObject& o, Args) { return QVariant(App(o).Host().version ? App(o).Host().version() : QString()); }, {}},
            {"ClientHWnd", M::propertyRW,
             [](CDispatchObject& o, Args) { return QVariant(qint32(App(o).Host().clientHwnd ? App(o).Host().clientHwnd() : 0)); },
             [](CDispatchObject& o, Args, const QVariant& v) {
                 // The value is converted before the callback is looked for, so a value that is no
                 // integer is refused even when the host ignores the handle.
                 const qint32 value = DispArgLong({v}, 0);
                 if (App(o).Host().setClientHwnd)
                     App(o).Host().setClientHwnd(value);
             }},
        }};
    return t;
}

} // namespace

// ---------------------------------------------------------------- AppProxy

AppProxy::AppProxy(CAutomationObjects& objects, AppProxyHost host) : m_objects(objects), m_host(std::move(host))
{
    // The registry gets a pointer to the member, not to the constructor's argument, which was
    // moved from and ends with this call. With several proxies on one registry the latest one
    // provides the host.
    m_objects.m_host = &m_host;
    ZfxOleLockApp();
}

AppProxy::~AppProxy()
{
    // Cleared only when it is still this proxy's host. If A was made before B, destroying A leaves
    // B's host in place; destroying B clears it, and model calls then run without the waiting
    // check.
    if (m_objects.m_host == &m_host)
        m_objects.m_host = nullptr;
    // Balances the lock taken in the constructor, so each proxy holds the application for exactly
    // its own lifetime.
    ZfxOleUnlockApp();
}

std::vector<const DispTable*> AppProxy::GetDispatchTables() const
{
    return {&AppTable()};
}

bool& AppProxy::FirstShow()
{
    // One flag for the whole process: a second proxy does not get a first show again after the
    // window has been shown once.
    static bool first = true;
    return first;
}

// ---------------------------------------------------------------- registry

CAutomationObjects::CAutomationObjects()
{
    // One listener serves every registry alive.
    static const int listening = ListenElementGoing(&CAutomationObjects::OnElementDestroyed);
    (void)listening;
    // Added at the end, which is what makes the registry constructed last the current one.
    Registries().push_back(this);
}

CAutomationObjects::~CAutomationObjects()
{
    auto& all = Registries();
    // Taken out wherever it stands, because registries need not end in the reverse order of their
    // construction. The remaining last one becomes current.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

CAutomationObjects* CAutomationObjects::Current()
{
    return Registries().empty() ? nullptr : Registries().back();
}

// Reached through the one shared listener, so it visits each registry alive. The element is on its
// way out: only its address is compared, and nothing is called on it.
void CAutomationObjects::OnElementDestroyed(CMElement* element)
{
    // The objects go with their elements, each when it is destroyed.
    if (!element)
        return;
    for (CAutomationObjects* self : Registries()) {
        for (auto it = self->m_objects.begin(); it != self->m_objects.end();) {
            // The scan goes through all entries because one element can anchor several: an
            // analysis its own object and its RPM options, a model its own object and its
            // subsystem table.
            if (it->anchor == element) {
                // The object is marked before its entry is erased and is not deleted here, as a
                // client may still hold it. Forgetting the entry matters as well: a later element
                // at the same address must get a new object, not this ended one.
                static_cast<CAutoObject*>(it->object)->SetGone();
                // Erasing invalidates the iterator, so the loop goes on from the one that erase
                // returns and advances by itself only in the other branch.
                it = self->m_objects.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// The tag tells apart objects that stand for the same address: 0 the document, 1 an element, 2 the
// RPM options of an analysis, 3 a subsystem table. A new kind needs a tag of its own, or a lookup
// would return a wrapper of the wrong class.
CDispatchObject* CAutomationObjects::Remember(const void* key, int tag, CMElement* anchor, CDispatchObject* object)
{
    m_objects.insert(qMakePair(key, tag), Entry{object, anchor});
    // Sent after the insert, so a receiver that asks for the same object again finds this one and
    // does not make a second. Objects found in the map are not announced again.
    emit ObjectMade(object);
    return object;
}

CDispatchObject* CAutomationObjects::OfDocument(CVARNODoc* doc)
{
    if (!doc)
        return nullptr;
    auto it = m_objects.find(qMakePair(static_cast<const void*>(doc), 0));
    if (it != m_objects.end())
        return it->object;
    // The anchor is null, so the destruction listener passes this entry by; CAutoDoc::CheckAlive
    // decides instead whether the document is still the open one.
    return Remember(doc, 0, nullptr, new CAutoDoc(*this, {&DocTable()}, doc));
}

CDispatchObject* CAutomationObjects::OfElement(CMElement* element)
{
    if (!element)
        return nullptr;
    auto it = m_objects.find(qMakePair(static_cast<const void*>(element), 1));
    if (it != m_objects.end())
        return it->object;
    // The tables are chosen once, from the class the element has now, and stay with the object.
    // The element is both the key and the anchor.
    return Remember(element, 1, element, new CAutoElement(*this, TablesOf(element), element));
}

CDispatchObject* CAutomationObjects::OfRPMOptions(CAnalysisProject* project)
{
    if (!project)
        return nullptr;
    auto it = m_objects.find(qMakePair(static_cast<const void*>(project), 2));
    if (it != m_objects.end())
        return it->object;
    // The project is the anchor, as the options are reached through it and end with it.
    return Remember(project, 2, project, new CAutoRPMOptions(*this, {&RPMOptionsTable()}, project));
}

CDispatchObject* CAutomationObjects::OfSubsystemTable(CMElement* owner)
{
    std::function<CZuSubsystemTable*(CMElement*)> table;
    // Only models and data objects have a table to offer. Another owner gives null, and so does a
    // null owner, since both casts then fail. The function chosen matches the class just tested,
    // which makes its unchecked cast valid.
    if (dynamic_cast<CModelProject*>(owner))
        table = [](CMElement* e) { return static_cast<CModelProject*>(e)->GetSubsystemTable(); };
    else if (dynamic_cast<CZuData*>(owner))
        table = [](CMElement* e) { return static_cast<CZuData*>(e)->GetSubsystemTable(); };
    else
        return nullptr;
    auto it = m_objects.find(qMakePair(static_cast<const void*>(owner), 3));
    if (it != m_objects.end())
        return it->object;
    return Remember(owner, 3, owner, new CAutoSubsystemTable(*this, {&SubsystemTableTable()}, owner, std::move(table)));
}

// ---------------------------------------------------------------- exports

BOOL ExportAnalysisInputs(CAnalysisProject& project, const QString& path, double value, BOOL powers, int bandType,
                          double bandWidth)
{
    // Only the folder asked for is looked up, so at most one of the two pointers is set and the
    // writer can choose by testing energies alone. A project without that folder answers FALSE
    // before a file is made.
    CInputEnergyFolder* energies = powers ? nullptr : project.FindInputEnergyFolder();
    CInputPowerFolder* inputPowers = powers ? project.FindInputPowerFolder() : nullptr;
    if (!energies && !inputPowers)
        return FALSE;
    // The header of the program's own export, then the folder's blocks. A
    // folder that writes nothing (no results, or none at that value) leaves
    // no file: the file that was there stays as it was.
    // A file that cannot be made is access denied (thrown from the writer's
    // failure, with nothing left open); any later failure is the writer's.
    bool empty = false;
    // The export has three outcomes: TRUE when the file was written, FALSE when there was nothing
    // to write, and an exception when the file itself failed. The flag and the status together
    // tell the last two apart.
    const CoreStatus written = WriteFileWith(
        path,
        [&](CStdioFile& file) {
            file.WriteString(DatedTextHeader(QStringLiteral("Input Power Data"), path));
            file.WriteString(QStringLiteral("#Input Power Data\n"));
            const int blocks = energies ? energies->ExportText(file, value, bandType, bandWidth, FALSE, FALSE)
                                        : inputPowers->ExportText(file, value, bandType, bandWidth, FALSE);
            // Noted outside the writer because the plain failure returned next carries no reason.
            // Zero blocks means the header has nothing under it, and failing here keeps such a
            // file from replacing the old one.
            empty = !blocks;
            return blocks ? CoreStatus() : CoreStatus::Failed();
        },
        [&](const WriteFailure& failure) {
            // Only a failure to open becomes access denied. Failures at later steps go back as the
            // writer's own status and are thrown below with its text.
            if (failure.step == FileStep::Open)
                throw CFileException(CFileException::accessDenied, path,
                                     QStringLiteral("The file %1 cannot be created.").arg(path));
            return failure.own;
        });
    if (written.ok())
        return TRUE;
    // Both conditions are needed: the flag says that no block was written, and the id of 0 that no
    // other failure with a message took its place. Otherwise the client gets the exception with
    // the reason.
    if (empty && written.id() == 0)
        return FALSE;
    throw CFileException(CFileException::generic, path, written.Text());
}
