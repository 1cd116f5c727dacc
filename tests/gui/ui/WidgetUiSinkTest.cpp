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
}
