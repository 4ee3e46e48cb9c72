// UI shortcut tweens and the DOTweenAnimation builder for UI elements.
#include "engine/tween/ui_tweens.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/tween/dotween_animation.h"
#include "engine/tween/tween_core.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace tickle {

namespace {

// Guards the public shortcuts before they evaluate r->world() or g->world(), which a null target
// could not survive. The void pointer lets one check serve every component type, and what names
// the shortcut in the log line.
bool Check(const void* target, const char* what) {
  if (target) return true;
  Log::Error(std::string("[tween] ") + what + ": the target is null; no tween was made");
  return false;
}

Tween AnchorAxis(RectTransform* r, int axis, float end, float duration, const char* what) {
  if (!Check(r, what)) return {};
  return detail::MakeValueTween<float>(
      r->world(), r,
      [r, axis] { return axis == 0 ? r->anchoredPosition().x : r->anchoredPosition().y; },
      [r, axis](const float& v) {
        // Reads the whole position again on every write and replaces one component, so an X tween
        // and a Y tween can run on the same rect together. At (10, 20), axis 0 with v = 15 writes
        // (15, 20).
        Vector2 p = r->anchoredPosition();
        (axis == 0 ? p.x : p.y) = v;
        r->SetAnchoredPosition(p);
      },
      end, duration);
}

// DOTweenAnimation on UI objects: moves go by the anchored position, fades and colours go to
// the graphic first, then to the canvas group.
Tween BuildUiAnimation(DOTweenAnimation& a, GameObject& target) {
  using Type = DOTweenAnimation::AnimationType;
  switch (a.animationType) {
    case Type::Move:
    // Both kinds of move give the same tween here: anchored x and y, plus local z.
    case Type::LocalMove:
      if (auto* r = target.GetComponent<RectTransform>())
        return DOAnchorPos3D(r, a.endValueV3, a.duration);
      return {};
    case Type::Fade:
      // A graphic wins outright: the group is tried only when the object has no graphic, so one
      // animation never fades both.
      if (auto* g = target.GetComponent<Graphic>()) return DOFade(g, a.endValueFloat, a.duration);
      if (auto* cg = target.GetComponent<CanvasGroup>())
        return DOFade(cg, a.endValueFloat, a.duration);
      return {};
    // A canvas group has an alpha but no colour, so there is no second choice here.
    case Type::Color:
      if (auto* g = target.GetComponent<Graphic>()) return DOColor(g, a.endValueColor, a.duration);
      return {};
    default:
      return {};
  }
}

// The bool exists only so that its initializer runs during static initialization and registers the
// builder. If the linker drops this object file from a static library, the registration never
// happens.
[[maybe_unused]] const bool kBuilderAdded = [] {
  DOTweenAnimation::AddBuilder(&BuildUiAnimation);
  return true;
}();

}  // namespace

// SetAlpha clamps to 0..1, so a value that overshoots to 1.2 is stored as 1.
Tween DOFade(CanvasGroup* g, float endAlpha, float duration) {
  if (!Check(g, "DOFade")) return {};
  return detail::MakeValueTween<float>(
      g->world(), g, [g] { return g->alpha(); }, [g](const float& a) { g->SetAlpha(a); }, endAlpha,
      duration);
}

Tween DOFade(Graphic* g, float endAlpha, float duration) {
  if (!Check(g, "DOFade")) return {};
  return detail::MakeValueTween<float>(
      g->world(), g, [g] { return g->alpha(); }, [g](const float& a) { g->SetAlpha(a); }, endAlpha,
      duration);
}

// The tweened value is the whole colour, alpha included, so it competes with a DOFade on the same
// graphic.
Tween DOColor(Graphic* g, const Color& end, float duration) {
  if (!Check(g, "DOColor")) return {};
  return detail::MakeValueTween<Color>(
      g->world(), g, [g] { return g->color(); }, [g](const Color& c) { g->SetColor(c); }, end,
      duration);
}

Tween DOAnchorPos(RectTransform* r, Vector2 end, float duration) {
  if (!Check(r, "DOAnchorPos")) return {};
  return detail::MakeValueTween<Vector2>(
      r->world(), r, [r] { return r->anchoredPosition(); },
      [r](const Vector2& v) { r->SetAnchoredPosition(v); }, end, duration);
}

Tween DOAnchorPosX(RectTransform* r, float end, float d) {
  return AnchorAxis(r, 0, end, d, "DOAnchorPosX");
}
Tween DOAnchorPosY(RectTransform* r, float end, float d) {
  return AnchorAxis(r, 1, end, d, "DOAnchorPosY");
}

Tween DOAnchorPos3D(RectTransform* r, const Vector3& end, float duration) {
  if (!Check(r, "DOAnchorPos3D")) return {};
  return detail::MakeValueTween<Vector3>(
      r->world(), r,
      [r] {
        const Vector2 a = r->anchoredPosition();
        return Vector3{a.x, a.y, r->transform()->localPosition().z};
      },
      [r](const Vector3& v) {
        // Depth goes through the transform and x and y through the anchored position. Local z is
        // written only when it changes, so a flat move skips SetLocalPosition; the anchored write
        // comes last and settles x and y.
        Transform* t = r->transform();
        Vector3 local = t->localPosition();
        if (local.z != v.z) {
          local.z = v.z;
          t->SetLocalPosition(local);
        }
        r->SetAnchoredPosition(Vector2{v.x, v.y});
      },
      end, duration);
}

}  // namespace tickle
