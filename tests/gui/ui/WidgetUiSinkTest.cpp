// The widget message box answers with the program's answer codes.
#include "gui/ui/WidgetUiSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Presses a button of the next message box that opens.
void PressSoon(QMessageBox::StandardButton which)
{
    QTimer::singleShot(0, [which] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                box->button(which)->click();
                return;
            }
        }
    });
}
} // namespace

TEST(WidgetUiSink, AnswersMapToTheProgramsCodes)
{
    CWidgetUiSink sink;
    struct Case {
        UINT type;
        QMessageBox::StandardButton press;
        int answer;
    };
    const Case cases[] = {
        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::No, IDNO},
        {MB_YESNO, QMessageBox::Yes, IDYES},
        {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
        {MB_OK | MB_ICONERROR, QMessageBox::Ok, IDOK},
    };
    for (const Case& c : cases) {
        PressSoon(c.press);
        EXPECT_EQ(sink.MessageBox(QStringLiteral("Save the changes?"), QStringLiteral("VARNO"), c.type), c.answer);
    }
}

TEST(WidgetUiSink, FilterTranslation)
{
    EXPECT_EQ(CWidgetUiSink::QtFilter(QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*|")),
              QStringLiteral("Text files (*.txt);;All files (*.*)"));
    EXPECT_EQ(CWidgetUiSink::QtFilter(QStringLiteral("Projects|*.vrn;*.vap|")), QStringLiteral("Projects (*.vrn *.vap)"));
    // The dialog takes the patterns of a description's parentheses and
    // splits them at blanks: a list with semicolons there lists no file.
    EXPECT_EQ(CWidgetUiSink::QtFilter(QStringLiteral("SEA Model Files (*.ntf;*.xml)|*.ntf;*.xml|All Files (*.*)|*.*||")),
              QStringLiteral("SEA Model Files (*.ntf *.xml);;All Files (*.*)"));
    EXPECT_EQ(CWidgetUiSink::QtFilter(QStringLiteral("Export Input Power (*.xlsx;*.txt)|*.xlsx;*.txt||")),
              QStringLiteral("Export Input Power (*.xlsx *.txt)"));
}

TEST(WidgetUiSink, DetailIsTheSecondaryText)
{
    CWidgetUiSink sink;
    QString text, informative;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                text = box->text();
                informative = box->informativeText();
                box->button(QMessageBox::Ok)->click();
                return;
            }
        }
    });
    EXPECT_EQ(sink.MessageBoxWithDetail(QStringLiteral("Unexpected file format."), QStringLiteral("/p/x.vrn\nThe archive ends early"),
                                        QStringLiteral("VARNO"), MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    EXPECT_EQ(text, QStringLiteral("Unexpected file format."));
    EXPECT_EQ(informative, QStringLiteral("/p/x.vrn\nThe archive ends early"));
}

TEST(WidgetUiSink, PromptsWithoutAFolderStartInTheGivenOne)
{
    struct Case {
        const char* fileName;
        const char* folder;
        const char* start;
    };
    const Case cases[] = {
        {"", "/work/Engine", "/work/Engine"},
        {"Engine.vrn", "/work/Engine", "/work/Engine/Engine.vrn"},
        {"/data/Other/Other.vrn", "/work/Engine", "/data/Other/Other.vrn"},
        {"sub/x.txt", "/work/Engine", "/work/Engine/sub/x.txt"},
        {"Engine.vrn", "", "Engine.vrn"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWidgetUiSink::StartPath(QString::fromLatin1(c.fileName), QString::fromLatin1(c.folder)),
                  QString::fromLatin1(c.start))
            << c.fileName << " in " << c.folder;
}
