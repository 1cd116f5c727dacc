/*
 * Runs a modal folder dialog and hands back the choice as a cleaned absolute path. The root limit
 * is applied twice in the dialog, while the user moves about and again on acceptance, and also to
 * the initial folder before it opens. Root and candidate both pass through CleanChosenPath before
 * they are compared.
 */
#include "gui/ui/BrowseDir.h"

#include "gui/ui/ControlRules.h"
#include "platform/UiSink.h"

#include <QFileDialog>
#include <QUrl>

namespace {
// A folder dialog that stays within its root.
class CFolderDialog : public QFileDialog {
public:
    CFolderDialog(QWidget* owner, const QString& title, const QString& root) : QFileDialog(owner, title), m_root(root)
    {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly);
        if (!m_root.isEmpty()) {
            setSidebarUrls({QUrl::fromLocalFile(m_root)});
            // Sends the user back as soon as a folder outside the root is entered; accept still
            // checks, since a path can be chosen without entering it.
            connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
                if (!IsInsideFolder(CleanChosenPath(folder), m_root))
                    setDirectory(m_root);
            });
        }
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        const QString folder = chosen.isEmpty() ? QString() : CleanChosenPath(chosen.first());
        // A folder outside the root is refused: the dialog stays at the root.
        if (!m_root.isEmpty() && !IsInsideFolder(folder, m_root)) {
            setDirectory(m_root);
            return;
        }
        QFileDialog::accept();
    }

private:
    QString m_root;
};
} // namespace

int CBrowseDir::BrowseForFolder(QString& result, const QString& title, QWidget* owner, const QString& root, const QString& initial)
{
    const QString cleanRoot = root.isEmpty() ? QString() : CleanChosenPath(root);
    CFolderDialog dialog(owner, title, cleanRoot);
    if (!initial.isEmpty() && (cleanRoot.isEmpty() || IsInsideFolder(CleanChosenPath(initial), cleanRoot)))
        dialog.setDirectory(initial);
    else if (!cleanRoot.isEmpty())
        dialog.setDirectory(cleanRoot);
    // Cleared only after root and initial have been used, so a caller may pass the same string as
    // initial and result.
    result.clear();
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return 0;
    result = CleanChosenPath(chosen.first());
    return 1;
}
