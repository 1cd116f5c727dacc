/*
 * Keeps a list of orders, each with the RPM result data set it owns, and answers lookups by index,
 * order or pointer. Entries stay in the order they were added; they are neither sorted nor checked
 * for duplicates. The Create methods make empty order-tracking functions under this object,
 * labelled with the subsystem and the project's gear factor. Text output and input subsystem lists
 * are gathered by asking each order's result in turn.
 */
#include "core/analysis/ZuOTResultData.h"

#include "core/analysis/KeyedResultList.h"
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/HSEAResultData.h"
#include "core/analysis/ZuRpmResultData.h"
#include "core/bands/OctaveManager.h"
#include "platform/NumberText.h"
#include "core/elements/StdioFile.h"
#include "core/results/ZuOTFunc.h"
#include "core/results/ZuOTSelFuncs.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Archive.h"
#include "platform/Format.h"
#include "platform/Resources.h"

// VERSIONABLE_SCHEMA lets the archive hand over objects stored under another schema number, so
// Serialize has to deal with the version itself.
IMPLEMENT_SERIAL(CZuOTResultData, CZuData, VERSIONABLE_SCHEMA | 15)

CZuOTResultData::CZuOTResultData() : CZuOTResultData(nullptr, QString(), nullptr, -1, -1, 0.0, 0.0) {}

CZuOTResultData::CZuOTResultData(const CZuSubsystemTable* table, const QString& /*name*/, CMElement* parent, int kind,
                                 int bandType, double startFreq, double endFreq)
    : CZuData(QString(), parent, kind, bandType, startFreq, endFreq)
{
    // The name argument is ignored. The title needs the serial number, which is available only
    // once the base class is constructed.
    SetName(Sprintf(QStringLiteral("Result #%d"), {GetSerialNumber()}));
    if (table)
        SetSubsystemTable(*table);
}

CZuOTResultData::~CZuOTResultData() = default;

int CZuOTResultData::AddOrderResult(double order, CZuRpmResultData* result)
{
    if (!result)
        return -1;
    // The list takes ownership and the result's owner is changed to match; the solver, for
    // example, creates its results with the project as parent. An order already present is added
    // again, and null returns -1.
    result->SetOwner(this);
    m_entries.push_back({order, std::unique_ptr<CZuRpmResultData>(result)});
    return GetOrderCount() - 1;
}

void CZuOTResultData::RemoveOrder(double order)
{
    // Walks backwards so that erasing does not shift entries still to be visited. Erasing also
    // deletes the RPM result, and all entries with exactly this order go.
    for (int i = GetOrderCount() - 1; i >= 0; --i) {
        if (m_entries[static_cast<std::size_t>(i)].order == order)
            m_entries.erase(m_entries.begin() + i);
    }
}

// The matching result is deleted, so the caller's pointer is invalid afterwards.
void CZuOTResultData::RemoveResult(const CZuRpmResultData* result)
{
    for (int i = GetOrderCount() - 1; i >= 0; --i) {
        if (m_entries[static_cast<std::size_t>(i)].result.get() == result)
            m_entries.erase(m_entries.begin() + i);
    }
}

double CZuOTResultData::GetOrder(int i) const
{
    // An index out of range gives 0.0, which cannot be told apart from a stored order of 0.
    return i >= 0 && i < GetOrderCount() ? m_entries[static_cast<std::size_t>(i)].order : 0.0;
}

CZuRpmResultData* CZuOTResultData::GetResultData(int i) const
{
    return i >= 0 && i < GetOrderCount() ? m_entries[static_cast<std::size_t>(i)].result.get() : nullptr;
}

int CZuOTResultData::GetOrderIndex(double order) const
{
    for (int i = 0; i < GetOrderCount(); ++i) {
        // Exact comparison: an order computed as 0.1 + 0.2 does not find one stored as 0.3. With
        // duplicates the first entry wins.
        if (m_entries[static_cast<std::size_t>(i)].order == order)
            return i;
    }
    return -1;
}

CZuRpmResultData* CZuOTResultData::FindResultData(double order) const
{
    // An unknown order gives index -1, which the range check in GetResultData turns into null.
    return GetResultData(GetOrderIndex(order));
}

int CZuOTResultData::GetResultIndex(const CZuRpmResultData* result) const
{
    for (int i = 0; i < GetOrderCount(); ++i) {
        if (m_entries[static_cast<std::size_t>(i)].result.get() == result)
            return i;
    }
    return -1;
}

// Adds to the table without clearing it, so names already there are kept and counted. From an
// empty table, orders with inputs A, B and B, C give A, B, C and return 3.
int CZuOTResultData::GetInputSubsystems(CZuSubsystemTable& table, BOOL removeWaveSign) const
{
    for (const Entry& entry : m_entries) {
        CZuSubsystemTable found;
        entry.result->GetInputSubsystems(found, removeWaveSign);
        for (int k = 0; k < found.GetCount(); ++k) {
            if (table.GetIndex(found[k]) < 0)
                table.Add(found[k]);
        }
    }
    return table.GetCount();
}

float CZuOTResultData::GearFactor() const
{
    // The search starts at the owner, so a result outside a project gets a factor of 0.
    const CAnalysisProject* project = CAnalysisProject::FindOwningProject(GetOwner());
    return project ? project->GetGearFactor() : 0.0f;
}

// Sets up only title, subsystem and gear factor; no levels are calculated here. The factor is read
// at creation, and an empty subsystem name gives null. The other Create methods follow the same
// steps with their own class and data kind.
CZuOTFunc* CZuOTResultData::CreateVibrationLevelFunc(const QString& subsystem)
{
    if (subsystem.isEmpty())
        return nullptr;
    auto* f = new CZuOTFunc(FormatResString(RpmResultIds::VibrationName, {subsystem}), this,
                            CHSEAResultData::kKindVibrationLevel);
    f->SetSubsystemName(subsystem);
    f->SetGearFactor(GearFactor());
    return f;
}

CZuOTFunc* CZuOTResultData::CreateSplFunc(const QString& subsystem)
{
    if (subsystem.isEmpty())
        return nullptr;
    auto* f = new CZuOTFunc(FormatResString(RpmResultIds::SplName, {subsystem}), this, CHSEAResultData::kKindSpl);
    f->SetSubsystemName(subsystem);
    f->SetGearFactor(GearFactor());
    return f;
}

CZuOTDpFunc* CZuOTResultData::CreateDominantPathFunc(const QString& subsystem)
{
    if (subsystem.isEmpty())
        return nullptr;
    auto* f = new CZuOTDpFunc(FormatResString(RpmResultIds::DominantPathName, {subsystem}), this, CZuOTDpFunc::kKind);
    f->SetSubsystemName(subsystem);
    f->SetGearFactor(GearFactor());
    return f;
}

CZuOTPcFunc* CZuOTResultData::CreatePowerContributionFunc(const QString& subsystem)
{
    if (subsystem.isEmpty())
        return nullptr;
    auto* f = new CZuOTPcFunc(FormatResString(RpmResultIds::PowerContributionName, {subsystem}), this,
                              CZuOTPcFunc::kKind);
    f->SetSubsystemName(subsystem);
    f->SetGearFactor(GearFactor());
    return f;
}

CZuRpmMultiVecFunc* CZuOTResultData::FindComparisonFunc(const QString& subsystem) const
{
    return CZuRpmResultData::FindComparisonFunc(this, subsystem);
}

CZuRpmMultiVecFunc* CZuOTResultData::FindLevelComparisonFunc(const QString& subsystem) const
{
    return CZuRpmResultData::FindLevelComparisonFunc(this, subsystem);
}

int CZuOTResultData::WriteData(CStdioFile* file, const QString& option)
{
    if (!file)
        return FALSE;
    // Without orders nothing is written, yet the call still returns TRUE.
    for (const Entry& entry : m_entries) {
        file->WriteString(QStringLiteral("===== Order# ") + number_text::DoubleText(entry.order) + QStringLiteral(" =====\n\n"));
        entry.result->WriteData(file, option);
    }
    return TRUE;
}

void CZuOTResultData::Serialize(CArchive& ar)
{
    // The shared routine is given the member that holds the key and a reader that accepts a
    // CZuRpmResultData for each entry.
    SerializeKeyedResults<CZuRpmResultData, CZuOTPcFunc>(
        *this, ar, m_entries, &Entry::order,
        [this](CArchive& in) { return ReadOwnedElement(in, RUNTIME_CLASS(CZuRpmResultData)); }, kSchema, kOldestSchema,
        QStringLiteral("Order-tracking result data"));
}
