// AnimationEventHandlers: fan-out of one event to receivers and named handlers.
#include "engine/anim/animation_event.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace tickle {

int AnimationEventHandlers::Add(std::string function, Component* owner, Handler handler) {
  const int id = nextId_++;
  entries_.push_back(
      {id, std::move(function), Ref<Component>(owner), owner != nullptr, std::move(handler)});
  return id;
}

void AnimationEventHandlers::Remove(int id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void AnimationEventHandlers::Dispatch(GameObject& target, const AnimationEvent& event) {
  // Receivers are collected first: one of them may add or remove components.
  std::vector<Ref<Component>> receivers;
  for (auto& c : target.components())
    if (dynamic_cast<AnimationEventReceiver*>(c.get())) receivers.emplace_back(c.get());
  for (Ref<Component>& r : receivers)
    if (Component* c = r.get())
      dynamic_cast<AnimationEventReceiver*>(c)->OnAnimationEvent(event.functionName);

  std::erase_if(entries_, [](const Entry& e) { return e.hasOwner && !e.owner; });
  // A copy, so handlers may add or remove handlers.
  const std::vector<Entry> snapshot = entries_;
  for (const Entry& e : snapshot) {
    if (e.function != event.functionName || (e.hasOwner && !e.owner)) continue;
    e.handler(event);
  }
}

}  // namespace tickle
