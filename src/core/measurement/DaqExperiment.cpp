#include "core/measurement/DaqExperiment.h"

#include "core/channels/TlxConfig.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "core/elements/ZfxOle.h"
#include "core/measurement/ExpInfo.h"
#include "core/channels/Sensor.h"
#include "core/projectbase/BaseProject.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/Resources.h"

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

int CDAQExperiment::StoreResults(const CMElementList& results)
{
    const QString first = GetFirstSubsystemName();
    const QString second = GetSecondSubsystemName();
    CBaseProject* daq = GetDaqBaseProject();
    for (CMElement* result : results) {
        if (!result)
            continue;
        CMElement* old = nullptr;
        if (auto* rpm = dynamic_cast<CZuRpmFunc*>(result)) {
            const QString data = rpm->GetSubsystemName();
            if (data != first && data != second)
                continue;
            old = FindOneChild(result->GetName());
            if (!old)
                old = FindOneChild(data);
        } else if (result->GetKind() == ElementKind::LocalPointBandResponse ||
                   result->GetKind() == ElementKind::LocalPointOrderResponse) {
            // The local-point results: one vector function per RPM (or order)
            // in an RPM selector, or a single vector function.
            auto* mv = dynamic_cast<CMultiVectorFunction*>(result);
            auto* sel = dynamic_cast<CZuRpmMultiVecFunc*>(result);
            const QString name = mv ? mv->GetSubsystemName() : sel ? sel->GetSubsystemName() : QString();
            if ((!mv && !sel) || (name != first && name != second))
                continue;
            old = FindOneChild(result->GetName());
        } else if (result->GetKind() == ElementKind::OrderResponse) {
            if (result->GetName() != FormatResString(OrderDataName, {second}) &&
                result->GetName() != FormatResString(OrderDataName, {first}))
                continue;
            old = FindOneChild(result->GetName());
        } else if (result->GetKind() == ElementKind::CountPerRpmStep) {
            if (result->GetName() != ResString(RpmCountName))
                continue;
            old = FindOneChild(result->GetName());
        } else {
            continue;
        }
        CMElement* copy = result->Duplicate(this);
        if (!copy)
            continue;
        if (old) {
            if (daq)
                daq->RemoveElementFromTree(old);
            DeleteChild(old, TRUE);
        }
        AddChild(copy);
        if (daq)
            daq->AddElementToTree(copy);
    }
    return results.GetSize();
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
