/*
 * Manages one set of SEA results or inputs as child functions: it creates and finds them, reads
 * CLFs from them, derives connection flags and moves the set to and from text and archives. The
 * set type ties these together, since it selects the section title on export and the children that
 * UpdateConnectionInfo examines. Functions are found by element names built from resource strings,
 * so creating and finding must format a name in the same way. Import hands over to
 * ImportInputPowerBlock when the base class cannot read the data part of an input-power set.
 */
#include "core/model/HSEAGeneralData.h"

#include "core/bands/GfxUtil.h"
#include "core/elements/ElementText.h"
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/model/EnergyRatioFunction.h"
#include "core/model/ModelOwner.h"
#include "core/model/SEAModelData.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <cmath>
#include <memory>
#include <vector>

// Serialize repeats the number 15 as the current form for data read in place, so a change of the
// archive layout has to raise both.
IMPLEMENT_SERIAL(CHSEAGeneralData, CZuData, VERSIONABLE_SCHEMA | 15)

CHSEAGeneralData::CHSEAGeneralData() : CHSEAGeneralData(QString(), nullptr, ElementKind::None, -1, 0.0, 0.0) {}

// Under a project the given name is only one part of the final one, which is formatted from it and
// the serial number; under another owner, or none, it is kept as given.
CHSEAGeneralData::CHSEAGeneralData(const QString& name, CMElement* owner, int kind, int bandType, double startFreq,
                                   double endFreq)
    : CZuData(name, owner, kind, bandType, startFreq, endFreq)
{
    SetDataFlag(1);
    SetMergeOrder(0);
    if (owner != nullptr && owner->GetKind() == ElementKind::Project)
        SetName(FormatResString(GeneralDataIds::DataName, {name, GetSerialNumber()}));
}

CHSEAGeneralData::~CHSEAGeneralData()
{
    m_properties.DeleteAll();
}

// Export writes these titles and Import compares whole lines with them, so each literal is part of
// the file format, spelling included. Changing one would make files already written unreadable.
QString CHSEAGeneralData::SectionTitle(int setType)
{
    switch (setType) {
    case kClfDlfMatrix:
        return QStringLiteral("[CLFs/Total DLFs]");
    case kClfs:
        return QStringLiteral("[CLFs]");
    case kTotalDlfs:
        return QStringLiteral("[Total DLFs]");
    case kIntrinsicDlfs:
        return QStringLiteral("[Intrindic DLFs]");
    case kInputPowers:
        return QStringLiteral("[Input powers]");
    default:
        return QString();
    }
}

void CHSEAGeneralData::AddName(const QString& name)
{
    if (GetSubsystemTable()->GetIndex(name) < 0)
        GetSubsystemTable()->Add(name);
}

// The pointer is owned from here on and deleted on return, so the caller must pass a heap object
// and not use it afterwards. Null leaves the present bands alone.
void CHSEAGeneralData::SetOctaveManager(COctaveManagerEx* bands)
{
    if (bands == nullptr)
        return;
    std::unique_ptr<COctaveManagerEx> owned(bands);
    CZuData::SetOctaveManager(*owned);
}

// The range test guards the four-entry PowerName table. The look-up goes by element name, so a
// function that has been renamed is no longer found.
CZuPowerFunc* CHSEAGeneralData::FindInputPower(const QString& name, int powerKind) const
{
    if (powerKind < 0 || powerKind > 3)
        return nullptr;
    return dynamic_cast<CZuPowerFunc*>(FindOne(FormatResString(GeneralDataIds::PowerName[powerKind], {name})));
}

// The resource string takes the second name before the first. CreateEnergyRatio formats it in the
// same order, and the two must stay alike or an existing ratio would be missed and made again.
CEnergyRatioFunction* CHSEAGeneralData::FindEnergyRatio(const QString& first, const QString& second) const
{
    return dynamic_cast<CEnergyRatioFunction*>(
        FindOne(FormatResString(GeneralDataIds::EnergyRatioName, {second, first})));
}

CZuPowerFunc* CHSEAGeneralData::CreateInputPower(const QString& name, int powerKind)
{
    if (powerKind < 0 || powerKind > 3)
        return nullptr;
    const QString element = FormatResString(GeneralDataIds::PowerName[powerKind], {name});
    AddName(name);
    CZuPowerFunc* f = FindInputPower(name, powerKind);
    const int n = GetFreqCount();
    bool added = false;
    if (f != nullptr) {
        // Cancelling returns the existing function before its values or the set type are touched.
        if (AfxMessageBox(FormatResString(GeneralDataIds::ReplaceInputPower, {element}),
                          MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL)
            return f;
        // The existing function may have been made for another number of bands, and the loop below
        // writes n entries.
        f->SetDataCount(n);
    } else {
        f = new CZuPowerFunc(element, name, n, this, GeneralDataIds::PowerKind[powerKind]);
        added = true;
    }
    for (int i = 0; i < n; ++i) {
        f->DataIndex(i) = GetFreq(i);
        f->DataValue(i) = 1.0;
    }
    // A reused function is already a child; adding it again would list it twice.
    if (added)
        AddChild(f);
    m_nSetType = kInputPowers;
    return f;
}

CEnergyRatioFunction* CHSEAGeneralData::CreateEnergyRatio(const QString& first, const QString& second)
{
    if (first == second)
        return nullptr;
    CEnergyRatioFunction* f = FindEnergyRatio(first, second);
    // Only a new function is filled with zeros. An existing one comes back with its values, so
    // asking again for the same pair loses nothing.
    if (f == nullptr) {
        const int n = GetFreqCount();
        f = new CEnergyRatioFunction(FormatResString(GeneralDataIds::EnergyRatioName, {second, first}), first,
                                     second, n, this, CEnergyRatioFunction::kKind);
        AddChild(f);
        for (int i = 0; i < n; ++i) {
            f->DataIndex(i) = GetFreq(i);
            f->DataValue(i) = 0.0;
        }
        AddName(first);
        AddName(second);
    }
    m_nSetType = kEnergyRatios;
    return f;
}

// Looks for the element name in the given order and, if noSwap is 0, once more with the names
// exchanged; the inner call passes 1, which stops further recursion. When the exchanged order
// hits, the caller's two strings are swapped to match the stored pair. If only the function named
// for B, A exists, asking for A, B returns it with first = B and second = A.
CZuClfFunc* CHSEAGeneralData::GetClf(QString& first, QString& second, int noSwap)
{
    auto* f = dynamic_cast<CZuClfFunc*>(FindOne(FormatResString(SeaModelIds::ClfName, {first, second})));
    if (f == nullptr && noSwap == 0) {
        QString a = second, b = first;
        f = GetClf(a, b, 1);
        if (f != nullptr)
            std::swap(first, second);
    }
    return f;
}

// The direction read is always the one from the name asked for first,
// whichever order the function stores the pair in.
double CHSEAGeneralData::ExtractClf(QString first, QString second, UINT band)
{
    // Kept because GetClf may swap the two names. With the pair stored as B, A, a request for A to
    // B leaves first at B, but the index is still looked up for A.
    const QString from = first;
    CZuClfFunc* f = GetClf(first, second, 0);
    if (f == nullptr || band >= static_cast<UINT>(f->GetDataCount()))
        return kZuNoValue;
    const int i = f->GetIndex(from);
    return i >= 0 ? f->DataValue(static_cast<int>(band), i) : kZuNoValue;
}

int CHSEAGeneralData::ExtractClf(QString first, QString second, double* values, UINT count)
{
    const QString from = first;
    CZuClfFunc* f = GetClf(first, second, 0);
    // All checks come before the first write, so on failure the caller's array is left as it was,
    // unlike in CGClfData::ExtractGlobalClf, which fills it first.
    if (f == nullptr || values == nullptr || count > static_cast<UINT>(f->GetDataCount()))
        return 0;
    const int i = f->GetIndex(from);
    if (i < 0)
        return 0;
    for (UINT b = 0; b < count; ++b)
        values[b] = f->DataValue(static_cast<int>(b), i);
    return 1;
}

// Turns the values of the set into connection flags per band. It only sets flags: where a value
// counts as zero, the flag already there stays. Returns 0 for set types that give no connections,
// such as input powers and energy ratios.
int CHSEAGeneralData::UpdateConnectionInfo()
{
    const CZuSubsystemTable* list = GetAllSubsystems();
    if (list == nullptr)
        return 0;
    // The name is taken by value because RemoveWaveSign edits its argument; the caller's string
    // keeps its suffix. The result is negative for a subsystem that is not in the full list.
    auto index = [&](QString name) {
        CGfxUtil::RemoveWaveSign(name);
        return list->GetIndex(name);
    };
    // 1 marks a pair that the model owner reports as connected, 16 one that has a factor without
    // being connected. The names go in with their wave suffix.
    auto flagOf = [&](const QString& a, const QString& b) -> BYTE {
        return ModelOwner::IsConnected(GetOwner(), a, b) != 0 ? BYTE{1} : BYTE{16};
    };
    const int bands = GetFreqCount();
    switch (m_nSetType) {
    case kClfs:
        for (int c = 0; c < GetChildCount(); ++c) {
            auto* f = dynamic_cast<CZuClfFunc*>(GetChild(c));
            if (f == nullptr)
                continue;
            const int i = index(f->GetFirstSubsystem());
            const int j = index(f->GetSecondSubsystem());
            if (i < 0 || j < 0)
                continue;
            const BYTE flag = flagOf(f->GetFirstSubsystem(), f->GetSecondSubsystem());
            // The set and the function can differ in band count, so the loop stops at the smaller
            // one.
            for (int b = 0; b < std::min(bands, f->GetDataCount()); ++b) {
                // Magnitudes below 1e-15 count as zero. The two directions are tested apart, so a
                // pair with a factor only from first to second gets a flag at (i, j) and none at
                // (j, i).
                if (std::fabs(f->DataValue(b, 0)) >= 1e-15)
                    SetConnectionFlag(i, j, b, flag);
                if (std::fabs(f->DataValue(b, 1)) >= 1e-15)
                    SetConnectionFlag(j, i, b, flag);
            }
        }
        return 1;
    case kClfDlfMatrix: {
        CZuMatFunc* m = GetClfDlfMatrix(1);
        if (m == nullptr)
            return 0;
        const CZuSubsystemTable* table = GetSubsystemTable();
        for (int i = 0; i < table->GetCount(); ++i) {
            // Starting at j = i visits each pair once and takes in the diagonal. Both directions
            // are handled inside: row i, column j sets (ci, cj), and row j, column i sets (cj,
            // ci). For i = j the two tests read the same cell.
            for (int j = i; j < table->GetCount(); ++j) {
                const QString ni = (*table)[i], nj = (*table)[j];
                const int ci = index(ni), cj = index(nj);
                // Table, matrix rows and matrix columns each have their own numbering, so every
                // name is looked up in each. A subsystem missing from one of them is skipped.
                const int ri = m->GetRowIndex(ni), rj = m->GetRowIndex(nj);
                const int ki = m->GetColIndex(ni), kj = m->GetColIndex(nj);
                if (ci < 0 || cj < 0 || ri < 0 || rj < 0 || ki < 0 || kj < 0)
                    continue;
                const BYTE flag = flagOf(ni, nj);
                for (int b = 0; b < std::min(bands, m->GetDataCount()); ++b) {
                    if (m->DataValue(b, ri, kj) > 0.0)
                        SetConnectionFlag(ci, cj, b, flag);
                    if (m->DataValue(b, rj, ki) > 0.0)
                        SetConnectionFlag(cj, ci, b, flag);
                }
            }
        }
        return 1;
    }
    case kTotalDlfs:
    case kIntrinsicDlfs:
        for (int c = 0; c < GetChildCount(); ++c) {
            auto* f = dynamic_cast<CZuDlfFunc*>(GetChild(c));
            if (f == nullptr)
                continue;
            const int k = index(f->GetSubsystemName());
            if (k < 0)
                continue;
            for (int b = 0; b < std::min(bands, f->GetDataCount()); ++b) {
                // A damping loss factor belongs to one subsystem, so its flag goes on the diagonal
                // and is 1 without asking the owner.
                if (f->DataValue(b) > 0.0)
                    SetConnectionFlag(k, k, b, 1);
            }
        }
        return 1;
    default:
        return 0;
    }
}

int CHSEAGeneralData::Export(CStdioFile& file)
{
    if (!CZuData::Export(file))
        return 0;
    const QString title = SectionTitle(m_nSetType);
    // The leading line break makes the empty line that Import reads and drops before the title. A
    // type without a title gets neither line.
    if (!title.isEmpty())
        file.WriteString(QStringLiteral("\n%1\n").arg(title));
    for (int i = 0; i < GetChildCount(); ++i) {
        if (auto* f = dynamic_cast<CZuFuncElement*>(GetChild(i))) {
            if (!f->Export(file))
                return 0;
        }
    }
    return 1;
}

int CHSEAGeneralData::Import(CStdioFile& file)
{
    try {
        if (!CZuData::Import(file))
            return m_nSetType == kInputPowers ? ImportInputPowerBlock(file) : 0;
        QString empty, title;
        if (!file.ReadString(empty) || !file.ReadString(title))
            return 0;
        int type = kNone;
        // The loop covers types 1 to 5; type 6, energy ratios, has no title to compare with.
        for (int t = kClfDlfMatrix; t <= kInputPowers; ++t) {
            if (title == SectionTitle(t))
                type = t;
        }
        if (type == kNone)
            return 0;
        const int n = GetFreqCount();
        const CZuSubsystemTable* table = GetSubsystemTable();
        // Builds an empty function of the kind the section calls for and lets it read itself. The
        // first block that does not read ends the loop and still counts as success, so a section
        // without blocks is accepted; the unread function is freed.
        for (;;) {
            std::unique_ptr<CZuFuncElement> f;
            switch (type) {
            case kClfDlfMatrix:
                // The kind its readers look for, so that it gets its connection flags.
                f = std::make_unique<CZuMatFunc>(QString(), table, table, n, this, kKindMatrix);
                break;
            case kClfs:
                f = std::make_unique<CZuClfFunc>(QString(), QString(), QString(), n, this, ElementKind::ClfFunction);
                break;
            case kTotalDlfs:
                f = std::make_unique<CZuDlfFunc>(QString(), QString(), n, this, ElementKind::TotalDlf);
                break;
            case kIntrinsicDlfs:
                f = std::make_unique<CZuDlfFunc>(QString(), QString(), n, this, ElementKind::IntrinsicDlf);
                break;
            default:
                f = std::make_unique<CZuPowerFunc>(QString(), QString(), n, this, ElementKind::InputPower);
                break;
            }
            if (!f->Import(file))
                return 1;
            // The centre frequencies are taken from the band list of the set, so the children
            // agree with it.
            for (int i = 0; i < f->GetDataCount(); ++i)
                f->DataIndex(i) = GetFreq(i);
            AddChild(f.release());
        }
    } catch (const CFileException&) {
        return 0;
    }
}

// Works in two stages. The head, meaning name, bands, subsystems and section line, is read into
// local variables; only when all of it is valid are the set changed and the rows added. A fault in
// the head goes through fail, which moves the file back to where it was on entry.
int CHSEAGeneralData::ImportInputPowerBlock(CStdioFile& file)
{
    // The most bands a block may give (one per line, each checked).
    constexpr int kMaxBands = 100000;
    const qint64 start = file.GetPosition();
    auto fail = [&] {
        file.Seek(start);
        return 0;
    };
    const auto number = element_text::ParseNumber;
    // "[<name>]<TAB>3": the row head of an input power.
    auto rowHead = [](const QString& line, QString& name) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 2 || f[1] != QStringLiteral("3") || f[0].size() < 2 || !f[0].startsWith(QLatin1Char('['))
            || !f[0].endsWith(QLatin1Char(']')))
            return false;
        // For "[Plate]<TAB>3" the first field has 7 characters, and the 5 from position 1 give
        // "Plate".
        name = f[0].mid(1, f[0].size() - 2);
        return true;
    };
    try {
        QString line, first, last;
        if (!file.ReadString(line) || line.size() < 2 || !line.startsWith(QLatin1Char('['))
            || !line.endsWith(QLatin1Char(']')))
            return fail();
        const QString name = line.mid(1, line.size() - 2);
        if (!file.ReadString(line) || line != QStringLiteral("USER_DEFINED_FREQUENCY_DOMAIN") || !file.ReadString(first)
            || !file.ReadString(last))
            return fail();
        COctaveManagerEx bands(BandType::kUserDefined);
        for (;;) {
            // The cap ends the loop when the last centre never turns up, so a malformed file
            // cannot grow the band list without limit.
            if (!file.ReadString(line) || bands.GetFreqCount() >= kMaxBands)
                return fail();
            const QStringList f = line.split(QLatin1Char('\t'));
            double c = 0.0, lower = 0.0, upper = 0.0;
            if (f.size() != 3 || !number(f[0], c) || !number(f[1], lower) || !number(f[2], upper))
                return fail();
            bands.AddFreqInfo(c, lower, upper, BandType::kUserDefined);
            // The centre is compared as text, not as a number: if the last centre is given as
            // "1000", a band line starting with "1000.0" does not end the list. The matching band
            // has already been added, so the list holds at least one.
            if (f[0] == last)
                break;
        }
        CZuSubsystemTable table;
        while (file.ReadString(line) && !line.isEmpty())
            table.Add(line);
        // Skips any further empty lines before the section line; reaching the end of the file here
        // is a failure.
        do {
            if (!file.ReadString(line))
                return fail();
        } while (line.isEmpty());
        if (line != SectionTitle(kInputPowers) && !line.startsWith(SectionTitle(kInputPowers) + QStringLiteral("\tRPM\t")))
            return fail();

        // From here on the set itself is changed. The bands must be set before n is read, because
        // n fixes how many values each row needs.
        SetName(name);
        CZuData::SetOctaveManager(bands);
        SetSubsystemTable(table);
        m_nSetType = kInputPowers;
        const int n = GetFreqCount();
        for (;;) {
            // Remembered so that a line which starts no valid row is given back to the file for
            // whoever reads on.
            const qint64 row = file.GetPosition();
            QString head, values, subsystem;
            if (!file.ReadString(head))
                break;
            const QStringList f = file.ReadString(values) ? values.split(QLatin1Char('\t')) : QStringList();
            std::vector<double> v(static_cast<std::size_t>(n));
            // The value line repeats the name before its values: with 3 bands,
            // "Plate<TAB>0.1<TAB>0.2<TAB>0.3" splits into 4 fields, and the first must equal the
            // name in the row head.
            bool ok = rowHead(head, subsystem) && f.size() == n + 1 && f[0] == subsystem;
            // Stops at the first field that is not a number. All values are parsed before a
            // function is created, so a bad row leaves no half-filled child.
            for (int i = 0; ok && i < n; ++i)
                ok = number(f[i + 1], v[static_cast<std::size_t>(i)]);
            if (!ok) {
                file.Seek(row);
                break;
            }
            AddName(subsystem);
            auto* p = new CZuPowerFunc(FormatResString(GeneralDataIds::PowerName[0], {subsystem}), subsystem, n, this,
                                       GeneralDataIds::PowerKind[0]);
            for (int i = 0; i < n; ++i) {
                p->DataIndex(i) = GetFreq(i);
                p->DataValue(i) = v[static_cast<std::size_t>(i)];
            }
            AddChild(p);
        }
        // Reached even when no row matched, since a valid head alone counts as success.
        return 1;
    } catch (const CFileException&) {
        return fail();
    }
}

void CHSEAGeneralData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CZuData::Serialize(ar);
        ar << m_nSetType;
        m_properties.Serialize(ar);
        return;
    }
    UINT schema = ar.GetObjectSchema();
    if (schema == 0xFFFFFFFFu) // read in place, not as an object: the current form
        schema = 15;
    // Tested before anything is read, so the base class is not given data of an older layout.
    if (schema < kOldestSchema)
        ar.Fail(CArchiveException::badSchema,
                QStringLiteral("HSEA data of schema %1 is too old to be read").arg(schema));
    CZuData::Serialize(ar);
    ar >> m_nSetType;
    // Schema 14 passes through both this block and the next, 13 only through this one, 15 only
    // through the next. The bands have to be read here even if they were not wanted, or the
    // property list would start at the wrong place in the stream.
    if (schema <= 14) {
        COctaveManagerEx bands;
        bands.Serialize(ar);
        CZuData::SetOctaveManager(bands);
    }
    if (schema >= 14) {
        // Emptied first so that loading into a set already in use does not mix old and new
        // properties. A schema 13 archive skips this and leaves the list as it is.
        m_properties.DeleteAll();
        m_properties.Serialize(ar);
    }
}
