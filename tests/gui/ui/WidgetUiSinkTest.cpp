// The widget message box answers with the program's answer codes.
#include "gui/ui/WidgetUiSink.h"

#include "platform/Resources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Presses a button of the next message box that opens.
void PressSoon(QMessageBox::StandardButton which)
{
    // A zero timer fires only once an event loop runs. The caller schedules it first and then
    // opens the box, whose own modal loop runs this lambda; called after the box, it would come
    // too late. The button is captured by value because PressSoon has returned by then.
    QTimer::singleShot(0, [which] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                // The button must belong to the box's set, since button() returns null for one
                // that is not there.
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
    // The type combines a button set with an optional icon flag, and the icon must not disturb the
    // answer. No in a box that also has Cancel must give IDNO, not IDCANCEL.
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
    // The input is description and pattern in turn, parted by bars. Two pairs become two entries
    // joined by ";;", and the closing bar adds no empty third one.
    EXPECT_EQ(CWidgetUiSink::QtFilter(QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*|")),
              QStringLiteral("Text files (*.txt);;All files (*.*)"));
    // A description without parentheses gets the patterns appended, with blanks in place of
    // semicolons.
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
    // Capturing by reference is sound because the lambda runs inside MessageBoxWithDetail, while
    // both strings are in scope. The texts are read before the click, which ends the box.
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
    // A name without a folder, or with a relative one, is put under the given folder; an absolute
    // path ignores it. An empty name gives the folder itself without a trailing slash, and an
    // empty folder leaves the name as it is.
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

TEST(WidgetUiSink, AFilePromptWithoutATitleHasTheSystemsTitle)
{
    // The title the next file dialog shows; the dialog is cancelled.
    auto titleOfNext = [](CWidgetUiSink& sink, const FilePrompt& prompt) {
        // Stays in place if no dialog is found, so the failure message tells a missing dialog from
        // a wrong title.
        QString title = QStringLiteral("<none shown>");
        QTimer::singleShot(0, [&title] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                    title = dialog->windowTitle();
                    // Ends the dialog's modal loop; the prompt must then return an empty list.
                    dialog->reject();
                    return;
                }
        });
        EXPECT_TRUE(sink.AskFileNames(prompt).isEmpty());
        return title;
    };
    CWidgetUiSink sink;
    FilePrompt save;
    save.open = false;
    save.defaultExtension = QStringLiteral("txt");
    save.filter = QStringLiteral("Text Files(*.txt)|*.txt|All Files(*.*)|*.*||");
    // Left at its defaults, which the test expects to mean an open prompt without a title.
    FilePrompt open;
    FilePrompt titled;
    titled.title = QStringLiteral("Select Model File");
    struct Case {
        int language;
        const char* saveTitle;
        const char* openTitle;
    };
    // The Japanese titles are UTF-8 bytes written as escapes, hence fromUtf8 in the comparison.
    const Case cases[] = {
        {Language::English, "Save As", "Open"},
        {Language::Japanese, "\xe5\x90\x8d\xe5\x89\x8d\xe3\x82\x92\xe4\xbb\x98\xe3\x81\x91\xe3\x81\xa6\xe4\xbf\x9d\xe5\xad\x98",
         "\xe9\x96\x8b\xe3\x81\x8f"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetLanguage(c.language));
        EXPECT_EQ(titleOfNext(sink, save), QString::fromUtf8(c.saveTitle)) << c.language;
        EXPECT_EQ(titleOfNext(sink, open), QString::fromUtf8(c.openTitle)) << c.language;
        // A title given by the caller wins in either language.
        EXPECT_EQ(titleOfNext(sink, titled), titled.title) << c.language;
    }
    // The language outlives this test, so it is set back for the tests that follow.
    ASSERT_TRUE(SetLanguage(Language::English));
}
