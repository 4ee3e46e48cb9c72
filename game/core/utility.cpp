#include "game/core/utility.h"

#include "engine/core/component.h"

namespace tickle {

RoutineHandle Utility::Delay(Component* mon, Action action, float time) {
  if (!mon) return {};
  return mon->StartRoutine(IEDelay(time, std::move(action)));
}

Routine Utility::IEDelay(float time, Action action) {
  // WaitForSeconds never resumes in the frame that asked, so even a time of 0 defers the action.
  co_await WaitForSeconds(time);
  if (action) action();
}

}  // namespace tickle
