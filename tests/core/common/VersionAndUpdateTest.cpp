// Version texts of a module, the text header, and the decisions of the
// update check.
#include "core/common/UpdateCheck.h"
#include "core/common/VerRes.h"
#include "platform/ModuleInfo.h"
#include "platform/ScopedHook.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Builds version texts, the program identification and the dated text header from a module's
// version words, and checks how the update check reads, compares and requests versions. Module()
// gives a CModuleInfo the same words for both version arguments. The VerRes tests hand it straight
// to CVerRes::Open, or install it with InstallHook so that code asking for the running program
// finds it. A hook lasts as long as its CScopedHook, so the module info is declared before the
// hook and outlives it. The update_check tests work on plain texts and need no hook.
CModuleInfo Module(VersionWords v, const QString& description = QStringLiteral("VARNO Test"),
                   const QString& notice = QStringLiteral("(C) Orvanne"))
{
    CModuleInfo info(QStringLiteral("/opt/varno/VARNO"), v, v);
    info.SetDescriptionTexts(description, notice);
    return info;
}

} // namespace

TEST(VerRes, VersionTextsOfTheFileVersion)
{
    CVerRes res;
    ASSERT_TRUE(res.Open(Module({1, 1, 1, 40})));
    EXPECT_EQ(res.GetVersionShortText(), QStringLiteral("111B40"));
    EXPECT_EQ(res.GetVersionText(), QStringLiteral("1.1.1 build(40)"));
    EXPECT_EQ(res.GetFileDescription(), QStringLiteral("VARNO Test"));
    EXPECT_EQ(res.GetLegalNotice(), QStringLiteral("(C) Orvanne"));

    // The same CVerRes is opened again, so the second module must replace the texts of the first.
    // The short text joins the first three words without separators: 2, 10, 3 and build 7 give
    // 2103B7, and 21, 0, 3 and 7 would give the same text.
    ASSERT_TRUE(res.Open(Module({2, 10, 3, 7})));
    EXPECT_EQ(res.GetVersionShortText(), QStringLiteral("2103B7"));
}

TEST(VerRes, AModuleWithoutVersionGivesEmptyTexts)
{
    CVerRes res;
    CModuleInfo none(QStringLiteral("/opt/varno/other"), std::nullopt, std::nullopt);
    // The description texts are set on purpose: without version words Open still fails, and none
    // of them may show through.
    none.SetDescriptionTexts(QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_FALSE(res.Open(none));
    EXPECT_EQ(res.GetVersionText(), QString());
    EXPECT_EQ(res.GetVersionShortText(), QString());
    EXPECT_EQ(res.GetFileDescription(), QString());
    EXPECT_EQ(res.GetLegalNotice(), QString());

    // A path that is not the running program has no information here.
    const CModuleInfo info = Module({1, 1, 1, 40});
    const CScopedHook module = InstallHook(&CModuleInfo::SetOverride, &info);
    EXPECT_FALSE(res.Open(QStringLiteral("/somewhere/else")));
    EXPECT_TRUE(res.Open(QStringLiteral("/opt/varno/VARNO")));
    EXPECT_EQ(res.GetVersionShortText(), QStringLiteral("111B40"));
}

TEST(VerRes, ProgramIdentificationAndDatedHeader)
{
    const CModuleInfo info = Module({1, 1, 1, 40});
    const CScopedHook module = InstallHook(&CModuleInfo::SetOverride, &info);
    EXPECT_EQ(GetAppNameAndVersion(), QStringLiteral("VARNO Test 111B40"));
    const CScopedHook clock =
        InstallHook(SetTextHeaderClock, [] { return QDateTime(QDate(2024, 12, 14), QTime(7, 2, 59)); });
    // Seconds are cut, not rounded: 07:02:59 is written as 07:02. The month comes before the day.
    EXPECT_EQ(DatedTextHeader(QStringLiteral("HSEA"), QStringLiteral("/tmp/m.txt")),
              QStringLiteral("#@12/14/2024 07:02 VARNO Test 111B40 [HSEA]\n# /tmp/m.txt\n#\n"));
}

TEST(VerRes, WithoutVersionTheIdentificationIsOneBlank)
{
    CModuleInfo none(QStringLiteral("/opt/varno/VARNO"), std::nullopt, std::nullopt);
    const CScopedHook module = InstallHook(&CModuleInfo::SetOverride, &none);
    // The blank that separates description and version stays, although both sides are empty here.
    EXPECT_EQ(GetAppNameAndVersion(), QStringLiteral(" "));
}

TEST(UpdateDecision, BuildNumberOfAShortVersion)
{
    // The digits after the first B count, up to the next character that is no digit: 1B2B3 gives 2
    // and 211B40x gives 40. Without a B the leading digits count, so 40 gives 40. A B with nothing
    // after it gives 0, not the number before it.
    struct Case {
        const char* text;
        int build;
    } cases[] = {
        {"111B40", 40}, {"111B41", 41}, {"211B40x", 40}, {"B7", 7}, {"1B2B3", 2}, {"40", 40}, {"12abc", 12},
        {"abc", 0},     {"", 0},        {"111B", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(update_check::BuildOfShortVersion(QString::fromLatin1(c.text)), c.build) << c.text;
}

TEST(UpdateDecision, OnlyTheBuildNumberDecides)
{
    const QString url = QStringLiteral("http://example.org/download.html");
    using update_check::CompareVersions;
    EXPECT_EQ(CompareVersions(QStringLiteral("111B40"), true, QStringLiteral("111B41"), url), 1);
    // A higher major version with the same build is no newer build.
    EXPECT_EQ(CompareVersions(QStringLiteral("111B40"), true, QStringLiteral("911B40"), url), 0);
    // A lower build on the server is answered like an equal one, with 0, and is not an error.
    EXPECT_EQ(CompareVersions(QStringLiteral("111B40"), true, QStringLiteral("111B39"), url), 0);
    // No answer or an empty first line is a failed check.
    EXPECT_EQ(CompareVersions(QStringLiteral("111B40"), false, QStringLiteral("111B41"), url), -1);
    EXPECT_EQ(CompareVersions(QStringLiteral("111B40"), true, QString(), url), -1);
}

TEST(UpdateDecision, OnlyWebAddressesAreOffered)
{
    using update_check::IsOfferableAddress;
    EXPECT_TRUE(IsOfferableAddress(QStringLiteral("http://example.org/x")));
    EXPECT_TRUE(IsOfferableAddress(QStringLiteral("https://example.org/x")));
    EXPECT_FALSE(IsOfferableAddress(QStringLiteral("file:///x")));
    EXPECT_FALSE(IsOfferableAddress(QStringLiteral("javascript:alert(1)")));
    // The scheme alone is refused because no host follows it.
    EXPECT_FALSE(IsOfferableAddress(QStringLiteral("http://")));
    EXPECT_FALSE(IsOfferableAddress(QString()));
    // A newer build with an address that cannot be offered is a failed check.
    EXPECT_EQ(update_check::CompareVersions(QStringLiteral("111B40"), true, QStringLiteral("111B41"),
                                            QStringLiteral("file:///x")),
              -1);
}

TEST(UpdateDecision, RequestAndVersionFile)
{
    EXPECT_EQ(update_check::RequestObject(QStringLiteral("software/varno2.txt"), 7, QStringLiteral("AUTO")),
              QStringLiteral("software/varno2.txt?7&AUTO"));
    EXPECT_EQ(update_check::RequestUrl(QStringLiteral("127.0.0.1:8080"), QStringLiteral("software/varno2.txt"), 59,
                                       QStringLiteral("MENU")),
              QStringLiteral("http://127.0.0.1:8080/software/varno2.txt?59&MENU"));
    // An empty host gives an empty address, not one that lacks its host.
    EXPECT_EQ(update_check::RequestUrl(QString(), QStringLiteral("a"), 0, QStringLiteral("MENU")), QString());
    // A host text that brings its own scheme keeps it, while the bare host above gets one put in
    // front. The slash at its end is not doubled.
    EXPECT_EQ(update_check::PageUrl(QStringLiteral("https://h.example/"), QStringLiteral("software/VARNO2.html")),
              QStringLiteral("https://h.example/software/VARNO2.html"));

    QString latest, url;
    update_check::ParseVersionFile("111B41\r\nhttp://h/dl.html\r\nignored\r\n", latest, url);
    EXPECT_EQ(latest, QStringLiteral("111B41"));
    EXPECT_EQ(url, QStringLiteral("http://h/dl.html"));
    // latest still holds 111B41 from the call before, so the empty first line has to overwrite it.
    update_check::ParseVersionFile("\nhttp://h/dl.html\n", latest, url);
    EXPECT_EQ(latest, QString());
    // An empty file must leave both outputs empty, whatever earlier calls put there.
    update_check::ParseVersionFile("", latest, url);
    EXPECT_EQ(latest, QString());
    EXPECT_EQ(url, QString());
}
