// The clock the SDK simulations live on, and the worker thread each of them owns.
//
// Every simulated latency is measured on the game clock: the main thread publishes the game time
// of each frame before the frame starts (Advance), and a worker runs a job once its due time is
// published. In lockstep mode (headless runs, tests) Advance also waits until every job due by
// then has run, jobs posted by those jobs included, so a run is the same every time. In free mode
// (the window) Advance only publishes and the frame never waits. In lockstep the workers also
// take turns: the job with the earliest due time (then the earliest posted) of all workers runs
// next, alone, and only while Advance waits, so records written from SDK threads come in the
// same order every run, whatever the latency.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

namespace tickle::sdk {

class SdkWorker;

class SdkClock {
 public:
  explicit SdkClock(bool lockstep = true);
  ~SdkClock();
  SdkClock(const SdkClock&) = delete;
  SdkClock& operator=(const SdkClock&) = delete;

  /// The last published game time in seconds. Any thread.
  double Now() const;
  /// Main thread, before each frame: publishes `gameSeconds` and, in lockstep, waits for the
  /// jobs that are due.
  void Advance(double gameSeconds);
  bool lockstep() const { return lockstep_; }

  /// The wall clock, in milliseconds since 1970, plus the offset moved by AddWallClockSeconds.
  /// In lockstep it is simulated: a fixed date plus game time. Any thread.
  int64_t WallClockMs() const;
  void AddWallClockSeconds(double seconds);

 private:
  friend class SdkWorker;
  bool DueLocked(const SdkWorker& w) const;
  bool CanRunLocked(const SdkWorker& w) const;
  bool AllIdleLocked() const;
  // Wakes the workers that may run a job now (or are stopping), and only those: in lockstep at
  // most one, so a job posted or due wakes one thread, not every SDK's.
  void WakeLocked();

  mutable std::mutex mutex_;
  std::condition_variable idle_;  // Advance waits here in lockstep
  std::vector<SdkWorker*> workers_;
  double now_ = 0;
  double wallOffset_ = 0;
  uint64_t nextSeq_ = 0;  // posting order across every worker
  int running_ = 0;       // jobs running now
  bool advancing_ = false;  // lockstep: jobs run only inside Advance, never beside a frame
  bool lockstep_;
};

/// One SDK's own thread. Jobs run in order of due time, then of posting. A stopped worker drops
/// what is still queued; its destructor stops and joins it.
class SdkWorker {
 public:
  SdkWorker(SdkClock& clock, std::string name);
  ~SdkWorker();
  SdkWorker(const SdkWorker&) = delete;
  SdkWorker& operator=(const SdkWorker&) = delete;

  /// Runs `job` on this worker once `delaySeconds` of game time have passed since the last
  /// published time. Any thread.
  void Post(double delaySeconds, std::function<void()> job);
  /// Ends the thread; queued jobs are dropped. Returns how many were dropped.
  size_t Stop();
  bool OnThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  const std::string& name() const { return name_; }
  SdkClock& clock() const { return clock_; }

 private:
  friend class SdkClock;
  struct Job {
    double due;
    uint64_t seq;
    std::function<void()> run;
    bool operator>(const Job& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  void Loop();

  SdkClock& clock_;
  std::string name_;
  std::priority_queue<Job, std::vector<Job>, std::greater<Job>> jobs_;  // guarded by clock_.mutex_
  bool running_ = false;
  bool stopping_ = false;
  std::condition_variable wake_;  // this worker waits here for a job it may run
  std::thread thread_;
};

}  // namespace tickle::sdk
