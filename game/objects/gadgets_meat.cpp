// Meat: the bait's idle bobbing.
#include "game/objects/gadgets_meat.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/tween/shortcuts.h"

namespace tickle {

// Moves an object endlessly up and down with one looping tween, which Start creates and OnDestroy
// kills.
TICKLE_COMPONENT(Meat) {
  r.Field("_ignoreIdleAnim", &Meat::_ignoreIdleAnim);
}

void Meat::Start() {
  if (_ignoreIdleAnim) return;
  Vector3 p = transform()->localPosition();
  p.y += 0.1f;
  // The random delay keeps several baits from bobbing in step; one full cycle takes 0.8 s.
  bob_ = DOLocalMove(transform(), p, 0.4f)
             .SetEase(Ease::Linear)
             .SetLoops(-1, LoopType::Yoyo)
             .SetDelay(world().random().Range(0.0f, 0.5f));
}

void Meat::OnDestroy() {
  bob_.Kill();
}

}  // namespace tickle
