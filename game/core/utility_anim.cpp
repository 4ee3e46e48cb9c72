// The animation, tween and coordinate operations of Utility.
#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/view/camera.h"
#include "engine/render/material.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_raycaster.h"
#include "game/core/utility.h"

namespace tickle {

// Resets the triggers and looks up the name in one pass. The loop has no early exit, because
// triggers after the match need their reset too.
void Utility::SetTrigger(Animator* animator, const std::string& trigger) {
  if (!animator) return;
  bool known = false;
  for (const AnimatorControllerParameter& p : animator->parameters()) {
    if (p.type != AnimatorControllerParameterType::Trigger) continue;
    animator->ResetTrigger(p.name);
    known = known || p.name == trigger;
  }
  // A name that is no trigger fires nothing (and, unlike SetTrigger on an unknown name, logs
  // nothing: the reset above is the whole effect).
  if (known) animator->SetTrigger(trigger);
}

float Utility::GetAnimationDuration(Animator* animator, const std::string& animationClip) {
  if (!animator || !animator->runtimeAnimatorController()) return 0;
  // The first match wins if names repeat. The result is the clip's own length; the playback speed
  // of a state is not taken into account.
  for (const auto& clip : animator->runtimeAnimatorController()->animationClips())
    if (clip && clip->name == animationClip) return clip->length;
  return 0;
}

// A missing animation and one of zero length both give 0, so callers cannot tell them apart.
float Utility::GetAnimationDuration(SkeletonAnimation* skeletonAnim, const std::string& animationName) {
  if (!skeletonAnim || !skeletonAnim->skeletonData()) return 0;
  auto clip = skeletonAnim->skeletonData()->FindAnimation(animationName);
  return clip ? clip->length : 0;
}

float Utility::GetAnimationEventTime(SkeletonAnimation* skeletonAnimation,
                                     const std::string& animationName, const std::string& eventName) {
  if (!skeletonAnimation || !skeletonAnimation->skeletonData()) return 0;
  auto clip = skeletonAnimation->skeletonData()->FindAnimation(animationName);
  if (!clip) return 0;
  // An event at time 0 and a missing event give the same result.
  for (const AnimationEvent& e : clip->events)
    if (e.functionName == eventName) return e.time;
  return 0;
}

Vector3 Utility::WorldToCanvasPosition(Canvas* canvas, RectTransform* canvasRect, Camera* camera,
                                       const Vector3& position) {
  // Without a rectangle or a camera the input comes back unchanged, still as a world position.
  if (!canvasRect || !camera) return position;
  Vector3 screen = camera->WorldToScreenPoint(position);
  // An overlay canvas is laid out in screen pixels, so its conversion takes no camera. In the
  // other modes, and with a null canvas, the camera that made the screen point also casts it back.
  const Camera* uiCamera =
      canvas && canvas->renderMode() == RenderMode::ScreenSpaceOverlay ? nullptr : camera;
  Vector2 local;
  RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvasRect, {screen.x, screen.y},
                                                           uiCamera, &local);
  return canvasRect->transform()->TransformPoint({local.x, local.y, 0});
}

void Utility::FadeMaterial(Material* material, float targetAlpha, float duration, Callback<> callback) {
  // The callback is not called in this case, so a caller must not wait for it.
  if (!material) return;
  Tween t = DOFade(material, targetAlpha, duration);
  t.SetEase(Ease::Linear);
  if (callback) t.OnComplete([callback] { callback(); });
}

bool Utility::CheckTouchUI() {
  World* w = World::Current();
  if (!w) return false;
  Vector3 p = w->input().mousePosition();
  return bool(UiRaycaster::HitTest(*w, {p.x, p.y}));
}

void Utility::ScrollRectCenterOnItem(ScrollRect* scrollRect, RectTransform* target) {
  if (!scrollRect || !target) return;
  RectTransform* view = scrollRect->viewport();
  RectTransform* content = scrollRect->content();
  RectTransform* self = scrollRect->gameObject()->GetComponent<RectTransform>();
  if (!content || !self) return;
  if (!view) view = self;
  Transform* scrollSpace = scrollRect->transform();
  // Centre of a rectangle in world space: its local position moved by the pivot's offset from
  // the middle, through its parent.
  auto worldCentre = [](RectTransform* r) {
    // With pivot.x 0 and width 200 the middle lies 100 to the right of the local position; with a
    // pivot of 0.5 the offset is 0.
    Rect rect = r->rect();
    Vector2 pivot = r->pivot();
    Vector3 local = r->transform()->localPosition() +
                    Vector3{(0.5f - pivot.x) * rect.width, (0.5f - pivot.y) * rect.height, 0};
    Transform* parent = r->transform()->parent();
    return parent ? parent->TransformPoint(local) : local;
  };
  Vector3 item = scrollSpace->InverseTransformPoint(worldCentre(target));
  Vector3 middle = scrollSpace->InverseTransformPoint(worldCentre(view));
  Vector3 diff = middle - item;
  if (!scrollRect->horizontal()) diff.x = 0;
  if (!scrollRect->vertical()) diff.y = 0;
  Rect c = content->rect(), s = self->rect();
  Vector2 pos = scrollRect->normalizedPosition();
  // The normalized position spans the part of the content that exceeds the view. With content 1000
  // and view 400 wide, dw is 600; an item 150 right of the middle has diff.x -150, so pos.x grows
  // by 0.25. Equal sizes leave nothing to scroll, and the checks avoid a division by zero.
  float dw = c.width - s.width, dh = c.height - s.height;
  if (dw != 0) pos.x -= diff.x / dw;
  if (dh != 0) pos.y -= diff.y / dh;
  // Near an edge the item ends up off centre rather than the content leaving its range.
  if (scrollRect->movementType() != ScrollRect::MovementType::Unrestricted) {
    pos.x = std::clamp(pos.x, 0.0f, 1.0f);
    pos.y = std::clamp(pos.y, 0.0f, 1.0f);
  }
  scrollRect->SetNormalizedPosition(pos);
}

}  // namespace tickle
