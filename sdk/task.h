// The outcome of an SDK's asynchronous call, handed to its completion on the SDK's own thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tickle::sdk {

/// One error inside a faulted task. `suiteError` marks an error of the cloud suite itself, whose
/// `code` is one of the suite's error codes (MessagingErrorName names those of messaging).
struct TaskError {
  bool suiteError = false;
  int code = 0;
  std::string text;
};

struct TaskResult {
  enum class Status { Completed, Faulted, Canceled };
  Status status = Status::Completed;
  std::vector<TaskError> errors;  // for Faulted: every inner error, flattened

  bool IsCompleted() const { return status == Status::Completed; }
  bool IsFaulted() const { return status == Status::Faulted; }
  bool IsCanceled() const { return status == Status::Canceled; }
  static TaskResult Done() { return {}; }
  static TaskResult Fault(TaskError e) { return {Status::Faulted, {std::move(e)}}; }
};

using TaskCallback = std::function<void(const TaskResult&)>;

}  // namespace tickle::sdk
