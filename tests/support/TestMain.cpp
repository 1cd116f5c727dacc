// Test programs run with a Qt application object, as the program does.
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QFile>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>

#ifdef VARNO_GUI_TESTS
#include <QApplication>
using TestApp = QApplication;
#else
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv)
{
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
    const int result = RUN_ALL_TESTS();
    // The language bundle is unmounted while the application still runs.
    SetCurrentBundle(nullptr);
    return result;
}
