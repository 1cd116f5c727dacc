#pragma once
// The file dialog of the program's file prompts: open or save, one or
// several files (AllowMultiSelect). On OK the chosen paths are kept in the
// order the dialog gives them, absolute and cleaned, with no limit on their
// length.
#include "platform/Types.h"

#include <QFileDialog>
#include <QStringList>

// The system's titles of an untitled file dialog.
namespace FileDialogIds {
constexpr unsigned SaveAsTitle = 21303; // "Save As"
constexpr unsigned OpenTitle = 21304;   // "Open"
} // namespace FileDialogIds

class CMultiFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // Flags.
    static constexpr DWORD ReadOnly = 0x0001;
    static constexpr DWORD OverwritePrompt = 0x0002;
    static constexpr DWORD HideReadOnly = 0x0004;
    static constexpr DWORD AllowMultiSelect = 0x0200;
    static constexpr DWORD PathMustExist = 0x0800;
    static constexpr DWORD FileMustExist = 0x1000;

    // filter in the form "Text files (*.txt)|*.txt|All files (*.*)|*.*|".
    // The title is the system's own ("Open" or "Save As") until one is set.
    CMultiFileDialog(bool openFileDialog, const QString& defaultExtension, const QString& fileName, DWORD flags,
                     const QString& filter, QWidget* parent = nullptr);

    // Runs the dialog: IDOK (the paths taken) or IDCANCEL.
    int DoModal();
    const QStringList& GetPaths() const { return m_paths; }

    // The filter form above as a Qt filter list.
    static QString QtFilter(const QString& filter);

private:
    QStringList m_paths;
};
