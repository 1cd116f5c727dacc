// The experiment project: experiment indexes and labels, input ranges, block
// size, data-set selection, extraction and the archive form.
#include "core/channels/DAQConfig.h"
#include "core/measurement/ExpInfo.h"
#include "core/measurement/ExpProject.h"
#include "core/results/CalcOptions.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpData.h"
#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::Bytes;

namespace {
// Experiments owned by the test; the project only lists them.
struct Experiments {
    // The list beside this holds plain pointers to the same experiments, so this struct has to
    // outlive each project that is given the list. The tests declare it before the project for
    // that reason.
    std::vector<std::unique_ptr<CDAQExperiment>> owned;
    CMElementList list;

    void Add(const char* first, const char* second)
    {
        auto e = std::make_unique<CDAQExperiment>(QString(), nullptr);
        e->GetExpInfo()->SetSubsystemName(0, QString::fromLatin1(first));
        e->GetExpInfo()->SetSubsystemName(1, QString::fromLatin1(second));
        // The pointer is listed before the move because e is null afterwards. Moving the
        // unique_ptr does not move the experiment, so the listed address stays valid.
        list.Add(e.get());
        owned.push_back(std::move(e));
    }
};
} // namespace

TEST(ExperimentIndexes, TargetFirstThenEachExperimentsFirstSubsystem)
{
    testing_support::TestEnvironment env;
    CExpProject project(QStringLiteral("DAQ System"), nullptr);
    EXPECT_EQ(project.GetExperimentCount(), 0);
    EXPECT_EQ(project.FindExperiment(QString()), -1);
    // BuildTree returns the number of excitations it made, not of children: 0 here although the
    // pulse holder is created.
    EXPECT_EQ(project.BuildTree(), 0);
    EXPECT_EQ(project.GetChildCount(), 1); // the pulse holder only

    Experiments x;
    x.Add("Cab (air)", "Cab (air)"); // its first subsystem shares the target's name
    x.Add("Dash", "Cab (air)");
    CExpProject two(QStringLiteral("DAQ System"), nullptr);
    two.SetChildList(x.list);
    // Index 0 is the target, taken from subsystem 1, and index k is subsystem 0 of experiment k -
    // 1. Two experiments therefore give three indexes, and "Dash" of the second one has index 2.
    EXPECT_EQ(two.GetExperimentCount(), 3);
    EXPECT_EQ(two.GetExperimentLabel(0), QStringLiteral("Cab (air)"));
    EXPECT_EQ(two.GetExperimentLabel(2), QStringLiteral("Dash"));
    // One past the last index gives an empty label instead of a failure.
    EXPECT_EQ(two.GetExperimentLabel(3), QString());
    EXPECT_EQ(two.FindExperiment(QStringLiteral("Cab (air)")), 0); // the target wins
    EXPECT_EQ(two.FindExperiment(QStringLiteral("Dash")), 2);
    // Names are matched with their exact case.
    EXPECT_EQ(two.FindExperiment(QStringLiteral("dash")), -1);

    CMElementList one;
    // The second experiment is listed again for another project; x still owns it.
    one.Add(x.list[1]);
    CExpProject single(QStringLiteral("DAQ System"), nullptr);
    single.SetChildList(one);
    EXPECT_EQ(single.GetExperimentCount(), 2);
    // Two excitations, the target and "Dash", plus the pulse holder make the three children
    // checked next.
    EXPECT_EQ(single.BuildTree(), 2);
    ASSERT_EQ(single.GetChildCount(), 3);
    EXPECT_EQ(single.GetChild(0)->GetName(), QStringLiteral("Engine RPM Signal Data"));
    EXPECT_EQ(single.GetChild(0)->GetKind(), ElementKind::PulseData);
    EXPECT_EQ(single.GetChild(1)->GetName(), QStringLiteral("Cab (air)"));
    EXPECT_EQ(single.GetChild(2)->GetKind(), ElementKind::Excitation);
    EXPECT_EQ(single.FindTargetExcitation(), single.GetChild(1));
    // This lookup counts experiments from 0 without the target, unlike the label indexes, so
    // experiment 0 is child 2, after the pulse holder and the target.
    EXPECT_EQ(single.FindExperimentExcitation(0), single.GetChild(2));
}

TEST(InputRanges, UnsetChannelsReadTenAndGrowingKeepsOldValues)
{
    testing_support::TestEnvironment env;
    CDaqProject daq(QStringLiteral("DAQ1"));
    daq.SetChannelCount(4);
    CExpProject project(QStringLiteral("DAQ System"), nullptr);
    project.SetDaqProject(&daq);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(project.GetChannelValue(c), 10.0f);
    project.SetChannelValue(2, 0.5f);
    // Raising the DAQ project's count is followed by EnsureChannelCount, which extends the table
    // from 4 to 6 entries. Channel 2 keeps its 0.5 and the new entries read 10.
    daq.SetChannelCount(6);
    project.EnsureChannelCount();
    ASSERT_EQ(project.GetChannelValues().size(), 6u);
    EXPECT_EQ(project.GetChannelValue(2), 0.5f);
    EXPECT_EQ(project.GetChannelValue(5), 10.0f);
    project.SetChannelValue(9, 3.0f); // beyond the table: ignored
    EXPECT_EQ(project.GetChannelValues().size(), 6u);
}

TEST(BlockSize, ArgumentsNotAboveZeroTakeTheSettings)
{
    testing_support::TestEnvironment env;
    CDAQConfig config;
    config.SetSamplingFrequency(16000.0f);
    config.SetMaxFrequency(5000.0f);
    CCalcOptions options;
    options.SetLineCount(800.0f);
    CExpProject project(QStringLiteral("DAQ System"), nullptr);
    // The project works with the caller's own settings and options, so both are declared before it
    // and outlive it.
    project.SetProjectRecords(&config, &options);
    // The length aimed at is sampling frequency x lines / maximum frequency: 16000 x 800 / 5000 =
    // 2560. That is 512 away from 2048 and 1536 away from 4096, so 2048 is taken.
    EXPECT_EQ(project.GetBlockSize(0, 0, 0), 2048);          // nearest to 2560
    EXPECT_EQ(project.GetBlockSize(51200.0f, -1, 0), 8192);  // nearest to 8192
    // The second argument is the line count: 16000 x 1600 / 5000 = 5120, which is nearer to 4096
    // than to 8192. The maximum frequency, given as 0, comes from the settings.
    EXPECT_EQ(project.GetBlockSize(16000.0f, 1600.0f, 0), 4096); // 5120
}

TEST(DataSetSelection, ARepeatIsSelectedUnderEveryHolder)
{
    testing_support::TestEnvironment env;
    CExpProject project(QStringLiteral("DAQ System"), nullptr);
    auto* pulse = new CRPMSignalData(&project);
    project.AddChild(pulse);
    auto* a = new CExcitation(QStringLiteral("A"), &project);
    project.AddChild(a);
    pulse->AddDataSet();
    pulse->AddDataSet();
    a->AddDataSet();
    a->AddDataSet();
    CMElementList list;
    // Just the second repeat of "A" is selected. The expansion must add the pulse holder's data
    // set of the same index.
    list.Add(a->GetDataSet(1));
    list.Add(a); // not a data set: dropped
    project.ExpandDataSetSelection(list);
    // The size is 2 before and after, since one entry is dropped and one added, so the entries
    // themselves have to be checked. The selected data set comes first and the added one after it.
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[0], a->GetDataSet(1));
    EXPECT_EQ(list[1], pulse->GetDataSet(1));
}

TEST(Extraction, TheLentWritingProjectWritesTheBytesOfTheDeepCopy)
{
    testing_support::TestEnvironment env;
    Experiments x;
    x.Add("Dash", "Cab");
    x.Add("Roof", "Cab");
    CExpProject project(QStringLiteral("DAQ System"), nullptr);
    project.SetChildList(x.list);
    project.SetRpmMode(1);
    // The children are now the pulse holder, "Cab", "Dash" and "Roof", at indexes 0 to 3.
    project.BuildTree();
    for (int i = 0; i < project.GetChildCount(); ++i) {
        // The cast is not checked: it relies on each child that BuildTree makes being a data-set
        // holder.
        auto* holder = dynamic_cast<CDataSetHolder*>(project.GetChild(i));
        auto* d = new CExpData(QStringLiteral("d"), nullptr, ElementKind::AcousticData);
        // The first sample is the child's index, so data taken from the wrong holder would change
        // the stored bytes.
        d->Samples() = {1.0f * i, 2.0f, 3.0f};
        holder->AddDataSet()->AddChild(d);
    }
    project.SetChannelValue(1, 2.5f);

    // Extracting the second experiment keeps the pulse holder, the target and "Roof". "Dash" is
    // left out, so "Roof" moves from child 3 to child 2.
    std::unique_ptr<CExpProject> copy(project.ExtractExperimentProject(x.owned[1].get()));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetChildCount(), 3);
    EXPECT_EQ(copy->GetChild(1)->GetName(), QStringLiteral("Cab"));
    EXPECT_EQ(copy->GetChild(2)->GetName(), QStringLiteral("Roof"));
    // The children of the extracted project belong to it and not to the original, so it can be
    // deleted on its own.
    EXPECT_EQ(copy->GetChild(2)->GetOwner(), copy.get());
    EXPECT_EQ(copy->GetChildList().GetSize(), 1);
    EXPECT_EQ(copy->GetRpmMode(), 1);
    // The lent project has no children of its own yet writes the full tree, so the original has to
    // stay alive and unchanged until the writing is done.
    std::unique_ptr<CExpProject> lent(project.MakeWritingProject(x.owned[1].get()));
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(lent->GetChildCount(), 0); // nothing is taken from the original tree
    // Each project goes into a fresh archive, so class and object numbering starts equally in both
    // and the bytes can be compared.
    const QByteArray a = testing_support::Store([&](CArchive& ar) { ar.WriteObject(copy.get()); });
    const QByteArray b = testing_support::Store([&](CArchive& ar) { ar.WriteObject(lent.get()); });
    // Hex text makes a difference readable in the failure message.
    EXPECT_EQ(a.toHex().toStdString(), b.toHex().toStdString());
    // "Roof" must still belong to the original after both the extraction and the writing.
    EXPECT_EQ(project.GetChild(3)->GetOwner(), &project);

    // An experiment that is not in the project's list gives null, so callers have to test the
    // result.
    CDAQExperiment stranger;
    EXPECT_EQ(project.ExtractExperimentProject(&stranger), nullptr);
}

TEST(ProjectArchive, HandWrittenProjectLoadsAndOldSchemasAreRefused)
{
    testing_support::TestEnvironment env;
    // The fields carry no names, so their order is the format: class and schema, name, kind, child
    // count and children, then the project's own input ranges and RPM mode.
    const QByteArray bytes = Bytes()
                                 .newClass(3, "CExpProject")
                                 .str("DAQ System").i32(ElementKind::Project).u16(1)
                                 .newClass(0, "CRPMSignalData").str("Engine RPM Signal Data").i32(ElementKind::PulseData).u16(0)
                                 .u32(2).f32(1.0f).f32(10.0f) // input ranges
                                 .u32(1);                      // RPM mode
    std::unique_ptr<CExpProject> project;
    testing_support::Load(bytes, [&](CArchive& ar) { project = ar.ReadOwned<CExpProject>(); });
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetRpmMode(), 1);
    EXPECT_EQ(project->GetChannelValues(), (std::vector<float>{1.0f, 10.0f}));
    ASSERT_NE(project->FindRpmSignalData(), nullptr);
    // Loading has to restore the owner link as well, because it is not among the stored fields.
    EXPECT_EQ(project->FindRpmSignalData()->GetOwner(), project.get());

    // The layout is that of the record above with no children and no input ranges, so the schema
    // number 2 is what sets it apart.
    const QByteArray old = Bytes().newClass(2, "CExpProject").str("DAQ System").i32(ElementKind::Project).u16(0).u32(0).u32(0);
    EXPECT_THROW(testing_support::Load(old, [](CArchive& ar) { ar.ReadOwned<CExpProject>(); }, false),
                 CArchiveException);
}

TEST(ProjectArchive, StoringStepsTheProgressOncePerElement)
{
    testing_support::TestEnvironment env;
    CExpProject project(QStringLiteral("DAQ System"), nullptr);
    // Without experiments the tree is just the pulse holder. With the data set added below there
    // are three elements to store, counting the project.
    project.BuildTree();
    project.FindRpmSignalData()->AddDataSet();
    testing_support::Store([&](CArchive& ar) { ar.WriteObject(&project); });
    // The limit matches the two elements below the project, while the step count also takes in the
    // project itself.
    EXPECT_EQ(env.progress().Upper(), 2);
    EXPECT_EQ(env.progress().Steps(), 3); // the project and its two elements
    EXPECT_FALSE(env.progress().Visible());
}

// The options a recalculation's sheet sets go into the options the project
// reads and into every experiment's; each experiment keeps its own local
// points.
TEST(RecalculationOptions, GoIntoTheProjectsOptionsAndEveryExperiments)
{
    testing_support::TestEnvironment env;
    Experiments x;
    x.Add("Dash", "Cab");
    x.Add("Floor", "Cab");
    CSubsystemLPInfo own;
    own.SetName(QStringLiteral("Dash"));
    // The first experiment alone gets a local-point entry, so the final checks can tell both a
    // lost entry and one copied to the other experiment.
    x.owned[0]->GetCalcOptions()->GetSubsystemLPInfoList()->Add(own);
    CCalcOptions daqOptions;
    CExpProject project(QStringLiteral("DAQ System"), nullptr);
    // The project gets options but no DAQ settings here; applying the options has to work without
    // them.
    project.SetProjectRecords(nullptr, &daqOptions);
    project.SetChildList(x.list);

    // The edited options hold no local points. Copying them over as a whole would empty the first
    // experiment's list.
    CCalcOptions edited;
    edited.SetHighPassFrequency(5.0f);
    edited.SetWindowType(2);
    edited.SetOrderList(COrderList{2.0, 4.5});
    edited.SetOTBandWidth(25.0f);
    edited.SetLineCount(1600.0f);
    edited.SetFrequencyStep(0.5f);
    project.ApplyRecalculationOptions(edited);

    // All three option objects must receive each value: the one lent to the project and the one in
    // each experiment.
    for (const CCalcOptions* o : {&daqOptions, x.owned[0]->GetCalcOptions(), x.owned[1]->GetCalcOptions()}) {
        EXPECT_EQ(o->GetHighPassFrequency(), 5.0f);
        EXPECT_EQ(o->GetWindowType(), 2);
        EXPECT_EQ(*o->GetOrderList(), (COrderList{2.0, 4.5}));
        EXPECT_EQ(o->GetOTBandWidth(), 25.0f);
        EXPECT_EQ(o->GetLineCount(), 1600.0f);
        EXPECT_EQ(o->GetFrequencyStep(), 0.5f);
    }
    EXPECT_EQ(project.GetLineCount(), 1600.0f) << "the recalculation reads the project's options";
    EXPECT_EQ(x.owned[0]->GetCalcOptions()->GetSubsystemLPInfoList()->GetSize(), 1);
    EXPECT_EQ(x.owned[1]->GetCalcOptions()->GetSubsystemLPInfoList()->GetSize(), 0);
}
