#pragma once
// The main window's status bar: a 160-pixel progress bar and a text laid
// out in its first pane while a long operation runs. The progress bar
// itself (range, position) is driven directly through ProgressCtrl().
#include <QStatusBar>

class QLabel;
class QProgressBar;

class CProgressStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CProgressStatusBar(QWidget* parent = nullptr);

    void ShowProgress(bool show);
    bool IsProgressShown() const { return m_shown; }
    void SetProgressText(const QString& text);
    QString GetProgressText() const;
    QProgressBar* ProgressCtrl() const { return m_progress; }
    QLabel* TextCtrl() const { return m_text; }
    int ProgressWidth() const { return m_progressWidth; }
    // The first pane: the bar without its size grip.
    QRect FirstPaneRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();

    QProgressBar* m_progress;
    QLabel* m_text;
    bool m_shown = false;
    int m_progressWidth = 160;
};
