#pragma once
// Message boxes, questions and file prompts asked by core code. The GUI
// installs a sink that shows real dialogs; the default sink records every
// call and answers from a script, so core code runs headless and tests can
// see what the user would have been asked.
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

// Button and icon flags of a message box, and its answers.
enum : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONASTERISK = 0x40,
    MB_TYPEMASK = 0xF,
    MB_ICONMASK = 0xF0,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct FilePrompt {
    bool open = true;          // open (true) or save (false)
    QString title;
    QString defaultExtension;  // without dot
    QString fileName;          // proposed name or folder
    QString filter;            // "Text files (*.txt)|*.txt|All files (*.*)|*.*|"
    bool multiple = false;
};

class IUiSink {
public:
    virtual ~IUiSink() = default;
    // Shows a message box; returns the answer (IDOK, IDYES, ...).
    virtual int MessageBox(const QString& text, const QString& caption, UINT type) = 0;
    // A message box whose main sentence is followed by secondary detail
    // (a path, what exactly failed). Without its own form, the detail
    // follows the sentence after an empty line.
    virtual int MessageBoxWithDetail(const QString& text, const QString& detail, const QString& caption, UINT type)
    {
        return MessageBox(detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail, caption, type);
    }
    // Asks for one or more file names; empty when cancelled.
    virtual QStringList AskFileNames(const FilePrompt& prompt) = 0;
    // Asks for a folder, starting at start; with a root only a folder in
    // the root (or the root itself) is accepted. Empty when cancelled.
    virtual QString AskFolder(const QString& title, const QString& start, const QString& root = QString()) = 0;
};

// Whether path is folder or lies below it (both cleaned; "/" holds every
// absolute path).
bool IsInsideFolder(const QString& path, const QString& folder);

// Records each call and answers from scripted queues. Without a scripted
// answer a message box gives the first button's answer (IDOK or IDYES) and
// a prompt gives "cancelled".
class CRecordingUiSink : public IUiSink {
public:
    struct Call {
        enum Kind { Message, Files, Folder } kind;
        QString text;
        QString caption;
        UINT type = 0;
        QString detail; // the secondary text of a message
        QString filter; // the filter of a file prompt
        QString root;   // the root of a folder prompt
    };

    int MessageBox(const QString& text, const QString& caption, UINT type) override;
    int MessageBoxWithDetail(const QString& text, const QString& detail, const QString& caption, UINT type) override;
    QStringList AskFileNames(const FilePrompt& prompt) override;
    // A scripted folder outside the root is refused like the dialog does:
    // the prompt answers empty.
    QString AskFolder(const QString& title, const QString& start, const QString& root = QString()) override;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    void QueueFiles(const QStringList& files) { m_files.push_back(files); }
    void QueueFolder(const QString& folder) { m_folders.push_back(folder); }

    const std::vector<Call>& Calls() const { return m_calls; }
    std::vector<QString> Messages() const;
    void Clear() { m_calls.clear(); }

private:
    std::vector<Call> m_calls;
    std::deque<int> m_answers;
    std::deque<QStringList> m_files;
    std::deque<QString> m_folders;
};

// The sink in use; a recording sink until another is installed.
IUiSink& Ui();
// Installs a sink (not owned; null restores the default) and returns the one before.
IUiSink* SetUiSink(IUiSink* sink);
// The default recording sink (for tests).
CRecordingUiSink& DefaultUiSink();
// Installs a sink for the calling thread alone, in front of the program's
// sink (null takes it away again), and returns the one before. A worker
// thread collects its messages in a recording sink this way, and the main
// thread shows them.
IUiSink* SetThreadUiSink(IUiSink* sink);

// Shows a text, or the resource string of that id, with the program's title.
int AfxMessageBox(const QString& text, UINT type = MB_OK);
int AfxMessageBox(UINT stringId, UINT type = MB_OK);
// The same with secondary detail below the main sentence.
int AfxMessageBox(const QString& text, const QString& detail, UINT type);
// How many message boxes of the calling thread wait for their answer (the
// AfxMessageBox calls that have not returned yet): the code that asked is
// still running under them.
int OpenMessageBoxes();

