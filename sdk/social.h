// The social SDK: initialised once at start, then told of each app activation.
#pragma once

#include <functional>

namespace tickle::sdk {

class Social {
 public:
  virtual ~Social() = default;
  virtual bool IsInitialized() const = 0;
  /// `onInit` runs on the SDK's thread when start-up ends (IsInitialized tells how);
  /// `onHideUnity` when the SDK covers or uncovers the game (true: the game is shown).
  virtual void Init(std::function<void()> onInit, std::function<void(bool)> onHideUnity) = 0;
  virtual void ActivateApp() = 0;
};

}  // namespace tickle::sdk
