// How nested canvas groups combine: walking up from an object until a group ignores its parents.
#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"

namespace tickle {

namespace {
// Calls fn(group) for each enabled group that affects `go`, nearest first (one group per
// object); stops when fn returns false or a group ignores its parents.
template <class Fn>
void ForEachGroup(const GameObject& go, Fn fn) {
  for (const GameObject* g = &go; g; g = g->parent()) {
    CanvasGroup* group = g->GetComponent<CanvasGroup>();
    if (!group || !group->enabled()) continue;
    if (!fn(*group) || group->ignoreParentGroups()) return;
  }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& go) {
  float alpha = 1.0f;
  ForEachGroup(go, [&](const CanvasGroup& g) {
    alpha *= g.alpha();
    return true;
  });
  return alpha;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& go) {
  bool result = true;
  ForEachGroup(go, [&](const CanvasGroup& g) {
    result = g.interactable();
    return result;
  });
  return result;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& go) {
  bool result = true;
  ForEachGroup(go, [&](const CanvasGroup& g) {
    result = g.blocksRaycasts();
    return result;
  });
  return result;
}

}  // namespace tickle
