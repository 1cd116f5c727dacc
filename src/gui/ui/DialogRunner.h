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
