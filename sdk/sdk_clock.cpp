#include "sdk/sdk_clock.h"

#include <algorithm>
#include <chrono>

namespace tickle::sdk {

namespace {
constexpr int64_t kEpochMs = 1767225600000;  // 2026-01-01 00:00:00 UTC: the simulated date
constexpr double kDueEpsilon = 1e-9;
}  // namespace

SdkClock::SdkClock(bool lockstep) : lockstep_(lockstep) {}

SdkClock::~SdkClock() = default;

double SdkClock::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

int64_t SdkClock::WallClockMs() const {
  std::lock_guard lock(mutex_);
  if (!lockstep_) {
    auto real = std::chrono::system_clock::now().time_since_epoch();
    return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(real).count()) + int64_t(wallOffset_ * 1000.0);
  }
  return kEpochMs + int64_t((now_ + wallOffset_) * 1000.0);
}

void SdkClock::AddWallClockSeconds(double seconds) {
  std::lock_guard lock(mutex_);
  wallOffset_ += seconds;
}

bool SdkClock::DueLocked(const SdkWorker& w) const {
  return !w.jobs_.empty() && w.jobs_.top().due <= now_ + kDueEpsilon;
}

bool SdkClock::CanRunLocked(const SdkWorker& w) const {
  if (!DueLocked(w)) return false;
  if (!lockstep_) return true;
  if (!advancing_ || running_ > 0) return false;
  const SdkWorker::Job& mine = w.jobs_.top();
  return std::none_of(workers_.begin(), workers_.end(), [&](const SdkWorker* o) {
    return o != &w && !o->stopping_ && !o->jobs_.empty() && mine > o->jobs_.top();
  });
}

bool SdkClock::AllIdleLocked() const {
  return std::none_of(workers_.begin(), workers_.end(),
                      [this](const SdkWorker* w) { return !w->stopping_ && (w->running_ || DueLocked(*w)); });
}

void SdkClock::WakeLocked() {
  for (SdkWorker* w : workers_)
    if (w->stopping_ || CanRunLocked(*w)) w->wake_.notify_one();
}

void SdkClock::Advance(double gameSeconds) {
  std::unique_lock lock(mutex_);
  now_ = std::max(now_, gameSeconds);
  if (!lockstep_) {
    WakeLocked();
    return;
  }
  // Nothing running and nothing due: no worker has anything to do, so none is woken (waking them
  // all every frame only to find them idle cost more than the rest of a level's frame).
  if (AllIdleLocked()) return;
  advancing_ = true;
  WakeLocked();
  idle_.wait(lock, [this] { return AllIdleLocked(); });
  advancing_ = false;
}

SdkWorker::SdkWorker(SdkClock& clock, std::string name) : clock_(clock), name_(std::move(name)) {
  {
    std::lock_guard lock(clock_.mutex_);
    clock_.workers_.push_back(this);
  }
  thread_ = std::thread([this] { Loop(); });
}

SdkWorker::~SdkWorker() {
  Stop();
  std::lock_guard lock(clock_.mutex_);
  std::erase(clock_.workers_, this);
  clock_.WakeLocked();
}

void SdkWorker::Post(double delaySeconds, std::function<void()> job) {
  std::lock_guard lock(clock_.mutex_);
  if (stopping_) return;
  jobs_.push(Job{clock_.now_ + std::max(0.0, delaySeconds), clock_.nextSeq_++, std::move(job)});
  clock_.WakeLocked();
}

size_t SdkWorker::Stop() {
  size_t dropped = 0;
  {
    std::lock_guard lock(clock_.mutex_);
    if (stopping_ && !thread_.joinable()) return 0;
    stopping_ = true;
    dropped = jobs_.size();
    clock_.WakeLocked();  // this worker, and one whose job came after a job of this one
    clock_.idle_.notify_all();
  }
  if (thread_.joinable() && !OnThread()) thread_.join();
  std::lock_guard lock(clock_.mutex_);
  while (!jobs_.empty()) jobs_.pop();
  return dropped;
}

void SdkWorker::Loop() {
  std::unique_lock lock(clock_.mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || clock_.CanRunLocked(*this); });
    if (stopping_) return;
    Job job = jobs_.top();
    jobs_.pop();
    running_ = true;
    ++clock_.running_;
    lock.unlock();
    job.run();
    job.run = nullptr;  // whatever the job holds goes on this thread, outside the lock
    lock.lock();
    running_ = false;
    --clock_.running_;
    clock_.idle_.notify_all();
    clock_.WakeLocked();  // in lockstep the next job may be another worker's
  }
}

}  // namespace tickle::sdk
