// Hit testing of UI graphics against a screen point, canvas by canvas from the top.
#include "engine/ui/ui_raycaster.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"

namespace tickle {

namespace {
struct CanvasEntry {
  Canvas* canvas;
  std::vector<int> treePath;  // sibling indices from the world's roots down to the canvas
};

void TreePath(const GameObject& go, std::vector<int>& path) {
  path.clear();
  for (const GameObject* g = &go; g; g = g->parent())
    path.push_back(g->transform()->GetSiblingIndex());
  std::reverse(path.begin(), path.end());
}

// What hit tests need from frame to frame, kept per world so that a press allocates nothing once
// the lists have grown to the scene's size.
class RaycastScratch : public WorldSystem {
 public:
  explicit RaycastScratch(World&) {}
  std::vector<CanvasEntry> canvases;  // entries past `count` keep their path buffers for reuse
  size_t count = 0;
  std::vector<UiHit> hits;
  std::vector<Graphic*> graphics;
};

// Root canvases of `world`, topmost first, in scratch.canvases[0 .. count).
void SortRootCanvases(World& world, RaycastScratch& scratch) {
  auto& out = scratch.canvases;
  size_t n = 0;
  for (Canvas* c : Canvas::activeCanvases()) {
    if (&c->world() != &world || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    if (n == out.size()) out.emplace_back();
    out[n].canvas = c;
    TreePath(*c->gameObject(), out[n].treePath);
    ++n;
  }
  scratch.count = n;
  std::sort(out.begin(), out.begin() + ptrdiff_t(n), [](const CanvasEntry& a, const CanvasEntry& b) {
    bool ao = a.canvas->isOverlay(), bo = b.canvas->isOverlay();
    if (ao != bo) return ao;
    if (a.canvas->sortingOrder() != b.canvas->sortingOrder())
      return a.canvas->sortingOrder() > b.canvas->sortingOrder();
    return a.treePath > b.treePath;
  });
}

// One pass over a canvas subtree, top-down, so each object's rectangle, canvas-group state and
// click handler come from its parent's instead of a walk up the tree per graphic.
struct Walk {
  Ray ray;
  Vector2 point;
  Canvas* canvas;
  std::vector<UiHit>* out;
  std::vector<Graphic*>& graphics;  // scratch, reused per object

  // Appends the graphics under the point, bottom-most first (tree order).
  void Visit(const GameObject& go, Vector2 parentSize, bool blocks, Button* button) {
    if (!go.activeInHierarchy()) return;
    // One pass over the components: casts are the cost of a hit test, so each component is cast
    // until its kind is known, the common kinds first.
    RectTransform* rt = nullptr;
    CanvasGroup* group = nullptr;
    graphics.clear();
    for (const auto& c : go.components()) {
      Component* comp = c.get();
      if (!rt && (rt = dynamic_cast<RectTransform*>(comp))) continue;
      if (auto* g = dynamic_cast<Graphic*>(comp)) {
        graphics.push_back(g);
      } else if (auto* b = dynamic_cast<Button*>(comp)) {
        button = b;
      } else if (!group) {
        group = dynamic_cast<CanvasGroup*>(comp);
      }
    }
    if (group && group->enabled())
      blocks =
          group->ignoreParentGroups() ? group->blocksRaycasts() : blocks && group->blocksRaycasts();
    Rect rect = rt ? rt->RectForParentSize(parentSize) : Rect{};
    if (rt && blocks) {
      bool tested = false, inside = false;
      for (Graphic* g : graphics) {
        if (!g->enabled() || !g->raycastTarget()) continue;
        if (!tested) {
          inside = Contains(go, rect);
          tested = true;
        }
        if (inside) out->push_back({g, button, canvas});
      }
    }
    Vector2 size{rect.width, rect.height};
    for (const auto& child : go.children()) Visit(*child, size, blocks, button);
  }

  // The ray against the object's plane (through its position, facing -z in its space). An
  // object scaled flat to nothing (a button folded away) covers no point.
  bool Contains(const GameObject& go, const Rect& rect) const {
    const Transform* t = go.transform();
    const Vector3 scale = t->lossyScale();
    if (std::fabs(scale.x) < 1e-6f || std::fabs(scale.y) < 1e-6f) return false;
    Vector3 normal = t->rotation() * Vector3::Back();
    float denom = Vector3::Dot(ray.direction, normal);
    if (std::fabs(denom) < 1e-6f) return false;
    float distance = Vector3::Dot(t->position() - ray.origin, normal) / denom;
    if (distance < 0) return false;
    Vector3 local = t->InverseTransformPoint(ray.GetPoint(distance));
    return rect.Contains({local.x, local.y});
  }
};

void CollectHits(Canvas& canvas, Vector2 point, std::vector<UiHit>& out, std::vector<Graphic*>& graphics) {
  Walk walk{RectTransformUtility::ScreenPointToRay(canvas.eventCamera(), point), point, &canvas,
            &out, graphics};
  // Buttons and groups above the canvas still count, as they do for a single graphic.
  const GameObject& root = *canvas.gameObject();
  Button* button = nullptr;
  for (const GameObject* g = root.parent(); g && !button; g = g->parent())
    button = g->GetComponent<Button>();
  bool blocks = !root.parent() || CanvasGroup::EffectiveBlocksRaycasts(*root.parent());
  walk.Visit(root, {}, blocks, button);
}
}  // namespace

std::vector<UiHit> UiRaycaster::RaycastAll(World& world, Vector2 screenPoint) {
  RaycastScratch& scratch = *world.System<RaycastScratch>();
  SortRootCanvases(world, scratch);
  std::vector<UiHit> all;
  for (size_t i = 0; i < scratch.count; ++i) {
    scratch.hits.clear();
    CollectHits(*scratch.canvases[i].canvas, screenPoint, scratch.hits, scratch.graphics);
    all.insert(all.end(), scratch.hits.rbegin(), scratch.hits.rend());
  }
  return all;
}

UiHit UiRaycaster::HitTest(World& world, Vector2 screenPoint) {
  RaycastScratch& scratch = *world.System<RaycastScratch>();
  SortRootCanvases(world, scratch);
  scratch.hits.clear();
  for (size_t i = 0; i < scratch.count; ++i) {
    CollectHits(*scratch.canvases[i].canvas, screenPoint, scratch.hits, scratch.graphics);
    if (!scratch.hits.empty()) return scratch.hits.back();
  }
  return {};
}

UiHit UiRaycaster::HitTest(Vector2 screenPoint) {
  World* world = World::Current();
  return world ? HitTest(*world, screenPoint) : UiHit{};
}

namespace {
// The button held down between PointerDown and PointerUp, per world.
class PressedButton : public WorldSystem {
 public:
  explicit PressedButton(World&) {}
  Ref<Button> button;
};
}  // namespace

UiHit UiRaycaster::PointerDown(World& world, Vector2 screenPoint) {
  UiHit hit = HitTest(world, screenPoint);
  PressedButton* state = world.System<PressedButton>();
  state->button = (hit.button && hit.button->Press()) ? hit.button : nullptr;
  return hit;
}

bool UiRaycaster::PointerUp(World& world, Vector2 screenPoint) {
  PressedButton* state = world.GetSystem<PressedButton>();
  Button* pressed = state ? state->button.get() : nullptr;
  if (!pressed) return false;
  state->button.Reset();
  return pressed->Release(HitTest(world, screenPoint).button == pressed);
}

Button* UiRaycaster::PressedButtonOf(World& world) {
  PressedButton* state = world.GetSystem<PressedButton>();
  return state ? state->button.get() : nullptr;
}

void UiRaycaster::CancelPress(World& world) {
  PressedButton* state = world.GetSystem<PressedButton>();
  if (!state) return;
  if (Button* b = state->button.get()) b->CancelPress();
  state->button.Reset();
}

UiHit UiRaycaster::Tap(World& world, Vector2 screenPoint) {
  UiHit hit = HitTest(world, screenPoint);
  if (hit.button && hit.button->Press()) hit.button->Release(true);
  return hit;
}

Vector2 UiRaycaster::ScreenPointOf(const RectTransform& rect) {
  Rect r = rect.rect();
  Vector3 centre = rect.gameObject()->transform()->TransformPoint(
      {r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
  Canvas* canvas = rect.gameObject()->GetComponentInParent<Canvas>();
  Camera* cam = canvas ? canvas->rootCanvas()->eventCamera() : nullptr;
  return RectTransformUtility::WorldToScreenPoint(cam, centre);
}

}  // namespace tickle
