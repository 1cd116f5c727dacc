#include "gui/ui/DialogRunner.h"

#include <QApplication>
#include <QFontMetrics>

namespace {
DialogRunner& Runner()
{
    static DialogRunner runner;
    return runner;
}
} // namespace

void FitDialogToTitle(QWidget& dialog)
{
    const QString title = dialog.windowTitle();
    if (title.isEmpty())
        return;
    // Window managers draw titles in a font of their own, commonly bold and
    // a little larger than the application's; the bar also holds the icon
    // and the buttons (about a title bar's height each).
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 12;
    const int need = metrics.horizontalAdvance(title) * 11 / 10 + 4 * bar + 16;
    if (dialog.minimumWidth() < need)
        dialog.setMinimumWidth(need);
}

int RunDialog(QDialog& dialog)
{
    FitDialogToTitle(dialog);
    if (Runner())
        return Runner()(dialog);
    return dialog.exec();
}

DialogRunner SetDialogRunner(DialogRunner runner)
{
    DialogRunner before = std::move(Runner());
    Runner() = std::move(runner);
    return before;
}
