#include "core/measurement/DaqExperiment.h"

#include "core/channels/TlxConfig.h"
#include "core/results/MultiVectorFunction.h"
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

#include <QBuffer>
#include <QByteArray>
#include <vector>

IMPLEMENT_SERIAL(CDAQExperiment, CMElement, VERSIONABLE_SCHEMA | CDAQExperiment::kSchema)

using namespace MeasurementIds;

namespace {
} // namespace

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

namespace {
// The bytes a save writes of a result; empty when it cannot be written.
QByteArray StoredResultBytes(const CMElement& result)
{
    const UINT messageID = CMElement::sm_messageID;
    CMElement::sm_messageID = 0;
    QByteArray bytes;
    try {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        CArchive ar(&out, CArchive::store);
        ar.WriteObject(&result);
        ar.Close();
    } catch (...) {
        bytes.clear();
    }
    CMElement::sm_messageID = messageID;
    return bytes;
}
} // namespace

CMElement* CDAQExperiment::FindResultToReplace(const CMElement& result) const
{
    const QString first = GetFirstSubsystemName();
    const QString second = GetSecondSubsystemName();
    if (const auto* rpm = dynamic_cast<const CZuRpmFunc*>(&result)) {
        const QString data = rpm->GetSubsystemName();
        if (data != first && data != second)
            return nullptr;
        CMElement* old = FindOneChild(result.GetName());
        return old ? old : FindOneChild(data);
    }
    if (result.GetKind() == ElementKind::LocalPointBandResponse ||
        result.GetKind() == ElementKind::LocalPointOrderResponse) {
        // The local-point results: one vector function per RPM (or order)
        // in an RPM selector, or a single vector function.
        const auto* mv = dynamic_cast<const CMultiVectorFunction*>(&result);
        const auto* sel = dynamic_cast<const CZuRpmMultiVecFunc*>(&result);
        const QString name = mv ? mv->GetSubsystemName() : sel ? sel->GetSubsystemName() : QString();
        if ((!mv && !sel) || (name != first && name != second))
            return nullptr;
        return FindOneChild(result.GetName());
    }
    if (result.GetKind() == ElementKind::OrderResponse) {
        if (result.GetName() != FormatResString(OrderDataName, {second}) &&
            result.GetName() != FormatResString(OrderDataName, {first}))
            return nullptr;
        return FindOneChild(result.GetName());
    }
    if (result.GetKind() == ElementKind::CountPerRpmStep) {
        if (result.GetName() != ResString(RpmCountName))
            return nullptr;
        return FindOneChild(result.GetName());
    }
    return nullptr;
}

bool CDAQExperiment::TakesResult(const CMElement& result) const
{
    const QString first = GetFirstSubsystemName();
    const QString second = GetSecondSubsystemName();
    if (const auto* rpm = dynamic_cast<const CZuRpmFunc*>(&result))
        return rpm->GetSubsystemName() == first || rpm->GetSubsystemName() == second;
    switch (result.GetKind()) {
    case ElementKind::LocalPointBandResponse:
    case ElementKind::LocalPointOrderResponse: {
        const auto* mv = dynamic_cast<const CMultiVectorFunction*>(&result);
        const auto* sel = dynamic_cast<const CZuRpmMultiVecFunc*>(&result);
        const QString name = mv ? mv->GetSubsystemName() : sel ? sel->GetSubsystemName() : QString();
        return (mv || sel) && (name == first || name == second);
    }
    case ElementKind::OrderResponse:
        return result.GetName() == FormatResString(OrderDataName, {second}) ||
               result.GetName() == FormatResString(OrderDataName, {first});
    case ElementKind::CountPerRpmStep:
        return result.GetName() == ResString(RpmCountName);
    default:
        return false;
    }
}

void CDAQExperiment::DropAverages()
{
    // The averages of its group and of its DAQ project were made from the
    // results that changed: they go, and what shows them is told why.
    if (auto* group = dynamic_cast<CVARNOExp*>(GetOwner()); group && group->GetAveragedResult()) {
        AnnounceResultRemade(group->GetAveragedResult(), nullptr);
        group->SetAveragedResult(nullptr);
    }
    if (auto* daq = dynamic_cast<CDaqProject*>(GetDaqBaseProject()); daq && daq->GetAveragedResult()) {
        AnnounceResultRemade(daq->GetAveragedResult(), nullptr);
        daq->SetAveragedResult(nullptr);
    }
}

int CDAQExperiment::StoreResults(const CMElementList& results)
{
    CBaseProject* daq = GetDaqBaseProject();
    bool changed = false;
    for (CMElement* result : results) {
        if (!result || !TakesResult(*result))
            continue;
        CMElement* old = FindResultToReplace(*result);
        // A result made again with the same values stays as it is: nothing
        // changed, and the windows showing it stay open.
        if (old && old->GetRuntimeClass() == result->GetRuntimeClass()) {
            const QByteArray now = StoredResultBytes(*result);
            if (!now.isEmpty() && now == StoredResultBytes(*old))
                continue;
        }
        CMElement* copy = result->Duplicate(this);
        if (!copy)
            continue;
        changed = true;
        // The new result takes the place of the old one among the children;
        // what shows the old one is told before it goes.
        PutChildAt(old ? GetChildIndex(old) : -1, copy);
        if (old) {
            AnnounceResultRemade(old, copy);
            if (daq)
                daq->RemoveElementFromTree(old);
            DeleteChild(old, TRUE);
        }
        if (daq)
            daq->AddElementToTree(copy);
    }
    if (changed)
        DropAverages();
    return results.GetSize();
}

void CDAQExperiment::PutChildAt(int index, CMElement* child)
{
    if (index < 0 || index >= GetChildCount()) {
        AddChild(child);
        return;
    }
    std::vector<CMElement*> children;
    for (int i = 0; i < GetChildCount(); ++i)
        children.push_back(GetChild(i));
    children.insert(children.begin() + index, child);
    // The list is laid out anew; no child goes.
    RemoveAll(FALSE);
    for (CMElement* c : children)
        AddChild(c);
}

int CDAQExperiment::ReplaceResults(const CMElementList& results)
{
    // The results of an earlier calculation that this one did not make
    // again (orders calculated then and not now) were made from data that
    // are no longer read so: they go.
    std::vector<CMElement*> stale;
    for (int i = 0; i < GetChildCount(); ++i) {
        CMElement* held = GetChild(i);
        if (!held || !TakesResult(*held))
            continue;
        bool madeAgain = false;
        for (CMElement* result : results)
            if (result && TakesResult(*result) && result->GetName() == held->GetName() &&
                result->GetKind() == held->GetKind())
                madeAgain = true;
        if (!madeAgain)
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
    if (!results.empty())
        DropAverages();
    CBaseProject* daq = GetDaqBaseProject();
    for (CMElement* result : results) {
        AnnounceResultRemade(result, nullptr);
        if (daq)
            daq->RemoveElementFromTree(result);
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
        if (c->GetKind() != kind)
            continue;
        if (auto* mv = dynamic_cast<CMultiVectorFunction*>(c); mv && mv->GetSubsystemName() == name)
            return c;
        if (auto* f = dynamic_cast<CZuRpmFunc*>(c); f && f->GetSubsystemName() == name)
            return c;
        if (auto* f = dynamic_cast<CZuRpmMultiVecFunc*>(c); f && f->GetSubsystemName() == name)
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
