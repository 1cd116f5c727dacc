#pragma once
// Message boxes and file prompts shown as real dialogs.
#include "platform/UiSink.h"

class QWidget;

class CWidgetUiSink : public IUiSink {
public:
    explicit CWidgetUiSink(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    int MessageBox(const QString& text, const QString& caption, UINT type) override;
    QStringList AskFileNames(const FilePrompt& prompt) override;
    QString AskFolder(const QString& title, const QString& start) override;

    // "Text files (*.txt)|*.txt|All files (*.*)|*.*|" as a Qt filter list.
    static QString QtFilter(const QString& filter);

private:
    QWidget* m_parent;
};
