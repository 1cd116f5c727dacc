#pragma once
// Runs modal dialogs. Tests install a runner that fills a dialog and
// answers it without showing it.
#include <QDialog>
#include <functional>

using DialogRunner = std::function<int(QDialog&)>;

// Runs the dialog with the installed runner, else with exec().
int RunDialog(QDialog& dialog);
// Installs a runner (empty: exec()); gives the one before.
DialogRunner SetDialogRunner(DialogRunner runner);
// Makes the dialog at least as wide as its title needs in a title bar with
// an icon and three buttons, so that the title is not cut. RunDialog does
// it for every dialog it runs.
void FitDialogToTitle(QWidget& dialog);
