#include "gui/ui/DialogRunner.h"

namespace {
DialogRunner& Runner()
{
    static DialogRunner runner;
    return runner;
}
} // namespace

int RunDialog(QDialog& dialog)
{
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
