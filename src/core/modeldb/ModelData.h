#pragma once
// The model database: a model file's band set and subsystems (shells with
// their outline and cavities with their volume and outline), held by the
// model file object that the analytical SEA model keeps as a child element.
//
// Subsystem type codes: 0 "BE", 1 "FP", 2 "SC", 3 "DC", 4 "CY" are shells
// (structures; their SEA names carry "-F"), 5 "DU", 6 "CA" (cavity), 7 "SF"
// are acoustic spaces (SEA names carry "-"). Structural subsystems are
// CModelShell objects, acoustic ones CModelCavity objects.
//
// The model file is an XML file (file type 1), documented in
// src/core/modeldb/ModelFile.md: a root element <VarnoModel version="1"> with one
// <Bands> element and one <Subsystems> element holding <Shell> and
// <Cavity> elements with <Point> outlines.
#include "core/elements/MElement.h"
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class CArchive;
class CZuSubsystemTable;

// One corner of a subsystem's outline, in metres.
struct ModelPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const ModelPoint&) const = default;
};

class CModelSubsystem : public CObject {
    DECLARE_SERIAL(CModelSubsystem)
public:
    static constexpr int kTypeCount = 8;
    static constexpr int kTypeCavity = 6;
    // The two-letter code of a type; empty for a number that is no type.
    static QString TypeCode(int type);
    // The type of a two-letter code, or -1.
    static int TypeFromCode(const QString& code);
    static bool IsStructuralType(int type) { return type >= 0 && type <= 4; }

    CModelSubsystem() = default;
    CModelSubsystem(const QString& name, int type) : m_strName(name), m_nType(type) {}
    ~CModelSubsystem() override = default;

    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    int GetType() const { return m_nType; }
    void SetType(int type) { m_nType = type; }
    // The SEA name: the name with "-F" (structure) or "-" (acoustic space).
    QString GetWaveName() const;

    std::vector<ModelPoint>& Outline() { return m_outline; }
    const std::vector<ModelPoint>& Outline() const { return m_outline; }

    // Name, type code, then the outline (count and x, y, z doubles).
    void Serialize(CArchive& ar) override;

    QString m_strName;
    int m_nType = 0;
    std::vector<ModelPoint> m_outline;
};

// A structure (types 0 to 4): area [m²], perimeter [m] and mass [kg].
class CModelShell : public CModelSubsystem {
    DECLARE_SERIAL(CModelShell)
public:
    CModelShell() = default;
    CModelShell(const QString& name, int type) : CModelSubsystem(name, type) {}

    void SetArea(double area) { m_dArea = area; }
    void SetPerimeter(double perimeter) { m_dPerimeter = perimeter; }
    double GetArea() const { return m_dArea; }
    double GetPerimeter() const { return m_dPerimeter; }

    // The subsystem part, then area, perimeter and mass (doubles).
    void Serialize(CArchive& ar) override;

    double m_dArea = 0.0;
    double m_dPerimeter = 0.0;
    double m_dMass = 0.0;
};

// An acoustic space (types 5 to 7): surface area [m²] and volume [m³].
class CModelCavity : public CModelSubsystem {
    DECLARE_SERIAL(CModelCavity)
public:
    CModelCavity() = default;
    CModelCavity(const QString& name, int type) : CModelSubsystem(name, type) {}

    // The subsystem part, then area and volume (doubles).
    void Serialize(CArchive& ar) override;

    double m_dArea = 0.0;
    double m_dVolume = 0.0;
};

// The subsystems of a model in the model's order (owned).
class CModelSubsystemSet : public CObject {
    DECLARE_SERIAL(CModelSubsystemSet)
public:
    // Upper bound of subsystems in one model (files and archives).
    static constexpr int kMaxSubsystems = 100000;

    CModelSubsystemSet() = default;
    ~CModelSubsystemSet() override = default;
    CModelSubsystemSet(const CModelSubsystemSet&) = delete;
    CModelSubsystemSet& operator=(const CModelSubsystemSet&) = delete;

    // Appends (the set owns it); null for a null subsystem, a name already
    // in the set or a full set. Gives the subsystem.
    CModelSubsystem* Add(std::unique_ptr<CModelSubsystem> subsystem);
    int GetCount() const { return static_cast<int>(m_subsystems.size()); }
    // The subsystem at i, or null out of range.
    CModelSubsystem* GetAt(int i) const;
    // The subsystem of that exact name, or null.
    CModelSubsystem* Find(const QString& name) const;
    // The number of subsystems of a type; all of them for a negative type.
    int GetCount(int type) const;

    // Append the names (without wave suffix) to the table, in model order:
    // every shell; every subsystem of a type (flag reserved); every subsystem.
    // Each gives the number added.
    int GetShellsList(CZuSubsystemTable* table) const;
    int GetSubsystemsList(CZuSubsystemTable* table, int type, int flag) const;
    int GetAllSubsystemsList(CZuSubsystemTable* table) const;

    void RemoveAll() { m_subsystems.clear(); }

    // A count, then each subsystem as an object.
    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<CModelSubsystem>> m_subsystems;
};

// The model file object: element kind 21.
class CModelData : public CMElement {
    DECLARE_SERIAL(CModelData)
public:
    static constexpr int kKind = ElementKind::ModelFile;
    static constexpr int kFileTypeXml = 1;
    // The newest model file version this program reads and writes.
    static constexpr int kXmlVersion = 1;
    // Upper bound of outline points of one subsystem.
    static constexpr int kMaxOutlinePoints = 100000;

    CModelData();
    explicit CModelData(CMElement* parent);
    ~CModelData() override;

    // Reads the model file (replacing what the object held only when the
    // whole file was read). flag is reserved (0). Done, or failed with why
    // (the line of the file where it is known).
    CoreStatus ReadModelInfo(const QString& path, int flag);
    // Writes the model as an XML model file (version kXmlVersion). Done, or
    // failed with the file and the system's reason (the old file kept).
    CoreStatus WriteModelInfo(const QString& path) const;

    const QString& GetFileName() const { return m_strFileName; }
    void SetFileName(const QString& path) { m_strFileName = path; }
    // The model's subsystem set (always there; flag reserved, 1 by callers).
    CModelSubsystemSet* GetSubsystemSet(int flag);
    const CModelSubsystemSet* GetSubsystemSet(int flag) const;
    // The subsystem of that name. With flag set a name ending in a wave
    // suffix ("-F" or "-") is also found by its name without the suffix.
    // When none is found and warn is set, says so in a message box.
    CModelSubsystem* GetSubsystem(const QString& name, BOOL warn, BOOL flag) const;
    // The subsystem at index i of the model order, or null.
    CModelSubsystem* GetSubsystem(int i) const;
    // The number of subsystems of a type (all for a negative type).
    int GetSubsystemCount(int type = -1) const;

    int GetBandType() const { return m_nBandType; }
    double GetStartFreq() const { return m_dStartFreq; }
    double GetEndFreq() const { return m_dEndFreq; }
    int GetFileType() const { return m_nFileType; }
    void SetFreqInfo(int bandType, double startFreq, double endFreq);
    void SetFileType(int type) { m_nFileType = type; }

    // The 3-D model window that shows this model, or null; it is closed
    // when the model is deleted.
    QObject* GetThisFrameWnd() const { return m_frame.data(); }
    void SetThisFrameWnd(QObject* frame) { m_frame = frame; }

    // The element part, a version byte (1), path, file type, band type,
    // start and end frequency, then the subsystem set.
    void Serialize(CArchive& ar) override;

    // The band set and file type of the model file.
    int m_nBandType = -1;
    double m_dStartFreq = 0.0;
    double m_dEndFreq = 0.0;
    int m_nFileType = 0;

private:
    QString m_strFileName;
    std::unique_ptr<CModelSubsystemSet> m_pSubsystems;
    QPointer<QObject> m_frame;
};

// String ids of the model database.
namespace ModelDbIds {
constexpr UINT SubsystemNotInModel = 11805; // "%s" is not a subsystem of the model file
// Why a model file was not read.
constexpr UINT ModelFileNotOpened = 11806;
constexpr UINT NotAModelFile = 11807;
constexpr UINT ModelFileVersion = 11808;
constexpr UINT BadBandSet = 11809;
constexpr UINT SubsystemNameInvalid = 11810;
constexpr UINT SubsystemTypeInvalid = 11811;
constexpr UINT SubsystemValueInvalid = 11812;
constexpr UINT TooManyOutlinePoints = 11813;
constexpr UINT PointNotNumeric = 11814;
constexpr UINT SubsystemNamedTwice = 11815;
constexpr UINT TooManySubsystems = 11816;
constexpr UINT NoBandSet = 11817;
constexpr UINT ModelFileMalformed = 11818;
} // namespace ModelDbIds
