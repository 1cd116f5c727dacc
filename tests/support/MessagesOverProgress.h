/*
 * Notes the text of each message box raised while the given progress sink is visible, then passes
 * the call on to the recording sink and returns its answer unchanged.
 */
#pragma once
// A recording UI sink that also notes the messages told while the progress
// still showed.
#include "platform/Progress.h"
#include "platform/UiSink.h"

#include <vector>

namespace testing_support {

class MessagesOverProgress : public CRecordingUiSink {
public:
    explicit MessagesOverProgress(const CRecordingProgressSink& progress) : m_progress(progress) {}
    int MessageBox(const QString& text, const QString& caption, UINT type) override
    {
        if (m_progress.Visible())
            overProgress.push_back(text);
        return CRecordingUiSink::MessageBox(text, caption, type);
    }
    int MessageBoxWithDetail(const QString& text, const QString& detail, const QString& caption, UINT type) override
    {
        if (m_progress.Visible())
            overProgress.push_back(text);
        return CRecordingUiSink::MessageBoxWithDetail(text, detail, caption, type);
    }
    // In the order told, repeats included.
    std::vector<QString> overProgress;

private:
    // Held by reference, so the progress sink has to outlive this object.
    const CRecordingProgressSink& m_progress;
};

} // namespace testing_support
