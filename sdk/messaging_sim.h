// The simulated push messaging: a device token delivered to the first token handler, topic
// subscriptions (faulted while offline or for a malformed topic), the permission request, and
// messages delivered by Deliver. Writes "messaging" trace records on its own thread; the token's
// value is never written anywhere.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sdk/cloud_suite.h"
#include "sdk/sim_environment.h"

namespace tickle::sdk {

class MessagingSim : public Messaging {
 public:
  MessagingSim(SimEnvironment& env, SdkWorker& worker, uint32_t seed);

  int AddMessageReceived(MessageHandler handler) override;
  void RemoveMessageReceived(int id) override;
  int AddTokenReceived(TokenHandler handler) override;
  void RemoveTokenReceived(int id) override;
  void SubscribeAsync(const std::string& topic, TaskCallback done) override;
  void SetTokenRegistrationOnInitEnabled(bool enabled) override;
  void RequestPermissionAsync(TaskCallback done) override;

  /// A message arrives from the messaging service (after the usual latency).
  void Deliver(PushMessage message);
  /// The device token this run's seed gives.
  const std::string& token() const { return token_; }

 private:
  SimEnvironment& env_;
  SdkWorker& worker_;
  std::string token_;
  std::string topic_;  // the last subscribed topic; messages to it come "from" it
  // Held while handlers run, so that a handler removed is never running after Remove returns.
  mutable std::mutex handlersMutex_;
  std::vector<std::pair<int, MessageHandler>> messageHandlers_;
  std::vector<std::pair<int, TokenHandler>> tokenHandlers_;
  int nextId_ = 1;
  bool tokenSent_ = false;
  bool registrationOnInit_ = true;
};

}  // namespace tickle::sdk
