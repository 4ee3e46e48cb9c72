/*
 * Keeps the message and token handlers in two lists and calls them from jobs on the messaging
 * worker. One mutex guards the lists, the id counter and the last topic, and jobs hold it while
 * they call handlers. A successful subscription stores its topic, which a later delivery uses as
 * the sender. Jobs point back to this object, so it must outlive them.
 */
#include "sdk/messaging_sim.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/trace.h"

namespace tickle::sdk {

namespace {
// Takes 1 to 900 characters: "news_1" passes, "my news" and "/topics/news" do not, for the space
// and the slashes.
bool ValidTopic(const std::string& topic) {
  return !topic.empty() && topic.size() <= 900 && std::all_of(topic.begin(), topic.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '%';
  });
}
}  // namespace

MessagingSim::MessagingSim(SimEnvironment& env, SdkWorker& worker, uint32_t seed) : env_(env), worker_(worker) {
  // A stable, seed-dependent token of the usual length; never logged.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ seed;
  std::string t;
  // Each round stirs the state and adds 16 hex digits, zero-padded so that the length never
  // varies. Ten rounds make 160 digits, of which the first 152 are kept; the same seed gives the
  // same token.
  for (int i = 0; i < 10; ++i) {
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    t += buf;
  }
  token_ = t.substr(0, 152);
}

// Both handler lists draw ids from one counter, so a message handler and a token handler never
// share an id.
int MessagingSim::AddMessageReceived(MessageHandler handler) {
  std::lock_guard lock(handlersMutex_);
  messageHandlers_.emplace_back(nextId_, std::move(handler));
  return nextId_++;
}

void MessagingSim::RemoveMessageReceived(int id) {
  std::lock_guard lock(handlersMutex_);
  // An id that is not in the list removes nothing.
  std::erase_if(messageHandlers_, [id](auto& h) { return h.first == id; });
}

int MessagingSim::AddTokenReceived(TokenHandler handler) {
  std::lock_guard lock(handlersMutex_);
  tokenHandlers_.emplace_back(nextId_, std::move(handler));
  // Only the first registration posts the token job, and the flag is never cleared. The job calls
  // whichever handlers are present when it runs: one added during the latency gets the token too,
  // one added afterwards does not.
  if (!tokenSent_) {
    tokenSent_ = true;
    worker_.Post(env_.latencySeconds, [this] {
      Trace::Emit("messaging", {{"action", "token"}});
      std::lock_guard lock(handlersMutex_);
      for (auto& [id, h] : tokenHandlers_) h(token_);
    });
  }
  return nextId_++;
}

void MessagingSim::RemoveTokenReceived(int id) {
  std::lock_guard lock(handlersMutex_);
  std::erase_if(tokenHandlers_, [id](auto& h) { return h.first == id; });
}

void MessagingSim::SubscribeAsync(const std::string& topic, TaskCallback done) {
  worker_.Post(env_.latencySeconds, [this, topic, done = std::move(done)] {
    // Both checks run in the job, so the connection counts as it is then, not at the call. A
    // malformed topic is reported as such even while offline.
    if (!ValidTopic(topic)) {
      Trace::Emit("messaging", {{"action", "subscribe"}, {"topic", topic}, {"result", "error"}});
      done(TaskResult::Fault({true, int(MessagingError::InvalidTopicName), "the topic \"" + topic + "\" is not a valid topic name"}));
      return;
    }
    if (!env_.online) {
      Trace::Emit("messaging", {{"action", "subscribe"}, {"topic", topic}, {"result", "error"}});
      done(TaskResult::Fault({true, int(MessagingError::ServiceNotAvailable), "the messaging service cannot be reached"}));
      return;
    }
    {
      // The lock covers only the store, so done runs without it and may add or remove handlers.
      // Each success replaces the topic before it.
      std::lock_guard lock(handlersMutex_);
      topic_ = topic;
    }
    Trace::Emit("messaging", {{"action", "subscribe"}, {"topic", topic}, {"result", "ok"}});
    done(TaskResult::Done());
  });
}

void MessagingSim::SetTokenRegistrationOnInitEnabled(bool enabled) {
  std::lock_guard lock(handlersMutex_);
  registrationOnInit_ = enabled;
}

void MessagingSim::RequestPermissionAsync(TaskCallback done) {
  worker_.Post(env_.latencySeconds, [done = std::move(done)] {
    Trace::Emit("messaging", {{"action", "permission"}, {"result", "granted"}});
    done(TaskResult::Done());
  });
}

void MessagingSim::Deliver(PushMessage message) {
  worker_.Post(env_.latencySeconds, [this, message = std::move(message)]() mutable {
    std::lock_guard lock(handlersMutex_);
    // A sender set by the caller stays. Otherwise, after a subscription to "news", it becomes
    // "/topics/news"; before any subscription it stays empty.
    if (message.from.empty() && !topic_.empty()) message.from = "/topics/" + topic_;
    // A message that carries only data is traced with an empty title and body.
    Trace::Emit("messaging", {{"action", "message"},
                              {"title", message.notification ? message.notification->title : ""},
                              {"body", message.notification ? message.notification->body : ""}});
    for (auto& [id, h] : messageHandlers_) h(message);
  });
}

}  // namespace tickle::sdk
