/*
 * Keeps the thread setting in one atomic and resolves it at each query; a core count reported as 0
 * gives 1.
 */
#include "core/planning/UFWorkers.h"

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
