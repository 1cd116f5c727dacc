/*
 * Turns message box types and file prompts in the Windows style into Qt dialogs and translates
 * their results back into the ID answers and path lists that callers expect. Both message box
 * calls end in MessageBoxWithDetail, which drives the box from a table pairing each Qt button with
 * its answer. File and folder prompts first settle a starting path through StartPath, using the
 * default folder callback when one is set.
 */
#include "gui/ui/WidgetUiSink.h"

#include "gui/ui/BrowseDir.h"
#include "gui/ui/MultiFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

int CWidgetUiSink::MessageBox(const QString& text, const QString& caption, UINT type)
{
    return MessageBoxWithDetail(text, QString(), caption, type);
}

int CWidgetUiSink::MessageBoxWithDetail(const QString& text, const QString& detail, const QString& caption, UINT type)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setInformativeText(detail);
    // The type packs the icon and the button set into separate bit fields, so each is masked out
    // before it is compared. An unlisted icon value leaves the box without an icon.
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button {
        QMessageBox::StandardButton button;
        int answer;
    };
    // The order of the entries matters: the first becomes the default button, and the last is the
    // fallback answer when no entry is IDCANCEL. Each case, the default included, fills in at
    // least one entry, so front() and back() are valid below.
    std::vector<Button> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.front().button);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Button& b : buttons)
        if (b.button == pressed)
            return b.answer;
    // Closed with the window's close button: the cancel answer where there is one.
    for (const Button& b : buttons)
        if (b.answer == IDCANCEL)
            return IDCANCEL;
    // For example, MB_YESNO has no IDCANCEL entry, so a result that matches no button is answered
    // with IDNO.
    return buttons.back().answer;
}

QString CWidgetUiSink::QtFilter(const QString& filter) { return CMultiFileDialog::QtFilter(filter); }

// With the folder /data, "a.txt" becomes "/data/a.txt", while "/tmp/a.txt" is returned as it is.
QString CWidgetUiSink::StartPath(const QString& fileName, const QString& folder)
{
    if (folder.isEmpty())
        return fileName;
    if (fileName.isEmpty())
        return folder;
    if (QFileInfo(fileName).isRelative())
        return QDir(folder).filePath(fileName);
    return fileName;
}

QStringList CWidgetUiSink::AskFileNames(const FilePrompt& prompt)
{
    // The callback is tested first because calling an empty std::function throws.
    const QString start = StartPath(prompt.fileName, m_defaultFolder ? m_defaultFolder() : QString());
    DWORD flags = CMultiFileDialog::HideReadOnly;
    // The multiple setting counts for open prompts alone; a save prompt asks about overwriting
    // instead.
    if (prompt.open)
        flags |= CMultiFileDialog::FileMustExist | (prompt.multiple ? CMultiFileDialog::AllowMultiSelect : 0);
    else
        flags |= CMultiFileDialog::OverwritePrompt;
    CMultiFileDialog dialog(prompt.open, prompt.defaultExtension, start, flags, prompt.filter, m_parent);
    if (!prompt.title.isEmpty())
        dialog.setWindowTitle(prompt.title);
    // An empty list is how the caller learns that the prompt was not confirmed.
    if (dialog.DoModal() != IDOK)
        return {};
    return dialog.GetPaths();
}

QString CWidgetUiSink::AskFolder(const QString& title, const QString& start, const QString& root)
{
    QString folder;
    CBrowseDir::BrowseForFolder(folder, title, m_parent, root, StartPath(start, m_defaultFolder ? m_defaultFolder() : QString()));
    return folder;
}
