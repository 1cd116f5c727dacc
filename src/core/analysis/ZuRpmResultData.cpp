#include "core/analysis/ZuRpmResultData.h"

#include "core/analysis/KeyedResultList.h"
#include "core/analysis/HSEAResultData.h"
#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "platform/NumberText.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/Resources.h"

IMPLEMENT_SERIAL(CZuRpmResultData, CZuData, VERSIONABLE_SCHEMA | 15)

namespace {

constexpr int kKindExpVibration = 91;
constexpr int kKindExpSpl = 92;
constexpr int kKindLevelVibration = 104;
constexpr int kKindLevelSpl = 105;

// One block of the dump: the heading with the band centres, then a line per
// subsystem.
void WriteBlock(CStdioFile& file, double rpm, const char* what, const CZuVecFunc* f)
{
    if (!f)
        return;
    QString line = number_text::GridText(rpm) + QStringLiteral(" rpm:") + QString::fromLatin1(what);
    for (int i = 0; i < f->GetDataCount(); ++i)
        line += Sprintf(QStringLiteral("\t%g"), {f->DataIndex(i)});
    file.WriteString(line + QLatin1Char('\n'));
    for (int k = 0; k < f->GetSubsystemCount(); ++k) {
        line = Sprintf(QStringLiteral("%s"), {f->GetSubsystem(k)});
        for (int i = 0; i < f->GetDataCount(); ++i)
            line += Sprintf(QStringLiteral("\t%e"), {f->DataValue(i, k)});
        file.WriteString(line + QLatin1Char('\n'));
    }
}

} // namespace

CZuRpmMultiVecFunc* FindMultiVecFuncOfKinds(const CMElement* element, const QString& subsystem, int firstKind,
                                            int secondKind)
{
    if (!element)
        return nullptr;
    for (int kind : {firstKind, secondKind}) {
        CMElementList list;
        element->Find(kind, list, TRUE);
        for (CMElement* e : list) {
            auto* f = dynamic_cast<CZuRpmMultiVecFunc*>(e);
            if (f && f->GetSubsystemName() == subsystem)
                return f;
        }
    }
    return nullptr;
}

CZuRpmResultData::CZuRpmResultData() : CZuRpmResultData(nullptr, QString(), nullptr, -1, -1, 0.0, 0.0) {}

CZuRpmResultData::CZuRpmResultData(const CZuSubsystemTable* table, const QString& /*name*/, CMElement* parent,
                                   int kind, int bandType, double startFreq, double endFreq)
    : CZuData(QString(), parent, kind, bandType, startFreq, endFreq)
{
    SetName(Sprintf(QStringLiteral("Result #%d"), {GetSerialNumber()}));
    if (table)
        SetSubsystemTable(*table);
}

CZuRpmResultData::~CZuRpmResultData() = default;

int CZuRpmResultData::AddRpmResult(double rpm, CHSEAResultData* result)
{
    if (!result)
        return -1;
    result->SetOwner(this);
    m_entries.push_back({rpm, std::unique_ptr<CHSEAResultData>(result)});
    return GetRpmCount() - 1;
}

double CZuRpmResultData::GetRpm(int i) const
{
    return i >= 0 && i < GetRpmCount() ? m_entries[static_cast<std::size_t>(i)].rpm : 0.0;
}

CHSEAResultData* CZuRpmResultData::GetResultData(int i) const
{
    return i >= 0 && i < GetRpmCount() ? m_entries[static_cast<std::size_t>(i)].result.get() : nullptr;
}

int CZuRpmResultData::GetInputSubsystems(CZuSubsystemTable& table, BOOL removeWaveSign) const
{
    for (const Entry& entry : m_entries) {
        const CZuVecFunc* input = entry.result->GetInputPower(TRUE);
        if (!input)
            continue;
        for (int k = 0; k < input->GetSubsystemCount(); ++k) {
            for (int i = 0; i < input->GetDataCount(); ++i) {
                if (input->DataValue(i, k) > 0.0) {
                    QString name = input->GetSubsystem(k);
                    if (removeWaveSign)
                        CGfxUtil::RemoveWaveSign(name);
                    if (table.GetIndex(name) < 0)
                        table.Add(name);
                    break;
                }
            }
        }
    }
    return table.GetCount();
}

std::vector<double> CZuRpmResultData::BandCentres() const
{
    std::vector<double> freqs(static_cast<std::size_t>(GetFreqCount()));
    for (std::size_t i = 0; i < freqs.size(); ++i)
        freqs[i] = GetFreq(static_cast<int>(i));
    return freqs;
}

CZuRpmFunc* CZuRpmResultData::CreateVibrationLevelFunc(const QString& subsystem)
{
    if (subsystem.isEmpty())
        return nullptr;
    return CreateRpmFunc(subsystem, FormatResString(RpmResultIds::VibrationName, {subsystem}),
                         CHSEAResultData::kKindVibrationLevel);
}

CZuRpmFunc* CZuRpmResultData::CreateRpmFunc(const QString& subsystem, const QString& title, int kind)
{
    CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(title, kind, this, subsystem, BandCentres(), {});
    if (f)
        f->SetAxisMode(0);
    return f;
}

CZuRpmDpFunc* CZuRpmResultData::CreateDominantPathFunc(const QString& subsystem)
{
    if (subsystem.isEmpty())
        return nullptr;
    auto* f = new CZuRpmDpFunc(FormatResString(RpmResultIds::DominantPathName, {subsystem}), this, 55);
    f->SetSubsystemName(subsystem);
    return f;
}

CZuRpmPcFunc* CZuRpmResultData::CreatePowerContributionFunc(const QString& subsystem)
{
    if (subsystem.isEmpty())
        return nullptr;
    auto* f = new CZuRpmPcFunc(FormatResString(RpmResultIds::PowerContributionName, {subsystem}), this, 56);
    f->SetSubsystemName(subsystem);
    return f;
}

CZuRpmMultiVecFunc* CZuRpmResultData::CreateMultiVecFunc(const QString& subsystem, const QString& title, int kind)
{
    auto* f = new CZuRpmMultiVecFunc(title, this, kind);
    f->SetSubsystemName(subsystem);
    return f;
}

CZuRpmMultiVecFunc* CZuRpmResultData::FindComparisonFunc(const CMElement* element, const QString& subsystem)
{
    return FindMultiVecFuncOfKinds(element, subsystem, kKindExpVibration, kKindExpSpl);
}

CZuRpmMultiVecFunc* CZuRpmResultData::FindLevelComparisonFunc(const CMElement* element, const QString& subsystem)
{
    return FindMultiVecFuncOfKinds(element, subsystem, kKindLevelVibration, kKindLevelSpl);
}

int CZuRpmResultData::WriteData(CStdioFile* file, const QString&)
{
    if (!file)
        return FALSE;
    for (const Entry& entry : m_entries) {
        WriteBlock(*file, entry.rpm, "Input Power", entry.result->GetInputPower(FALSE));
        WriteBlock(*file, entry.rpm, "Modal Energy", entry.result->GetModalEnergy(FALSE));
        file->WriteString(QStringLiteral("\n\n"));
    }
    return TRUE;
}

void CZuRpmResultData::Serialize(CArchive& ar)
{
    SerializeKeyedResults<CHSEAResultData, CZuRpmPcFunc>(
        *this, ar, m_entries, &Entry::rpm,
        [this](CArchive& in) { return ReadOwnedElement(in, RUNTIME_CLASS(CHSEAResultData)); }, kSchema, kOldestSchema,
        QStringLiteral("RPM result data"));
}
