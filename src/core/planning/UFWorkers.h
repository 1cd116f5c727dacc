#pragma once
// The worker threads of the universal-file readers (the import into an
// external DAQ project and the waterfall's narrow-band import): files or
// blocks of datasets are read and parsed on several threads, and the
// calling thread takes the results in the order it would have read them
// itself, so that what it builds does not depend on the thread count.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

// Threads the universal-file readers use: 0 or less (the default) as many
// as the machine has cores, 1 the calling thread alone (each file and
// dataset read in turn). Gives the setting before.
int SetUFReadThreadCount(int threads);
int GetUFReadThreadCount();
// The setting resolved: 1 or more.
int UFReadThreads();

// Runs task(i) for i = 0 .. count - 1 on up to threads workers, each taking
// the next index nobody has taken, at most ahead indexes beyond the last
// one taken; Take(i) gives the results in index order. With fewer than two
// threads there are no workers: Take runs the task on the calling thread.
// While it waits, Take calls poll on the calling thread about every 50 ms;
// when poll answers false, Stopped() turns true for the tasks to see.
template <class Result> class COrderedWork {
public:
  using Task = std::function<Result(std::size_t)>;

  COrderedWork(std::size_t count, int threads, Task task, std::size_t ahead = 0)
      : m_task(std::move(task)), m_results(count), m_ahead(ahead) {
    const int workers = static_cast<int>(std::min<std::size_t>(
        count, static_cast<std::size_t>(std::max(0, threads))));
    try {
      for (int t = 0; workers > 1 && t < workers; ++t)
        m_threads.emplace_back([this] { Work(); });
    } catch (const std::system_error &) {
      // No more threads to be had: the calling thread does it all.
      Join();
    }
  }

  ~COrderedWork() {
    m_stop = true;
    Join();
  }

  COrderedWork(const COrderedWork &) = delete;
  COrderedWork &operator=(const COrderedWork &) = delete;

  void SetPoll(std::function<bool()> poll) { m_poll = std::move(poll); }
  const std::atomic<bool> &Stopped() const { return m_stop; }
  bool Threaded() const { return !m_threads.empty(); }

  Result Take(std::size_t i) {
    if (m_threads.empty())
      return m_task(i);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_taken = std::max(m_taken, i + 1);
    m_room.notify_all();
    while (!m_results[i]) {
      m_done.wait_for(lock, std::chrono::milliseconds(50));
      if (!m_results[i] && m_poll && !m_stop) {
        lock.unlock();
        if (!m_poll())
          m_stop = true;
        lock.lock();
      }
    }
    Result result = std::move(*m_results[i]);
    m_results[i].reset();
    return result;
  }

private:
  void Join() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_quit = true;
    }
    m_room.notify_all();
    for (std::thread &t : m_threads)
      t.join();
    m_threads.clear();
  }

  void Work() {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        i = m_next;
        if (i >= m_results.size() || m_quit)
          return;
        ++m_next;
        if (m_ahead > 0)
          m_room.wait(lock, [&] { return m_quit || i < m_taken + m_ahead; });
        if (m_quit)
          return;
      }
      Result result = m_task(i);
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results[i].emplace(std::move(result));
      }
      m_done.notify_all();
    }
  }

  Task m_task;
  std::function<bool()> m_poll;
  std::vector<std::optional<Result>> m_results;
  std::size_t m_ahead;
  std::size_t m_next = 0;
  std::size_t m_taken = 0;
  bool m_quit = false;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  std::condition_variable m_done;
  std::condition_variable m_room;
  std::vector<std::thread> m_threads;
};
