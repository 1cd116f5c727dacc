// The root project's and the document's model operations: making the model
// project from files and through the prompts, the model data import with its
// compatibility check, source subsystems, target energy ratios and
// transmission CLFs, further model projects, and a model project with all
// its children saved in a project file and read back.
#include "ProjectTestSupport.h"
#include "core/project/NewProjectHandler.h"
#include "platform/ScopedHook.h"
#include "support/StatusTexts.h"
#include "support/TestSupport.h"

#include "core/elements/StdioFile.h"
#include "core/elements/ZuFunc.h"
#include "core/model/ASEAModelData.h"
#include "core/model/HSEAGeneralData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/model/ModelProjectFixtures.h"
#include "core/planning/SensorAssignment.h"
#include "core/planning/UFSubsystemManager.h"
#include "core/projectbase/ProjectIds.h"
#include "core/project/VARNODoc.h"

#include <QBuffer>
#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace project_test;
using model_project_test::WriteSmallModel;
using model_project_test::WriteText;

namespace {

// Writes the data through its own Export into a memory buffer, so a test can splice the text into
// a larger data file. A failed export is recorded as a test failure but does not stop the caller,
// which then gets whatever had been written so far. The bytes are returned by value and outlive
// the local buffer.
QByteArray TextOf(CZuData& data)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CStdioFile file(&buffer);
    EXPECT_TRUE(data.Export(file));
    return buffer.data();
}

// A CLF set (type 2) of one pair over the bands of a model.
QByteArray ClfSetText(const CZuData& model, const QString& a, const QString& b, double value)
{
    CHSEAGeneralData set(QStringLiteral("CLF set"), nullptr, 109, -1, 0.0, 0.0);
    // The bands must be in place before GetFreqCount is asked below, because that count sizes the
    // function and bounds the loop that fills it. Taking them from the model keeps the set's bands
    // equal to those of the project that will import it.
    set.SetOctaveManager(*model.GetOctaveManager());
    set.SetSetType(CHSEAGeneralData::kClfs);
    set.GetSubsystemTable()->Add(a);
    set.GetSubsystemTable()->Add(b);
    const int n = set.GetFreqCount();
    auto* f = new CZuClfFunc(FormatResString(11608, {a, b}), a, b, n, &set, ElementKind::ClfFunction);
    for (int i = 0; i < n; ++i) {
        f->DataIndex(i) = set.GetFreq(i);
        // Both value columns get the same number, so a test may read either column and name the
        // pair in either order. One test asks for Floor-L and Dash Panel and reads column 0,
        // another asks for Dash Panel and Floor-L and reads column 1, and both expect 0.02.
        f->DataValue(i, 0) = value;
        f->DataValue(i, 1) = value;
    }
    set.AddChild(f);
    return TextOf(set);
}

// Records what the document asks of the application.
class RecordingHandler : public INewProjectHandler {
public:
    bool AskNewProject(QString&, QString&) override { return false; }
    CModelProject* ImportModel(CVARNODoc&) override { return nullptr; }
    // Keeps the name rather than the pointer, so the record can be compared after the project is
    // gone. A call without a project is recorded as an empty name and therefore still counts as a
    // call.
    void OpenModelView(CModelProject* project) override { shown << (project ? project->GetName() : QString()); }
    QStringList shown;
};

// Gives each test a temporary folder with a small model file, builders for matching data files,
// and a window that records the calls made to it. The member order matters: env comes first
// because the paths are built on its folder, and m_scope follows window so that the hook is
// destroyed while the window it points to still exists.
class ModelOperations : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the model file is written anew every time.
    // Tests that need a changed model write a second copy into another folder and edit that one,
    // which leaves modelPath matching what DataFile() produces.
    void SetUp() override { modelPath = WriteSmallModel(Folder("model"), false); }

    // A fresh folder under the test's temporary folder.
    QString Folder(const char* name) const
    {
        const QString path = QDir(env.tempPath()).filePath(QString::fromUtf8(name));
        // mkpath also succeeds when the folder already exists. Calling Folder("wide") twice in one
        // test therefore gives the same path with its files kept, which the tests rely on when
        // they name the file first and write the model afterwards.
        QDir().mkpath(path);
        return path;
    }
    // Only forms the name and creates nothing, which is why Path("missing.txt") can stand for a
    // file that cannot be read.
    QString Path(const char* name) const { return QDir(env.tempPath()).filePath(QString::fromUtf8(name)); }

    // The text of a hybrid model made from the model file at modelFile,
    // changed by tweak before it is written.
    static QByteArray HybridText(const QString& modelFile, const std::function<void(CHSEAModelData&)>& tweak = {})
    {
        // The scratch project holds the analytical model from which the hybrid one is built, so it
        // has to live until the text has been written. Only bytes leave this function, and the
        // projects under test share no objects with it.
        CModelProject scratch(QStringLiteral("Scratch"));
        CASEAModelData* analytical = scratch.CreateASEAModelData(modelFile);
        EXPECT_NE(analytical, nullptr);
        // EXPECT_NE records the failure but carries on, and the ASSERT macros cannot be used in a
        // function that returns a value. The explicit return keeps the null pointer from being
        // dereferenced in the constructor below.
        if (analytical == nullptr)
            return QByteArray();
        CHSEAModelData hybrid(analytical, nullptr, 1, 1, FALSE, FALSE);
        if (tweak)
            tweak(hybrid);
        return TextOf(hybrid);
    }

    // A model data file with the hybrid model, source lines, target energy
    // ratios and one transmission CLF set.
    QString DataFile(const std::function<void(CHSEAModelData&)>& tweak = {})
    {
        CModelProject scratch(QStringLiteral("Scratch"));
        CASEAModelData* analytical = scratch.CreateASEAModelData(modelPath);
        // Every call writes to the same name, so a path from an earlier DataFile() call reads the
        // text of the latest one. Tests that need two different data files at once must give the
        // second its own name.
        const QString path = Path("car_data.txt");
        // The sections carry values that can be told apart when read back. The first "#@" line
        // returns as string 39 of the hybrid model's data list. The row directly under "#Target
        // ERs" (0.1, 0.2, 0.3) returns as the model target ER, and the row under "[Dash Panel-F]"
        // (0.5, 0.6, 0.7) as the measured one. Each row has three values because the small model
        // has three bands. Of the four "[Src]" lines, Floor-R has a blank instead of a tab and
        // Roof is no subsystem of the model, so neither becomes a source.
        WriteText(path, "#@Car body, run 3\n#@ line 2\n#@ line 3\n#Hybrid SEA Model\n" + HybridText(modelPath, tweak) +
                            "[Src]\tFloor-L\n"
                            "[Src] Floor-R\n"
                            "[Src]\tRoof\n"
                            "[Src]\tDash Panel\n"
                            "#Target ERs\n"
                            "Floor-L-F\tDash Panel-F\t0.1\t0.2\t0.3\n"
                            "\n"
                            "[Dash Panel-F]\n"
                            "Floor-L-F\t0.5\t0.6\t0.7\n"
                            "\n"
                            "#Transmission CLFs\n" +
                            ClfSetText(*analytical, QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"), 0.02));
        return path;
    }

    testing_support::TestEnvironment env;
    FixedProgram program;
    RecordingProjectWindow window;
    CScopedHook m_scope = InstallHook(SetProjectWindow, &window);
    QString modelPath;
    // Whichever document a test made the open one, none is after it.
    CScopedHook m_openDocument = InstallHook(SetOpenProjectDocument, nullptr);
};

// Lists the kinds of the direct children in their order. Comparing two such lists shows a child
// that was added, removed or moved, but not one whose content changed or that was replaced by
// another of the same kind.
std::vector<int> KindsOf(const CMElement& e)
{
    std::vector<int> kinds;
    for (int i = 0; i < e.GetChildCount(); ++i)
        kinds.push_back(e.GetChild(i)->GetKind());
    return kinds;
}

} // namespace

// ---------------------------------------------------------------------------
// Making the model project

TEST_F(ModelOperations, ModelProjectFromFilesHoldsEveryPartOfTheDataFile)
{
    CVARNOProject root;
    root.AddDaqProject(); // replaced: the model project becomes the only child
    CModelProject* model = root.CreateModelProjectFromFiles(modelPath, DataFile());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(root.GetProjectCount(), 1);
    EXPECT_EQ(root.GetModelProject(), model);
    EXPECT_EQ(model->GetName(), QStringLiteral("Model"));
    EXPECT_EQ(model->GetID(), 1);
    EXPECT_EQ(root.GetNextProjectNumber(), 2);
    EXPECT_EQ(model->GetRoot(), &root);

    // Analytical and hybrid model, then the measured and model target ERs
    // and the transmission CLFs.
    EXPECT_EQ(KindsOf(*model), (std::vector<int>{ElementKind::AnalyticalModel, ElementKind::HybridModel,
                                                 ElementKind::ExpTargetERs, ElementKind::ModelTargetERs,
                                                 ElementKind::TransmissionClfs}));
    ASSERT_NE(root.GetModelSEAData(), nullptr);
    ASSERT_NE(root.GetModelData(), nullptr);
    ASSERT_NE(root.GetOctaveManager(), nullptr);
    EXPECT_EQ(root.GetOctaveManager()->GetFreqCount(), 3);
    // Comes from the first "#@" line of the data file, without its mark; the second and third of
    // those lines are not looked at here.
    EXPECT_EQ(model->GetHSEAModelData()->GetZuStdDataList()->GetString(39), QStringLiteral("Car body, run 3"));

    // Only "[Src]<TAB>" lines naming model subsystems are sources.
    EXPECT_EQ(root.GetSubsystemTable()->Names(), (QStringList{"Floor-L", "Dash Panel"}));
    QString floor = QStringLiteral("Floor-L");
    // The name is passed as a variable because the call can rewrite it: with TRUE, as in the save
    // test below, "Floor-R" comes back as "Floor-R-F".
    EXPECT_EQ(root.GetSubsystemType(floor, FALSE), 2);

    const CZuFunc* er = model->GetModelTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"));
    ASSERT_NE(er, nullptr);
    // Index 2 is the third band, so this is the last number of the row "Floor-L-F, Dash Panel-F,
    // 0.1, 0.2, 0.3". The file names the waves with Floor-L first, while the lookup takes plain
    // subsystem names with Dash Panel first.
    EXPECT_DOUBLE_EQ(er->DataValue(2), 0.3);
    ASSERT_NE(model->GetExpTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L")), nullptr);
    CZuClfFunc* clf = model->GetTransmissionClf(QStringLiteral("Floor-L"), QStringLiteral("Dash Panel"));
    ASSERT_NE(clf, nullptr);
    EXPECT_DOUBLE_EQ(clf->DataValue(0, 0), 0.02);

    // The left / right pair switches symmetric copying on; the sensor
    // assignment knows the model's subsystems.
    EXPECT_TRUE(root.GetHSEAOptions()->GetSymmetricCopy());
    // Three entries are Dash Panel, Floor-L and Floor-R, all subsystems of the model and not just
    // the two sources read from the data file.
    ASSERT_EQ(root.GetSensorAssignment()->GetCount(), 3);
    EXPECT_EQ(root.GetSensorAssignment()->GetSubsystemName(0), QStringLiteral("Dash Panel"));
}

TEST_F(ModelOperations, FailedModelFileLeavesNoModelProject)
{
    CVARNOProject root;
    env.ui().Clear();
    CoreStatus status;
    EXPECT_EQ(root.CreateModelProjectFromFiles(Path("missing.xml"), DataFile(), &status), nullptr);
    EXPECT_EQ(root.GetProjectCount(), 0);
    // A failed attempt must not use up a project number. The same root makes a project
    // successfully at the end of this test, so whatever a failure left behind would still be
    // there.
    EXPECT_EQ(root.GetNextProjectNumber(), 0);
    // Why the model file was not read, then "no model was made": the
    // caller's to show, in that order.
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), AseaIds::ModelFileUnreadable);
    ASSERT_EQ(status.FollowOn().size(), 1u);
    EXPECT_EQ(status.FollowOn()[0].id(), ProjectIds::NoModelMade);
    EXPECT_TRUE(env.ui().Messages().empty());

    // A data file that does not import fails the whole step too, with the
    // reason of the import.
    env.ui().Clear();
    // The status still holds the failure of the call before. Finding the import's own reason in it
    // below shows that each call replaces the old content instead of adding to it.
    EXPECT_EQ(root.CreateModelProjectFromFiles(modelPath, Path("missing.txt"), &status), nullptr);
    EXPECT_EQ(root.GetProjectCount(), 0);
    EXPECT_EQ(status.id(), 7052u);
    // The path travels as an argument beside the message id, so the caller can form the full text
    // itself, as the interactive test does with FormatResString(7052, {bad}).
    EXPECT_EQ(status.args(), std::vector<FmtArg>{Path("missing.txt")});
    EXPECT_TRUE(env.ui().Messages().empty());

    // A project that is made gives a status that is done.
    EXPECT_NE(root.CreateModelProjectFromFiles(modelPath, DataFile(), &status), nullptr);
    EXPECT_TRUE(status.ok());
}

TEST_F(ModelOperations, ModelProjectIsMadeFromTheSourceGiven)
{
    CVARNOProject root;
    QStringList steps;
    // The source splits the making of a project into two callbacks, so the rules can be tested
    // without files or prompts. CreateModelProject asks for the analytical model first and, only
    // if it gets one, for the model data; steps records that order. Either callback may return
    // null to give up, with or without a reason in its status.
    CVARNOProject::ModelProjectSource source;
    source.analyticalModel = [&](CModelProject& model, CoreStatus& why) {
        steps << "model";
        EXPECT_EQ(root.GetModelProject(), &model) << "the model project is the only child while it is made";
        return model.CreateASEAModelData(modelPath, &why);
    };
    source.modelData = [&](CModelProject&, CoreStatus& status) -> CZuData* {
        steps << "data";
        // The reason is set before null is returned. It must reach the caller unchanged, and the
        // half-made project must be taken out of the root again.
        status = CoreStatus::Failed(ProjectIds::BandsDoNotMatch);
        EXPECT_EQ(root.GetSensorAssignment()->GetCount(), 3) << "the subsystems are known before the data";
        return nullptr;
    };
    CoreStatus status;
    EXPECT_EQ(root.CreateModelProject(source, &status), nullptr);
    EXPECT_EQ(steps, (QStringList{"model", "data"}));
    EXPECT_EQ(status.id(), ProjectIds::BandsDoNotMatch);
    EXPECT_EQ(root.GetProjectCount(), 0);

    // A data source that gives nothing without a reason: nothing to tell.
    source.modelData = [](CModelProject&, CoreStatus&) -> CZuData* { return nullptr; };
    // The status enters with BandsDoNotMatch from the call before. It has to leave as failed with
    // id 0, which is how giving up quietly is told apart from an error with a message. Callers
    // therefore have to test ok(), because id 0 alone does not mean success.
    EXPECT_EQ(root.CreateModelProject(source, &status), nullptr);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), 0u);

    // No analytical model: the data are not asked for.
    steps.clear();
    source.analyticalModel = [&](CModelProject&, CoreStatus&) -> CASEAModelData* {
        steps << "model";
        return nullptr;
    };
    source.modelData = [&](CModelProject&, CoreStatus&) -> CZuData* {
        steps << "data";
        return nullptr;
    };
    EXPECT_EQ(root.CreateModelProject(source, &status), nullptr);
    EXPECT_EQ(steps, QStringList{"model"});
    // The callback gave no reason, so NoModelMade is the main id here. When the model file itself
    // could not be read, as in the test before, that reason comes first and NoModelMade only
    // follows on.
    EXPECT_EQ(status.id(), ProjectIds::NoModelMade);
    EXPECT_EQ(root.GetNextProjectNumber(), 0);
}

TEST_F(ModelOperations, InteractiveModelProjectAsksAgainUntilADataFileImports)
{
    CVARNOProject root;
    const QString bad = Path("bad.txt");
    // This file exists and can be opened, so it is refused for its content: the heading lacks the
    // leading "#" and no data follow it.
    WriteText(bad, "Hybrid SEA Model\n");
    env.ui().QueueFiles({modelPath});   // model information
    env.ui().QueueFiles({bad});         // model data: refused
    env.ui().QueueFiles({DataFile()});  // model data: imported
    // Clear drops the recorded calls but keeps the queued answers, since the three files queued
    // above are used up only by the call below.
    env.ui().Clear();
    CModelProject* model = root.CreateModelProject();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(root.GetProjectCount(), 1);
    EXPECT_NE(model->GetHSEAModelData(), nullptr);
    int prompts = 0;
    for (const auto& call : env.ui().Calls())
        prompts += call.kind == CRecordingUiSink::Call::Files ? 1 : 0;
    // One prompt for the model and two for the data, because the refused file leads to a second
    // data prompt instead of ending the call. The message about the bad file is the only one
    // shown.
    EXPECT_EQ(prompts, 3);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(7052, {bad})});

    // Cancelling the data file prompt gives up the model project quietly.
    CVARNOProject other;
    // One answer is queued for two prompts. The model prompt takes it, and the data prompt then
    // finds an empty queue, which counts as cancelled. In the last part of this test nothing is
    // queued, so the model prompt itself is cancelled.
    env.ui().QueueFiles({modelPath});
    CoreStatus status;
    env.ui().Clear();
    EXPECT_EQ(other.CreateModelProject(&status), nullptr);
    EXPECT_EQ(other.GetProjectCount(), 0);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.id(), 0u);
    EXPECT_TRUE(env.ui().Messages().empty());
    // Cancelling the model information gives "no model was made" for the
    // caller to show.
    env.ui().Clear();
    EXPECT_EQ(other.CreateModelProject(&status), nullptr);
    EXPECT_EQ(status.id(), ProjectIds::NoModelMade);
    EXPECT_TRUE(env.ui().Messages().empty());
}

// ---------------------------------------------------------------------------
// Model data import and its compatibility check

TEST_F(ModelOperations, IncompatibleModelDataIsRemovedAgain)
{
    // Band set 100 to 200 Hz (four bands) and a model with a fourth shell.
    const QString wideModel = QDir(Folder("wide")).filePath(QStringLiteral("car.xml"));
    WriteSmallModel(Folder("wide"), false);
    {
        QByteArray xml = model_project_test::ReadBytes(wideModel);
        // QByteArray::replace does nothing when the text is not found. If WriteSmallModel ever
        // writes this attribute differently, the model keeps its three bands and the "other bands"
        // case no longer differs from the project.
        xml.replace("end=\"160\"", "end=\"200\"");
        WriteText(wideModel, xml);
    }
    const QString moreModel = QDir(Folder("more")).filePath(QStringLiteral("car.xml"));
    WriteSmallModel(Folder("more"), false);
    {
        QByteArray xml = model_project_test::ReadBytes(moreModel);
        xml.replace("<Shell name=\"Dash Panel\"", "<Shell name=\"Roof\" type=\"FP\"/>\n<Shell name=\"Dash Panel\"");
        WriteText(moreModel, xml);
        // The added shell gets rows in the companion data file as well: one for the shell and one
        // for the modal density of its wave Roof-F, with three values for the three bands.
        QByteArray dat = model_project_test::ReadBytes(QDir(Folder("more")).filePath(QStringLiteral("car.dat")));
        WriteText(QDir(Folder("more")).filePath(QStringLiteral("car.dat")),
                  dat + "<Shell>\tRoof\t-\t1\t-\t4\t8\n<Modal Density>\tRoof-F\t-\t1\t1\t1\n");
    }
    // A coupling between the two floors, which the model does not couple.
    auto coupleFloors = [](int band) {
        // band is captured by value because the returned function runs later, inside HybridText,
        // when the call that received band has already ended.
        return [band](CHSEAModelData& h) {
            CZuMatFunc* eta = h.GetEtaMatrix(1);
            eta->DataValue(band, eta->GetRowIndex(QStringLiteral("Floor-L-F")),
                           eta->GetColIndex(QStringLiteral("Floor-R-F"))) = -0.5;
        };
    };
    // Each case differs from the project in one respect. The last one has the same bands and the
    // same subsystems and differs only in a coupling at band 0, yet it is refused with the same id
    // as a different set of subsystems.
    struct Case {
        const char* what;
        QByteArray text;
        UINT message;
    } cases[] = {
        {"other bands", HybridText(wideModel), ProjectIds::BandsDoNotMatch},
        {"other subsystems", HybridText(moreModel), ProjectIds::SubsystemsDoNotMatch},
        {"coupling the model does not have", HybridText(modelPath, coupleFloors(0)), ProjectIds::SubsystemsDoNotMatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVARNOProject root;
        CModelProject* model = root.CreateModelProjectFromFiles(modelPath, DataFile());
        ASSERT_NE(model, nullptr);
        const std::vector<int> before = KindsOf(*model);
        const QString path = Path("other.txt");
        // The refused file also carries a source line for Floor-R and a target ER heading. Had its
        // sections been read before the check, the sources would no longer be Floor-L and Dash
        // Panel, which is what the end of the loop verifies.
        WriteText(path, "#Hybrid SEA Model\n" + c.text + "[Src]\tFloor-R\n#Target ERs\n");
        env.ui().Clear();
        CoreStatus status;
        EXPECT_EQ(root.ImportModelData(model, path, &status), nullptr);
        // The refusal is told to the caller; the import itself shows nothing.
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.id(), c.message);
        EXPECT_TRUE(status.args().empty());
        EXPECT_TRUE(env.ui().Messages().empty());
        // Nothing of the file was taken.
        EXPECT_EQ(KindsOf(*model), before);
        EXPECT_EQ(root.GetSubsystemTable()->Names(), (QStringList{"Floor-L", "Dash Panel"}));
    }
}

// The target energy ratios and transmission CLFs are read after the data
// have been taken: a section that cannot be read keeps the data and is told
// (a model project without bands of its own or of a root has none to read
// them with, and both sections fail alike: told once).
TEST_F(ModelOperations, SectionsThatCannotBeReadAreToldAndTheDataStay)
{
    CVARNOProject root;
    CModelProject* own = root.CreateModelProjectFromFiles(modelPath, DataFile());
    ASSERT_NE(own, nullptr);
    // A model project that stands alone, outside any root and without a model of its own, so it
    // has no bands for the target ER and CLF sections.
    CModelProject bare(QStringLiteral("Model"));
    struct Case {
        const char* what;
        CModelProject* model;
        std::vector<UINT> told;
    } cases[] = {
        {"the root's model project", own, {}},
        {"a model project without bands", &bare, {6014u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.ui().Clear();
        // Starting from a failed status makes the ok() check below meaningful: the import has to
        // set the status to done itself.
        CoreStatus status = CoreStatus::Failed();
        CZuData* data = root.ImportModelData(c.model, DataFile(), &status);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetOwner(), c.model);
        // The status is done even in the case that tells 6014, since the data were taken. A caller
        // that looks only at ok() would miss the sections left out, so the ids told along with it
        // need reading too.
        EXPECT_TRUE(status.ok());
        EXPECT_EQ(testing_support::ToldIds(status), c.told);
        // The import shows nothing itself.
        EXPECT_TRUE(env.ui().Messages().empty());
    }

    // The file prompt shows it before it gives the data.
    CModelProject prompted(QStringLiteral("Model"));
    env.ui().QueueFiles({DataFile()});
    env.ui().Clear();
    // This project has no bands either, so the import meets the same condition as the second case
    // above. The difference lies in who speaks: ImportModelData leaves the note in the status,
    // while the prompting call shows it.
    EXPECT_NE(root.PromptImportModelData(&prompted), nullptr);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(6014)});
}

TEST_F(ModelOperations, CouplingTestLooksAtBandZeroOnlyAndCanBeSwitchedOff)
{
    CVARNOProject root;
    CModelProject* model = root.CreateModelProjectFromFiles(modelPath, DataFile());
    ASSERT_NE(model, nullptr);
    auto coupleFloors = [](int band) {
        return [band](CHSEAModelData& h) {
            CZuMatFunc* eta = h.GetEtaMatrix(1);
            eta->DataValue(band, eta->GetRowIndex(QStringLiteral("Floor-L-F")),
                           eta->GetColIndex(QStringLiteral("Floor-R-F"))) = -0.5;
        };
    };
    const QString path = Path("coupled.txt");
    WriteText(path, "#Hybrid SEA Model\n" + HybridText(modelPath, coupleFloors(0)));
    // Importing directly into the model project takes the data without comparing them with the
    // analytical model. That makes it possible to hold incompatible data here and run the check on
    // them separately.
    CZuData* band0 = model->ImportModelData(path);
    ASSERT_NE(band0, nullptr);
    // The same data are checked twice. With TRUE the coupling between the floors at band 0 is
    // found and refused; with FALSE only bands and subsystems are compared, and those match.
    EXPECT_EQ(root.CheckModelCompatibility(band0, TRUE).id(), ProjectIds::SubsystemsDoNotMatch);
    EXPECT_TRUE(root.CheckModelCompatibility(band0, FALSE).ok());

    WriteText(path, "#Hybrid SEA Model\n" + HybridText(modelPath, coupleFloors(1)));
    CZuData* band1 = model->ImportModelData(path);
    ASSERT_NE(band1, nullptr);
    // The value of -0.5 now sits at band 1, and at band 0 the floors stay uncoupled as in the
    // model. The check passes even with the coupling test on, so a coupling that appears only in a
    // higher band goes unnoticed by it.
    EXPECT_TRUE(root.CheckModelCompatibility(band1, TRUE).ok());
}

TEST_F(ModelOperations, CompatibilityCheckTellsWhyAndShowsNothing)
{
    CVARNOProject root;
    CModelProject* model = root.CreateModelProjectFromFiles(modelPath, DataFile());
    ASSERT_NE(model, nullptr);
    // Data of other bands (100 to 200 Hz) and of a fourth subsystem.
    const QString wideModel = QDir(Folder("wide")).filePath(QStringLiteral("car.xml"));
    WriteSmallModel(Folder("wide"), false);
    QByteArray xml = model_project_test::ReadBytes(wideModel);
    WriteText(wideModel, xml.replace("end=\"160\"", "end=\"200\""));
    CModelProject scratch(QStringLiteral("Scratch"));
    CASEAModelData* wide = scratch.CreateASEAModelData(wideModel);
    ASSERT_NE(wide, nullptr);
    CASEAModelData* same = scratch.CreateASEAModelData(modelPath);
    ASSERT_NE(same, nullptr);
    const QString roof = QStringLiteral("Roof-F");
    // The model comes from the project's own file and has the same bands. The extra name in its
    // table is the only difference, which isolates the subsystem comparison from the band
    // comparison.
    same->GetSubsystemTable()->Add(roof);

    // Two ways of having nothing to compare with: a root whose model project has no analytical
    // model, and a root without any model project. Both have to give the same id.
    CVARNOProject empty;
    empty.AddProject(new CModelProject(QStringLiteral("Model")));
    CVARNOProject none;

    struct Case {
        const char* what;
        CVARNOProject* root;
        CZuData* data;
        UINT id;
    } cases[] = {
        {"other bands", &root, wide, ProjectIds::BandsDoNotMatch},
        {"other subsystems", &root, same, ProjectIds::SubsystemsDoNotMatch},
        {"model project without analytical model", &empty, wide, ProjectIds::NoAnalyticalModel},
        {"no model project", &none, wide, ProjectIds::NoAnalyticalModel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.ui().Clear();
        const CoreStatus status = c.root->CheckModelCompatibility(c.data, FALSE);
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.id(), c.id);
        EXPECT_TRUE(status.args().empty());
        EXPECT_TRUE(env.ui().Messages().empty());
    }
    // No data: not compatible, with nothing to tell.
    EXPECT_FALSE(root.CheckModelCompatibility(nullptr, FALSE).ok());
    EXPECT_EQ(root.CheckModelCompatibility(nullptr, FALSE).id(), 0u);
    EXPECT_TRUE(root.CheckModelCompatibility(model->GetASEAModelData(), FALSE).ok());
}

TEST_F(ModelOperations, SourceSubsystemsNeedModelData)
{
    CVARNOProject root;
    root.GetSubsystemTable()->Add(QStringLiteral("Kept"));
    // Without model data the call returns before it touches the table, so the entry made by hand
    // stays. Once a model project exists, the table is emptied first and then filled, and a file
    // that cannot be read leaves it empty.
    root.ReadSourceSubsystems(DataFile());
    EXPECT_EQ(root.GetSubsystemTable()->Names(), QStringList{"Kept"});

    CModelProject* model = root.CreateModelProjectFromFiles(modelPath, DataFile());
    ASSERT_NE(model, nullptr);
    // An unreadable file empties the sources.
    root.ReadSourceSubsystems(Path("missing.txt"));
    EXPECT_EQ(root.GetSubsystemTable()->GetCount(), 0);
}

TEST_F(ModelOperations, GlobalClfsSwitchOffTheCouplingsBetweenSources)
{
    CVARNOProject root;
    EXPECT_FALSE(root.CreateGlobalClfs());
    CModelProject* model = root.CreateModelProjectFromFiles(modelPath, DataFile());
    ASSERT_NE(model, nullptr);
    root.SetTargetSubsystem(QStringLiteral("Floor-R"));
    CHSEAModelData* hybrid = model->GetHSEAModelData();
    EXPECT_NEAR(hybrid->ExtractClf(QStringLiteral("Dash Panel-F"), QStringLiteral("Floor-L-F"), 0), 0.01, 1e-12);
    // A coupling is switched off by a tiny value, not by zero: it drops from 0.01 to 1e-20. The
    // tolerance of 1e-30 below is narrow enough to tell 1e-20 from 0, so storing a plain zero
    // would fail the test.
    EXPECT_TRUE(root.CreateGlobalClfs());
    // The sources Floor-L and Dash Panel are coupled: that coupling is off now.
    EXPECT_NEAR(hybrid->ExtractClf(QStringLiteral("Dash Panel-F"), QStringLiteral("Floor-L-F"), 0), 1e-20, 1e-30);
}

TEST_F(ModelOperations, ReplacedSetsAreShownBeforeTheOldOnesAreWithdrawn)
{
    CVARNOProject root;
    window.SetRoot(&root);
    CModelProject* model = root.CreateModelProjectFromFiles(modelPath, DataFile());
    ASSERT_NE(model, nullptr);
    // The names are copied before the import because the old sets are withdrawn by it and can no
    // longer be asked afterwards.
    const QString oldExp = model->GetExpTargetERs()->GetName();
    const QString oldModel = model->GetModelTargetERs()->GetName();
    CMElementList oldClfs;
    ASSERT_EQ(model->Find(ElementKind::TransmissionClfs, oldClfs, TRUE), 1);
    const QString oldClf = oldClfs[0]->GetName();

    window.calls.clear();
    ASSERT_TRUE(model->ImportTargetERs(DataFile()).ok());
    // For the target ERs both new sets are added before both old ones are removed, with the
    // measured set ahead of the model set each time.
    EXPECT_EQ(window.calls, (QStringList{"add 0 " + model->GetExpTargetERs()->GetName(),
                                         "add 0 " + model->GetModelTargetERs()->GetName(), "remove 0 " + oldExp,
                                         "remove 0 " + oldModel}));
    window.calls.clear();
    ASSERT_TRUE(model->ImportTransmissionCLFs(DataFile()).ok());
    CMElementList clfs;
    ASSERT_EQ(model->Find(ElementKind::TransmissionClfs, clfs, TRUE), 1);
    // The CLF set goes the other way round: the old one is removed before the new one is added.
    // The two imports have different orders, so code shared between them would have to keep both.
    EXPECT_EQ(window.calls, (QStringList{"remove 0 " + oldClf, "add 0 " + clfs[0]->GetName()}));

    // An unreadable file touches nothing.
    window.calls.clear();
    EXPECT_FALSE(model->ImportTargetERs(Path("missing.txt")).ok());
    EXPECT_FALSE(model->ImportTransmissionCLFs(Path("missing.txt")).ok());
    EXPECT_TRUE(window.calls.isEmpty());
    // The root is a local of this test while the window belongs to the fixture and is destroyed
    // later. Resetting the pointer keeps the window from holding on to a root that is gone.
    window.SetRoot(nullptr);
}

// ---------------------------------------------------------------------------
// Further model projects

TEST_F(ModelOperations, AnotherModelProjectMustMatchTheFirst)
{
    CVARNOProject root;
    EXPECT_EQ(root.AddModelProject(), nullptr);
    ASSERT_NE(root.CreateModelProjectFromFiles(modelPath, DataFile()), nullptr);

    env.ui().QueueFiles({modelPath});
    CModelProject* second = root.AddModelProject();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), QStringLiteral("Model #1"));
    EXPECT_EQ(second->GetID(), 1);
    EXPECT_EQ(root.GetProjectAt(1), second);
    ASSERT_NE(second->GetASEAModelData(), nullptr);
    EXPECT_EQ(second->GetASEAModelData()->GetName(), QStringLiteral("Analytical SEA Model #1"));
    // The counter stays at 2, where the first model project left it, although a second project was
    // added under the name "Model #1". The refused model below must leave it there too.
    EXPECT_EQ(root.GetNextProjectNumber(), 2);

    // A model of other bands is refused and costs no number.
    const QString wideModel = QDir(Folder("wide")).filePath(QStringLiteral("car.xml"));
    WriteSmallModel(Folder("wide"), false);
    QByteArray xml = model_project_test::ReadBytes(wideModel);
    WriteText(wideModel, xml.replace("end=\"160\"", "end=\"200\""));
    env.ui().QueueFiles({wideModel});
    env.ui().Clear();
    CoreStatus status;
    EXPECT_EQ(root.AddModelProject(&status), nullptr);
    EXPECT_EQ(status.id(), ProjectIds::BandsDoNotMatch);
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_EQ(root.GetProjectCount(), 2);
    EXPECT_EQ(root.GetNextProjectNumber(), 2);
}

TEST_F(ModelOperations, DocumentShowsWhyNoModelProjectWasAdded)
{
    CVARNODoc doc;
    ASSERT_NE(doc.GetProject()->CreateModelProjectFromFiles(modelPath, DataFile()), nullptr);
    const QString wideModel = QDir(Folder("wide")).filePath(QStringLiteral("car.xml"));
    WriteSmallModel(Folder("wide"), false);
    QByteArray xml = model_project_test::ReadBytes(wideModel);
    WriteText(wideModel, xml.replace("end=\"160\"", "end=\"200\""));
    env.ui().QueueFiles({wideModel});
    env.ui().Clear();
    // The flag is cleared after the setup, so IsModified below reports on the AddModelProject call
    // alone.
    doc.SetModifiedFlag(FALSE);
    EXPECT_EQ(doc.AddModelProject(), 0);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(ProjectIds::BandsDoNotMatch)});
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(window.tabs.isEmpty());

    // Without an analytical model in the first model project: told before
    // the prompt, and again when the new model is checked against it.
    CVARNODoc bare;
    bare.GetProject()->AddProject(new CModelProject(QStringLiteral("Model")));
    env.ui().QueueFiles({modelPath});
    env.ui().Clear();
    EXPECT_EQ(bare.AddModelProject(), 0);
    std::vector<QString> sequence;
    // Prompts and messages are merged into one list in the order they happened. Looking at
    // Messages() alone would show the text twice but not that the prompt came between the two.
    for (const auto& call : env.ui().Calls())
        sequence.push_back(call.kind == CRecordingUiSink::Call::Files ? QStringLiteral("prompt") : call.text);
    const QString missing = ResString(ProjectIds::NoAnalyticalModel);
    EXPECT_EQ(sequence, (std::vector<QString>{missing, QStringLiteral("prompt"), missing}));
}

TEST_F(ModelOperations, DocumentAddsTheModelProjectTabAndShowsItsModel)
{
    RecordingHandler handler;
    // The handler is declared before the hook, so it is still alive when the hook is destroyed at
    // the end of the test.
    const CScopedHook newProject = InstallHook(&CVARNODoc::SetNewProjectHandler, &handler);
    CVARNODoc doc;
    ASSERT_NE(doc.GetProject()->CreateModelProjectFromFiles(modelPath, DataFile()), nullptr);
    doc.SetModifiedFlag(FALSE);
    // No file is queued, so the prompt counts as cancelled. The call returns 0 and must leave the
    // document unmodified; a successful call returns a value other than 0.
    EXPECT_EQ(doc.AddModelProject(), 0); // cancelled prompt
    EXPECT_FALSE(doc.IsModified());
    env.ui().QueueFiles({modelPath});
    EXPECT_NE(doc.AddModelProject(), 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(window.tabs, QStringList{"Model #1"});
    EXPECT_EQ(handler.shown, QStringList{"Model #1"});
}

TEST_F(ModelOperations, DocumentImportKeepsOnlyInputPowerData)
{
    CVARNODoc doc;
    CModelProject* model = doc.GetProject()->CreateModelProjectFromFiles(modelPath, DataFile());
    ASSERT_NE(model, nullptr);
    // Serves as a count and as an index: new children are appended, so after one import the new
    // child is found at position before.
    const int before = model->GetChildCount();

    // Makes the text of a set that has bands but no functions, enough for the import to recognise
    // what it is. Kind and type are passed in so that the same helper can write a set the document
    // accepts and one it refuses.
    auto setText = [&](int kind, int type) {
        CHSEAGeneralData set(QStringLiteral("Set"), nullptr, kind, -1, 0.0, 0.0);
        set.SetOctaveManager(*model->GetASEAModelData()->GetOctaveManager());
        set.SetSetType(type);
        return TextOf(set);
    };
    const QString powers = Path("powers.txt");
    WriteText(powers, "#Input Power Data\n" + setText(60, 5));
    const QString clfs = Path("clfs.txt");
    WriteText(clfs, "#CLFs Data\n" + setText(58, 2));

    doc.SetModifiedFlag(FALSE);
    env.ui().QueueFiles({powers});
    doc.ImportModelDataFile();
    ASSERT_EQ(model->GetChildCount(), before + 1);
    EXPECT_EQ(model->GetChild(before)->GetKind(), ElementKind::InputPowerData);
    EXPECT_EQ(window.calls.back(), QStringLiteral("add 0 %1").arg(model->GetChild(before)->GetName()));
    EXPECT_TRUE(doc.IsModified());

    doc.SetModifiedFlag(FALSE);
    env.ui().QueueFiles({clfs});
    env.ui().Clear();
    doc.ImportModelDataFile();
    EXPECT_EQ(model->GetChildCount(), before + 1);
    // This file reads without error, unlike the bad one below, and is refused only for being
    // another kind of set. The child count must therefore remain at before + 1, with the power set
    // imported earlier still in place.
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{ResString(ProjectIds::NotInputPowerData)});
    EXPECT_FALSE(doc.IsModified());

    // A file that does not read is reported by the document.
    const QString bad = Path("bad.txt");
    WriteText(bad, "Input Power Data\n");
    env.ui().QueueFiles({bad});
    env.ui().Clear();
    doc.ImportModelDataFile();
    EXPECT_EQ(model->GetChildCount(), before + 1);
    EXPECT_EQ(env.ui().Messages(), std::vector<QString>{FormatResString(7052, {bad})});
    EXPECT_FALSE(doc.IsModified());

    // A cancelled prompt changes nothing.
    doc.ImportModelDataFile();
    EXPECT_EQ(model->GetChildCount(), before + 1);
}

// ---------------------------------------------------------------------------
// Project file

TEST_F(ModelOperations, ModelProjectWithAllItsChildrenSurvivesSaveAndOpen)
{
    CVARNODoc doc;
    CModelProject* model = doc.GetProject()->CreateModelProjectFromFiles(modelPath, DataFile());
    ASSERT_NE(model, nullptr);
    // An input power set and the subsystems' short names.
    const QString powers = Path("powers.txt");
    {
        CHSEAGeneralData set(QStringLiteral("Set"), nullptr, 60, -1, 0.0, 0.0);
        set.SetOctaveManager(*model->GetASEAModelData()->GetOctaveManager());
        set.SetSetType(CHSEAGeneralData::kInputPowers);
        WriteText(powers, "#Input Power Data\n" + TextOf(set));
    }
    ASSERT_NE(model->ImportModelData(powers), nullptr);
    CSubsystemManager shortNames(model->GetSubsystemTable()->Names(), model->GetShortNames());
    // The manager writes through to the model project's own list, so reading GetShortNames from
    // the model below already gives the changed entry. Entry 1 belongs to Floor-L, the second name
    // in the subsystem table.
    shortNames.SetEntry(1, QStringLiteral("FL;left floor"));
    const QStringList entries = model->GetShortNames();
    ASSERT_EQ(entries.size(), 3);
    // Taken after the power set was imported, so the reopened project has to contain that set as
    // well as the parts that came from the data file, in the same order.
    const std::vector<int> kinds = KindsOf(*model);
    const QString hybridName = model->GetHSEAModelData()->GetName();

    const QString path = QDir(Folder("project")).filePath(QStringLiteral("Car.vrn"));
    ASSERT_TRUE(doc.DoSave(path, TRUE));

    CVARNODoc opened;
    // The project is opened in a second document while the first still exists. Nothing is shared
    // between them, so the values found below can only come from the saved file.
    ASSERT_TRUE(opened.OnOpenDocument(path));
    CVARNOProject& root = *opened.GetProject();
    CModelProject* back = root.GetModelProject();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(KindsOf(*back), kinds);
    EXPECT_EQ(back->GetShortNames(), entries);
    EXPECT_EQ(back->GetShortNames()[1], QStringLiteral("FL;left floor"));
    // The subsystem table and the connections are rebuilt from the model file object.
    EXPECT_EQ(back->GetSubsystemTable()->Names(), (QStringList{"Dash Panel", "Floor-L", "Floor-R"}));
    EXPECT_NE(back->IsConnected(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L")), 0);
    EXPECT_EQ(back->IsConnected(QStringLiteral("Floor-L"), QStringLiteral("Floor-R")), 0);
    EXPECT_EQ(back->GetHSEAModelData()->GetName(), hybridName);
    EXPECT_EQ(back->GetHSEAModelData()->GetZuStdDataList()->GetString(39), QStringLiteral("Car body, run 3"));
    QString name = QStringLiteral("Cabin");
    EXPECT_EQ(back->GetSubsystemType(name, TRUE), -1);
    name = QStringLiteral("Floor-R");
    EXPECT_EQ(back->GetSubsystemType(name, TRUE), 2);
    // With TRUE the call replaces the plain subsystem name by the name of its wave. The unknown
    // name "Cabin" above gives -1 instead of a type.
    EXPECT_EQ(name, QStringLiteral("Floor-R-F"));
    ASSERT_NE(root.GetOctaveManager(), nullptr);
    EXPECT_EQ(root.GetOctaveManager()->GetFreqCount(), 3);

    const CZuFunc* er = back->GetModelTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"));
    ASSERT_NE(er, nullptr);
    EXPECT_DOUBLE_EQ(er->DataValue(1), 0.2);
    const CZuFunc* exp = back->GetExpTargetER(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"));
    ASSERT_NE(exp, nullptr);
    // The last value of the measured row (0.5, 0.6, 0.7). The model row holds 0.1, 0.2, 0.3, so a
    // mix-up of the two sets while saving or reading would show here.
    EXPECT_DOUBLE_EQ(exp->DataValue(2), 0.7);
    CZuClfFunc* clf = back->GetTransmissionClf(QStringLiteral("Dash Panel"), QStringLiteral("Floor-L"));
    ASSERT_NE(clf, nullptr);
    EXPECT_DOUBLE_EQ(clf->DataValue(2, 1), 0.02);
    // The sources keep the order of the data file, Floor-L before Dash Panel, whereas the model's
    // own table above starts with Dash Panel.
    EXPECT_EQ(root.GetSubsystemTable()->Names(), (QStringList{"Floor-L", "Dash Panel"}));
    EXPECT_NEAR(back->GetHSEAModelData()->ExtractClf(QStringLiteral("Dash Panel-F"), QStringLiteral("Floor-L-F"), 1),
                0.01, 1e-12);
}

TEST_F(ModelOperations, ExampleModelKeepsItsCabinThroughImportSaveAndOpen)
{
    // The demo's way: the example model's analytical values as a hybrid model
    // data text, then the model project from the model file and that text.
    const QString example = testing_support::TestDataPath("/models/small_car.xml");
    const QString dataFile = Path("small_car_model.txt");
    // This file has only the hybrid model section, and its heading ends in "\r\n" while the other
    // tests use "\n", so both line ends have to be accepted.
    WriteText(dataFile, "#Hybrid SEA Model\r\n" + HybridText(example));
    // A panel's wave adds "-F" to the subsystem name, and the cabin adds only "-". "Side Frame -L"
    // already contains a dash, so cutting a wave name at its first dash would lose part of the
    // subsystem name.
    const QStringList waves{"Dash Panel-F", "Side Frame -L-F", "Side Frame -R-F", "Cabin-"};
    // Room estimate of the cabin (V = 3.08 m3, c = 343 m/s) at 100, 125 and 160 Hz.
    auto cabinDensity = [](double f) { return 4.0 * 3.14159265358979323846 * f * f * 3.08 / (343.0 * 343.0 * 343.0); };
    // The estimate is 4 pi f^2 V / c^3, the leading term of the mode density of a room. It gives
    // about 0.0096 modes per Hz at 100 Hz and, growing with the square of the frequency, about
    // 0.0246 at 160 Hz.
    const double centre[] = {100.0, 125.0, 160.0};

    env.ui().Clear();
    CVARNODoc doc;
    CModelProject* model = doc.GetProject()->CreateModelProjectFromFiles(example, dataFile);
    ASSERT_NE(model, nullptr);
    // Neither "not a subsystem of the model" nor "subsystems do not match".
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_EQ(model->GetSubsystemTable()->Names(),
              (QStringList{"Dash Panel", "Side Frame -L", "Side Frame -R", "Cabin"}));
    CHSEAModelData* hybrid = model->GetHSEAModelData();
    ASSERT_NE(hybrid, nullptr);
    EXPECT_EQ(hybrid->GetSubsystemTable()->Names(), waves);
    EXPECT_EQ(hybrid->UpdateConnectionInfo(), 1);
    EXPECT_TRUE(env.ui().Messages().empty());
    // Passes with the coupling test switched on, so bands, subsystems and the couplings at band 0
    // all agree with the analytical model from which the text was made.
    EXPECT_TRUE(doc.GetProject()->CheckModelCompatibility(hybrid, TRUE).ok());
    EXPECT_NE(model->IsConnected(QStringLiteral("Dash Panel"), QStringLiteral("Side Frame -L")), 0);
    for (int b = 0; b < 3; ++b) {
        EXPECT_NEAR(hybrid->ExtractModalDensity(QStringLiteral("Cabin-"), static_cast<UINT>(b)), cabinDensity(centre[b]),
                    1e-15);
        EXPECT_NE(hybrid->ExtractTotalDlf(QStringLiteral("Cabin-"), static_cast<UINT>(b)), kZuNoValue);
    }
    QString cabin = QStringLiteral("Cabin");
    // The cabin has a type of its own, 6, where the floor panel of the small model gives 2, and
    // its name is rewritten to "Cabin-" without a wave letter.
    EXPECT_EQ(model->GetSubsystemType(cabin, TRUE), 6);
    EXPECT_EQ(cabin, QStringLiteral("Cabin-"));

    const QString path = QDir(Folder("car project")).filePath(QStringLiteral("Car.vrn"));
    ASSERT_TRUE(doc.DoSave(path, TRUE));

    // Messages from the import and the save are dropped here, so the empty list checked after
    // opening speaks only of reading the project file.
    env.ui().Clear();
    CVARNODoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    EXPECT_TRUE(env.ui().Messages().empty());
    CModelProject* back = opened.GetProject()->GetModelProject();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSubsystemTable()->Names(),
              (QStringList{"Dash Panel", "Side Frame -L", "Side Frame -R", "Cabin"}));
    ASSERT_NE(back->GetHSEAModelData(), nullptr);
    EXPECT_EQ(back->GetHSEAModelData()->GetSubsystemTable()->Names(), waves);
    EXPECT_EQ(back->GetASEAModelData()->GetSubsystemTable()->Names(), waves);
    EXPECT_EQ(back->GetHSEAModelData()->UpdateConnectionInfo(), 1);
    EXPECT_TRUE(env.ui().Messages().empty());
    EXPECT_NE(back->IsConnected(QStringLiteral("Dash Panel"), QStringLiteral("Side Frame -R")), 0);
    EXPECT_NEAR(back->GetHSEAModelData()->ExtractModalDensity(QStringLiteral("Cabin-"), 2u), cabinDensity(160.0), 1e-15);
    EXPECT_NEAR(back->GetHSEAModelData()->ExtractClf(QStringLiteral("Dash Panel-F"), QStringLiteral("Side Frame -R-F"), 1u),
                0.003, 1e-12);
}
