#pragma once
// The program's one progress window: modeless, with a message line, a main
// and a secondary progress bar and a Cancel button that only raises a flag.
// Long operations call PumpMessages between their steps and stop when it
// reports the cancel.
#include "platform/Progress.h"
#include "platform/Types.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class CDlgProgress : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4104, IDC_SUB_PROGRESS = 3182, IDC_MAIN_PROGRESS = 3181, IDC_MESSAGE = 2071 };

    explicit CDlgProgress(QWidget* parent = nullptr);

    void SetTitle(const QString& text);
    void SetMessage(const QString& text);
    QString GetMessage() const;
    // The main bar from lower to upper (the upper bound first), at lower.
    void SetRange(int upper, int lower);
    void SetPos(int position);
    void StepIt();
    void SetSubRange(int upper, int lower);
    void SetSubPos(int position);
    void SubStepIt();
    // Runs every waiting event; gives the cancel flag and clears it.
    BOOL PumpMessages();
    // The Cancel button: raises the flag, the window stays.
    void OnCancel();
    // The cancel flag, left as it is.
    BOOL IsCancelPending() const { return m_cancel; }

    QProgressBar* MainBar() const { return m_main; }
    QProgressBar* SubBar() const { return m_sub; }
    QPushButton* CancelButton() const { return m_cancelButton; }

    // Cancel, Escape and the window's close button all cancel, while the
    // Cancel button is enabled.
    void reject() override;

private:
    QProgressBar* m_sub;
    QProgressBar* m_main;
    QLabel* m_message;
    QPushButton* m_cancelButton;
    BOOL m_cancel = FALSE;
};

// Restores and gives the window when it is open; otherwise opens it
// (modeless, both bars 0 to 100).
CDlgProgress* OpenProgressDialog(QWidget* parent);
// The open window, or null.
CDlgProgress* GetProgressDialog();
// Destroys the window; nothing when none is open.
void CloseProgressDialog();

// The message that tells the user a long operation stopped on Cancel.
constexpr UINT OperationCancelled = 6171;

// Core progress shown in the progress window: the outermost Show opens it,
// the matching Hide closes it, every step and text paints it and runs the
// waiting events, and the Cancel button becomes the cancel the core asks
// for. While it is open the window takes the user's input alone, so no other
// command starts in the middle of the work; while an event hold is on (the
// read or write of a project), its Cancel is off and the events that could
// reach the project wait for the end of the hold. When the work stopped on
// a cancel it asked for, the closing tells the user so.
class CProgressWindowSink : public IProgressSink {
public:
    explicit CProgressWindowSink(QWidget* parent = nullptr) : m_parent(parent) {}
    ~CProgressWindowSink() override;

    void SetRange(int lower, int upper, int step) override;
    void Show() override;
    void Hide() override;
    void Step() override;
    void SetText(const QString& text) override;
    bool IsCancelled() const override;
    // Closes the window at once, without the cancel message.
    void HideAll() override;

    // The window while this sink has it open, or null.
    CDlgProgress* Window() const;

private:
    void Pump() const;

    QWidget* m_parent;
    int m_depth = 0;
    int m_lower = 0, m_upper = 100, m_step = 1;
    QString m_text;
    mutable bool m_cancelled = false;
    mutable bool m_reported = false;
};
