// The external DAQ project's own part of the project file, written by hand
// for both versions, and its import settings.
#include "core/planning/ExtUFDaqProject.h"
#include "core/planning/MkExtDaqProject.h"
#include "platform/Archive.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// The DAQ project part as the DAQ project writes it, then the bytes given.
QByteArray ProjectBytes(const std::function<void(CArchive&)>& ownPart)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    CDaqProject base(QStringLiteral("DAQ3"));
    // The qualified call names the base class's Serialize, so only the part shared by DAQ projects
    // is written ahead of the external project's own fields.
    base.CDaqProject::Serialize(ar);
    ownPart(ar);
    ar.Close();
    return bytes;
}

void Load(CExtUFDaqProject& project, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    project.Serialize(ar);
    // Each load must use up all its bytes. A field skipped or read too short would show here, even
    // if no later check looks at it.
    EXPECT_EQ(ar.BytesLeft(), 0);
}

void WriteFiles(CArchive& ar)
{
    CZuStringList files;
    files.Add(QStringLiteral("/data/run1.unv"));
    files.Serialize(ar);
    CUFNodeMap nodes;
    // The key and the number inside the node are both 7, so the later lookup by 7 finds a
    // consistent record.
    nodes.SetAt(7, CUFNode(7, QStringLiteral("Floor"), 2));
    nodes.Serialize(ar);
}

TEST(ExtUFDaqProject, AVersionOneProjectLoadsWithTheDefaults)
{
    testing_support::TestEnvironment env;
    {
        CHSEARegOptions options;
        ASSERT_TRUE(options.Open());
        // Version 1 has no field for the reversed sensitivity, so the project takes it from the
        // settings, which must be written before it is loaded.
        options.SetDWord("HALV_REVSENS", 1);
    }
    const QByteArray bytes = ProjectBytes([](CArchive& ar) {
        // After the version byte come the reserved integer, the reserved double, the spectrum
        // scale and the G setting. The plain literals are doubles and take eight bytes each.
        ar << BYTE(1) << std::int32_t(5) << 2.5 << 0.25 << std::int32_t(1);
        WriteFiles(ar);
    });
    CExtUFDaqProject project;
    Load(project, bytes);
    EXPECT_EQ(project.GetName(), QStringLiteral("DAQ3"));
    EXPECT_EQ(project.GetReservedInt(), 5);
    EXPECT_EQ(project.GetReservedDouble(), 2.5);
    EXPECT_EQ(project.GetSpectrumScale(), 0.25);
    EXPECT_EQ(project.GetGSetting(), 1);
    EXPECT_EQ(project.GetMaxChannelCount(), 128);
    EXPECT_EQ(project.GetReverseSensitivity(), 1) << "as the settings hold it";
    EXPECT_EQ(project.GetPlanList().GetCount(), 0);
    EXPECT_EQ(project.GetFileList().Names(), QStringList{QStringLiteral("/data/run1.unv")});
    CUFNode node;
    ASSERT_TRUE(project.GetNodeTable().Lookup(7, node));
    EXPECT_EQ(node.m_strName, QStringLiteral("Floor"));
    EXPECT_EQ(node.m_nIndex, 2);
}

TEST(ExtUFDaqProject, AVersionTwoProjectCarriesItsPlansAndIsWrittenTheSameWay)
{
    testing_support::TestEnvironment env;
    const QByteArray bytes = ProjectBytes([](CArchive& ar) {
        ar << BYTE(2) << std::int32_t(-1) << 0.0 << 0.3321125 << std::int32_t(0);
        // Version 2 puts the channel count and the reversed sensitivity between the G setting and
        // the files; the plan list follows the node table.
        ar << std::int32_t(64) << std::int32_t(1);
        WriteFiles(ar);
        // The plan list has a version byte of its own, then one column. The ID comes before the
        // title here, while the layout text puts the title first.
        ar << BYTE(2) << std::int32_t(1) << std::int32_t(11) << QStringLiteral("Subsystem Name");
        ar << std::int32_t(1);
        CHALVExpPlan plan(2);
        plan.SetName(QStringLiteral("Plan 1"));
        // The cast selects the archive's operator for object pointers, the form in which the list
        // expects its plans.
        ar << static_cast<const CObject*>(&plan);
    });
    CExtUFDaqProject project;
    Load(project, bytes);
    EXPECT_EQ(project.GetMaxChannelCount(), 64);
    EXPECT_EQ(project.GetReverseSensitivity(), 1);
    ASSERT_EQ(project.GetPlanList().GetCount(), 1);
    EXPECT_EQ(project.GetPlanList().GetPlan(0)->GetName(), QStringLiteral("Plan 1"));
    EXPECT_EQ(project.GetPlanList().LayoutText(), QStringLiteral("Subsystem Name,11"));

    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    project.Serialize(ar);
    ar.Close();
    // Comparing whole byte arrays also covers fields without a check of their own, their widths
    // and their order.
    EXPECT_EQ(written, bytes);
}

TEST(ExtUFDaqProject, TheExperimentFileNameComesFromItsText)
{
    CExpInfo info;
    // The path is on the line after the marker, and the name is what follows its last separator.
    // Backslash and slash must both work on any platform, and the blank in the name is kept.
    info.SetInfo1(QStringLiteral("[External DAQ data]\r\nC:\\data\\run 1.unv"));
    EXPECT_EQ(CExtUFDaqProject::GetExperimentFileName(info), QStringLiteral("run 1.unv"));
    info.SetInfo1(QStringLiteral("[External DAQ data]\r\n/data/run2.unv"));
    EXPECT_EQ(CExtUFDaqProject::GetExperimentFileName(info), QStringLiteral("run2.unv"));
}

TEST(ExtUFDaqProject, TheScaleFactorMustBeANumberAboveZero)
{
    double v = 0.0;
    EXPECT_TRUE(UFImportSettings::ParseScale(QStringLiteral("0.3321125"), v));
    EXPECT_EQ(v, 0.3321125);
    // NaN needs its own case: it parses as a number, yet a test for zero or less is false for it.
    for (const char* text : {"0", "-1", "abc", "", "nan"})
        EXPECT_FALSE(UFImportSettings::ParseScale(QString::fromLatin1(text), v)) << text;
}

} // namespace
