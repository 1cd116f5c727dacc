/*
 * Combines a band set, a table of subsystem names and per-band connection flags in one element,
 * and reads and writes the first two as text and in archives. Value lookups by subsystem name
 * answer that there is none, while the function lookups search the child elements by kind and
 * class. The connection flags are sized from the bands present when CreateConnectionInfo runs and
 * do not follow later band changes, so it has to be called again after one. UpdateConnectionInfo
 * is the step that fills them for derived classes.
 */
#include "core/elements/ZuData.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/ElementText.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "platform/Archive.h"

#include <atomic>

IMPLEMENT_SERIAL(CZuData, CMElement, 1)

namespace {

constexpr WORD kZuDataVersion = 1;
// Shared by all data objects. The count is raised before it is used, so the first serial number is
// 1.
std::atomic<DWORD> gCreationCount{0};

bool Plain(const QString& t)
{
    return !t.contains(QLatin1Char('\t')) && !t.contains(QLatin1Char('\n')) && !t.contains(QLatin1Char('\r'));
}

} // namespace

CZuData::CZuData() : CZuData(QString(), nullptr, ElementKind::None, -1, 0.0, 0.0) {}

CZuData::CZuData(const QString& name, CMElement* owner, int kind, int bandType, double startFreq, double endFreq)
    : CMElement(name, owner, kind), m_table(std::make_unique<CZuSubsystemTable>())
{
    // An object made for loading takes a number here too; Serialize then replaces it with the
    // stored one.
    m_serialNumber = static_cast<int>(++gCreationCount);
    SetFreqInfo(bandType, startFreq, endFreq);
}

CZuData::~CZuData() = default;

DWORD CZuData::GetCreationCount()
{
    return gCreationCount.load();
}

void CZuData::SetCreationCount(DWORD count)
{
    // The count is the last number given out: after setting 41, the next object gets 42.
    gCreationCount.store(count);
}

void CZuData::SetFreqInfo(int bandType, double startFreq, double endFreq)
{
    m_bandType = bandType;
    m_startFreq = startFreq;
    m_endFreq = endFreq;
    m_bands = COctaveManagerEx(bandType, startFreq, endFreq);
}

void CZuData::SetOctaveManager(const COctaveManager& bands)
{
    m_bands = bands;
    m_bandType = bands.GetDomainType();
    const int n = bands.GetFreqCount();
    // The limits become the centres of the first and last band, not their edges: centres 100, 125
    // and 160 give 100 and 160. An empty set gives 0 for both.
    m_startFreq = n > 0 ? bands.GetFreq(0) : 0.0;
    m_endFreq = n > 0 ? bands.GetFreq(n - 1) : 0.0;
}

void CZuData::SetSubsystemTable(CZuSubsystemTable* table)
{
    // Resetting to the pointer already held would delete the table and go on using its address.
    if (table == m_table.get())
        return;
    // Null becomes an empty table, because the other methods use m_table without testing it.
    m_table.reset(table ? table : new CZuSubsystemTable);
}

CZuSubsystemTable CZuData::GetNoWaveSubsystemTable() const
{
    CZuSubsystemTable out;
    for (const QString& n : m_table->Names()) {
        QString bare = n;
        CGfxUtil::RemoveWaveSign(bare);
        // Several waves of one subsystem reduce to the same bare name; only the first of them is
        // added.
        if (out.GetIndex(bare) < 0)
            out.Add(bare);
    }
    return out;
}

// Loss factors: nothing to give in the base.

double CZuData::ExtractClf(QString, QString, UINT)
{
    return kZuNoValue;
}

int CZuData::ExtractClf(QString, QString, double*, UINT)
{
    return 0;
}

CMElement* CZuData::ExtractClf(QString, QString)
{
    return nullptr;
}

double CZuData::ExtractIntrinsicDlf(QString, UINT)
{
    return kZuNoValue;
}

int CZuData::ExtractIntrinsicDlf(QString, double*, UINT)
{
    return 0;
}

CMElement* CZuData::ExtractIntrinsicDlf(QString)
{
    return nullptr;
}

double CZuData::ExtractTotalDlf(QString, UINT)
{
    return kZuNoValue;
}

int CZuData::ExtractTotalDlf(QString, double*, UINT)
{
    return 0;
}

CMElement* CZuData::ExtractTotalDlf(QString)
{
    return nullptr;
}

double CZuData::ExtractModalDensity(QString, UINT)
{
    return kZuNoValue;
}

int CZuData::ExtractModalDensity(QString, double*, UINT)
{
    return 0;
}

double CZuData::ExtractWaveNumber(QString, UINT)
{
    return kZuNoValue;
}

int CZuData::ExtractWaveNumber(QString, double*, UINT)
{
    return 0;
}

// Function children

namespace {
// Gives the first element that has both the kind and the class T. One of the right kind but
// another class is passed over and does not end the search.
template <class T>
T* FirstOf(const CMElement& parent, int kind, BOOL recursive)
{
    CMElementList list;
    parent.Find(kind, list, recursive);
    for (CMElement* e : list) {
        if (auto* t = dynamic_cast<T*>(e))
            return t;
    }
    return nullptr;
}
} // namespace

CZuMatFunc* CZuData::GetEtaMatrix(int)
{
    return FirstOf<CZuMatFunc>(*this, kKindEtaMatrix, FALSE);
}

CZuVecFunc* CZuData::GetModalDensity(int)
{
    return FirstOf<CZuVecFunc>(*this, kKindModalDensity, FALSE);
}

CZuVecFunc* CZuData::GetWaveNumber(int)
{
    return FirstOf<CZuVecFunc>(*this, kKindWaveNumber, FALSE);
}

CZuMatFunc* CZuData::GetClfDlfMatrix(int)
{
    return FirstOf<CZuMatFunc>(*this, kKindClfDlfMatrix, TRUE);
}

// Looks for the exact order first, then calls itself once with the names exchanged and noSwap set,
// which ends the recursion. Copies are passed, so the caller's names change only when something is
// found. With a child (B, A), asking for A, B returns it and leaves first as B and second as A.
CZuClfFunc* CZuData::GetClf(QString& first, QString& second, int noSwap)
{
    for (int i = 0; i < GetChildCount(); ++i) {
        auto* f = dynamic_cast<CZuClfFunc*>(GetChild(i));
        if (f && f->GetFirstSubsystem() == first && f->GetSecondSubsystem() == second)
            return f;
    }
    if (noSwap)
        return nullptr;
    QString a = second, b = first;
    CZuClfFunc* f = GetClf(a, b, 1);
    if (f)
        std::swap(first, second);
    return f;
}

namespace {
// Total and intrinsic functions share one class, so the kind has to be compared as well as the
// name.
CZuDlfFunc* FindDlf(const CMElement& data, const QString& name, int kind)
{
    for (int i = 0; i < data.GetChildCount(); ++i) {
        auto* f = dynamic_cast<CZuDlfFunc*>(data.GetChild(i));
        if (f && f->GetKind() == kind && f->GetSubsystemName() == name)
            return f;
    }
    return nullptr;
}
} // namespace

CZuDlfFunc* CZuData::GetTotalDlf(QString name)
{
    return FindDlf(*this, name, kKindTotalDlf);
}

CZuDlfFunc* CZuData::GetIntrinsicDlf(QString name)
{
    return FindDlf(*this, name, kKindIntrinsicDlf);
}

// Connections

int CZuData::GetConnectionIndex(const QString& name) const
{
    if (!m_connections)
        return -1;
    int i = m_connections->GetIndex(name);
    if (i >= 0)
        return i;
    QString bare = name;
    if (CGfxUtil::RemoveWaveSign(bare))
        i = m_connections->GetIndex(bare);
    return i;
}

// Flags are laid out by from, then to, then band, with the band varying fastest. With 3 names and
// 4 bands, (1, 2, 3) lies at (1 * 3 + 2) * 4 + 3 = 23. Ranges are not checked here; the callers do
// that.
std::size_t CZuData::FlagOffset(int from, int to, int band) const
{
    const std::size_t n = m_connections ? static_cast<std::size_t>(m_connections->GetCount()) : 0;
    return (static_cast<std::size_t>(from) * n + static_cast<std::size_t>(to)) * static_cast<std::size_t>(m_connectionBands)
           + static_cast<std::size_t>(band);
}

BYTE CZuData::GetConnectionFlag(int from, int to, int band) const
{
    // Before a connection list exists n is 0, so every request is refused here and the empty flag
    // array is not touched.
    const int n = m_connections ? m_connections->GetCount() : 0;
    if (from < 0 || from >= n || to < 0 || to >= n || band < 0 || band >= m_connectionBands)
        return 0;
    return m_connectionFlags[FlagOffset(from, to, band)];
}

void CZuData::SetConnectionFlag(int from, int to, int band, BYTE flag)
{
    const int n = m_connections ? m_connections->GetCount() : 0;
    if (from < 0 || from >= n || to < 0 || to >= n || band < 0 || band >= m_connectionBands)
        return;
    m_connectionFlags[FlagOffset(from, to, band)] = flag;
}

void CZuData::ClearConnectionFlags()
{
    std::fill(m_connectionFlags.begin(), m_connectionFlags.end(), BYTE{0});
}

int CZuData::GetConnections(QString name, CZuSubsystemTable* list, UINT band, BYTE mask)
{
    const int j = GetConnectionIndex(name);
    // The index is also -1 when there is no connection list, so m_connections can be used below.
    if (j < 0 || !list)
        return 0;
    const BYTE bits = mask ? mask : BYTE{0xFF};
    // The comparison is unsigned, so a band of -1 passed as UINT also means all bands.
    const bool allBands = band >= static_cast<UINT>(m_connectionBands);
    int added = 0;
    for (int k = 0; k < m_connections->GetCount(); ++k) {
        if (k == j)
            continue;
        BYTE flags = 0;
        // Both directions are combined before the mask applies: 0x01 one way and 0x10 the other
        // give 0x11, which a mask of 0x10 accepts.
        for (int b = allBands ? 0 : static_cast<int>(band); b < (allBands ? m_connectionBands : static_cast<int>(band) + 1); ++b)
            flags |= GetConnectionFlag(j, k, b) | GetConnectionFlag(k, j, b);
        if (flags & bits) {
            list->Add((*m_connections)[k]);
            ++added;
        }
    }
    return added;
}

BYTE CZuData::IsConnected(QString a, QString b, UINT)
{
    const int i = GetConnectionIndex(a);
    const int j = GetConnectionIndex(b);
    if (i < 0 || j < 0)
        return 0;
    BYTE flags = 0;
    for (int band = 0; band < m_connectionBands; ++band)
        flags |= GetConnectionFlag(i, j, band) | GetConnectionFlag(j, i, band);
    return flags;
}

int CZuData::CreateConnectionInfo(const CZuSubsystemTable* list)
{
    if (!list) {
        m_connections.reset();
        m_connectionBands = 0;
        m_connectionFlags.clear();
        return 0;
    }
    m_connections = std::make_unique<CZuSubsystemTable>(*list);
    // The band count is kept beside the flags because the offsets depend on it; reading
    // GetFreqCount() later could disagree with the size of the array.
    m_connectionBands = GetFreqCount();
    const std::size_t n = static_cast<std::size_t>(m_connections->GetCount());
    // Earlier flags are dropped. 50 names and 20 bands take 50 * 50 * 20 = 50000 bytes.
    m_connectionFlags.assign(n * n * static_cast<std::size_t>(m_connectionBands), BYTE{0});
    // Called last, so that an override finds the list in place and the flags sized and cleared.
    return UpdateConnectionInfo();
}

int CZuData::UpdateConnectionInfo()
{
    return 0;
}

int CZuData::UpdateAllData(CZuData*, long, CObject*)
{
    return 0;
}

// Text form

int CZuData::Export(CStdioFile& file)
{
    // All names are checked before anything is written, so a refusal leaves the file untouched.
    if (!Plain(GetName()))
        return 0;
    for (const QString& n : m_table->Names()) {
        if (!Plain(n))
            return 0;
    }
    QString text = QStringLiteral("[ZuData]\nName\t%1\n").arg(GetName());
    const int count = m_bands.GetFreqCount();
    text += QStringLiteral("Bands\t%1\t%2\t%3\t%4\n")
                .arg(QString::number(m_bandType), element_text::Number(m_startFreq), element_text::Number(m_endFreq), QString::number(count));
    // Each band is written in full, because Import takes the bands from these lines and does not
    // compute them from the type and limits.
    for (int i = 0; i < count; ++i) {
        const CFreqInfo* f = m_bands.GetFreqInfo(i);
        text += QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(element_text::Number(f->GetFreq()), element_text::Number(f->GetLowerFreq()), element_text::Number(f->GetUpperFreq()),
                         QString::number(f->GetDomainType()));
    }
    text += QStringLiteral("Subsystems\t%1\n").arg(m_table->GetCount());
    for (const QString& n : m_table->Names())
        text += n + QLatin1Char('\n');
    text += QStringLiteral("[EndZuData]\n");
    file.WriteString(text);
    return 1;
}

int CZuData::Import(CStdioFile& file)
{
    const qint64 start = file.GetPosition();
    // Everything is read into locals and the members are set only after the end line, so a failed
    // read leaves the object as it was.
    auto fail = [&]() {
        file.Seek(start);
        return 0;
    };
    QString line;
    if (!file.ReadString(line) || line != QStringLiteral("[ZuData]"))
        return fail();
    if (!file.ReadString(line) || !line.startsWith(QStringLiteral("Name\t")))
        return fail();
    const QString name = line.mid(5);
    if (!file.ReadString(line))
        return fail();
    QStringList f = line.split(QLatin1Char('\t'));
    bool okType = false, okCount = false;
    double startFreq = 0.0, endFreq = 0.0;
    if (f.size() != 5 || f[0] != QStringLiteral("Bands"))
        return fail();
    const int bandType = f[1].toInt(&okType);
    const int count = f[4].toInt(&okCount);
    if (!okType || !okCount || count < 0 || !element_text::ParseNumber(f[2], startFreq) || !element_text::ParseNumber(f[3], endFreq))
        return fail();
    COctaveManagerEx bands(bandType);
    for (int i = 0; i < count; ++i) {
        if (!file.ReadString(line))
            return fail();
        f = line.split(QLatin1Char('\t'));
        double c = 0.0, lo = 0.0, hi = 0.0;
        bool okDomain = false;
        if (f.size() != 4 || !element_text::ParseNumber(f[0], c) || !element_text::ParseNumber(f[1], lo) || !element_text::ParseNumber(f[2], hi))
            return fail();
        const int domain = f[3].toInt(&okDomain);
        if (!okDomain || domain < 0 || domain > 255)
            return fail();
        bands.AddFreqInfo(c, lo, hi, domain);
    }
    if (!file.ReadString(line))
        return fail();
    f = line.split(QLatin1Char('\t'));
    bool okNames = false;
    // A wrong key leaves okNames false, so it fails by the same test as a bad number.
    const int names = f.size() == 2 && f[0] == QStringLiteral("Subsystems") ? f[1].toInt(&okNames) : -1;
    if (!okNames || names < 0)
        return fail();
    auto table = std::make_unique<CZuSubsystemTable>();
    for (int i = 0; i < names; ++i) {
        if (!file.ReadString(line))
            return fail();
        table->Add(line);
    }
    if (!file.ReadString(line) || line != QStringLiteral("[EndZuData]"))
        return fail();
    SetName(name);
    m_bandType = bandType;
    m_startFreq = startFreq;
    m_endFreq = endFreq;
    m_bands = bands;
    m_table = std::move(table);
    return 1;
}

// Archive

void CZuData::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        // Integers are stored with a fixed width, whatever the size of int. The order here has to
        // match the loading half below.
        ar << kZuDataVersion << static_cast<std::int32_t>(m_bandType) << m_startFreq << m_endFreq;
        m_bands.Serialize(ar);
        m_table->Serialize(ar);
        ar << static_cast<std::int32_t>(m_serialNumber) << static_cast<std::int32_t>(m_mergeOrder) << m_dataFlag;
        return;
    }
    WORD version = 0;
    ar >> version;
    if (version != kZuDataVersion)
        ar.Fail(CArchiveException::badSchema, QStringLiteral("SEA data of format %1 cannot be read").arg(version));
    std::int32_t bandType = 0, serial = 0, mergeOrder = 0;
    double startFreq = 0.0, endFreq = 0.0;
    ar >> bandType >> startFreq >> endFreq;
    m_bands.Serialize(ar);
    m_table->Serialize(ar);
    ar >> serial >> mergeOrder >> m_dataFlag;
    m_bandType = bandType;
    m_startFreq = startFreq;
    m_endFreq = endFreq;
    m_serialNumber = serial;
    m_mergeOrder = mergeOrder;
    // Connections belong to the bands and names read before: they are rebuilt.
    CreateConnectionInfo(nullptr);
}
