#include "core/planning/UFWorkers.h"

#include "platform/UiSink.h"

namespace {
std::atomic<int> g_threads{0};
} // namespace

int SetUFReadThreadCount(int threads) { return g_threads.exchange(threads); }

int GetUFReadThreadCount() { return g_threads.load(); }

int UFReadThreads() {
  const int threads = g_threads.load();
  if (threads > 0)
    return threads;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void ShowRecordedMessages(const CRecordingUiSink &messages) {
  for (const CRecordingUiSink::Call &call : messages.Calls()) {
    if (call.kind != CRecordingUiSink::Call::Message)
      continue;
    if (call.detail.isEmpty())
      Ui().MessageBox(call.text, call.caption, call.type);
    else
      Ui().MessageBoxWithDetail(call.text, call.detail, call.caption,
                                call.type);
  }
}
