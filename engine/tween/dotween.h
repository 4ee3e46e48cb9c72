// The global tween entry points on the running world (World::Current()): generic tweens through
// a getter and a setter, sequences, the filtered controls by id or target, and delayed calls.
// Without a running world the creators log a "[tween]" error and return an empty handle, and the
// controls affect nothing.
#pragma once

#include <functional>
#include <string_view>
#include <type_traits>

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace tickle {

class Object;

namespace detail {
template <class T>
Tween MakeTo(std::function<T()> getter, std::function<void(const T&)> setter, const T& endValue,
             float duration);
extern template Tween MakeTo<float>(std::function<float()>, std::function<void(const float&)>,
                                    const float&, float);
extern template Tween MakeTo<Vector2>(std::function<Vector2()>, std::function<void(const Vector2&)>,
                                      const Vector2&, float);
extern template Tween MakeTo<Vector3>(std::function<Vector3()>, std::function<void(const Vector3&)>,
                                      const Vector3&, float);
extern template Tween MakeTo<Color>(std::function<Color()>, std::function<void(const Color&)>,
                                    const Color&, float);
}  // namespace detail

namespace DOTween {

/// Tweens any float, Vector2, Vector3 or Color value: `getter` is called once when the tween
/// starts (after its delay), `setter` every update. The value type is the type of `endValue`
/// (any arithmetic type counts as float). The tween has no target unless SetTarget is used.
template <class Getter, class Setter, class T>
Tween To(Getter&& getter, Setter&& setter, const T& endValue, float duration) {
  using V = std::conditional_t<std::is_arithmetic_v<T>, float, T>;
  return detail::MakeTo<V>(std::function<V()>(std::forward<Getter>(getter)),
                           std::function<void(const V&)>(std::forward<Setter>(setter)), V(endValue),
                           duration);
}

/// A new empty sequence, playing (ease Linear).
tickle::Sequence Sequence();

/// Speed of every tween on top of the world's timeScale.
float timeScale();
void SetTimeScale(float scale);

// Filtered controls; each returns how many tweens it affected. A string or int selects tweens by
// that id; an object selects tweens whose target or object id it is. Tweens inside sequences
// are never matched.
int Kill(std::string_view id, bool complete = false);
int Kill(int id, bool complete = false);
int Kill(const Object* targetOrId, bool complete = false);
int KillAll(bool complete = false);
int Complete(std::string_view id);
int Complete(const Object* targetOrId);
int Play(std::string_view id);
int Play(const Object* targetOrId);
int Pause(std::string_view id);
int Pause(const Object* targetOrId);
int Restart(std::string_view id, bool includeDelay = true);
int Restart(const Object* targetOrId, bool includeDelay = true);
/// Tweens whose target is `target` and whose string id is `id`.
int Restart(const Object* target, std::string_view id, bool includeDelay = true);
/// Same as above; keeps a string literal id from converting to the includeDelay flag.
inline int Restart(const Object* target, const char* id, bool includeDelay = true) {
  return Restart(target, std::string_view(id ? id : ""), includeDelay);
}
int Rewind(std::string_view id, bool includeDelay = true);
int Rewind(const Object* targetOrId, bool includeDelay = true);
bool IsTweening(std::string_view id, bool alsoCheckIfPlaying = false);
bool IsTweening(const Object* targetOrId, bool alsoCheckIfPlaying = false);
int TotalPlayingTweens();

}  // namespace DOTween

namespace DOVirtual {

/// Calls `callback` once after `delaySeconds`. By default it runs on unscaled time (it keeps
/// going while the world's timeScale is 0); `ignoreTimeScale` false makes it game time. The
/// callback is a loop-completion callback: Complete() or Kill(true) does not call it.
Sequence DelayedCall(float delaySeconds, TweenCallback callback, bool ignoreTimeScale = true);

/// Tweens a private float from `from` to `to`, calling `onUpdate` with each value.
Tween Float(float from, float to, float duration, std::function<void(float)> onUpdate);

/// `from` + (`to` - `from`) x ease(`lifetimePercentage`) with the given ease.
float EasedValue(float from, float to, float lifetimePercentage, Ease ease);

}  // namespace DOVirtual

}  // namespace tickle
