// Test programs run with a Qt application object, as the program does.
#include <QCoreApplication>
#include <clocale>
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
    TestApp app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
