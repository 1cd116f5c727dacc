/*
 * Asks for a file, then exports or imports the project's channel database depending on the keys
 * held, and reports the outcome.
 */
#include "gui/planning/ChannelDBCommand.h"

#include "core/project/VARNOProject.h"
#include "core/projectbase/OpenProjectDocument.h"
#include "core/projectbase/ProjectFolders.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

bool IsChannelDBExport(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // The mask ignores other modifiers such as the keypad's, but any two of the three keys still
    // mean import.
    return (modifiers & all) == all;
}

BOOL RunChannelDBCommand(CVARNOProject& root, QWidget* /*parent*/, Qt::KeyboardModifiers modifiers)
{
    const bool exporting = IsChannelDBExport(modifiers);
    FilePrompt prompt;
    prompt.open = !exporting;
    prompt.defaultExtension = QStringLiteral("txt");
    // The prompt starts in the project's data folder, for either direction.
    prompt.fileName = GetProjectDataFolder();
    prompt.filter = ResString(exporting ? ChannelDBIds::ExportFilter : ChannelDBIds::ImportFilter);
    const QStringList files = Ui().AskFileNames(prompt);
    if (files.isEmpty())
        return FALSE;
    const QString& path = files.first();
    // Where the report of a failure went, then whether it was done.
    const CoreStatus done = exporting ? root.ExportChannelDB(path) : root.ImportChannelDB(path);
    ShowStatus(done);
    const BOOL ok = done.ok() ? TRUE : FALSE;
    // Only an import changes the project, so an export leaves the modified flag alone.
    if (ok && !exporting) {
        if (IProjectDocument* doc = OpenProjectDocument())
            doc->SetModifiedFlag(TRUE);
    }
    if (ok)
        AfxMessageBox(ChannelDBIds::Done, MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(ChannelDBIds::NotDone, MB_OK | MB_ICONWARNING);
    return ok;
}
