#pragma once
// Shared helpers of the analysis tests: a project window that records what
// it is told, and a root project with a model project made from a small
// model file.
#include "core/analysis/AnalysisProject.h"
#include "core/analysis/HSEAResultData.h"
#include "core/elements/MElement.h"
#include "core/model/GClfData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelFixtures.h"
#include "core/model/ModelProject.h"
#include "core/project/VARNOProject.h"
#include "core/projectbase/ProjectWindow.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <limits>
#include <gtest/gtest.h>

namespace analysis_test {

// A value that cannot be given (the results' own mark).
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// Records "add <name>" and "remove <name>", the latter with "(attached)"
// when the element was still in its owner's child list.
class RecordingWindow : public IProjectWindow {
public:
    LRESULT AddElement(int, CMElement* element) override
    {
        calls << QStringLiteral("add %1").arg(element->GetName());
        return 1;
    }
    LRESULT RemoveElement(int, CMElement* element) override
    {
        const CMElement* owner = element->GetOwner();
        const bool attached = owner && owner->GetChildIndex(element) >= 0;
        calls << QStringLiteral("remove %1%2").arg(element->GetName(), attached ? " (attached)" : "");
        return 1;
    }
    void AddProjectTab(CBaseProject* project) override { calls << QStringLiteral("tab %1").arg(project->GetName()); }
    void RemoveTab(int) override {}
    void RemoveAllTabs() override {}
    void ActivateTab(int) override {}

    QStringList calls;
};

inline void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
}

// Writes a model file and its companion to the folder; gives the model
// file's path. bands: the <Bands> line; subsystems: the <Subsystems> lines;
// companion: the companion's lines.
inline QString WriteModelFiles(const QString& folder, const QByteArray& bands, const QByteArray& subsystems,
                               const QByteArray& companion)
{
    const QString xml = QDir(folder).filePath(QStringLiteral("model.xml"));
    WriteText(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VarnoModel version=\"1\">\n" + bands +
                       "\n  <Subsystems>\n" + subsystems + "  </Subsystems>\n</VarnoModel>\n");
    WriteText(QDir(folder).filePath(QStringLiteral("model.dat")), "#@Test model\n" + companion);
    return xml;
}

// A root project whose first child is a model project made from a model
// file and its companion, both written to the folder.
class ModelRoot {
public:
    ModelRoot(const QString& folder, const QByteArray& bands, const QByteArray& subsystems, const QByteArray& companion)
    {
        const QString xml = WriteModelFiles(folder, bands, subsystems, companion);
        model = new CModelProject(QStringLiteral("Model"));
        root.AddProject(model);
        analytical = model->CreateASEAModelData(xml) != nullptr;
    }

    CVARNOProject root;
    CModelProject* model = nullptr;
    bool analytical = false;
};

// The chain of the tests at 1000 Hz (one one-third-octave band): shells S1
// (6.6 kg) and S2 and a cavity S3 (3.08 m3) in a row, with
//   n   = 0.5, 1.0, 2.0 modes/Hz
//   eta = 0.01, 0.02, 0.005
//   eta12 = 0.004, eta21 = 0.002, eta23 = 0.003, eta32 = 0.0015
// (reciprocal: n1 eta12 = n2 eta21, n2 eta23 = n3 eta32). The hybrid model
// has an empty global CLF container; the analysis project holds no DAQ
// project.
inline model_test::Losses ChainLosses()
{
    model_test::Losses l;
    l.density = {0.5, 1.0, 2.0};
    l.intrinsic = {0.01, 0.02, 0.005};
    l.clf = {{0.0, 0.004, 0.0}, {0.002, 0.0, 0.003}, {0.0, 0.0015, 0.0}};
    return l;
}

// first names the first shell (S1) and second the second entry of the
// hybrid model (S2-F); an in-plane wave of the first shell ("S1-E") in its
// place gives a model whose first shell carries two waves.
class ChainProject : public ModelRoot {
public:
    explicit ChainProject(const QString& folder, const QString& first = QStringLiteral("S1"),
                          const QString& second = QStringLiteral("S2-F"))
        : ModelRoot(folder, "  <Bands type=\"0\" start=\"1000\" end=\"1000\"/>",
                    "    <Shell name=\"" + first.toUtf8() + "\" type=\"FP\"/>\n"
                    "    <Shell name=\"S2\" type=\"FP\"/>\n"
                    "    <Cavity name=\"S3\" type=\"CA\"/>\n",
                    "<Shell>\t" + first.toUtf8() + "\t-\t1\t-\t4\t6.6\n"
                    "<Shell>\tS2\t-\t1\t-\t4\t3\n"
                    "<Cavity>\tS3\t-\t10\t3.08\n"
                    "<Modal Density>\t" + first.toUtf8() + "-F\t-\t0.5\n"
                    "<Modal Density>\tS2-F\t-\t1\n"
                    "<Intrinsic DLF>\t" + first.toUtf8() + "-F\t-\t0.01\n"
                    "<Intrinsic DLF>\tS2-F\t-\t0.02\n"
                    "<Intrinsic DLF>\tS3-\t-\t0.005\n")
    {
        hybrid = new CHSEAModelData(nullptr, model, 1, 1, FALSE, FALSE);
        model->AddChild(hybrid);
        hybrid->SetFreqInfo(0, 1000.0, 1000.0);
        model_test::SetNames(*hybrid, {first + QStringLiteral("-F"), second, QStringLiteral("S3-")});
        model_test::FillModel(*hybrid, {ChainLosses()});
        hybrid->AddChild(new CGClfData(hybrid, 0, 1000.0, 1000.0));
        analysis = new CAnalysisProject(QStringLiteral("Analysis1"));
        root.AddProject(analysis);
    }

    // A result of the hybrid model under the analysis project, solved for
    // the input powers (W, per subsystem, every band).
    CHSEAResultData* Solve(const std::vector<double>& powers)
    {
        auto* r = new CHSEAResultData(hybrid, nullptr, QStringLiteral("R"), analysis);
        analysis->AddChild(r);
        for (int k = 0; k < static_cast<int>(powers.size()); ++k)
            r->GetInputPower(FALSE)->DataValue(0, k) = powers[static_cast<std::size_t>(k)];
        solved = r->UpdateAllData(hybrid, 0, nullptr);
        return r;
    }

    CHSEAModelData* hybrid = nullptr;
    CAnalysisProject* analysis = nullptr;
    int solved = 0;
};

} // namespace analysis_test
