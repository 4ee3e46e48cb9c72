// Delivery of animation events to the animated object: components that implement
// AnimationEventReceiver hear every event by function name, and handlers registered for one
// function name get the event with its arguments while their owner component is alive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/object.h"

namespace tickle {

class Component;
class GameObject;

/// Mix into a component on the animated object: OnAnimationEvent is called, on the main thread
/// inside the animation update, for every event of the clips the object's animator plays.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const std::string& function) = 0;
};

class AnimationEventHandlers {
 public:
  using Handler = std::function<void(const AnimationEvent&)>;
  /// Calls `handler` for events named `function` while `owner` lives (null owner: always).
  /// Returns an id for Remove.
  int Add(std::string function, Component* owner, Handler handler);
  void Remove(int id);
  /// Sends `event` to the receivers on `target` (in component order), then to the handlers (in the
  /// order they were added). Receivers may change the animator and the scene.
  void Dispatch(GameObject& target, const AnimationEvent& event);

 private:
  struct Entry {
    int id;
    std::string function;
    Ref<Component> owner;
    bool hasOwner;
    Handler handler;
  };
  std::vector<Entry> entries_;
  int nextId_ = 1;
};

}  // namespace tickle
