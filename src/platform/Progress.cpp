/*
 * Finds the progress sink in use and turns numbered progress messages into calls on a sink. The
 * calling thread's sink comes before the program's, and a recording sink serves when neither is
 * set. Sinks are held as plain pointers, so an installed one must outlive its time in use.
 */
#include "platform/Progress.h"

#include "platform/Messages.h"

namespace {
IProgressSink* g_sink = nullptr;
thread_local IProgressSink* t_sink = nullptr;

CRecordingProgressSink& DefaultSink()
{
    static CRecordingProgressSink sink;
    return sink;
}
} // namespace

IProgressSink& Progress()
{
    if (t_sink)
        return *t_sink;
    return g_sink ? *g_sink : DefaultSink();
}

IProgressSink* SetThreadProgressSink(IProgressSink* sink)
{
    IProgressSink* before = t_sink;
    t_sink = sink;
    return before;
}

IProgressSink* SetProgressSink(IProgressSink* sink)
{
    IProgressSink* before = g_sink;
    g_sink = sink;
    return before;
}

bool HandleProgressMessage(IProgressSink& sink, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case Msg::ProgressRange:
        // A wParam of 0x00640000 gives the lower bound 0 and the upper bound 100.
        sink.SetRange(LoWord(wParam), HiWord(wParam), static_cast<int>(lParam));
        return true;
    case Msg::ProgressShow: sink.Show(); return true;
    case Msg::ProgressHide: sink.Hide(); return true;
    case Msg::ProgressStep: sink.Step(); return true;
    case Msg::ProgressText:
        sink.SetText(wParam ? *reinterpret_cast<const QString*>(wParam) : QString());
        return true;
    default: return false;
    }
}
