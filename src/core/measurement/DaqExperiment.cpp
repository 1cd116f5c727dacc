#include "core/measurement/DaqExperiment.h"

#include "core/channels/TlxConfig.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/elements/ResultRemade.h"
#include "core/elements/ZfxOle.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/channels/Sensor.h"
#include "core/projectbase/BaseProject.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/Resources.h"

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CDAQExperiment, CMElement, VERSIONABLE_SCHEMA | CDAQExperiment::kSchema)

using namespace MeasurementIds;

CDAQExperiment::CDAQExperiment() : m_pExpInfo(std::make_unique<CExpInfo>())
{
    ZfxOleLockApp();
}

CDAQExperiment::CDAQExperiment(const QString& name, CMElement* owner, int kind)
    : CMElement(name, owner, kind), m_pExpInfo(std::make_unique<CExpInfo>())
{
    ZfxOleLockApp();
}

CDAQExperiment::~CDAQExperiment()
{
    ZfxOleUnlockApp();
}

void CDAQExperiment::UpdateElementName()
{
    SetName(Sprintf(QStringLiteral("%02d"), {m_nNumber}));
}

QString CDAQExperiment::GetFirstSubsystemName() const
{
    return m_pExpInfo ? m_pExpInfo->GetSubsystemName(0) : QString();
}

QString CDAQExperiment::GetSecondSubsystemName() const
{
    return m_pExpInfo ? m_pExpInfo->GetSubsystemName(1) : QString();
}

int CDAQExperiment::FindSubsystemIndex(const QString& name) const
{
    if (name == GetFirstSubsystemName())
        return 0;
    if (name == GetSecondSubsystemName())
        return 1;
    return -1;
}

CTlxOmraChMgr* CDAQExperiment::GetChannelManager() const
{
    return m_pExpInfo ? m_pExpInfo->GetChMgr() : nullptr;
}

void CDAQExperiment::SetLocalPointInfo(const CCalcOptions* options)
{
    if (options && options != &m_calcOptions)
        m_calcOptions = *options;
    CSubsystemLPInfoList* list = m_calcOptions.GetSubsystemLPInfoList();
    list->RemoveAll();
    for (int slot = 0; slot < 2; ++slot) {
        CSubsystemLPInfo entry;
        entry.SetName(m_pExpInfo->GetSubsystemName(slot));
        const CSensorGroup* group = m_pExpInfo->GetSensorGroup(slot);
        entry.SetLPCount(group ? group->GetMemberCount() : 0);
        entry.SetAllLPFlags();
        list->Add(entry);
    }
}

CBaseProject* CDAQExperiment::GetDaqBaseProject() const
{
    return GetOwner() ? dynamic_cast<CBaseProject*>(GetOwner()->GetOwner()) : nullptr;
}


std::optional<QString> MeasuredSubsystemOf(const CMElement& result)
{
    if (const auto* rpm = dynamic_cast<const CZuRpmFunc*>(&result))
        return rpm->GetSubsystemName();
    if (const auto* vectors = dynamic_cast<const CMultiVectorFunction*>(&result))
        return vectors->GetSubsystemName();
    if (const auto* rows = dynamic_cast<const CZuRpmMultiVecFunc*>(&result))
        return rows->GetSubsystemName();
    return std::nullopt;
}

namespace {
// What a calculated result is known by: its kind and its subsystem (the
// count per RPM step is one per experiment), never its name, which is
// written in the language shown when it was made. A band function is one
// of its subsystem whatever kind it carries. A new kind of result that a
// calculation makes needs its case here: StoreResults reports a result
// without a key and does not store it.
struct ResultKey {
    int kind = ElementKind::None;
    QString subsystem;
    bool operator==(const ResultKey& other) const { return kind == other.kind && subsystem == other.subsystem; }
};

std::optional<ResultKey> KeyOf(const CMElement& result)
{
    const std::optional<QString> subsystem = MeasuredSubsystemOf(result);
    if (dynamic_cast<const CZuRpmFunc*>(&result))
        return ResultKey{ElementKind::BandResponse, *subsystem};
    switch (result.GetKind()) {
    case ElementKind::LocalPointBandResponse:
    case ElementKind::LocalPointOrderResponse:
        // One vector function per RPM (or order) in an RPM selector, or a
        // single vector function.
        if (dynamic_cast<const CZuRpmMultiVecFunc*>(&result) || dynamic_cast<const CMultiVectorFunction*>(&result))
            return ResultKey{result.GetKind(), *subsystem};
        return std::nullopt;
    case ElementKind::OrderResponse:
        if (dynamic_cast<const CMultiVectorFunction*>(&result))
            return ResultKey{result.GetKind(), *subsystem};
        return std::nullopt;
    case ElementKind::CountPerRpmStep:
        return ResultKey{result.GetKind(), QString()};
    default:
        return std::nullopt;
    }
}

bool IsOrderKind(int kind)
{
    return kind == ElementKind::OrderResponse || kind == ElementKind::LocalPointOrderResponse ||
           kind == ElementKind::CountPerRpmStep;
}

// Whether a result made again holds what the one held holds: the same
// class, the same bytes but for its name, which is written in the language
// shown when it was made (the held one keeps its own).
bool MadeAlike(const CMElement& held, const CMElement& made)
{
    if (held.GetRuntimeClass() != made.GetRuntimeClass())
        return false;
    const QByteArray bytes = held.StoredBytes();
    if (bytes.isEmpty())
        return false;
    if (held.GetName() == made.GetName())
        return bytes == made.StoredBytes();
    const std::unique_ptr<CMElement> renamed(made.Duplicate());
    if (!renamed)
        return false;
    renamed->SetName(held.GetName());
    return bytes == renamed->StoredBytes();
}

// Whether an average was made from a result: an RPM average from the band
// functions of its subsystem, an order average from the order functions of
// its subsystem. An average of another form may be made from any.
bool AverageMadeFrom(const CMElement& average, const CMElement& result)
{
    if (const auto* rpm = dynamic_cast<const CZuRpmFunc*>(&average)) {
        const auto* f = dynamic_cast<const CZuRpmFunc*>(&result);
        return f && f->GetSubsystemName() == rpm->GetSubsystemName();
    }
    if (const auto* orders = dynamic_cast<const CZuOTFunc*>(&average)) {
        const auto* f = dynamic_cast<const CMultiVectorFunction*>(&result);
        return f && f->GetSubsystemName() == orders->GetSubsystemName();
    }
    return true;
}

bool AverageMadeFromAny(const CMElement& average, const std::vector<const CMElement*>& results)
{
    return std::any_of(results.begin(), results.end(),
                       [&average](const CMElement* r) { return r && AverageMadeFrom(average, *r); });
}

CDAQExperiment::UnknownResultReport& UnknownResultReportInstalled()
{
    static CDAQExperiment::UnknownResultReport report;
    return report;
}

void ReportUnknownResult(const CMElement& result)
{
    if (const auto& report = UnknownResultReportInstalled()) {
        report(result);
        return;
    }
    const CRuntimeClass* runtime = result.GetRuntimeClass();
    qWarning("A calculated result of kind %d (%s, \"%s\") has no key among an experiment's results and was not stored",
             result.GetKind(), runtime ? runtime->m_lpszClassName : "?", qPrintable(result.GetName()));
}
} // namespace

CDAQExperiment::UnknownResultReport CDAQExperiment::SetUnknownResultReport(UnknownResultReport report)
{
    return std::exchange(UnknownResultReportInstalled(), std::move(report));
}

CMElement* CDAQExperiment::FindResultToReplace(const CMElement& result) const
{
    if (!TakesResult(result))
        return nullptr;
    const std::optional<ResultKey> key = KeyOf(result);
    for (int i = 0; i < GetChildCount(); ++i) {
        CMElement* held = GetChild(i);
        if (held && held != &result && TakesResult(*held) && KeyOf(*held) == key)
            return held;
    }
    return nullptr;
}

bool CDAQExperiment::TakesResult(const CMElement& result) const
{
    const std::optional<ResultKey> key = KeyOf(result);
    if (!key)
        return false;
    if (key->kind == ElementKind::CountPerRpmStep)
        return true;
    return key->subsystem == GetFirstSubsystemName() || key->subsystem == GetSecondSubsystemName();
}

void CDAQExperiment::DropAverages(const std::vector<const CMElement*>& changed)
{
    // The averages of its group and of its DAQ project made from a result
    // that changed go, and what shows them is told why. An average of
    // another subsystem or of other results stays, and so does one made
    // while this experiment was not checked: it holds none of its results.
    if (changed.empty())
        return;
    if (auto* group = dynamic_cast<CVARNOExp*>(GetOwner()); group && group->AverageMadeFromExperiment(this) &&
                                                             AverageMadeFromAny(*group->GetAveragedResult(), changed)) {
        AnnounceResultRemade(group->GetAveragedResult(), nullptr, ResultGoneReason::AveragedResultsRemade);
        group->SetAveragedResult(nullptr);
    }
    if (auto* daq = dynamic_cast<CDaqProject*>(GetDaqBaseProject());
        daq && daq->AverageMadeFromExperiment(this) && AverageMadeFromAny(*daq->GetAveragedResult(), changed)) {
        AnnounceResultRemade(daq->GetAveragedResult(), nullptr, ResultGoneReason::AveragedResultsRemade);
        daq->SetAveragedResult(nullptr);
    }
}

int CDAQExperiment::StoreResults(const CMElementList& results)
{
    CBaseProject* daq = GetDaqBaseProject();
    std::vector<const CMElement*> changed;
    for (CMElement* result : results) {
        if (!result)
            continue;
        if (!KeyOf(*result)) {
            ReportUnknownResult(*result);
            continue;
        }
        if (!TakesResult(*result))
            continue;
        CMElement* old = FindResultToReplace(*result);
        // A result made again with the same values stays as it is: nothing
        // changed, and the windows showing it stay open.
        if (old && MadeAlike(*old, *result))
            continue;
        CMElement* copy = result->Duplicate(this);
        if (!copy)
            continue;
        // A result made again keeps the name of the one it replaces (the
        // language shown when it was first made, or the user's own name):
        // what looks it up by name still finds it.
        if (old)
            copy->SetName(old->GetName());
        // The new result takes the place of the old one among the children,
        // and the tree shows it there; what shows the old one is told while
        // both are whole, then the old one goes from the tree and the list.
        // The project window hears of every change of the list in the order
        // it happens.
        if (daq)
            daq->AddElement(this, copy, old ? GetChildIndex(old) : -1);
        else
            InsertChild(old ? GetChildIndex(old) : -1, copy);
        if (old) {
            changed.push_back(old);
            // Averages are judged while the old result is whole.
            DropAverages(changed);
            changed.clear();
            AnnounceResultRemade(old, copy);
            if (daq)
                daq->DeleteElement(old);
            else
                DeleteChild(old, TRUE);
        } else {
            changed.push_back(copy);
        }
    }
    DropAverages(changed);
    return results.GetSize();
}

int CDAQExperiment::ReplaceResults(const CMElementList& results)
{
    // A calculated result held that this calculation did not make again
    // goes when what it was made from changed: when this calculation makes
    // results of its kind (it would have made it again had the settings
    // still given it: another order list, a subsystem without data), or,
    // for the kinds it does not make (orders, with order tracking off),
    // when the run is read otherwise now (a result made again with other
    // values: another pulse count, a data set deleted, another window) or
    // the orders asked for are others. A recalculation of the data and
    // settings as they were changes nothing.
    std::vector<const CMElement*> taken;
    for (const CMElement* result : results)
        if (result && TakesResult(*result))
            taken.push_back(result);
    std::vector<int> madeKinds;
    bool runReadOtherwise = false;
    for (const CMElement* result : taken) {
        madeKinds.push_back(KeyOf(*result)->kind);
        if (const CMElement* old = FindResultToReplace(*result); old && !MadeAlike(*old, *result))
            runReadOtherwise = true;
    }
    auto made = [&madeKinds](int kind) { return std::find(madeKinds.begin(), madeKinds.end(), kind) != madeKinds.end(); };
    auto madeAgain = [&taken](const ResultKey& key) {
        return std::any_of(taken.begin(), taken.end(), [&key](const CMElement* r) { return KeyOf(*r) == key; });
    };
    std::vector<CMElement*> notMade;
    bool otherOrders = false;
    for (int i = 0; i < GetChildCount(); ++i) {
        CMElement* held = GetChild(i);
        if (!held || !TakesResult(*held))
            continue;
        const ResultKey key = *KeyOf(*held);
        if (madeAgain(key))
            continue;
        notMade.push_back(held);
        if (made(key.kind))
            runReadOtherwise = true;
        if (const auto* orders = dynamic_cast<const COTMultiVecFunc*>(held);
            orders && IsOrderKind(key.kind) && orders->GetOrderList() != *m_calcOptions.GetOrderList())
            otherOrders = true;
    }
    std::vector<CMElement*> stale;
    for (CMElement* held : notMade) {
        const int kind = KeyOf(*held)->kind;
        if (made(kind) || runReadOtherwise || (otherOrders && IsOrderKind(kind)))
            stale.push_back(held);
    }
    RemoveResults(stale);
    return StoreResults(results);
}

int CDAQExperiment::RemoveCalculatedResults()
{
    std::vector<CMElement*> held;
    for (int i = 0; i < GetChildCount(); ++i)
        if (CMElement* child = GetChild(i); child && TakesResult(*child))
            held.push_back(child);
    RemoveResults(held);
    return static_cast<int>(held.size());
}

void CDAQExperiment::RemoveResults(const std::vector<CMElement*>& results)
{
    DropAverages(std::vector<const CMElement*>(results.begin(), results.end()));
    CBaseProject* daq = GetDaqBaseProject();
    for (CMElement* result : results) {
        AnnounceResultRemade(result, nullptr);
        if (daq)
            daq->DeleteElement(result);
        else
            DeleteChild(result, TRUE);
    }
}

CZuRpmFunc* CDAQExperiment::FindRpmFunc(const QString& name) const
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* f = dynamic_cast<CZuRpmFunc*>(GetChild(i)); f && f->GetSubsystemName() == name)
            return f;
    return nullptr;
}

CMElement* CDAQExperiment::FindResult(const QString& name, int kind) const
{
    for (int i = 0; i < GetChildCount(); ++i) {
        CMElement* c = GetChild(i);
        if (c->GetKind() == kind && MeasuredSubsystemOf(*c) == name)
            return c;
    }
    return nullptr;
}

CMultiVectorFunction* CDAQExperiment::FindMultiVectorFunction(const QString& name) const
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* f = dynamic_cast<CMultiVectorFunction*>(GetChild(i)); f && f->GetSubsystemName() == name)
            return f;
    return nullptr;
}

void CDAQExperiment::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CMElement::Serialize(ar);
        ar << static_cast<std::int32_t>(m_nCheck) << static_cast<std::int32_t>(m_nNumber) << m_strName;
        ar.WriteObject(m_pExpInfo.get());
        ar.WriteObject(&m_calcOptions);
        ar << static_cast<std::int32_t>(m_nProjectNumber);
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    if (schema != 0xFFFFFFFFu && schema < 5)
        ar.Fail(CArchiveException::badSchema, QStringLiteral("A DAQ experiment is too old"));
    CMElement::Serialize(ar);
    std::int32_t check = 0, number = 0, projectNumber = 0;
    ar >> check >> number >> m_strName;
    m_nCheck = check;
    m_nNumber = number;
    std::unique_ptr<CExpInfo> info = ar.ReadOwned<CExpInfo>();
    if (!info)
        ar.Fail(CArchiveException::badIndex, QStringLiteral("A DAQ experiment lacks its record"));
    m_pExpInfo = std::move(info);
    std::unique_ptr<CCalcOptions> options = ar.ReadOwned<CCalcOptions>();
    if (!options)
        ar.Fail(CArchiveException::badIndex, QStringLiteral("A DAQ experiment lacks its options"));
    m_calcOptions = *options;
    ar.Release(std::move(options));
    ar >> projectNumber;
    m_nProjectNumber = projectNumber;
}
