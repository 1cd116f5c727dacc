// HSEA data sets: creators, CLF look-up, connection flags, the sectioned text
// and the archive schemas; the energy-ratio function and the dominant paths.
#include "ModelFixtures.h"

#include "core/results/HSEAPath.h"
#include "core/elements/StdioFile.h"
#include "core/model/EnergyRatioFunction.h"
#include "core/model/HSEAGeneralData.h"
#include "platform/Archive.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QRect>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>

using namespace model_test;
using testing_support::Bytes;
using testing_support::TestEnvironment;

namespace {

// Returns the exported bytes even when the export fails; a caller that cares passes result to get
// the return code.
QByteArray ExportOf(CZuData& data, int* result = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    CStdioFile out(&buffer);
    const int r = data.Export(out);
    if (result != nullptr)
        *result = r;
    return buffer.data();
}

// The text is taken by value because QBuffer works on a pointer to a byte array, which must stay
// alive and unchanged until the import ends.
int ImportInto(CZuData& data, QByteArray text)
{
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    CStdioFile in(&buffer);
    return data.Import(in);
}

// The caller owns the returned set until it hands it to a parent with AddChild. Kind and set type
// are given separately, so a test can leave the type at 0 and see whether a creator fills it in.
// The range gives three bands, the count used by the functions the tests add.
CHSEAGeneralData* NewSet(CMElement* owner, int kind, int type)
{
    auto* s = new CHSEAGeneralData(QStringLiteral("Set"), owner, kind, 0, 100.0, 160.0);
    s->SetSetType(type);
    return s;
}

// -------------------------------------------------------------- sectioned text

struct SectionCase {
    int type;
    int kind;
    // The title line exactly as it must stand in the exported text, brackets included.
    const char* section;
    // Puts one child into an empty set; the round trip relies on that count.
    std::function<void(CHSEAGeneralData&)> fill;
    // Runs on the imported copy, not on the set that was filled.
    std::function<void(CHSEAGeneralData&)> check;
};

TEST(GeneralDataText, RoundTripOfEverySectionedType)
{
    TestEnvironment env;
    const SectionCase cases[] = {
        {1, ElementKind::ClfDlfMatrixData, "[CLFs/Total DLFs]",
         [](CHSEAGeneralData& s) {
             // The names must be in the table before the matrix is built, as the matrix takes this
             // table for both its rows and its columns.
             SetNames(s, {"A-F", "B-F"});
             auto* m = new CZuMatFunc(QStringLiteral("M"), s.GetSubsystemTable(), s.GetSubsystemTable(), 3, &s,
                                      ElementKind::ClfDlfMatrix);
             // An off-diagonal cell in the last band: swapped rows and columns or a lost band
             // would make the check read another cell.
             m->DataValue(2, 0, 1) = 0.25;
             s.AddChild(m);
         },
         [](CHSEAGeneralData& s) {
             CZuMatFunc* m = s.GetClfDlfMatrix(1);
             ASSERT_NE(m, nullptr);
             EXPECT_EQ(m->GetKind(), ElementKind::ClfDlfMatrix);
             EXPECT_EQ(m->DataValue(2, 0, 1), 0.25);
         }},
        {2, ElementKind::ClfData, "[CLFs]",
         [](CHSEAGeneralData& s) {
             auto* f = new CZuClfFunc(FormatResString(11608, {QStringLiteral("A-F"), QStringLiteral("B-F")}),
                                      QStringLiteral("A-F"), QStringLiteral("B-F"), 3, &s, ElementKind::ClfFunction);
             f->DataValue(1, 1) = 0.5;
             s.AddChild(f);
         },
         [](CHSEAGeneralData& s) {
             // The names are exchanged, so band 1 is read from the second column, where the fill
             // step put 0.5.
             EXPECT_EQ(s.ExtractClf(QStringLiteral("B-F"), QStringLiteral("A-F"), 1u), 0.5);
         }},
        {3, ElementKind::TotalDlfData, "[Total DLFs]",
         [](CHSEAGeneralData& s) {
             auto* f = new CZuDlfFunc(FormatResString(11610, {QStringLiteral("A-F")}), QStringLiteral("A-F"), 3, &s,
                                      ElementKind::TotalDlf);
             f->DataValue(0) = 0.125;
             s.AddChild(f);
         },
         [](CHSEAGeneralData& s) {
             ASSERT_NE(s.GetTotalDlf(QStringLiteral("A-F")), nullptr);
             EXPECT_EQ(s.GetTotalDlf(QStringLiteral("A-F"))->DataValue(0), 0.125);
         }},
        {4, ElementKind::IntrinsicDlfData, "[Intrindic DLFs]",
         [](CHSEAGeneralData& s) {
             auto* f = new CZuDlfFunc(FormatResString(11609, {QStringLiteral("C-")}), QStringLiteral("C-"), 3, &s,
                                      ElementKind::IntrinsicDlf);
             f->DataValue(2) = 0.0625;
             s.AddChild(f);
         },
         [](CHSEAGeneralData& s) {
             ASSERT_NE(s.GetIntrinsicDlf(QStringLiteral("C-")), nullptr);
             EXPECT_EQ(s.GetIntrinsicDlf(QStringLiteral("C-"))->DataValue(2), 0.0625);
         }},
        {5, ElementKind::InputPowerData, "[Input powers]",
         [](CHSEAGeneralData& s) { s.CreateInputPower(QStringLiteral("A-F"), 0)->DataValue(1) = 3.0; },
         [](CHSEAGeneralData& s) {
             CZuPowerFunc* p = s.FindInputPower(QStringLiteral("A-F"), 0);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->GetKind(), ElementKind::InputPower);
             EXPECT_EQ(p->DataValue(1), 3.0);
             // A created input power starts at 1.0 in each band. Band 1 was set to 3.0, so this
             // shows that the untouched bands survive too.
             EXPECT_EQ(p->DataValue(0), 1.0);
         }},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.section);
        std::unique_ptr<CHSEAGeneralData> set(NewSet(nullptr, c.kind, c.type));
        c.fill(*set);
        int ok = 0;
        const QByteArray text = ExportOf(*set, &ok);
        ASSERT_EQ(ok, 1);
        // The set's own data block comes first, then an empty line, then the section title. The
        // line ends are CR LF and belong to the expected text.
        EXPECT_TRUE(text.contains(QByteArray("[EndZuData]\r\n\r\n") + c.section + "\r\n"));
        // The copy gets the same kind and type but no child and no names, so what the check finds
        // must come from the text.
        std::unique_ptr<CHSEAGeneralData> copy(NewSet(nullptr, c.kind, c.type));
        ASSERT_EQ(ImportInto(*copy, text), 1);
        EXPECT_EQ(copy->GetChildCount(), 1);
        // The child's class differs from case to case, so the cast goes to the function base they
        // share. The frequency of band 1 has to be restored along with the values.
        EXPECT_DOUBLE_EQ(static_cast<CZuFuncElement*>(copy->GetChild(0))->DataIndex(1), 125.0);
        c.check(*copy);
    }
}

TEST(GeneralDataText, EnergyRatiosExportWithoutSectionAndDoNotImport)
{
    TestEnvironment env;
    std::unique_ptr<CHSEAGeneralData> set(NewSet(nullptr, ElementKind::ModelTargetERs, 0));
    // The set starts with type 0; creating the first energy ratio turns it into type 6.
    set->CreateEnergyRatio(QStringLiteral("A"), QStringLiteral("B"))->DataValue(0) = 0.5;
    EXPECT_EQ(set->GetSetType(), 6);
    int ok = 0;
    const QByteArray text = ExportOf(*set, &ok);
    ASSERT_EQ(ok, 1);
    // The two literals join into one search text without a closing bracket, so it matches both
    // "[CLFs]" and "[CLFs/Total DLFs]".
    EXPECT_FALSE(text.contains("\r\n["
                               "CLFs"));
    // One line per ratio: the two names, then one value per band. Only band 0 was set, so the
    // others show that a new ratio starts at 0, unlike an input power, which starts at 1.
    EXPECT_TRUE(text.contains("A\tB\t0.5\t0\t0\r\n"));
    std::unique_ptr<CHSEAGeneralData> copy(NewSet(nullptr, ElementKind::ModelTargetERs, 6));
    EXPECT_EQ(ImportInto(*copy, text), 0);
}

TEST(GeneralDataText, UnknownSectionFailsAndUnreadableBlockEndsTheSection)
{
    TestEnvironment env;
    // A set without a type writes no section line of its own.
    std::unique_ptr<CHSEAGeneralData> set(NewSet(nullptr, ElementKind::TotalDlfData, 0));
    // With no title written, this text can serve as a valid start to which each case below appends
    // its own section.
    QByteArray text = ExportOf(*set);
    std::unique_ptr<CHSEAGeneralData> a(NewSet(nullptr, ElementKind::TotalDlfData, 3));
    EXPECT_EQ(ImportInto(*a, text + "\r\n[Intrinsic DLFs]\r\n"), 0); // the correct spelling is not a title
    std::unique_ptr<CHSEAGeneralData> b(NewSet(nullptr, ElementKind::TotalDlfData, 3));
    // The title is known, so the import succeeds; the line after it cannot be read as a function
    // and ends the section without adding a child. An unknown title, by contrast, fails the whole
    // import.
    EXPECT_EQ(ImportInto(*b, text + "\r\n[Total DLFs]\r\nnot a block\r\n"), 1);
    EXPECT_EQ(b->GetChildCount(), 0);
}

// ------------------------------------------------------------------- creators

TEST(GeneralData, ReversedClfIsFoundAndNamesComeBackExchanged)
{
    TestEnvironment env;
    std::unique_ptr<CHSEAGeneralData> set(NewSet(nullptr, ElementKind::ClfData, 2));
    auto* f = new CZuClfFunc(FormatResString(11608, {QStringLiteral("A-F"), QStringLiteral("B-F")}),
                             QStringLiteral("A-F"), QStringLiteral("B-F"), 3, set.get(), ElementKind::ClfFunction);
    f->DataValue(0, 0) = 0.1;
    f->DataValue(0, 1) = 0.2;
    set->AddChild(f);
    QString first = QStringLiteral("B-F"), second = QStringLiteral("A-F");
    // With 0 as the last argument the reversed pair is tried as well. The names are passed by
    // reference and come back in the stored order, so a caller can tell which column belongs to
    // which direction.
    EXPECT_EQ(set->GetClf(first, second, 0), f);
    EXPECT_EQ(first, QStringLiteral("A-F"));
    EXPECT_EQ(second, QStringLiteral("B-F"));
    // A fresh pair of names is needed here because the call above has exchanged the first two.
    QString p = QStringLiteral("B-F"), q = QStringLiteral("A-F");
    // With 1 as the last argument only the given order counts, and the pair is stored the other
    // way round.
    EXPECT_EQ(set->GetClf(p, q, 1), nullptr);
    EXPECT_EQ(set->ExtractClf(QStringLiteral("B-F"), QStringLiteral("A-F"), 0u), 0.2);
    EXPECT_EQ(set->ExtractClf(QStringLiteral("A-F"), QStringLiteral("C-"), 0u), kZuNoValue);
}

TEST(GeneralData, InputPowerCreationAsksBeforeReplacing)
{
    TestEnvironment env;
    std::unique_ptr<CHSEAGeneralData> set(NewSet(nullptr, ElementKind::InputPowerData, 0));
    // A kind number of 4 is refused with null, and no function is added.
    EXPECT_EQ(set->CreateInputPower(QStringLiteral("A-F"), 4), nullptr);
    CZuPowerFunc* p = set->CreateInputPower(QStringLiteral("A-F"), 1);
    ASSERT_NE(p, nullptr);
    // The second argument selects the element kind: 1 gives an energy, while 0 gives an input
    // power in the round trip above.
    EXPECT_EQ(p->GetKind(), ElementKind::Energy);
    EXPECT_EQ(p->GetName(), FormatResString(7029, {QStringLiteral("A-F")}));
    EXPECT_EQ(set->GetSetType(), 5);
    // The creator also enters the subsystem in the set's table, so the caller need not do it
    // first.
    EXPECT_EQ(set->GetSubsystemTable()->Names(), QStringList{"A-F"});
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(p->DataValue(b), 1.0);
    p->DataValue(2) = 7.0;
    // The answer must be queued before the call, because the creator asks as soon as it finds a
    // function for this subsystem and kind.
    env.ui().QueueAnswer(IDCANCEL);
    // After Cancel the existing function is still returned, with its values kept. The pointer
    // alone does not tell the caller whether anything was reset.
    EXPECT_EQ(set->CreateInputPower(QStringLiteral("A-F"), 1), p);
    EXPECT_EQ(p->DataValue(2), 7.0);
    // A single recorded question also shows that the first creation did not ask.
    ASSERT_EQ(env.ui().Calls().size(), 1u);
    EXPECT_EQ(env.ui().Calls()[0].text, FormatResString(7095, {p->GetName()}));
    env.ui().QueueAnswer(IDOK);
    // OK resets the values in place: the same object goes back to 1.0 and the set still has one
    // child, so pointers held elsewhere stay valid.
    EXPECT_EQ(set->CreateInputPower(QStringLiteral("A-F"), 1), p);
    EXPECT_EQ(p->DataValue(2), 1.0);
    EXPECT_EQ(set->GetChildCount(), 1);
    // A ratio of a subsystem to itself is refused.
    EXPECT_EQ(set->CreateEnergyRatio(QStringLiteral("A"), QStringLiteral("A")), nullptr);
}

TEST(GeneralData, ImportedMatrixSetGetsItsConnectionFlags)
{
    TestEnvironment env;
    TypedProject project;
    // The flags depend on a model of this kind being in the project; the connections themselves
    // come from the map filled below.
    auto* analytical = new CZuData(QStringLiteral("ASEA"), &project, ElementKind::AnalyticalModel, 0, 100.0, 160.0);
    project.AddChild(analytical);
    // The key uses the full names with their endings, while the list given to CreateConnectionInfo
    // further down has the plain names A, B and C.
    project.connections[{QStringLiteral("A-F"), QStringLiteral("B-F")}] = 1;
    std::unique_ptr<CHSEAGeneralData> source(NewSet(nullptr, ElementKind::ClfDlfMatrixData, 1));
    SetNames(*source, {"A-F", "B-F", "C-"});
    auto* m = new CZuMatFunc(QStringLiteral("M"), source->GetSubsystemTable(), source->GetSubsystemTable(), 3,
                             source.get(), ElementKind::ClfDlfMatrix);
    // The matrix is indexed by band, source and receiver. The three values sit in three different
    // bands so that the flags can be checked band by band.
    m->DataValue(0, 0, 1) = 0.1; // A to B
    m->DataValue(1, 2, 0) = 0.2; // C to A
    m->DataValue(2, 2, 2) = 0.3; // total DLF of C
    source->AddChild(m);
    // This set belongs to the project, which is how it can reach the analytical model. The source
    // set has no owner and serves only to produce the text.
    auto* set = NewSet(&project, ElementKind::ClfDlfMatrixData, 1);
    project.AddChild(set);
    ASSERT_EQ(ImportInto(*set, ExportOf(*source)), 1);
    CZuSubsystemTable list;
    for (const char* s : {"A", "B", "C"})
        list.Add(QString::fromLatin1(s));
    ASSERT_EQ(set->CreateConnectionInfo(&list), 1);
    // The flag takes source, receiver, band, while the matrix takes band first: the value at (0,
    // 0, 1) is flagged at (0, 1, 0).
    EXPECT_EQ(set->GetConnectionFlag(0, 1, 0), 1);  // connected in the analytical model
    // The matrix has no value from B to A in this band, so there is no flag, even though the pair
    // is connected.
    EXPECT_EQ(set->GetConnectionFlag(1, 0, 0), 0);
    EXPECT_EQ(set->GetConnectionFlag(2, 0, 1), 16); // not connected there
    // The diagonal stands for the total DLF of C, which gets the same flag as an unconnected pair.
    EXPECT_EQ(set->GetConnectionFlag(2, 2, 2), 16);
    // The total DLF of C was set in band 2 only, so band 1 stays without a flag.
    EXPECT_EQ(set->GetConnectionFlag(2, 2, 1), 0);
}

// ------------------------------------------------------------------- archives

// The bytes of the data part of an empty set "S" of kind 58 with one band
// (125 Hz) and the subsystem "A-F".
void DataPart(Bytes& b, unsigned schema)
{
    // The archive carries no field names. Each value must have the width and the place the reader
    // expects, or all that follows is misread.
    b.newClass(schema, "CHSEAGeneralData");
    b.str("S").i32(ElementKind::ClfData).u16(0);                   // element: name, kind, no children
    b.u16(1).i32(0).f64(125.0).f64(125.0);                         // data format 1, band type, start, end
    b.u16(1).u8(0).u16(1).f64(125.0).f64(112.0).f64(141.0).u8(0); // bands
    b.u16(1).str("A-F");                                           // subsystem table
    // The part shared by all schemas ends here. Each caller appends the set type and whatever its
    // schema stores after that.
    b.i32(7).i32(0).u32(1);                                        // serial, merge order, data flag
}

TEST(GeneralDataArchive, SchemasThirteenToFifteen)
{
    TestEnvironment env;
    // Schema 13: set type, then a band list of two bands; no property list.
    Bytes s13;
    DataPart(s13, 13);
    // The last number is the count of bands that follow. Each band is given as centre, lower and
    // upper frequency and a closing byte.
    s13.i32(2).u16(1).u8(3).u16(2);
    s13.f64(50.0).f64(45.0).f64(55.0).u8(3).f64(60.0).f64(55.0).f64(65.0).u8(3);
    // Schema 14: set type, band list of one band, property list with a title.
    Bytes s14;
    DataPart(s14, 14);
    // This list has one band, at 80 Hz, where the shared part has 125 Hz. The different frequency
    // shows which of the two lists the loaded set ends up with.
    s14.i32(3).u16(1).u8(3).u16(1).f64(80.0).f64(75.0).f64(85.0).u8(3);
    // One property follows: its class, its number 39 and its text. The checks read it back under
    // the same number.
    s14.u16(1).newClass(1, "CZuStdStringData").i32(39).str("T14");
    // Schema 15: set type and property list.
    Bytes s15;
    DataPart(s15, 15);
    s15.i32(5).u16(1).newClass(1, "CZuStdStringData").i32(39).str("T15");

    struct Case {
        Bytes bytes;
        int type;
        int bands;
        double firstBand;
        const char* title;
    };
    // For schemas 13 and 14 the later band list replaces the one in the shared part, giving 50 and
    // 80 Hz. Schema 15 has no second list, so 125 Hz remains.
    const Case cases[] = {{s13, 2, 2, 50.0, ""}, {s14, 3, 1, 80.0, "T14"}, {s15, 5, 1, 125.0, "T15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        testing_support::Load(c.bytes.data(), [&](CArchive& ar) {
            std::unique_ptr<CHSEAGeneralData> set = ar.ReadOwned<CHSEAGeneralData>();
            ASSERT_NE(set, nullptr);
            EXPECT_EQ(set->GetName(), QStringLiteral("S"));
            EXPECT_EQ(set->GetSetType(), c.type);
            EXPECT_EQ(set->GetFreqCount(), c.bands);
            EXPECT_EQ(set->GetFreq(0), c.firstBand);
            // The serial number stands just before the part that differs, so a right value shows
            // that the reader was still in step at that point.
            EXPECT_EQ(set->GetSerialNumber(), 7);
            EXPECT_EQ(set->GetZuStdDataList()->GetString(39), QString::fromLatin1(c.title));
        });
    }
    // Schema 12 has a valid shared part and a set type, yet loading must end in an archive
    // exception and not in a half-filled set.
    Bytes s12;
    DataPart(s12, 12);
    s12.i32(2);
    EXPECT_THROW(testing_support::Load(
                     s12.data(), [](CArchive& ar) { ar.ReadOwned<CHSEAGeneralData>(); }, false),
                 CArchiveException);
}

TEST(GeneralDataArchive, StoredSetReadsBack)
{
    TestEnvironment env;
    std::unique_ptr<CHSEAGeneralData> set(NewSet(nullptr, ElementKind::InputPowerData, 0));
    // The creator turns type 0 into 5, and it is this derived type that the archive has to bring
    // back.
    set->CreateInputPower(QStringLiteral("A-F"), 2)->DataValue(1) = 4.0;
    set->GetZuStdDataList()->SetString(39, QStringLiteral("Title"));
    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(set.get()); });
    testing_support::Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CHSEAGeneralData> copy = ar.ReadOwned<CHSEAGeneralData>();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetSetType(), 5);
        EXPECT_EQ(copy->GetZuStdDataList()->GetString(39), QStringLiteral("Title"));
        // A function is found by name and kind number together, so the 2 used at creation must be
        // used here too.
        ASSERT_NE(copy->FindInputPower(QStringLiteral("A-F"), 2), nullptr);
        EXPECT_EQ(copy->FindInputPower(QStringLiteral("A-F"), 2)->DataValue(1), 4.0);
    });
}

// ----------------------------------------------------------------- energy ratio

TEST(EnergyRatio, TableCellsAndText)
{
    TestEnvironment env;
    // Two bands and no owner. The frequencies are not filled in by the constructor call alone, so
    // the test sets them by hand.
    CEnergyRatioFunction f(QStringLiteral("ER"), QStringLiteral("A"), QStringLiteral("B"), 2, nullptr, ElementKind::EnergyRatio);
    f.DataIndex(0) = 100.0;
    f.DataIndex(1) = 125.0;
    f.DataValue(0) = 0.0;
    f.DataValue(1) = 0.00125;
    // Row 0 is the heading, and band b stands in row b + 1. Row 2 therefore shows 125 Hz, and row
    // 3 lies past the two bands and stays empty.
    EXPECT_EQ(f.GetTableCellData(0, 0, 0, 2), QStringLiteral("ER"));
    EXPECT_EQ(f.GetTableCellData(0, 1, 0, 2), QStringLiteral("Spectrum"));
    EXPECT_EQ(f.GetTableCellData(2, 0, 0, 2), QStringLiteral("125"));
    // A ratio of exactly zero is shown as dashes, not as a number.
    EXPECT_EQ(f.GetTableCellData(1, 1, 0, 2), QStringLiteral("---"));
    EXPECT_EQ(f.GetTableCellData(2, 1, 0, 2), QStringLiteral("1.25e-03"));
    EXPECT_EQ(f.GetTableCellData(3, 1, 0, 2), QString());

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    CStdioFile out(&buffer);
    ASSERT_EQ(f.Export(out), 1);
    buffer.seek(0);
    CStdioFile in(&buffer);
    // The copy is default-constructed, so its names, band count and values must all come from the
    // text.
    CEnergyRatioFunction copy;
    ASSERT_EQ(copy.Import(in), 1);
    EXPECT_EQ(copy.GetFirstSubsystem(), QStringLiteral("A"));
    EXPECT_EQ(copy.GetSecondSubsystem(), QStringLiteral("B"));
    EXPECT_EQ(copy.DataValue(1), 0.00125);
}

// ---------------------------------------------------------------- dominant path

TEST(DominantPaths, NodesTableAndArchive)
{
    TestEnvironment env;
    // Two bands with up to three ranked paths each. The target subsystem is not stored as a node;
    // it supplies the data's name and the first row of the table.
    CHSEADominantPathData d(QStringLiteral("Cabin"), 2, 3, nullptr);
    EXPECT_EQ(d.GetKind(), ElementKind::DominantPaths);
    EXPECT_EQ(d.GetName(), FormatResString(7023, {QStringLiteral("Cabin")}));
    d.DataIndex(0) = 100.0;
    d.DataIndex(1) = 125.0;
    // The arguments are band, rank, node name and value. Nodes are appended, so the order of the
    // calls is the order along the path, beginning next to the target.
    d.AddPathNode(0, 0, QStringLiteral("Dash"), 0.5);
    d.AddPathNode(0, 0, QStringLiteral("Engine"), 0.25);
    d.AddPathNode(0, 1, QStringLiteral("Floor"), 0.125);
    d.AddPathNode(0, 2, ResString(6058), 0.0);
    d.AddPathNode(2, 0, QStringLiteral("X"), 1.0); // out of range: ignored
    d.AddPathNode(0, 3, QStringLiteral("X"), 1.0);
    EXPECT_EQ(d.GetPathNodeCount(0, 0), 2u);
    // Queries outside the range answer with 0 or an empty name, so callers need not check the band
    // or the node number first.
    EXPECT_EQ(d.GetPathNodeCount(5, 0), 0u);
    EXPECT_EQ(d.GetPathNodeName(0, 0, 1), QStringLiteral("Engine"));
    EXPECT_EQ(d.GetPathNodeName(0, 0, 7), QString());
    // The longest path of the band counts: rank 1 has two nodes, the other two have one each.
    EXPECT_EQ(d.GetMaxNodeCount(0), 2u);

    // The third rank holds the end node: two ranks are shown.
    EXPECT_EQ(d.GetBandColCount(0), 5);
    EXPECT_EQ(d.GetBandColCount(1), 7);
    // A title row, a row for the target and two rows for the longest path: 1 + 1 + 2 = 4.
    EXPECT_EQ(d.GetTableRowCount(0), 4);
    EXPECT_EQ(d.GetTableCellData(0, 0, 0, 2), QStringLiteral("100Hz"));
    EXPECT_EQ(d.GetTableCellData(0, 3, 0, 2), QStringLiteral("Rank #2"));
    EXPECT_EQ(d.GetTableCellData(0, 4, 0, 2), QStringLiteral("Net Power (W)"));
    EXPECT_EQ(d.GetTableCellData(1, 1, 0, 2), QStringLiteral("Cabin"));
    EXPECT_EQ(d.GetTableCellData(2, 1, 0, 2), QStringLiteral("Dash"));
    // Values stand one row above the node they were added with: the 0.5 given with Dash appears
    // beside Cabin, and the 0.25 given with Engine beside Dash.
    EXPECT_EQ(d.GetTableCellData(1, 2, 0, 2), QStringLiteral("5.00e-01"));
    EXPECT_EQ(d.GetTableCellData(2, 2, 0, 2), QStringLiteral("2.50e-01"));
    EXPECT_EQ(d.GetTableCellData(3, 3, 0, 2), QString()); // the second path is shorter
    EXPECT_EQ(d.GetTableCellData(0, 5, 0, 2), QString());

    QString text;
    QTextStream out(&text);
    // QRect built from two points includes both corners. With x as the column and y as the row,
    // this selects columns 1 to 2 and rows 1 to 2.
    const QRect cells(QPoint(1, 1), QPoint(2, 2));
    d.CopyToClipboard(out, TRUE, 0, &cells);
    out.flush();
    // The title row and the row numbers are added although the selection leaves them out. Values
    // are copied with three decimals, while the table cells show two.
    EXPECT_EQ(text.toStdString(), "100Hz\tRank #1\tNet Power (W)\r\n1\tCabin\t5.000e-01\r\n2\tDash\t2.500e-01\r\n");
    // Select All takes the title row and the row numbers too: each is
    // written once, the three paths over both ranks below them.
    QString all;
    QTextStream allOut(&all);
    const QRect everything(QPoint(0, 0), QPoint(4, 3));
    d.CopyToClipboard(allOut, TRUE, 0, &everything);
    allOut.flush();
    // The text ends with a line break, so the empty part after it has to be skipped for the count
    // of four lines to hold.
    const QStringList lines = all.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << all.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("100Hz\tRank #1\tNet Power (W)\tRank #2\tNet Power (W)"));
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(lines.at(r).startsWith(QString::number(r) + QLatin1Char('\t'))) << lines.at(r).toStdString();
        // Five columns need four tabs. Row 3 has no node in the second rank, so its empty cells
        // must still write their tabs to keep the columns aligned.
        EXPECT_EQ(lines.at(r).count(QLatin1Char('\t')), 4) << lines.at(r).toStdString();
    }

    const QByteArray bytes = testing_support::Store([&](CArchive& ar) { ar.WriteObject(&d); });
    testing_support::Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CHSEADominantPathData> copy = ar.ReadOwned<CHSEADominantPathData>();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetTargetSubsystem(), QStringLiteral("Cabin"));
        EXPECT_EQ(copy->GetPathsPerBand(), 3u);
        EXPECT_EQ(copy->GetPathNodeCount(0, 0), 2u);
        EXPECT_EQ(copy->GetPathNodeName(0, 0, 0), QStringLiteral("Dash"));
        EXPECT_EQ(copy->GetPathNodeValue(0, 0, 1), 0.25);
        // The end node is hidden from the table but is still part of the data, so the archive has
        // to keep it.
        EXPECT_EQ(copy->GetPathNodeName(0, 2, 0), ResString(6058));
        // Band 1 was never given a node and must come back empty.
        EXPECT_EQ(copy->GetPathNodeCount(1, 2), 0u);
    });
}

} // namespace
