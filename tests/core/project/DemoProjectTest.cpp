// The demo project made headless from the example model: what it holds,
// that a second call reuses it, and that an older or damaged one is made
// again.
#include "core/project/DemoProjectMaker.h"

#include "core/analysis/AnalysisFolders.h"
#include "core/analysis/AnalysisProject.h"
#include "core/measurement/DaqProject.h"
#include "core/planning/TLXSensorMapList.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString kModel = testing_support::TestDataPath("/models/small_car.xml");

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void Kinds(const CMElement* e, QSet<int>& out)
{
    out.insert(e->GetKind());
    for (int i = 0; i < e->GetChildCount(); ++i)
        Kinds(e->GetChild(i), out);
}

} // namespace

TEST(DemoProjectFile, HoldsTheRunUpAndBothAnalysesSolved)
{
    testing_support::TestEnvironment env;
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    ASSERT_EQ(path, QDir(env.tempPath()).filePath(QStringLiteral("Demo/Demo.vrn")));
    EXPECT_TRUE(env.ui().Messages().empty()) << "made at start-up without a word";
    EXPECT_FALSE(env.progress().Visible());

    CVARNODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CVARNOProject* root = doc.GetProject();
    ASSERT_NE(root->GetModelData(), nullptr);
    EXPECT_EQ(root->GetTargetSubsystem(), QStringLiteral("Cabin"));
    ASSERT_NE(root->GetDaqProject(0), nullptr);
    CMElementList experiments;
    EXPECT_EQ(root->GetDaqProject(0)->GetCheckedExperiments(experiments), 2);
    for (CMElement* e : experiments)
        EXPECT_NE(static_cast<CDAQExperiment*>(e)->GetFirstSubsystemRpmFunc(), nullptr) << "recalculated";

    CMElementList analyses;
    ASSERT_EQ(root->GetAnalysisProjects(analyses), 2);
    QSet<int> types;
    for (CMElement* e : analyses) {
        auto* a = static_cast<CAnalysisProject*>(e);
        types.insert(a->GetProjectType());
        EXPECT_EQ(a->GetDAQProjectID(), root->GetDaqProject(0)->GetID());
        ASSERT_NE(a->FindInputEnergyFolder(), nullptr);
        ASSERT_NE(a->FindInputPowerFolder(), nullptr);
        EXPECT_EQ(a->FindInputPowerFolder()->GetChildCount(), 2);
        QSet<int> kinds;
        Kinds(a, kinds);
        // SPL, vibration level, dominant paths and power contributions.
        for (int kind : {54, 53, 55, 56})
            EXPECT_TRUE(kinds.contains(kind)) << a->GetName().toStdString() << " lacks kind " << kind;
    }
    EXPECT_EQ(types, (QSet<int>{CAnalysisProject::kRpmAnalysis, CAnalysisProject::kOrderTracking}));

    // A plan on the first unit list wires the target from the first channel.
    ASSERT_EQ(root->GetSensorMapList()->GetCount(), 1);
    const CTLXSensorMap* plan = root->GetSensorMapList()->GetMap(0);
    EXPECT_EQ(plan->GetName(), QStringLiteral("Plan 1"));
    EXPECT_EQ(plan->GetSystemNo(), 0);
    EXPECT_EQ(plan->GetRowCount(), 8) << "four units on slot 0";
    tagSENSORMAP first;
    ASSERT_TRUE(plan->GetRow(0, first));
    EXPECT_EQ(first.strSubsystem, QStringLiteral("Cabin"));
    EXPECT_FALSE(first.strSensor.isEmpty());
    EXPECT_FALSE(first.strUnit.isEmpty());
    doc.OnCloseDocument();
}

TEST(DemoProjectFile, ASecondCallReusesTheDemoAndAnOlderOrDamagedOneIsMadeAgain)
{
    testing_support::TestEnvironment env;
    const QString path = demo::MakeDemoProjectFile(env.tempPath(), kModel);
    ASSERT_FALSE(path.isEmpty());
    const QString marker = QDir(env.tempPath()).filePath(QStringLiteral("Demo/Demo.version"));
    ASSERT_TRUE(ReadAll(marker).startsWith(QByteArray::number(demo::kVersion) + ' '));

    // Reused: the same file, even without the model at hand.
    const QByteArray first = ReadAll(path);
    const QString stray = QDir(env.tempPath()).filePath(QStringLiteral("Demo/stray.txt"));
    WriteAll(stray, "kept while the demo is current");
    EXPECT_EQ(demo::MakeDemoProjectFile(env.tempPath(), QString()), path);
    EXPECT_EQ(ReadAll(path), first);
    EXPECT_TRUE(QFile::exists(stray));

    // An older demo (another version in the marker) is made again.
    QByteArray old = ReadAll(marker);
    old[0] = '1';
    WriteAll(marker, old);
    EXPECT_EQ(demo::MakeDemoProjectFile(env.tempPath(), kModel), path);
    EXPECT_FALSE(QFile::exists(stray)) << "the old demo went as a whole";
    EXPECT_TRUE(ReadAll(marker).startsWith(QByteArray::number(demo::kVersion) + ' '));

    // A damaged project file too; the new one opens.
    WriteAll(path, first.left(first.size() / 2));
    EXPECT_EQ(demo::MakeDemoProjectFile(env.tempPath(), kModel), path);
    CVARNODoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(path));
    doc.OnCloseDocument();
    // Without a model nothing is made.
    WriteAll(marker, "");
    EXPECT_TRUE(demo::MakeDemoProjectFile(env.tempPath(), QString()).isEmpty());
}
