/*
 * Holds a model's frequency bands and its named subsystems, and moves them between memory, an XML
 * model file and a binary archive. The XML reader collects bands and subsystems in local objects
 * and hands them to the model object only once the whole file has been accepted. The archive route
 * goes through the Serialize overrides, which nest: model object, set, subsystem, then the fields
 * of the shell or cavity. Both routes and Add keep names unique within a set, because lookups go
 * by exact name and give the first match.
 */
#include "core/modeldb/ModelData.h"

#include "core/elements/ElementLifetime.h"
#include "core/elements/StdioFile.h"
#include "core/bands/GfxUtil.h"
#include "core/elements/ZuStringList.h"
#include "core/elements/ZuTableData.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

// Objects are recreated from an archive by class, which is why these types keep a default
// constructor and why a shell comes back as a shell through a base pointer.
IMPLEMENT_SERIAL(CModelSubsystem, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CModelShell, CModelSubsystem, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CModelCavity, CModelSubsystem, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CModelSubsystemSet, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CModelData, CMElement, VERSIONABLE_SCHEMA | 1)

namespace {
// The index of a code is the type number, so "SC" is 2. Archives store the number and XML files
// store the code, so reordering this table would change what existing archives mean.
// IsStructuralType also counts on the first five entries being structures.
const char* const kTypeCodes[CModelSubsystem::kTypeCount] = {"BE", "FP", "SC", "DC", "CY", "DU", "CA", "SF"};

// Each outline point takes three doubles in an archive.
constexpr quint64 kPointBytes = 3 * sizeof(double);
} // namespace

// ---------------------------------------------------------------------------
// Subsystems

QString CModelSubsystem::TypeCode(int type)
{
    // The range test comes first because the number indexes the table directly.
    return type >= 0 && type < kTypeCount ? QString::fromLatin1(kTypeCodes[type]) : QString();
}

// The match is exact and case-sensitive: "CA" gives 6, while "ca" or an empty code gives -1.
int CModelSubsystem::TypeFromCode(const QString& code)
{
    for (int t = 0; t < kTypeCount; ++t) {
        if (code == QLatin1String(kTypeCodes[t]))
            return t;
    }
    return -1;
}

// The suffix depends on the type alone: "Roof" of type 1 gives "Roof-F" and "Cabin" of type 6
// gives "Cabin-".
QString CModelSubsystem::GetWaveName() const
{
    return m_strName + (IsStructuralType(m_nType) ? QStringLiteral("-F") : QStringLiteral("-"));
}

// The two branches must name the same fields in the same order, since the archive carries no field
// names.
void CModelSubsystem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strName << static_cast<std::int32_t>(m_nType);
        ar.WriteCount(static_cast<DWORD>(m_outline.size()));
        for (const ModelPoint& p : m_outline)
            ar << p.x << p.y << p.z;
        return;
    }
    // The type passes through a 32-bit local so that its stored width is fixed, and it reaches the
    // member only after the range check.
    std::int32_t type = 0;
    ar >> m_strName >> type;
    if (type < 0 || type >= kTypeCount)
        ar.Fail(CArchiveException::badIndex, QStringLiteral("subsystem type"));
    m_nType = type;
    // A point takes 24 bytes. The cap below is tested before the outline is resized, so a damaged
    // count can ask for at most 100000 points, about 2.4 MB.
    const DWORD n = ar.ReadCount(kPointBytes);
    if (n > static_cast<DWORD>(CModelData::kMaxOutlinePoints))
        ar.Fail(CArchiveException::badIndex, QStringLiteral("outline point count"));
    m_outline.assign(n, ModelPoint{});
    for (ModelPoint& p : m_outline)
        ar >> p.x >> p.y >> p.z;
}

void CModelShell::Serialize(CArchive& ar)
{
    // The base part goes first in both directions; moving it would shift every value that follows
    // in the archive.
    CModelSubsystem::Serialize(ar);
    if (ar.IsStoring())
        ar << m_dArea << m_dPerimeter << m_dMass;
    else
        ar >> m_dArea >> m_dPerimeter >> m_dMass;
}

void CModelCavity::Serialize(CArchive& ar)
{
    CModelSubsystem::Serialize(ar);
    if (ar.IsStoring())
        ar << m_dArea << m_dVolume;
    else
        ar >> m_dArea >> m_dVolume;
}

// ---------------------------------------------------------------------------
// Subsystem set

CModelSubsystem* CModelSubsystemSet::Add(std::unique_ptr<CModelSubsystem> subsystem)
{
    // The null test must stay first because the name is read next. A refused subsystem is
    // destroyed on return, since the parameter owns it.
    if (!subsystem || Find(subsystem->GetName()) != nullptr || GetCount() >= kMaxSubsystems)
        return nullptr;
    m_subsystems.push_back(std::move(subsystem));
    // The pointer stays good while the set grows: the vector may move its unique_ptrs, but not the
    // objects they own.
    return m_subsystems.back().get();
}

// The set keeps ownership; the pointer ends with RemoveAll, a reload or the set itself.
CModelSubsystem* CModelSubsystemSet::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_subsystems[static_cast<std::size_t>(i)].get() : nullptr;
}

// A linear scan in model order, comparing names as they stand, without removing a wave suffix.
CModelSubsystem* CModelSubsystemSet::Find(const QString& name) const
{
    for (const auto& s : m_subsystems) {
        if (s->GetName() == name)
            return s.get();
    }
    return nullptr;
}

// A negative type selects the total; a number of 8 or more simply matches nothing and gives 0.
int CModelSubsystemSet::GetCount(int type) const
{
    if (type < 0)
        return GetCount();
    int n = 0;
    for (const auto& s : m_subsystems)
        n += s->GetType() == type ? 1 : 0;
    return n;
}

// Selects by class, not by type number, so SetType on an existing object does not change whether
// it is listed here.
int CModelSubsystemSet::GetShellsList(CZuSubsystemTable* table) const
{
    if (table == nullptr)
        return 0;
    int n = 0;
    for (const auto& s : m_subsystems) {
        if (dynamic_cast<const CModelShell*>(s.get()) != nullptr) {
            table->Add(s->GetName());
            ++n;
        }
    }
    return n;
}

// Selects by the stored type number alone. Unlike GetCount(type), a negative type does not mean
// all of them here.
int CModelSubsystemSet::GetSubsystemsList(CZuSubsystemTable* table, int type, int /*flag*/) const
{
    if (table == nullptr)
        return 0;
    int n = 0;
    for (const auto& s : m_subsystems) {
        if (s->GetType() == type) {
            table->Add(s->GetName());
            ++n;
        }
    }
    return n;
}

// The result is the size of the set, which equals the number of names added because no subsystem
// is passed over.
int CModelSubsystemSet::GetAllSubsystemsList(CZuSubsystemTable* table) const
{
    if (table == nullptr)
        return 0;
    for (const auto& s : m_subsystems)
        table->Add(s->GetName());
    return GetCount();
}

void CModelSubsystemSet::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_subsystems.size()));
        for (const auto& s : m_subsystems)
            ar.WriteObject(s.get());
        return;
    }
    // The same upper limit as in Add, tested before any memory is reserved for the subsystems.
    const DWORD n = ar.ReadCount(2);
    if (n > static_cast<DWORD>(kMaxSubsystems))
        ar.Fail(CArchiveException::badIndex, QStringLiteral("subsystem count"));
    // Loading fills a local vector, so a failure part way leaves the set with the subsystems it
    // had.
    std::vector<std::unique_ptr<CModelSubsystem>> read;
    read.reserve(n);
    for (DWORD i = 0; i < n; ++i) {
        // Each record recreates its own class. The lines below use the pointer at once, so they
        // depend on Fail not returning.
        std::unique_ptr<CModelSubsystem> s = ar.ReadOwned<CModelSubsystem>();
        if (s == nullptr)
            ar.Fail(CArchiveException::badClass, QStringLiteral("empty subsystem"));
        // This path does not go through Add, so it has to keep the rule of unique names itself.
        for (const auto& r : read) {
            if (r->GetName() == s->GetName())
                ar.Fail(CArchiveException::badIndex, QStringLiteral("subsystem named twice"));
        }
        read.push_back(std::move(s));
    }
    m_subsystems = std::move(read);
}

// ---------------------------------------------------------------------------
// Model file object

namespace {
// The file name of a path written with either separator.
QString FileNameOf(const QString& path)
{
    // Takes what follows the later of the two separators: in "C:\models\car.xml" the last
    // backslash is at 9, so the name starts at 10 and is "car.xml". Without a separator both
    // searches give -1 and the whole path is returned.
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}
} // namespace

// The base is default-constructed here, so the kind has to be set in the body; the other
// constructor passes it on.
CModelData::CModelData() : m_pSubsystems(std::make_unique<CModelSubsystemSet>())
{
    SetKind(kKind);
}

CModelData::CModelData(CMElement* parent)
    : CMElement(QString(), parent, kKind), m_pSubsystems(std::make_unique<CModelSubsystemSet>())
{
}

CModelData::~CModelData()
{
    // The model window showing this model closes before the model goes.
    AnnounceElementGoing(this);
    // The member is cleared before the window is closed, so code that runs during the close gets
    // null from GetThisFrameWnd. The QPointer is already null if the window was destroyed earlier.
    QObject* frame = m_frame.data();
    m_frame = nullptr;
    CloseElementFrame(frame);
}

// The model owns the set. A successful ReadModelInfo puts a new set in its place, so a pointer
// kept from before must be fetched again.
CModelSubsystemSet* CModelData::GetSubsystemSet(int /*flag*/)
{
    return m_pSubsystems.get();
}

const CModelSubsystemSet* CModelData::GetSubsystemSet(int /*flag*/) const
{
    return m_pSubsystems.get();
}

// The full name is tried first, so a subsystem whose own name ends like a wave suffix is still
// found. Only then is the suffix removed from a copy, "Door-F" becoming "Door", and the message
// still shows the name as asked for.
CModelSubsystem* CModelData::GetSubsystem(const QString& name, BOOL warn, BOOL flag) const
{
    CModelSubsystem* s = m_pSubsystems->Find(name);
    if (s == nullptr && flag) {
        QString bare = name;
        if (CGfxUtil::RemoveWaveSign(bare))
            s = m_pSubsystems->Find(bare);
    }
    if (s == nullptr && warn)
        AfxMessageBox(FormatResString(ModelDbIds::SubsystemNotInModel, {name}), MB_OK | MB_ICONWARNING);
    return s;
}

CModelSubsystem* CModelData::GetSubsystem(int i) const
{
    return m_pSubsystems->GetAt(i);
}

int CModelData::GetSubsystemCount(int type) const
{
    return m_pSubsystems->GetCount(type);
}

// Stores the values unchecked; ReadModelInfo tests that start is not above end before it calls
// this.
void CModelData::SetFreqInfo(int bandType, double startFreq, double endFreq)
{
    m_nBandType = bandType;
    m_dStartFreq = startFreq;
    m_dEndFreq = endFreq;
}

namespace {

// A missing optional attribute counts as success and leaves value as it was, so the caller's
// default stands. On failure value is untouched too.
bool ReadDouble(const QXmlStreamAttributes& attrs, const char* name, double& value, bool required)
{
    if (!attrs.hasAttribute(QLatin1String(name)))
        return !required;
    bool ok = false;
    const double v = attrs.value(QLatin1String(name)).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// An attribute read this way is required: a missing one gives empty text, which does not convert.
bool ReadInt(const QXmlStreamAttributes& attrs, const char* name, int& value)
{
    bool ok = false;
    const int v = attrs.value(QLatin1String(name)).toInt(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

// Reads the <Point> children of the current element up to its end; the
// subsystem's name goes into the reason of a refusal.
CoreStatus ReadOutline(QXmlStreamReader& xml, const QString& subsystem, std::vector<ModelPoint>& outline)
{
    // The loop ends at the parent's end tag but also on a parse error, so a good status does not
    // prove the outline complete; the caller checks hasError afterwards.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Point")) {
            xml.skipCurrentElement();
            continue;
        }
        const qint64 line = xml.lineNumber();
        // Tested before the point is added, so exactly 100000 points pass and the next one is
        // refused.
        if (outline.size() >= static_cast<std::size_t>(CModelData::kMaxOutlinePoints))
            return CoreStatus::Failed(ModelDbIds::TooManyOutlinePoints, {line, subsystem, CModelData::kMaxOutlinePoints});
        ModelPoint p;
        const QXmlStreamAttributes a = xml.attributes();
        if (!ReadDouble(a, "x", p.x, true) || !ReadDouble(a, "y", p.y, true) || !ReadDouble(a, "z", p.z, true))
            return CoreStatus::Failed(ModelDbIds::PointNotNumeric, {line, subsystem});
        outline.push_back(p);
        // Moves past the end of this Point; without it the next call would look for children
        // inside the Point and end the loop there.
        xml.skipCurrentElement();
    }
    return CoreStatus();
}

} // namespace

CoreStatus CModelData::ReadModelInfo(const QString& path, int /*flag*/)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CoreStatus::Failed(ModelDbIds::ModelFileNotOpened, {path});
    QXmlStreamReader xml(&file);
    // The parser's own complaint comes first: a refusal of ours after a
    // malformed document would name the wrong cause.
    auto fail = [&](UINT id, std::initializer_list<FmtArg> args) {
        // Callers that pass id 0 have already seen hasError, so they always leave through this
        // branch and the 0 is never reported.
        if (xml.hasError())
            return CoreStatus::Failed(ModelDbIds::ModelFileMalformed, {static_cast<qint64>(xml.lineNumber()), xml.errorString()});
        return CoreStatus::Failed(id, args);
    };
    auto line = [&] { return static_cast<qint64>(xml.lineNumber()); };
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("VarnoModel"))
        return fail(ModelDbIds::NotAModelFile, {});
    int version = 0;
    // The attribute must be a whole number from 1 to kXmlVersion; a missing one is refused as
    // well.
    if (!ReadInt(xml.attributes(), "version", version) || version < 1 || version > kXmlVersion)
        return fail(ModelDbIds::ModelFileVersion, {xml.attributes().value(QLatin1String("version")).toString(), kXmlVersion});

    // Everything read goes into these locals until the end. Bands and Subsystems may come in
    // either order; a second Bands replaces the first, while a second Subsystems adds to the same
    // set.
    int bandType = -1;
    double start = 0.0;
    double end = 0.0;
    bool haveBands = false;
    auto set = std::make_unique<CModelSubsystemSet>();
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Bands")) {
            const QXmlStreamAttributes a = xml.attributes();
            // Equal start and end pass, which allows a single frequency. Both are known to be
            // finite when they are compared.
            if (!ReadInt(a, "type", bandType) || !ReadDouble(a, "start", start, true) ||
                !ReadDouble(a, "end", end, true) || start > end)
                return fail(ModelDbIds::BadBandSet, {line()});
            haveBands = true;
            xml.skipCurrentElement();
        } else if (xml.name() == QLatin1String("Subsystems")) {
            while (xml.readNextStartElement()) {
                const bool shell = xml.name() == QLatin1String("Shell");
                const bool cavity = xml.name() == QLatin1String("Cavity");
                // Unknown elements are skipped with all their content, here as at the other levels
                // below the root.
                if (!shell && !cavity) {
                    xml.skipCurrentElement();
                    continue;
                }
                // The attributes must be taken before ReadOutline moves the reader on to the
                // children.
                const QXmlStreamAttributes a = xml.attributes();
                const QString name = a.value(QLatin1String("name")).toString().trimmed();
                const int type = CModelSubsystem::TypeFromCode(a.value(QLatin1String("type")).toString());
                // Trimming has already removed tabs at either end, so this refuses only those
                // inside the name.
                if (name.isEmpty() || name.contains(QLatin1Char('\t')))
                    return fail(ModelDbIds::SubsystemNameInvalid, {line()});
                // Element and code must agree: a Shell with type "CA" gives 6, which is not
                // structural, and is refused.
                if (type < 0 || CModelSubsystem::IsStructuralType(type) != shell)
                    return fail(ModelDbIds::SubsystemTypeInvalid, {line(), name});
                std::unique_ptr<CModelSubsystem> s;
                if (shell) {
                    auto sh = std::make_unique<CModelShell>(name, type);
                    // An absent measure stays 0, while one that is present but not a finite number
                    // refuses the file.
                    if (!ReadDouble(a, "area", sh->m_dArea, false) ||
                        !ReadDouble(a, "perimeter", sh->m_dPerimeter, false) ||
                        !ReadDouble(a, "mass", sh->m_dMass, false))
                        return fail(ModelDbIds::SubsystemValueInvalid, {line(), name});
                    s = std::move(sh);
                } else {
                    auto cv = std::make_unique<CModelCavity>(name, type);
                    if (!ReadDouble(a, "area", cv->m_dArea, false) || !ReadDouble(a, "volume", cv->m_dVolume, false))
                        return fail(ModelDbIds::SubsystemValueInvalid, {line(), name});
                    s = std::move(cv);
                }
                // Taken before the outline is read, because the reader then stands at the closing
                // tag and would give a later line.
                const qint64 at = line();
                if (CoreStatus outline = ReadOutline(xml, name, s->Outline()); !outline.ok())
                    return xml.hasError() ? fail(0, {}) : outline;
                if (xml.hasError())
                    return fail(0, {});
                // Looked up separately from Add so that each cause gets its own message: with
                // duplicates excluded here and s not null, Add can only refuse a full set.
                if (set->Find(name) != nullptr)
                    return fail(ModelDbIds::SubsystemNamedTwice, {at, name});
                if (set->Add(std::move(s)) == nullptr)
                    return fail(ModelDbIds::TooManySubsystems, {at, CModelSubsystemSet::kMaxSubsystems});
            }
            // The inner loop ends the same way at the closing tag and on a parse error; only this
            // test tells them apart.
            if (xml.hasError())
                return fail(0, {});
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return fail(0, {});
    // The bands are mandatory, but a file without subsystems is accepted and gives an empty set.
    if (!haveBands)
        return fail(ModelDbIds::NoBandSet, {});

    // From here on nothing can refuse the file. The old set is destroyed by this assignment,
    // together with its subsystems.
    m_pSubsystems = std::move(set);
    SetFreqInfo(bandType, start, end);
    m_nFileType = kFileTypeXml;
    m_strFileName = path;
    // The tree shows the model file object under the name of its file.
    SetName(FileNameOf(path));
    return CoreStatus();
}

CoreStatus CModelData::WriteModelInfo(const QString& path) const
{
    // Written the one way: the old file stays whole on any failure.
    return WriteFileWith(path, [&](CStdioFile& file) {
        QXmlStreamWriter xml(file.Device());
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("VarnoModel"));
        xml.writeAttribute(QStringLiteral("version"), QString::number(kXmlVersion));
        // An empty element stays open for attributes until the next element is written, and takes
        // no writeEndElement of its own.
        xml.writeEmptyElement(QStringLiteral("Bands"));
        xml.writeAttribute(QStringLiteral("type"), QString::number(m_nBandType));
        // Seventeen significant digits bring a double back to exactly the same value; 0.1 is
        // written as 0.10000000000000001.
        xml.writeAttribute(QStringLiteral("start"), QString::number(m_dStartFreq, 'g', 17));
        xml.writeAttribute(QStringLiteral("end"), QString::number(m_dEndFreq, 'g', 17));
        xml.writeStartElement(QStringLiteral("Subsystems"));
        for (int i = 0; i < m_pSubsystems->GetCount(); ++i) {
            const CModelSubsystem* s = m_pSubsystems->GetAt(i);
            const auto* shell = dynamic_cast<const CModelShell*>(s);
            const auto* cavity = dynamic_cast<const CModelCavity*>(s);
            xml.writeStartElement(shell != nullptr ? QStringLiteral("Shell") : QStringLiteral("Cavity"));
            xml.writeAttribute(QStringLiteral("name"), s->GetName());
            // Written as the code, not the number, which is what TypeFromCode expects when the
            // file is read.
            xml.writeAttribute(QStringLiteral("type"), CModelSubsystem::TypeCode(s->GetType()));
            auto num = [](double v) { return QString::number(v, 'g', 17); };
            if (shell != nullptr) {
                xml.writeAttribute(QStringLiteral("area"), num(shell->m_dArea));
                xml.writeAttribute(QStringLiteral("perimeter"), num(shell->m_dPerimeter));
                xml.writeAttribute(QStringLiteral("mass"), num(shell->m_dMass));
            } else if (cavity != nullptr) {
                xml.writeAttribute(QStringLiteral("area"), num(cavity->m_dArea));
                xml.writeAttribute(QStringLiteral("volume"), num(cavity->m_dVolume));
            }
            for (const ModelPoint& p : s->Outline()) {
                xml.writeEmptyElement(QStringLiteral("Point"));
                xml.writeAttribute(QStringLiteral("x"), num(p.x));
                xml.writeAttribute(QStringLiteral("y"), num(p.y));
                xml.writeAttribute(QStringLiteral("z"), num(p.z));
            }
            // Closes the Shell or Cavity once its points are written; the two calls after the loop
            // close Subsystems and the root.
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
        // A write the system refused stops the writer: the file and the reason.
        return xml.hasError() ? CoreStatus::Failed() : CoreStatus();
    });
}

void CModelData::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring()) {
        // The version byte describes the layout of the fields after it and is checked on loading
        // before any of them is read.
        ar << static_cast<BYTE>(1) << m_strFileName << static_cast<std::int32_t>(m_nFileType)
           << static_cast<std::int32_t>(m_nBandType) << m_dStartFreq << m_dEndFreq;
        // The set is written in place, not as an object of its own, so loading refills the
        // existing set and pointers to the set stay good, though not those to its subsystems.
        m_pSubsystems->Serialize(ar);
        return;
    }
    BYTE version = 0;
    ar >> version;
    if (version != 1)
        ar.Fail(CArchiveException::badSchema, QStringLiteral("model file object version"));
    std::int32_t fileType = 0;
    std::int32_t bandType = 0;
    ar >> m_strFileName >> fileType >> bandType >> m_dStartFreq >> m_dEndFreq;
    m_nFileType = fileType;
    m_nBandType = bandType;
    m_pSubsystems->Serialize(ar);
    // Files written before the object took its file's name.
    if (GetName().isEmpty())
        SetName(FileNameOf(m_strFileName));
}
