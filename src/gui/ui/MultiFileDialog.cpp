/*
 * Wraps Qt's file dialog so that callers can set it up with Windows-style flags and a
 * bar-separated filter. The constructor turns these into Qt modes, options and name filters, and
 * DoModal runs the dialog and gathers the cleaned paths for GetPaths.
 */
#include "gui/ui/MultiFileDialog.h"

#include "gui/ui/ControlRules.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

CMultiFileDialog::CMultiFileDialog(bool openFileDialog, const QString& defaultExtension, const QString& fileName, DWORD flags,
                                   const QString& filter, QWidget* parent)
    : QFileDialog(parent)
{
    setAcceptMode(openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setWindowTitle(ResString(openFileDialog ? FileDialogIds::OpenTitle : FileDialogIds::SaveAsTitle));
    if (openFileDialog)
        setFileMode((flags & AllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else
        setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so a save dialog has to switch the question off when
    // the flag is absent.
    if (!(flags & OverwritePrompt) && !openFileDialog)
        setOption(QFileDialog::DontConfirmOverwrite);
    if (!defaultExtension.isEmpty())
        setDefaultSuffix(defaultExtension);
    const QString qtFilter = QtFilter(filter);
    if (!qtFilter.isEmpty())
        setNameFilter(qtFilter);
    if (!fileName.isEmpty()) {
        const QFileInfo info(fileName);
        // An existing folder only sets where the dialog opens; no name is preselected.
        if (info.isDir()) {
            setDirectory(fileName);
        } else {
            // QFileInfo gives "." as the path of a bare name such as "data.txt"; skipping it keeps
            // the dialog's own starting folder instead of forcing the working directory.
            if (!info.path().isEmpty() && info.path() != QLatin1String("."))
                setDirectory(info.path());
            selectFile(info.fileName());
        }
    }
}

QString CMultiFileDialog::QtFilter(const QString& filter)
{
    // Skipping empty parts drops the piece after the closing bar, so "Text files (*.txt)|*.txt|All
    // files (*.*)|*.*|" gives four parts and the result "Text files (*.txt);;All files (*.*)".
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The dialog filters by the patterns in the description's closing
        // parentheses, which it splits at blanks only: "(*.ntf;*.xml)"
        // would match no file.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // A description without parentheses gets its patterns appended: "Logs" with "*.log;*.txt"
        // becomes "Logs (*.log *.txt)".
        if (open < 0)
            description += QStringLiteral(" (%1)").arg(patterns);
        else if (description.endsWith(QLatin1Char(')')))
            description = description.left(open) + description.mid(open).replace(QLatin1Char(';'), QLatin1Char(' '));
        out << description;
    }
    return out.join(QStringLiteral(";;"));
}

int CMultiFileDialog::DoModal()
{
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    // Cleared only after OK, so a cancelled run leaves the paths of the last accepted one.
    m_paths.clear();
    for (const QString& path : selectedFiles())
        if (!path.isEmpty())
            m_paths << CleanChosenPath(path);
    return IDOK;
}
