// Test programs run with a Qt application object, as the program does.
#include "platform/LoggedAsserts.h"
#include "platform/Resources.h"
#include "platform/UnfinishedWrites.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>

#ifdef VARNO_GUI_TESTS
#include <QApplication>
using TestApp = QApplication;
#else
using TestApp = QCoreApplication;
#endif

namespace {

// Every test program keeps its settings, recent files and the file dialog's
// history in a folder of its own, so a developer's or user's settings are
// never read or written.
void UseOwnUserFolders(const QTemporaryDir& dir)
{
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
    const QString config = dir.path() + QStringLiteral("/XDG_CONFIG_HOME");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}

// Fails a test in which a file opened for writing was dropped unfinished:
// its writer forgot the Commit and would tell "done" for a file it never
// wrote (a test that drops one on purpose takes the count itself).
class UnfinishedWritesCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { (void)TakeUnfinishedWritesDropped(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (const int dropped = TakeUnfinishedWritesDropped(); dropped > 0)
            ADD_FAILURE() << dropped << " file(s) opened for writing were dropped without Commit, Discard or Abort: "
                          << "their writer tells done for a file it never wrote";
    }
};

// Fails a test in which the program logged a broken rule (a shown element
// list changed off the event loop's thread, an element moved out of the
// list that holds it): the program goes on, the test does not pass (a test
// that breaks one on purpose takes the count itself).
class BrokenRulesCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { (void)TakeBrokenRules(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (const BrokenRules broken = TakeBrokenRules(); broken.count > 0)
            ADD_FAILURE() << broken.count << " broken rule(s) logged, the last: " << broken.last;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir userFolders;
    if (!userFolders.isValid()) {
        std::fprintf(stderr, "no temporary folder for the test program's own settings\n");
        return 1;
    }
    UseOwnUserFolders(userFolders);
#ifdef VARNO_GUI_TESTS
    // Widget tests never open a real window, also when listed by CTest.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Run by hand, a test program uses the language bundles of its build.
    if (qEnvironmentVariableIsEmpty("VARNO_BUNDLE_DIR"))
        qputenv("VARNO_BUNDLE_DIR", QByteArray(VARNO_BUILD_BUNDLE_DIR));
    const QByteArray bundle = qgetenv("VARNO_BUNDLE_DIR") + "/VARNO_eng.rcc";
    if (!QFile::exists(QString::fromLocal8Bit(bundle)))
        std::fprintf(stderr, "the language bundle %s is missing (build the target varno_bundles): tests that show texts fail\n",
                     bundle.constData());
    TestApp app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new UnfinishedWritesCheck);
    ::testing::UnitTest::GetInstance()->listeners().Append(new BrokenRulesCheck);
    const int result = RUN_ALL_TESTS();
    // The language bundle is unmounted while the application still runs.
    UnloadCurrentBundle();
    return result;
}
