// A project whose model project holds the analytical and hybrid models read
// from files: values as the files give them, an update log, a solve matrix,
// a data set exchanged as text, and the whole project saved as a project
// file and opened again.
#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/model/ASEAModelData.h"
#include "core/model/GClfData.h"
#include "core/model/HSEAGeneralData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/model/UpdateLog.h"
#include "core/modeldb/ModelData.h"
#include "core/project/VARNODoc.h"
#include "core/project/VARNOProject.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::TestEnvironment;

namespace {

// A failed ASSERT ends this helper but not the test that called it, so an unwritable path shows up
// again as a load failure further on.
void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Three plates, one of them a left / right pair, over three third-octave bands.
const char* const kModel =
    R"(<VarnoModel version="1"><Bands type="0" start="100" end="160"/><Subsystems>)"
    R"(<Shell name="Panel -L" type="FP"/><Shell name="Panel -R" type="FP"/><Shell name="Roof" type="FP"/>)"
    R"(</Subsystems></VarnoModel>)";
// Fields are parted by tabs. Shell rows use the bare subsystem name; the value rows use the name
// with the suffix "-F" and give one number per band. The CLF rows run from the roof to the two
// panels, and no row couples the panels with each other.
const char* const kCompanion = "#@Three plates\n"
                               "<Shell>\tRoof\t-\t2.5\t-\t6.5\t20\n"
                               "<Modal Density>\tPanel -L-F\t-\t0.1\t0.2\t0.4\n"
                               "<Modal Density>\tPanel -R-F\t-\t0.1\t0.2\t0.4\n"
                               "<Modal Density>\tRoof-F\t-\t0.5\t1\t2\n"
                               "<Wave Number>\tRoof-F\t-\t3\t4\t5\n"
                               "<Intrinsic DLF>\tRoof-F\t-\t0.01\t0.01\t0.02\n"
                               "<CLF>\tRoof-F\tPanel -L-F\t0.004\t0.002\t0.001\n"
                               "<CLF>\tRoof-F\tPanel -R-F\t0.004\t0.002\t0.001\n";

TEST(ModelProjectFile, ModelsFromFilesSurviveUpdatesTextAndSaveAndReopen)
{
    // Declared first, so it is destroyed last, after both documents and the models they hold.
    TestEnvironment env;
    const QString dir = env.tempPath();
    WriteText(dir + "/plates.xml", kModel);
    WriteText(dir + "/plates.dat", kCompanion);

    // The hybrid model's text: the analytical model's values in the
    // hybrid-model text form.
    {
        CASEAModelData analytical(nullptr);
        ASSERT_TRUE(analytical.LoadModelFile(dir + "/plates.xml").ok());
        // The hybrid model is given a pointer to the analytical one; locals are destroyed in
        // reverse order, so it goes first. Both are gone before the project is made, so the values
        // checked below can come from the files alone.
        CHSEAModelData hybrid(&analytical, nullptr, 0, 0, FALSE, FALSE);
        ASSERT_TRUE(WriteFileWith(dir + "/hybrid.txt", [&](CStdioFile& out) {
                        // The import picks the kind of data by this type line, so it has to come
                        // before the exported block.
                        out.WriteString(QStringLiteral("#Hybrid SEA Model\n"));
                        return hybrid.Export(out) == 1 ? CoreStatus() : CoreStatus::Failed();
                    }).ok());
    }

    CVARNODoc doc;
    CVARNOProject* root = doc.GetProject();
    CModelProject* project = root->CreateModelProjectFromFiles(dir + "/plates.xml", dir + "/hybrid.txt");
    ASSERT_NE(project, nullptr) << (env.ui().Calls().empty() ? std::string() : env.ui().Calls()[0].text.toStdString());
    CASEAModelData* asea = project->GetASEAModelData();
    CHSEAModelData* hsea = project->GetHSEAModelData();
    ASSERT_NE(asea, nullptr);
    ASSERT_NE(hsea, nullptr);

    // Expected values for 100, 125 and 160 Hz. The reverse CLF from a panel to the roof follows
    // from them as n_roof * eta / n_panel: 0.5 * 0.004 / 0.1 = 0.02, 1 * 0.002 / 0.2 = 0.01 and 2
    // * 0.001 / 0.4 = 0.005.
    const double nRoof[] = {0.5, 1.0, 2.0}, nPanel[] = {0.1, 0.2, 0.4};
    const double clf[] = {0.004, 0.002, 0.001}, dlf[] = {0.01, 0.01, 0.02};
    for (CSEAModelData* m : {static_cast<CSEAModelData*>(asea), static_cast<CSEAModelData*>(hsea)}) {
        for (UINT b = 0; b < 3; ++b) {
            EXPECT_DOUBLE_EQ(m->ExtractModalDensity(QStringLiteral("Roof-F"), b), nRoof[b]);
            EXPECT_NEAR(m->ExtractClf(QStringLiteral("Roof-F"), QStringLiteral("Panel -R-F"), b), clf[b], 1e-15);
            // The CLF line is entered once: n_i eta_ij in both directions.
            EXPECT_NEAR(m->ExtractClf(QStringLiteral("Panel -R-F"), QStringLiteral("Roof-F"), b),
                        nRoof[b] * clf[b] / nPanel[b], 1e-15);
            EXPECT_NEAR(m->ExtractIntrinsicDlf(QStringLiteral("Roof-F"), b), dlf[b], 1e-15);
        }
        EXPECT_DOUBLE_EQ(m->ExtractWaveNumber(QStringLiteral("Roof-F"), 2u), 5.0);
    }
    EXPECT_EQ(project->GetSubsystemTable()->Names(), (QStringList{"Panel -L", "Panel -R", "Roof"}));
    EXPECT_EQ(asea->IsConnected(QStringLiteral("Roof"), QStringLiteral("Panel -L"), 0), 1);
    EXPECT_EQ(asea->IsConnected(QStringLiteral("Panel -R"), QStringLiteral("Panel -L"), 0), 0);

    // An update log with symmetric copy: both panels take the new CLF.
    hsea->SetSymmetricCopy(TRUE);
    CUpdateLog log;
    // The entry names the left panel alone, at band index 1 (125 Hz); the right panel gets the
    // value through the symmetric copy.
    log.AddUpdate(QStringLiteral("Panel -L-F"), QStringLiteral("Roof-F"), tagUPDATE::kDirectClf, 1, 0.05);
    ASSERT_EQ(hsea->ApplyUpdateLog(&log), 1);
    EXPECT_NEAR(hsea->ExtractClf(QStringLiteral("Panel -R-F"), QStringLiteral("Roof-F"), 1u), 0.05, 1e-15);
    // The analytical model keeps its reciprocal value 1 * 0.002 / 0.2 = 0.01: an update of the
    // hybrid model must not write through to it.
    EXPECT_NEAR(asea->ExtractClf(QStringLiteral("Panel -R-F"), QStringLiteral("Roof-F"), 1u), 0.01, 1e-15);

    // A global CLF goes into the solve matrix only.
    hsea->GetGClfData()->GetOrCreateGlobalClf(QStringLiteral("Panel -L-F"), QStringLiteral("Panel -R-F"), 0, nullptr)
        ->DataValue(0, 0) = 0.003;
    CZuMatFunc* solve = hsea->GetSolveMatrix(QStringLiteral("Roof"));
    ASSERT_NE(solve, nullptr);
    // This off-diagonal entry is minus the modal density times the CLF, -0.1 * 0.003 = -0.0003.
    EXPECT_NEAR(solve->DataValue(0, 1, 0), -nPanel[0] * 0.003, 1e-15);
    // The opposite direction was given no global CLF and has 1e-20 in its place, so the entry is
    // -1e-21. The tolerance has to be this small: with 1e-15 a plain zero would pass as well.
    EXPECT_NEAR(solve->DataValue(0, 0, 1), -nPanel[0] * 1e-20, 1e-30);
    EXPECT_EQ(hsea->GetEtaMatrix(1)->DataValue(0, 1, 0), 0.0);

    // A total-DLF data set written as text and read into the project.
    {
        CHSEAGeneralData set(QStringLiteral("DLFs"), nullptr, 59, 0, 100.0, 160.0);
        set.SetSetType(CHSEAGeneralData::kTotalDlfs);
        set.GetSubsystemTable()->Add(QStringLiteral("Roof-F"));
        auto* f = dynamic_cast<CZuDlfFunc*>(hsea->ExtractTotalDlf(QStringLiteral("Roof-F")));
        ASSERT_NE(f, nullptr);
        // The function found above belongs to the hybrid model, so the set gets its own copy.
        // AddChild hands that copy over to the set, and nothing deletes it here.
        auto* copy = new CZuDlfFunc(f->GetName(), QStringLiteral("Roof-F"), 3, &set, ElementKind::TotalDlf);
        *copy = *f;
        set.AddChild(copy);
        ASSERT_TRUE(WriteFileWith(dir + "/dlfs.txt", [&](CStdioFile& out) {
                        out.WriteString(QStringLiteral("#Total DLFs Data\n"));
                        return set.Export(out) == 1 ? CoreStatus() : CoreStatus::Failed();
                    }).ok());
    }
    // FALSE selects the text reader. The cast checks that the type line led to a data set of the
    // right class.
    auto* dlfs = dynamic_cast<CHSEAGeneralData*>(project->ImportModelData(dir + "/dlfs.txt", FALSE));
    ASSERT_NE(dlfs, nullptr);
    ASSERT_NE(dlfs->GetTotalDlf(QStringLiteral("Roof-F")), nullptr);
    const double totalRoof = hsea->ExtractTotalDlf(QStringLiteral("Roof-F"), 2u);
    // The total is read after the update log was applied. EXPECT_DOUBLE_EQ allows four units in
    // the last place, so the text form has to carry nearly the full precision of a double.
    EXPECT_DOUBLE_EQ(dlfs->GetTotalDlf(QStringLiteral("Roof-F"))->DataValue(2), totalRoof);

    // Saved and opened again.
    const QString path = dir + "/plates.vrn";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CVARNODoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    CModelProject* p2 = reopened.GetProject()->GetModelProject();
    ASSERT_NE(p2, nullptr);
    CASEAModelData* asea2 = p2->GetASEAModelData();
    CHSEAModelData* hsea2 = p2->GetHSEAModelData();
    ASSERT_NE(asea2, nullptr);
    ASSERT_NE(hsea2, nullptr);
    CModelData* file = asea2->GetModelData(FALSE);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFileName(), dir + "/plates.xml");
    auto* roof = dynamic_cast<CModelShell*>(file->GetSubsystem(QStringLiteral("Roof"), FALSE, FALSE));
    ASSERT_NE(roof, nullptr);
    EXPECT_DOUBLE_EQ(roof->m_dMass, 20.0);
    EXPECT_EQ(p2->GetSubsystemTable()->Names(), (QStringList{"Panel -L", "Panel -R", "Roof"}));
    // Entry 39 holds the title, taken from the "#@" line of the companion.
    EXPECT_EQ(asea2->GetZuStdDataList()->GetString(39), QStringLiteral("Three plates"));
    // 0.05 comes from the update log; 0.01 here would mean that the value from the original text
    // had come back instead of the saved one.
    EXPECT_NEAR(hsea2->ExtractClf(QStringLiteral("Panel -R-F"), QStringLiteral("Roof-F"), 1u), 0.05, 1e-15);
    EXPECT_TRUE(hsea2->GetSymmetricCopy());
    EXPECT_EQ(hsea2->GetGClfData()->ExtractGlobalClf(QStringLiteral("Panel -L-F"), QStringLiteral("Panel -R-F"), 0,
                                                      QString()),
              0.003);
    // Connections are rebuilt after loading.
    EXPECT_EQ(hsea2->IsConnected(QStringLiteral("Roof"), QStringLiteral("Panel -R"), 0), 1);
    CMElementList sets;
    p2->Find(ElementKind::TotalDlfData, sets, FALSE);
    ASSERT_EQ(sets.GetSize(), 1);
    auto* dlfs2 = dynamic_cast<CHSEAGeneralData*>(sets[0]);
    ASSERT_NE(dlfs2, nullptr);
    // Compared with the total taken from the first document, so the value has passed through both
    // the text form and the project file.
    EXPECT_DOUBLE_EQ(dlfs2->GetTotalDlf(QStringLiteral("Roof-F"))->DataValue(2), totalRoof);
}

} // namespace
