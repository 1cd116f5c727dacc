/*
 * Keeps the coupling loss factors of subsystem pairs in a tree of elements and finds, creates,
 * exports and reloads them. Both ExtractGlobalClf forms and GetOrCreateGlobalClf go through
 * FindGlobalClf, which picks a group with FindGroup and leaves the match of the pair to
 * FindPairClf. Created and imported functions take their band count and centre frequencies from
 * the band type and range stored in the container, so those three values must be in place first.
 * In the text form the order of the blocks decides which group a function belongs to.
 */
#include "core/model/GClfData.h"

#include "core/bands/GfxUtil.h"
#include "core/bands/OctaveManager.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuData.h"
#include "core/elements/ZuFunc.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Resources.h"

#include <algorithm>

IMPLEMENT_SERIAL(CGClfGroup, CMElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGClfData, CMElement, VERSIONABLE_SCHEMA | 2)

const char* const CGClfData::kCommonGroupName = "Common Global CLFs";

CGClfGroup::CGClfGroup()
{
    SetKind(kKind);
}

CGClfGroup::CGClfGroup(const QString& name, CMElement* owner) : CMElement(name, owner, kKind) {}

void CGClfGroup::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
}

CGClfData::CGClfData() : CMElement(QStringLiteral("Global CLFs"), nullptr, kKind) {}

CGClfData::CGClfData(CMElement* owner, int bandType, double startFreq, double endFreq)
    : CMElement(QStringLiteral("Global CLFs"), owner, kKind),
      m_nBandType(bandType),
      m_dStartFreq(startFreq),
      m_dEndFreq(endFreq)
{
}

// The band list is rebuilt from the three stored values on each call, so nothing needs refreshing
// after Serialize has loaded new ones.
int CGClfData::BandCount() const
{
    return COctaveManager(m_nBandType, m_dStartFreq, m_dEndFreq).GetFreqCount();
}

double CGClfData::BandFreq(int i) const
{
    return COctaveManager(m_nBandType, m_dStartFreq, m_dEndFreq).GetFreq(i);
}

// Both orders match because one function holds the two directions of its pair. Only direct
// children are tested, so a search on the container passes over its groups and does not look
// inside them.
CZuClfFunc* FindPairClf(const CMElement* parent, const QString& a, const QString& b)
{
    if (parent == nullptr)
        return nullptr;
    for (int i = 0; i < parent->GetChildCount(); ++i) {
        auto* f = dynamic_cast<CZuClfFunc*>(parent->GetChild(i));
        if (f == nullptr)
            continue;
        const QString s1 = f->GetFirstSubsystem();
        const QString s2 = f->GetSecondSubsystem();
        if ((s1 == a && s2 == b) || (s1 == b && s2 == a))
            return f;
    }
    return nullptr;
}

// The name is built from the subsystems the function already holds, so they must be set before
// this call.
void NameGlobalClf(CZuClfFunc* func, int connection)
{
    if (func == nullptr)
        return;
    // Higher bits are ignored: 273 is 0x111, its low byte is 17, and the pair counts as connected;
    // 16 gives unconnected.
    const int low = connection & 0xFF;
    const bool connected = low == 1 || low == 17;
    func->SetKind(connected ? CGClfData::kKindConnected : CGClfData::kKindUnconnected);
    func->SetName(FormatResString(connected ? GClfIds::ConnectedName : GClfIds::UnconnectedName,
                                  {func->GetFirstSubsystem(), func->GetSecondSubsystem()}));
}

CMElement* CGClfData::FindGroup(const QString& name, BOOL symmetric) const
{
    // A null name means "no group". FindGlobalClf relies on this to end its fallback call.
    if (name.isNull())
        return nullptr;
    QString bare = name;
    CGfxUtil::RemoveWaveSign(bare);
    CMElement* group = FindOneChild(bare);
    // A child that has the name but is not a group counts as a miss, so the mirrored name is tried
    // then too. The kind is tested again on return because the second look-up can also hit another
    // element.
    if ((group == nullptr || group->GetKind() != CGClfGroup::kKind) && symmetric) {
        QString mirrored = name;
        if (CGfxUtil::GetSymmetricSubsystem(mirrored))
            group = FindOneChild(mirrored);
    }
    return group != nullptr && group->GetKind() == CGClfGroup::kKind ? group : nullptr;
}

// Strips the wave sign just as FindGroup does, otherwise the new group could not be found again.
// It does not look for an existing group of that name; GetOrAddCommonGroup makes that check
// itself.
CMElement* CGClfData::AddGroup(const QString& name)
{
    QString bare = name;
    CGfxUtil::RemoveWaveSign(bare);
    auto* group = new CGClfGroup(bare, this);
    AddChild(group);
    return group;
}

CMElement* CGClfData::GetCommonGroup() const
{
    return FindGroup(QString::fromLatin1(kCommonGroupName), FALSE);
}

CMElement* CGClfData::GetOrAddCommonGroup()
{
    CMElement* group = GetCommonGroup();
    return group != nullptr ? group : AddGroup(QString::fromLatin1(kCommonGroupName));
}

// The fallback flag matters only when the group exists but lacks the pair. Without such a group,
// the common group and the direct functions are searched whatever the flag says.
CZuClfFunc* CGClfData::FindGlobalClf(const QString& a, const QString& b, const QString& group, BOOL fallback) const
{
    CMElement* g = FindGroup(group, TRUE);
    if (g != nullptr) {
        if (CZuClfFunc* f = FindPairClf(g, a, b))
            return f;
        // The null group name sends this call straight to the common group and the direct
        // functions, so it recurses once at most.
        return fallback ? FindGlobalClf(a, b, QString(), TRUE) : nullptr;
    }
    if (CMElement* common = GetCommonGroup()) {
        if (CZuClfFunc* f = FindPairClf(common, a, b))
            return f;
    }
    return FindPairClf(this, a, b);
}

int CGClfData::ExtractGlobalClf(const QString& a, const QString& b, double* values, UINT count, const QString& group)
{
    if (values == nullptr)
        return 0;
    std::fill(values, values + count, kZuNoValue);
    CZuClfFunc* f = FindGlobalClf(a, b, group, TRUE);
    // All or nothing: asking for 12 bands of a function with 10 returns 0 and leaves all 12
    // entries at kZuNoValue.
    if (f == nullptr || count > static_cast<UINT>(f->GetDataCount()))
        return 0;
    // Selects the values that run from a, so the result is a to b whichever way round the pair is
    // stored.
    const int ia = f->GetIndex(a);
    for (UINT i = 0; i < count; ++i)
        values[i] = f->DataValue(static_cast<int>(i), ia);
    return 1;
}

double CGClfData::ExtractGlobalClf(const QString& a, const QString& b, int band, const QString& group)
{
    CZuClfFunc* f = FindGlobalClf(a, b, group, TRUE);
    if (f == nullptr || band < 0 || band >= f->GetDataCount())
        return kZuNoValue;
    return f->DataValue(band, f->GetIndex(a));
}

// The connection value affects only a function made here; one that is found keeps its name and
// kind. Groups of single subsystems are not searched, because the group name passed on is null.
CZuClfFunc* CGClfData::GetOrCreateGlobalClf(const QString& a, const QString& b, int connection, CZuData* source)
{
    if (a == b)
        return nullptr;
    CZuClfFunc* f = FindGlobalClf(a, b, QString(), TRUE);
    if (f == nullptr) {
        const int n = BandCount();
        CMElement* common = GetOrAddCommonGroup();
        f = new CZuClfFunc(QString(), a, b, n, common, kKindClf);
        NameGlobalClf(f, connection);
        for (int i = 0; i < n; ++i)
            f->DataIndex(i) = BandFreq(i);
        common->AddChild(f);
    }
    if (source != nullptr) {
        // Only as many bands as both the source and the function hold.
        const int n = std::min(source->GetFreqCount(), f->GetDataCount());
        // A negative band count is raised to 0 before it becomes a vector size. Each direction is
        // copied only if its own extraction succeeds, so a direction the source cannot give keeps
        // its present values.
        std::vector<double> ab(static_cast<std::size_t>(std::max(n, 0))), ba(ab.size());
        const UINT count = static_cast<UINT>(ab.size());
        const int ia = f->GetIndex(a);
        const int ib = f->GetIndex(b);
        if (source->ExtractClf(a, b, ab.data(), count)) {
            for (int i = 0; i < n; ++i)
                f->DataValue(i, ia) = ab[static_cast<std::size_t>(i)];
        }
        if (source->ExtractClf(b, a, ba.data(), count)) {
            for (int i = 0; i < n; ++i)
                f->DataValue(i, ib) = ba[static_cast<std::size_t>(i)];
        }
    }
    return f;
}

int CGClfData::Export(CStdioFile& file)
{
    file.WriteString(QStringLiteral("[%1]\n").arg(GetName()));
    // Direct functions must be written before any group, because a block that follows a group line
    // is read back into that group.
    for (int i = 0; i < GetChildCount(); ++i) {
        if (auto* f = dynamic_cast<CZuClfFunc*>(GetChild(i))) {
            if (!f->Export(file))
                return 0;
        }
    }
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* g = dynamic_cast<CGClfGroup*>(GetChild(i));
        if (g == nullptr)
            continue;
        file.WriteString(QStringLiteral("[%1]\n").arg(g->GetName()));
        for (int k = 0; k < g->GetChildCount(); ++k) {
            if (auto* f = dynamic_cast<CZuClfFunc*>(g->GetChild(k))) {
                if (!f->Export(file))
                    return 0;
            }
        }
    }
    return 1;
}

void CGClfData::ReadClfBlocks(CStdioFile& file, CMElement* target)
{
    const int n = BandCount();
    for (;;) {
        // Each block is read into a fresh function that joins the tree only once it has been read;
        // the one that fails is freed on return.
        auto f = std::make_unique<CZuClfFunc>(QString(), QString(), QString(), n, target, kKindClf);
        if (!f->Import(file))
            return;
        for (int i = 0; i < f->GetDataCount(); ++i)
            f->DataIndex(i) = BandFreq(i);
        target->AddChild(f.release());
    }
}

int CGClfData::Import(CStdioFile& file)
{
    try {
        QString line;
        if (!file.ReadString(line) || line.isEmpty())
            return 0;
        // Drops the first and last character: "[Global CLFs]" has 13, so the 11 from position 1
        // give "Global CLFs".
        SetName(line.mid(1, line.size() - 2));
        ReadClfBlocks(file, this);
        // The line after the last readable block is taken as a group header, so the failed block
        // read must leave the file at that line. An empty line or the end of the file ends the
        // import.
        while (file.ReadString(line) && !line.isEmpty()) {
            CMElement* group = AddGroup(line.mid(1, line.size() - 2));
            ReadClfBlocks(file, group);
        }
        return 1;
    } catch (const CFileException&) {
        return 0;
    }
}

void CGClfData::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<std::int32_t>(m_nBandType) << m_dStartFreq << m_dEndFreq;
        return;
    }
    // Read through a 32-bit variable to match the width written above, whatever the size of int.
    std::int32_t bandType = 0;
    ar >> bandType >> m_dStartFreq >> m_dEndFreq;
    m_nBandType = bandType;
}
