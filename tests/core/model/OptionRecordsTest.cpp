// The persistent records of the model folder: the HSEA options, the model
// update log and the analytical data files record.
#include "core/model/AnaDataFiles.h"
#include "core/model/HSEAOptions.h"
#include "core/model/UpdateLog.h"

#include "platform/Archive.h"
#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::Bytes;
using testing_support::Load;
using testing_support::Store;
using testing_support::TestEnvironment;

namespace {

// Drives three records through their accessors and through archive bytes built by hand, so that
// values, defaults and stored byte order are all pinned. The option tests prepare or break the
// settings store before constructing the record, because construction is the moment at which
// stored values are taken up. The archive tests load bytes from a builder and compare stored
// output with a matching sequence, so a change of layout shows in both directions. TwoEntryLog and
// AppendFileNames supply the shared byte sequences, and an edit to either affects several tests at
// once.
const QString kStoreFailedText = QStringLiteral("The settings store could not be opened. Default values are used.");

// ---------------------------------------------------------------- HSEA options

TEST(HSEAOptionsDefaults, EmptyStoreGivesThePartDefaults)
{
    // The environment has to exist before the record, since the constructor already goes to the
    // settings store. It also collects the messages that the last expectation finds empty.
    TestEnvironment env;
    CHSEAOptions o;
    EXPECT_EQ(o.GetSolver(), 0);
    EXPECT_EQ(o.GetClfConstraint(), 0);
    EXPECT_EQ(o.GetDlfConstraint(), 0);
    EXPECT_EQ(o.GetKeepClfReciprocity(), 0);
    EXPECT_EQ(o.GetSymmetricCopy(), 0);
    EXPECT_EQ(o.GetDecimalPlaces(), 2);
    EXPECT_EQ(o.GetTableCellWidth(), 10);
    EXPECT_EQ(o.GetIconWidth(), 0);
    EXPECT_EQ(o.GetPlotAllData(), 0);
    EXPECT_EQ(o.GetShowDataInDB(), 1);
    EXPECT_EQ(o.GetWeightingFilter(), 1);
    EXPECT_EQ(o.GetAveragingMode(), 2);
    EXPECT_EQ(o.GetSolverLabel(1), QStringLiteral("SVD"));
    EXPECT_EQ(o.GetClfConstraintLabel(1), QStringLiteral("F-F Wave"));
    EXPECT_EQ(o.GetSwitchLabel(0), QStringLiteral("FALSE"));
    // The switch labels cover the values 0 and 1. The first index past them gives an empty string.
    EXPECT_TRUE(o.GetSwitchLabel(2).isEmpty());
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST(HSEAOptionsDefaults, StoredValuesAreTakenAndMinusOneReadsAsMissing)
{
    TestEnvironment env;
    {
        // The inner block destroys this writer before the record under test opens the store for
        // itself.
        CHSEARegOptions reg;
        ASSERT_TRUE(reg.Open());
        // Apart from the weighting filter, each value differs from its default, so a key that is
        // not read shows up as the default. For example, 4 decimal places are stored where the
        // default is 2.
        const std::pair<const char*, int> values[] = {
            {"HSS_KeepClfReciprocity", 1}, {"HSS_SymmetricCopy", 1}, {"HSS_ClfConstraint", 1},
            {"HSS_DlfConstraint", 1},      {"HSS_DecimalPlaces", 4}, {"HSS_TableCellWidth", 14},
            {"HSS_IconWidth", 3},          {"HSS_PlotAllData", 1},   {"HSS_ShowDataInDB", 0},
            {"WeightingFilter", -1},
        };
        for (const auto& [name, value] : values)
            ASSERT_TRUE(reg.SetDWord(name, value)) << name;
    }
    CHSEAOptions o;
    EXPECT_EQ(o.GetKeepClfReciprocity(), 1);
    EXPECT_EQ(o.GetSymmetricCopy(), 1);
    EXPECT_EQ(o.GetClfConstraint(), 1);
    EXPECT_EQ(o.GetDlfConstraint(), 1);
    EXPECT_EQ(o.GetDecimalPlaces(), 4);
    EXPECT_EQ(o.GetTableCellWidth(), 14);
    EXPECT_EQ(o.GetIconWidth(), 3);
    EXPECT_EQ(o.GetPlotAllData(), 1);
    EXPECT_EQ(o.GetShowDataInDB(), 0);
    EXPECT_EQ(o.GetWeightingFilter(), 1); // a stored -1 counts as missing
    EXPECT_EQ(o.GetSolver(), 0);          // never read from the store
    // No averaging mode was put into the store, so the record keeps the constructor's 2.
    EXPECT_EQ(o.GetAveragingMode(), 2);
}

TEST(HSEAOptionsDefaults, ClosedStoreShowsTheMessageTwiceAndGivesDefaults)
{
    TestEnvironment env;
    // Declared before the hook because locals are destroyed in reverse order: the backend must
    // outlive the hook that installed a pointer to it.
    CFailingSettingsBackend failing;
    CScopedHook backend = InstallHook(SetSettingsBackend, &failing);
    CHSEAOptions o;
    // The record has been built by now, so the normal backend is put back before the results are
    // examined.
    backend.Restore();
    // The whole vectors are compared, so a single construction must give exactly two identical
    // messages. Merging them into one or adding a third fails here.
    EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{kStoreFailedText, kStoreFailedText}));
    EXPECT_EQ(o.GetDecimalPlaces(), 2);
    EXPECT_EQ(o.GetShowDataInDB(), 1);
    EXPECT_EQ(o.GetWeightingFilter(), 1);
    EXPECT_EQ(o.GetSymmetricCopy(), 0);
}

TEST(HSEAOptionsDisplay, WrittenDisplayValuesAreReadByANewRecord)
{
    TestEnvironment env;
    CHSEAOptions o;
    // All six display values are set away from their defaults, so finding them again in another
    // record proves that they went through the store.
    o.SetDecimalPlaces(5);
    o.SetTableCellWidth(12);
    o.SetIconWidth(7);
    o.SetPlotAllData(1);
    o.SetShowDataInDB(0);
    o.SetWeightingFilter(0);
    o.SetSolver(1); // not a display value
    ASSERT_EQ(o.WriteDisplayOptions(), 1);
    // A new record takes its values from the store, whereas o would merely give back what its own
    // setters received.
    CHSEAOptions n;
    EXPECT_EQ(n.GetDecimalPlaces(), 5);
    EXPECT_EQ(n.GetTableCellWidth(), 12);
    EXPECT_EQ(n.GetIconWidth(), 7);
    EXPECT_EQ(n.GetPlotAllData(), 1);
    EXPECT_EQ(n.GetShowDataInDB(), 0);
    EXPECT_EQ(n.GetWeightingFilter(), 0);
    // The solver was set to 1 on o but comes back as 0, which shows that writing the display
    // options does not carry it over.
    EXPECT_EQ(n.GetSolver(), 0);
}

TEST(HSEAOptionsDisplay, ClosedStoreReportsFailure)
{
    TestEnvironment env;
    // Built while the store still works, so the failing backend is met by the write alone. The
    // result is kept in a variable so that the hook can be restored before it is checked.
    CHSEAOptions o;
    CFailingSettingsBackend failing;
    CScopedHook backend = InstallHook(SetSettingsBackend, &failing);
    const int result = o.WriteDisplayOptions();
    backend.Restore();
    EXPECT_EQ(result, 0);
}

TEST(HSEAOptionsCopy, KeepsOwnShowInDbAndWeighting)
{
    TestEnvironment env;
    CHSEAOptions project;
    // These two values are the opposite of those given to the source below. After the copy, a 0
    // therefore means that the project kept its own setting.
    project.SetShowDataInDB(0);
    project.SetWeightingFilter(0);
    CHSEAOptions stored;
    stored.SetSolver(1);
    stored.SetClfConstraint(1);
    stored.SetDlfConstraint(1);
    stored.SetKeepClfReciprocity(1);
    stored.SetSymmetricCopy(1);
    stored.SetDecimalPlaces(6);
    stored.SetTableCellWidth(20);
    stored.SetIconWidth(9);
    // The default is 2, so 0 is used to make the copied averaging mode distinguishable from an
    // untouched one.
    stored.SetAveragingMode(0);
    stored.SetPlotAllData(1);
    stored.SetShowDataInDB(1);
    stored.SetWeightingFilter(1);
    project.Copy(stored);
    EXPECT_EQ(project.GetSolver(), 1);
    EXPECT_EQ(project.GetClfConstraint(), 1);
    EXPECT_EQ(project.GetDlfConstraint(), 1);
    EXPECT_EQ(project.GetKeepClfReciprocity(), 1);
    EXPECT_EQ(project.GetSymmetricCopy(), 1);
    EXPECT_EQ(project.GetDecimalPlaces(), 6);
    EXPECT_EQ(project.GetTableCellWidth(), 20);
    EXPECT_EQ(project.GetIconWidth(), 9);
    EXPECT_EQ(project.GetAveragingMode(), 0);
    EXPECT_EQ(project.GetPlotAllData(), 1);
    EXPECT_EQ(project.GetShowDataInDB(), 0);
    EXPECT_EQ(project.GetWeightingFilter(), 0);
}

TEST(HSEAOptionsArchive, Schema5ObjectReadsAllSixValues)
{
    TestEnvironment env;
    // The values follow the order solver, CLF constraint, DLF constraint, reciprocity, symmetric
    // copy, averaging mode. The final 0 differs from the constructor's 2, so it can only pass if
    // the sixth value is really read.
    const QByteArray bytes =
        Bytes().newClass(5, "CHSEAOptions").i32(1).i32(1).i32(0).i32(1).i32(0).i32(0);
    // Held outside the lambda so that the loaded record is still there for the checks after Load
    // has returned.
    std::unique_ptr<CHSEAOptions> o;
    Load(bytes, [&](CArchive& ar) { o = ar.ReadOwned<CHSEAOptions>(); });
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetSolver(), 1);
    EXPECT_EQ(o->GetClfConstraint(), 1);
    EXPECT_EQ(o->GetDlfConstraint(), 0);
    EXPECT_EQ(o->GetKeepClfReciprocity(), 1);
    EXPECT_EQ(o->GetSymmetricCopy(), 0);
    EXPECT_EQ(o->GetAveragingMode(), 0);
}

TEST(HSEAOptionsArchive, Schema4ObjectKeepsTheConstructorAveragingMode)
{
    TestEnvironment env;
    // A schema 4 object ends after the symmetric copy value. Reading a sixth value here would run
    // past the data, so the loader has to branch on the schema and leave the averaging mode at 2.
    const QByteArray bytes = Bytes().newClass(4, "CHSEAOptions").i32(1).i32(0).i32(1).i32(0).i32(1);
    std::unique_ptr<CHSEAOptions> o;
    Load(bytes, [&](CArchive& ar) { o = ar.ReadOwned<CHSEAOptions>(); });
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetSolver(), 1);
    EXPECT_EQ(o->GetDlfConstraint(), 1);
    EXPECT_EQ(o->GetSymmetricCopy(), 1);
    EXPECT_EQ(o->GetAveragingMode(), 2);
}

TEST(HSEAOptionsArchive, StoringWritesTheSchema5Object)
{
    TestEnvironment env;
    CHSEAOptions o;
    o.SetSolver(1);
    o.SetDlfConstraint(1);
    o.SetSymmetricCopy(1);
    o.SetAveragingMode(1);
    // The setters above leave the CLF constraint and reciprocity at 0, which gives 1, 0, 1, 0, 1
    // and then 1 for the averaging mode. The comparison covers the class header too, so raising
    // the schema number requires a new expectation.
    const QByteArray expected =
        Bytes().newClass(5, "CHSEAOptions").i32(1).i32(0).i32(1).i32(0).i32(1).i32(1);
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&o); }), expected);
}

// ---------------------------------------------------------------- update log

void AddEntries(CUpdateLog& log, int n)
{
    // Entry i gets the names S<i> and T<i>, kind 0, band i and new value 0.5 * i. With n = 3 the
    // names are S0, S1 and S2, which lets a test tell which entries have survived.
    for (int i = 0; i < n; ++i)
        log.AddUpdate(QStringLiteral("S%1").arg(i), QStringLiteral("T%1").arg(i), 0, i, 0.5 * i);
}

TEST(UpdateLogEntries, IndexEqualToCountGivesNull)
{
    CUpdateLog log;
    AddEntries(log, 2);
    EXPECT_NE(log.GetUpdateAt(1), nullptr);
    // With two entries the valid indices are 0 and 1. Index 2 is the boundary case: reading gives
    // null, and removing returns 0 and leaves the count alone.
    EXPECT_EQ(log.GetUpdateAt(2), nullptr);
    EXPECT_EQ(log.RemoveUpdateAt(2), 0);
    EXPECT_EQ(log.GetUpdateCount(), 2u);
}

TEST(UpdateLogEntries, RemovingTheFirstMovesTheOthersDown)
{
    CUpdateLog log;
    AddEntries(log, 3);
    EXPECT_NE(log.RemoveUpdateAt(0), 0);
    ASSERT_EQ(log.GetUpdateCount(), 2u);
    // Indices are positions and not lasting identifiers: once S0 is gone, S1 is found at 0 and S2
    // at 1. Code that holds an index across a removal must adjust it.
    EXPECT_EQ(log.GetUpdateAt(0)->strSubsystem1, QStringLiteral("S1"));
    EXPECT_EQ(log.GetUpdateAt(1)->strSubsystem1, QStringLiteral("S2"));
    log.RemoveAllUpdates();
    EXPECT_EQ(log.GetUpdateCount(), 0u);
}

TEST(UpdateLogEntries, NewLogIsStampedNow)
{
    // The clock is read on both sides of the construction, so the stamp is checked against a
    // range. The limits are inclusive because all three readings can fall within the same second.
    const std::int64_t before = CTime::GetCurrentTime().GetTime();
    CUpdateLog log(3);
    const std::int64_t after = CTime::GetCurrentTime().GetTime();
    EXPECT_GE(log.GetTime().GetTime(), before);
    EXPECT_LE(log.GetTime().GetTime(), after);
    EXPECT_EQ(log.GetOption(), 3);
    EXPECT_EQ(log.GetState(), 0);
    EXPECT_TRUE(log.GetText().isEmpty());
}

// A log of two entries as written in place: time, state, text, a 32-bit
// entry count, then the entries.
QByteArray TwoEntryLog()
{
    // Each entry consists of two names, kind, band, old value and new value, in that order. The
    // load and store tests both use this sequence, so a reordered field in Serialize breaks both.
    return Bytes()
        .i32(1700000000)
        .i32(7)
        .str("rev")
        .u32(2)
        .str("Floor-F")
        .str("Dash-F")
        .i32(0)
        .i32(3)
        .f64(0.25)
        .f64(0.125)
        .str("Cabin-")
        .str("Cabin-")
        .i32(2)
        .i32(11)
        .f64(0.0)
        .f64(1e-3);
}

TEST(UpdateLogArchive, LoadsTheHandWrittenLog)
{
    CUpdateLog log;
    // Serialize is called directly, so the bytes start with the time and carry no class header.
    Load(TwoEntryLog(), [&](CArchive& ar) { log.Serialize(ar); });
    EXPECT_EQ(log.GetTime().GetTime(), 1700000000);
    EXPECT_EQ(log.GetState(), 7);
    EXPECT_EQ(log.GetText(), QStringLiteral("rev"));
    ASSERT_EQ(log.GetUpdateCount(), 2u);
    const tagUPDATE* a = log.GetUpdateAt(0);
    EXPECT_EQ(a->strSubsystem1, QStringLiteral("Floor-F"));
    EXPECT_EQ(a->strSubsystem2, QStringLiteral("Dash-F"));
    EXPECT_EQ(a->nKind, 0);
    EXPECT_EQ(a->nBand, 3);
    EXPECT_EQ(a->dOldValue, 0.25);
    EXPECT_EQ(a->dNewValue, 0.125);
    const tagUPDATE* b = log.GetUpdateAt(1);
    EXPECT_EQ(b->strSubsystem1, QStringLiteral("Cabin-"));
    EXPECT_EQ(b->nKind, 2);
    EXPECT_EQ(b->nBand, 11);
    // 1e-3 has no exact binary form, but the same literal gives the same double on both sides. The
    // exact comparison holds as long as all eight bytes are kept.
    EXPECT_EQ(b->dNewValue, 1e-3);
}

TEST(UpdateLogArchive, StoringWritesTheSameBytes)
{
    CUpdateLog log;
    log.SetTime(CTime(1700000000));
    log.SetState(7);
    log.SetText(QStringLiteral("rev"));
    // AddUpdate takes the new value but not the old one, which is set through the returned pointer
    // before another entry is added. The second entry keeps its initial old value, matching the
    // 0.0 in the expected bytes.
    tagUPDATE* a = log.AddUpdate(QStringLiteral("Floor-F"), QStringLiteral("Dash-F"), 0, 3, 0.125);
    a->dOldValue = 0.25;
    log.AddUpdate(QStringLiteral("Cabin-"), QStringLiteral("Cabin-"), 2, 11, 1e-3);
    EXPECT_EQ(Store([&](CArchive& ar) { log.Serialize(ar); }), TwoEntryLog());
}

TEST(UpdateLogArchive, ReadAsObjectWithSchema0)
{
    // Reading through ReadOwned needs the class header in front. The body after it is the same as
    // for a direct Serialize call.
    const QByteArray bytes = Bytes().newClass(0, "CUpdateLog").raw(TwoEntryLog());
    std::unique_ptr<CUpdateLog> log;
    Load(bytes, [&](CArchive& ar) { log = ar.ReadOwned<CUpdateLog>(); });
    ASSERT_TRUE(log);
    EXPECT_EQ(log->GetUpdateCount(), 2u);
}

TEST(UpdateLogArchive, LoadingReplacesTheEntriesHeldBefore)
{
    CUpdateLog log;
    AddEntries(log, 3);
    Load(TwoEntryLog(), [&](CArchive& ar) { log.Serialize(ar); });
    // Three entries were held and two are loaded. The count must be 2 and not 5, so loading
    // replaces and does not append.
    ASSERT_EQ(log.GetUpdateCount(), 2u);
    EXPECT_EQ(log.GetUpdateAt(0)->strSubsystem1, QStringLiteral("Floor-F"));
}

TEST(UpdateLogArchive, CountBeyondTheDataIsAnArchiveErrorAndKeepsTheLog)
{
    CUpdateLog log;
    AddEntries(log, 1);
    // The count announces 2147483647 entries, but the data ends after the two names of the first
    // one. The loader has to notice this while reading and cannot rely on the count.
    const QByteArray bytes = Bytes().i32(0).i32(0).str("").u32(0x7FFFFFFF).str("A").str("B");
    // The exception type matters: a failure to allocate room for the announced count would be a
    // different exception and fail the test.
    EXPECT_THROW(Load(bytes, [&](CArchive& ar) { log.Serialize(ar); }, false), CArchiveException);
    // The entry held before is still there, so the old entries may not be discarded until the new
    // ones have been read completely.
    ASSERT_EQ(log.GetUpdateCount(), 1u);
    EXPECT_EQ(log.GetUpdateAt(0)->strSubsystem1, QStringLiteral("S0"));
}

// ---------------------------------------------------------------- analytical data files

// Items 5 and 6 of the record (every schema): the eta file, then per type
// the wave number file, the reserved name, the modal density file and the
// type-present flag. Type 1 and type 6 are present.
Bytes& AppendFileNames(Bytes& b)
{
    b.str("eta.txt");
    // Types 0 to 7 each take three strings and one 32-bit flag, present or not. An absent type
    // still occupies its place with empty strings and a 0, so the position of an item does not
    // depend on which types are present.
    for (int t = 0; t < 8; ++t) {
        if (t == 1)
            b.str("wn_fp.txt").str("").str("md_fp.txt").i32(1);
        else if (t == 6)
            b.str("wn_ca.txt").str("").str("md_ca.txt").i32(5); // any non-zero is TRUE
        else
            b.str("").str("").str("").i32(0);
    }
    return b;
}

// One stored form of the record together with the four flags expected after loading it.
struct DataFilesSchemaCase {
    unsigned schema;
    // Schema 2 holds four flags, schema 1 holds three and schema 0 holds none. A flag that the
    // schema lacks is expected as TRUE: in the schema 1 case {0, 0, 1}, flags 4, 1 and 2 are read
    // and flag 3 becomes TRUE.
    std::vector<std::int32_t> storedFlags; // items 1 to 4 present in that schema
    // These are in numeric order, unlike the stored ones. The stored {1, 0, 7, 0} means flag 4 =
    // 1, flag 1 = 0, flag 2 = 7 and flag 3 = 0, hence FALSE, TRUE, FALSE, TRUE here.
    BOOL flag1, flag2, flag3, flag4;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print the parameter,
// which would otherwise appear as raw bytes. The two schema 2 cases print alike.
void PrintTo(const DataFilesSchemaCase& c, std::ostream* os) { *os << "schema " << c.schema; }

class DataFilesSchema : public testing::TestWithParam<DataFilesSchemaCase> {};

TEST_P(DataFilesSchema, ReadsTheItemsOfItsSchema)
{
    const DataFilesSchemaCase& c = GetParam();
    Bytes b;
    b.newClass(c.schema, "CHSEAAnalyticalDataFiles");
    // For schema 0 the list is empty, and the eta file name then follows the class header
    // directly.
    for (std::int32_t v : c.storedFlags)
        b.i32(v);
    AppendFileNames(b);
    std::unique_ptr<CHSEAAnalyticalDataFiles> r;
    Load(b, [&](CArchive& ar) { r = ar.ReadOwned<CHSEAAnalyticalDataFiles>(); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetReservedFlag1(), c.flag1);
    EXPECT_EQ(r->GetReservedFlag2(), c.flag2);
    EXPECT_EQ(r->GetReservedFlag3(), c.flag3);
    EXPECT_EQ(r->GetReservedFlag4(), c.flag4);
    EXPECT_EQ(r->GetEtaFile(), QStringLiteral("eta.txt"));
    EXPECT_EQ(r->GetWaveNumberFile(1), QStringLiteral("wn_fp.txt"));
    EXPECT_EQ(r->GetModalDensityFile(1), QStringLiteral("md_fp.txt"));
    EXPECT_EQ(r->GetModalDensityFile(6), QStringLiteral("md_ca.txt"));
    EXPECT_EQ(r->IsTypePresent(1), TRUE);
    // The stored flag is 5, and the comparison is with TRUE itself, so the loader must normalize
    // the value and not merely keep it non-zero.
    EXPECT_EQ(r->IsTypePresent(6), TRUE);
    EXPECT_EQ(r->IsTypePresent(0), FALSE);
}

// Stored order of the flags: 4, 1, 2, 3.
INSTANTIATE_TEST_SUITE_P(AllSchemas, DataFilesSchema,
                         testing::Values(DataFilesSchemaCase{2, {1, 0, 7, 0}, FALSE, TRUE, FALSE, TRUE},
                                         DataFilesSchemaCase{2, {0, 1, 0, 1}, TRUE, FALSE, TRUE, FALSE},
                                         DataFilesSchemaCase{1, {0, 0, 1}, FALSE, TRUE, TRUE, FALSE},
                                         DataFilesSchemaCase{0, {}, TRUE, TRUE, TRUE, TRUE}));

TEST(DataFilesArchive, StoringWritesTheSchema2Object)
{
    CHSEAAnalyticalDataFiles r;
    r.SetReservedFlag4(TRUE);
    r.SetReservedFlag2(TRUE);
    r.SetEtaFile(QStringLiteral("eta.txt"));
    // Presence is set before the names, because a name given to an absent type is stored as empty.
    r.SetTypePresent(1, TRUE);
    r.SetTypePresent(6, 5);
    r.SetWaveNumberFile(1, QStringLiteral("wn_fp.txt"));
    r.SetModalDensityFile(1, QStringLiteral("md_fp.txt"));
    r.SetWaveNumberFile(6, QStringLiteral("wn_ca.txt"));
    r.SetModalDensityFile(6, QStringLiteral("md_ca.txt"));
    r.SetMassVolumeFile(1, QStringLiteral("mass.txt")); // not stored
    Bytes expected;
    // The flags are written in the order 4, 1, 2, 3. With flags 4 and 2 set, that gives 1, 0, 1,
    // 0.
    expected.newClass(2, "CHSEAAnalyticalDataFiles").i32(1).i32(0).i32(1).i32(0).str("eta.txt");
    for (int t = 0; t < 8; ++t) {
        if (t == 1)
            expected.str("wn_fp.txt").str("").str("md_fp.txt").i32(1);
        else if (t == 6)
            expected.str("wn_ca.txt").str("").str("md_ca.txt").i32(1); // a flag is written as 0 or 1
        else
            expected.str("").str("").str("").i32(0);
    }
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&r); }), expected.data());
}

TEST(DataFilesArchive, LoadingEmptiesTheMassVolumeFiles)
{
    CHSEAAnalyticalDataFiles r;
    r.SetTypePresent(1, TRUE);
    r.SetMassVolumeFile(1, QStringLiteral("mass.txt"));
    Bytes b;
    // Four flags and no class header: a direct Serialize call reads the layout of schema 2. Type 1
    // is present in the loaded data as well, so its mass volume name is emptied by the loading and
    // not by a missing type.
    b.i32(0).i32(0).i32(0).i32(0);
    AppendFileNames(b);
    Load(b, [&](CArchive& ar) { r.Serialize(ar); });
    for (int t = 0; t < 8; ++t)
        EXPECT_TRUE(r.GetMassVolumeFile(t).isEmpty()) << t;
}

TEST(DataFilesAccessors, NamesOfAbsentTypesAreStoredEmpty)
{
    CHSEAAnalyticalDataFiles r;
    // Type 2 is made present and type 3 is not, so the same setter is seen both keeping a name and
    // dropping it.
    r.SetTypePresent(2, TRUE);
    r.SetModalDensityFile(2, QStringLiteral("md.txt"));
    r.SetModalDensityFile(3, QStringLiteral("md.txt"));
    r.SetWaveNumberFile(3, QStringLiteral("wn.txt"));
    r.SetReservedName(3, QStringLiteral("x"));
    r.SetMassVolumeFile(3, QStringLiteral("mv.txt"));
    EXPECT_EQ(r.GetModalDensityFile(2), QStringLiteral("md.txt"));
    EXPECT_TRUE(r.GetModalDensityFile(3).isEmpty());
    EXPECT_TRUE(r.GetWaveNumberFile(3).isEmpty());
    EXPECT_TRUE(r.GetReservedName(3).isEmpty());
    EXPECT_TRUE(r.GetMassVolumeFile(3).isEmpty());
}

TEST(DataFilesAccessors, TypesOutsideZeroToSevenAreRefused)
{
    CHSEAAnalyticalDataFiles r;
    // -1 and 8 are the nearest values on either side of the valid range, and 1000 lies far outside
    // it.
    for (int t : {-1, 8, 1000}) {
        r.SetTypePresent(t, TRUE);
        r.SetModalDensityFile(t, QStringLiteral("md.txt"));
        r.SetWaveNumberFile(t, QStringLiteral("wn.txt"));
        r.SetReservedName(t, QStringLiteral("x"));
        r.SetMassVolumeFile(t, QStringLiteral("mv.txt"));
        EXPECT_EQ(r.IsTypePresent(t), FALSE) << t;
        EXPECT_TRUE(r.GetModalDensityFile(t).isEmpty()) << t;
        EXPECT_TRUE(r.GetWaveNumberFile(t).isEmpty()) << t;
        EXPECT_TRUE(r.GetReservedName(t).isEmpty()) << t;
        EXPECT_TRUE(r.GetMassVolumeFile(t).isEmpty()) << t;
    }
    // The refused calls must not have reached a valid slot either, for instance through a clamped
    // or wrapped index.
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(r.IsTypePresent(t), FALSE) << t;
    EXPECT_EQ(CHSEAAnalyticalDataFiles::TypeCode(6), QStringLiteral("CA"));
    EXPECT_TRUE(CHSEAAnalyticalDataFiles::TypeCode(8).isEmpty());
}

TEST(DataFilesCopy, CopiesNamesPresenceAndFlag4Only)
{
    CHSEAAnalyticalDataFiles r;
    r.SetReservedFlag1(TRUE);
    r.SetReservedFlag4(TRUE);
    r.SetEtaFile(QStringLiteral("eta.txt"));
    r.SetTypePresent(0, TRUE);
    r.SetWaveNumberFile(0, QStringLiteral("wn.txt"));
    r.SetMassVolumeFile(0, QStringLiteral("mv.txt"));
    CHSEAAnalyticalDataFiles c(r);
    EXPECT_EQ(c.GetReservedFlag4(), TRUE);
    // Flag 1 is TRUE in the source, so the copy constructor must give the flags it does not take
    // over a defined FALSE.
    EXPECT_EQ(c.GetReservedFlag1(), FALSE);
    EXPECT_EQ(c.GetEtaFile(), QStringLiteral("eta.txt"));
    EXPECT_EQ(c.IsTypePresent(0), TRUE);
    EXPECT_EQ(c.GetWaveNumberFile(0), QStringLiteral("wn.txt"));
    // The mass volume name does travel with a copy, although it is left out of the archive.
    EXPECT_EQ(c.GetMassVolumeFile(0), QStringLiteral("mv.txt"));
}

} // namespace
