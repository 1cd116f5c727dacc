/*
 * Supplies test doubles and byte streams for the project tests. RecordingProjectWindow turns the
 * calls it gets into text lines, which a test compares in order, and keeps its tab list in step.
 * FixedProgram pins the process-wide time zone and the program's module information from
 * construction to destruction, so stored headers come out the same on each run. The byte builders
 * put root blocks together by hand: a header, then object items in file order, where a test may
 * replace named items of the version-8 block.
 */
#include "ProjectTestSupport.h"

#include "core/projectbase/BaseProject.h"
#include "core/project/ProjectHistory.h"
#include "core/project/VARNOProject.h"
#include "platform/ScopedHook.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

#include <ctime>

namespace project_test {

using testing_support::Bytes;

QString RecordingProjectWindow::ProjectsLeft() const
{
    return m_root ? QStringLiteral(" (%1 projects)").arg(m_root->GetProjectCount()) : QString();
}

LRESULT RecordingProjectWindow::AddElement(int tab, CMElement* element)
{
    calls << QStringLiteral("add %1 %2").arg(tab).arg(element ? element->GetName() : QStringLiteral("-"));
    return 1;
}

LRESULT RecordingProjectWindow::RemoveElement(int tab, CMElement* element)
{
    calls << QStringLiteral("remove %1 %2").arg(tab).arg(element ? element->GetName() : QStringLiteral("-"));
    return 1;
}

void RecordingProjectWindow::AddProjectTab(CBaseProject* project)
{
    calls << QStringLiteral("tab %1").arg(project->GetName());
    tabs << project->GetName();
}

void RecordingProjectWindow::RemoveTab(int index)
{
    // The line is written before the tab goes. An index outside the list is still recorded but
    // changes nothing in tabs.
    calls << QStringLiteral("remove-tab %1%2").arg(index).arg(ProjectsLeft());
    if (index >= 0 && index < tabs.size())
        tabs.removeAt(index);
}

void RecordingProjectWindow::RemoveAllTabs()
{
    calls << QStringLiteral("remove-all-tabs%1").arg(ProjectsLeft());
    tabs.clear();
}

void RecordingProjectWindow::ActivateTab(int index)
{
    calls << QStringLiteral("activate %1").arg(index);
    activeTab = index;
}

FixedProgram::FixedProgram()
{
    m_tzBefore = qgetenv("TZ");
    // tzset makes the C library take up the new TZ value; the old one was read first so that the
    // destructor can put it back.
    qputenv("TZ", "UTC");
    tzset();
    const QString path = m_dir.path() + QStringLiteral("/varno");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("program");
    f.close();
    // Reopened after the write has been closed, because writing sets the modification time and
    // would replace the one set here.
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_TRUE(f.setFileTime(QDateTime::fromSecsSinceEpoch(kModuleTime, Qt::UTC), QFileDevice::FileModificationTime));
    f.close();
    m_info = std::make_unique<CModuleInfo>(path, VersionWords{2, 1, 1, 40}, VersionWords{2, 1, 0, 7});
    m_override = InstallHook(&CModuleInfo::SetOverride, m_info.get());
}

FixedProgram::~FixedProgram()
{
    // Taken out while m_info still exists, since the hook was given its raw pointer. A null
    // m_tzBefore means TZ was unset, which differs from TZ set to nothing.
    m_override.Restore();
    if (m_tzBefore.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", m_tzBefore);
    tzset();
}

namespace {

Bytes Header(int version)
{
    Bytes b;
    b.str("VARNO Project File").str("Program: old").str("Program date: 01/01/2000(00:00:00)");
    b.str("File version: 1.0.0 build(1)").str("Product version: 1.0.0 build(1)");
    b.str("PID:0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9").u8(static_cast<unsigned>(version));
    return b;
}

QByteArray SensorProjectObject()
{
    return Bytes().newClass(0, "CSensorProject").u8(1).str("Sensor Project").i32(ElementKind::Project).u16(0).i32(0).i32(0);
}

// Takes the bytes by value and appends to them, so the caller supplies the class tag and version
// byte first. The version-5 form has one more i32 at the end, which callers add; version 4 ends
// here.
Bytes DaqConfigValues(Bytes b)
{
    b.f32(16000).f32(8000).i32(15).f32(0.8f).f32(1).f32(1).i32(1000).i32(6000).i32(50);
    b.f32(10).f32(3000).f32(10.24f).i32(0).f32(1).f32(5000);
    return b;
}

// A key in replace that matches no item name is never looked up, so the default item is used
// without notice.
QByteArray Item(const std::map<std::string, QByteArray>& replace, const char* name, const QByteArray& item)
{
    auto it = replace.find(name);
    return it == replace.end() ? item : it->second;
}

} // namespace

QByteArray DaqProjectFields()
{
    Bytes b = DaqConfigValues(Bytes().u8(5)).i32(0);
    b.newClass(8, "CCalcOptions").f32(20).i32(0).u8(0).i32(0).f32(50).f32(800).f32(62.5f).u16(0);
    b.i32(16).u16(1).u8(0).u16(0).str("").f64(0).f64(0).i32(0);
    return b;
}

QByteArray ProjectFileV8(const std::map<std::string, QByteArray>& replace, int version)
{
    Bytes b = Header(version);
    // Each new-class object takes two numbers in the archive's object map, class then object: the
    // options are 1 and 2, the model project 3 and 4. Back references in tests count on this
    // order.
    b.raw(Item(replace, "options",
               Bytes().newClass(5, "CHSEAOptions").i32(1).i32(0).i32(1).i32(1).i32(0).i32(1)));
    b.u32(5); // next project number
    b.raw(Item(replace, "children",
               Bytes()
                   .u32(2)
                   .newClass(0, "CModelProject").u8(5).u8(1).str("Model").i32(ElementKind::Project).u16(0).u32(0).u32(9).u16(0)
                   .newClass(0, "CDaqProject").u8(8).u8(1).str("DAQ3").i32(ElementKind::Project).u16(1)
                   .newClass(1, "CMElement").str("Folder").i32(ElementKind::Folder).u16(0)
                   .u32(3).raw(DaqProjectFields())));
    b.str("Cabin-");
    b.raw(Item(replace, "sources", Bytes().newClass(1, "CZuSubsystemTable").u16(2).str("Engine-F").str("Floor-F")));
    b.raw(Item(replace, "sensors", SensorProjectObject()));
    b.raw(Item(replace, "daqconfig", DaqConfigValues(Bytes().newClass(0, "CDAQConfig").u8(5)).i32(0)));
    b.raw(Item(replace, "channeldb",
               Bytes().newClass(0, "COmraChDB").i32(1).str("Floor-F").str("S123").u8(1).str("A-1")));
    b.raw(Item(replace, "channelcount", Bytes().u32(24)));
    // Per list: two dimensions, the texts, then the system number. The first is 1 x 2 with U0 and
    // U1 for system 0.
    b.raw(Item(replace, "unitlists",
               Bytes()
                   .u32(2)
                   .newClass(2, "CTLXOmraList").u32(1).u32(2).str("U0").str("U1").u32(0)
                   .newClass(2, "CTLXOmraList").u32(1).u32(1).str("V0").u32(1)));
    b.raw(Item(replace, "sensormaps", Bytes().newClass(2, "CTLXSensorMapList").u32(0)));
    b.raw(Item(replace, "assignment", Bytes().newClass(1, "CSensorAssignment").u32(0)));
    b.raw(Item(replace, "rootprops", Bytes().u16(1).newClass(1, "CZuStdStringData").i32(39).str("#@Other 1.0")));
    b.raw(Item(replace, "docprops",
               Bytes()
                   .u16(2)
                   .newClass(1, "CZuStdStringData").i32(43).str("1.0.0 build(1)")
                   .newClass(1, "CZuStdLongData").i32(42).i32(1000)));
    b.raw(Item(replace, "history",
               Bytes()
                   .newClass(2, "CProjectHistory")
                   .u16(1).newClass(1, "CZuStdStringData").i32(39).str("0.9")
                   .str("VARNO").i32(CProjectHistory::kOriginThisProgram).u16(1)
                   .newClass(2, "CProjectHistory").u16(0).str("QEV").i32(CProjectHistory::kOriginQEV).u16(0)));
    return b;
}

// Version 4 writes five option values instead of six, a model project without its closing u16, and
// settings without the closing i32.
QByteArray ProjectFileV4()
{
    Bytes b = Header(4);
    b.newClass(4, "CHSEAOptions").i32(0).i32(1).i32(0).i32(0).i32(1);
    b.u32(2);
    b.u32(1).newClass(0, "CModelProject").u8(1).u8(1).str("Model").i32(ElementKind::Project).u16(0).u32(0).u32(9);
    b.str("");
    b.newClass(1, "CZuSubsystemTable").u16(0);
    b.raw(SensorProjectObject());
    b.raw(DaqConfigValues(Bytes().newClass(0, "CDAQConfig").u8(4)));
    return b;
}

// ASSERT_ leaves only this function, so the calling test runs on after a failure unless it checks
// for one.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that cannot be opened and an empty one give the same empty result.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace project_test
