// One frame of drawing: collecting what the camera sees, ordering it, and handing quads and texts
// to the backend; the UI canvases follow in their own order.
#include "engine/render/render_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/view/camera.h"
#include "engine/render/particle_system.h"
#include "engine/view/render_texture.h"
#include "engine/view/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tickle {

// From Screen pixels (what cameras and canvases produce) to the target's pixels.
struct RenderSystem::Mapping {
  // Target pixels per source pixel on each axis. The two can differ, so a target of another shape
  // stretches the picture.
  float sx = 1, sy = 1;
  float width = 0, height = 0;  // target size
  // Drops z, so callers that project through a camera compare s.z with the near plane themselves.
  Vector2 operator()(const Vector3& p) const { return {p.x * sx, p.y * sy}; }
};

namespace {

// Depths closer than this (world units) count as equal, so objects on one plane are ordered by
// sortingOrder alone; quantising keeps the ordering transitive.
constexpr float kDepthQuantum = 1.0f / 1024.0f;

// Tests the bounding box of the corners, so a rotated quad may be kept although only its box
// reaches the target. A box that just touches an edge also counts as on the target.
bool OffTarget(const Vector2 (&c)[4], float width, float height) {
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, c[i].x);
    maxX = std::max(maxX, c[i].x);
    minY = std::min(minY, c[i].y);
    maxY = std::max(maxY, c[i].y);
  }
  return maxX < 0 || maxY < 0 || minX > width || minY > height;
}

// Relies on TextAnchor counting row by row from the top left, three to a row, and on the order of
// the two align enums. Anchor 5 gives 5 % 3 = 2, Right, and 5 / 3 = 1, Middle. Reordering any of
// the three enums breaks this.
void AlignmentOf(TextAnchor anchor, TextAlign& h, TextVerticalAlign& v) {
  int i = int(anchor);
  h = TextAlign(i % 3);
  v = TextVerticalAlign(i / 3);
}

// World pixels per world unit at depth `z` in front of the camera, vertically.
float PixelsPerUnit(const Camera& cam, float z) {
  // Half the height of the view at depth `z`, in world units. Dividing by 360 both halves the
  // field of view and turns degrees into radians. An orthographic size of 5 on a viewport 1000
  // pixels high gives 1000 / 10 = 100 pixels per unit.
  float half = cam.orthographic() ? cam.orthographicSize()
                                  : z * std::tan(cam.fieldOfView() * Mathf::PI / 360.0f);
  // A view height near zero yields 0 instead of a division by almost nothing; a particle then
  // shrinks to a point.
  return half > 1e-6f ? cam.pixelRect().height / (2 * half) : 0;
}

}  // namespace

// backend_ is set from the start and SetBackend swaps null for a null backend, so backend() and
// Render() dereference it without a check.
RenderSystem::RenderSystem(World& world)
    : world_(world), backend_(std::make_unique<NullRenderBackend>()) {}

RenderSystem::~RenderSystem() = default;

// The previous backend is destroyed here, so references obtained from backend() before the call
// must not be used afterwards.
void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

Camera* RenderSystem::activeCamera() const {
  // A camera that was set but is inactive gives null instead of falling back to the main camera,
  // so the frame shows no world.
  if (Camera* c = camera_.get()) return c->isActiveAndEnabled() ? c : nullptr;
  for (Camera* c : Camera::allCameras()) {
    // The camera must belong to this world, which keeps several worlds in one process from drawing
    // through each other's cameras.
    if (&c->world() == &world_ && c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

void RenderSystem::DrawFrame(RenderBackend& target) {
  info_ = {};
  Camera* cam = activeCamera();
  // A camera with a target texture draws into it: its pixels are the texture's, and overlay
  // canvases (which belong to the screen) are left out.
  RenderTexture* texture = cam ? cam->targetTexture() : nullptr;
  // Screen may report zero before it has a size; the floor of 1 keeps the scale below from
  // dividing by zero.
  const float sourceWidth = float(texture ? texture->width() : std::max(1, Screen::width()));
  const float sourceHeight = float(texture ? texture->height() : std::max(1, Screen::height()));
  Mapping map;
  map.width = float(target.width());
  map.height = float(target.height());
  // With a source 1920 wide and a target 960 wide, sx is 0.5, and a point at x = 200 lands at 100.
  map.sx = map.width / sourceWidth;
  map.sy = map.height / sourceHeight;

  // Comes before the clip is set, so the whole target is cleared even when the camera covers only
  // part of it.
  target.BeginFrame(cam ? cam->backgroundColor() : Color::Black());

  if (cam) {
    Rect pr = cam->pixelRect();
    Rect clip{pr.x * map.sx, pr.y * map.sy, pr.width * map.sx, pr.height * map.sy};
    target.SetClip(&clip);
    items_.clear();
    for (auto& root : world_.roots()) CollectWorld(*root, *cam, cam->cullingMask());
    // The sequence makes the order total, so a plain sort (which needs no buffer) is stable here.
    std::sort(items_.begin(), items_.end(), [](const WorldItem& a, const WorldItem& b) {
      // Depth outranks sortingOrder: a nearer item covers a farther one whatever their orders.
      // Items are painted back to front, so blending sees what lies behind.
      if (a.depthKey != b.depthKey) return a.depthKey > b.depthKey;  // far first
      if (a.order != b.order) return a.order < b.order;
      return a.sequence < b.sequence;
    });
    for (const WorldItem& item : items_) {
      // CollectWorld sets this flag from the component's real type, which is what makes the static
      // casts below valid.
      if (item.particles)
        DrawParticles(*static_cast<const ParticleSystem*>(item.component), *cam, map, target);
      else
        DrawSprite(*static_cast<const SpriteRenderer*>(item.component), *cam, map, target);
    }
    // Lifted before the canvases, which would otherwise be cut to the camera's viewport.
    target.SetClip(nullptr);
  }

  // Root canvases of this world: world-space ones first (they live among the world's objects),
  // then the screen canvases by sortingOrder; enable order breaks ties.
  canvases_.clear();
  for (Canvas* c : Canvas::activeCanvases()) {
    // Nested canvases are skipped because the tree walk of their root canvas already draws them.
    if (&c->world() != &world_ || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    // An overlay canvas has no projector; the others use their own camera, or the frame's camera
    // when they have none.
    Camera* projector = c->isOverlay() ? nullptr : (c->worldCamera() ? c->worldCamera() : cam);
    // When drawing into a texture, only canvases projected by this very camera stay; an overlay's
    // null projector never equals it. Otherwise, canvases whose projector draws into a texture are
    // left out, as they belong to that texture's picture.
    if (texture ? projector != cam : (projector && projector->targetTexture())) continue;
    // The size before the push is the canvas's rank, which makes the sort below a total order.
    canvases_.push_back({c, canvases_.size()});
  }
  std::sort(canvases_.begin(), canvases_.end(), [](const auto& a, const auto& b) {
    bool aw = a.first->renderMode() == RenderMode::WorldSpace;
    bool bw = b.first->renderMode() == RenderMode::WorldSpace;
    if (aw != bw) return aw;
    int ao = a.first->sortingOrder(), bo = b.first->sortingOrder();
    return ao != bo ? ao < bo : a.second < b.second;
  });
  for (auto& [canvas, rank] : canvases_) DrawCanvas(*canvas, cam, map, target);

  target.EndFrame();
}

// Walks the tree parent first. An inactive object ends the walk for its whole subtree, whereas a
// layer outside the mask hides only the object itself and its children are still tested.
void RenderSystem::CollectWorld(GameObject& go, const Camera& cam, int cullingMask) {
  if (!go.activeInHierarchy()) return;
  // Layer 5 is visible when bit 5 of the mask (value 32) is set; the & 31 keeps the shift within
  // the width of an int.
  if ((cullingMask >> (go.layer() & 31)) & 1) {
    for (auto& c : go.components()) {
      if (!c->enabled()) continue;
      // The number of items so far serves as the sequence, so it rises in tree order.
      WorldItem item{0, 0, uint32_t(items_.size()), c.get(), false};
      if (auto* sr = dynamic_cast<SpriteRenderer*>(c.get())) {
        if (!sr->visible() || sr->sprite.empty() || sr->color().a <= 0) continue;
        item.order = sr->sortingOrder;
      } else if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) {
        if (ps->particleCount() == 0) continue;
        item.order = ps->sortingOrder;
        item.particles = true;
      } else {
        continue;
      }
      // Depth is taken at the object's origin, so a sprite or a whole particle system sorts as one
      // unit, even when it is tilted or spread out.
      float depth = cam.WorldToScreenPoint(go.transform()->position()).z;
      // Depths 10.0 and 10.0003 both round to 10240 and so tie, leaving the choice to
      // sortingOrder.
      item.depthKey = std::llround(double(depth) / kDepthQuantum);
      items_.push_back(item);
    }
  }
  for (auto& child : go.children()) CollectWorld(*child, cam, cullingMask);
}

void RenderSystem::DrawSprite(const SpriteRenderer& sr, const Camera& cam, const Mapping& map,
                              RenderBackend& target) {
  const Matrix4x4& m = sr.transform()->localToWorldMatrix();
  const float hx = sr.size.x * 0.5f, hy = sr.size.y * 0.5f;
  // Same corner order as QuadDraw: bottom-left, top-left, top-right, bottom-right. The size is in
  // local units, so the transform's scale and rotation apply to it.
  const Vector3 local[4] = {{-hx, -hy, 0}, {-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0}};
  QuadDraw quad;
  for (int i = 0; i < 4; ++i) {
    Vector3 s = cam.WorldToScreenPoint(m.MultiplyPoint(local[i]));
    // A corner at or behind the near plane would fold the quad inside out: skip the sprite.
    if (s.z < cam.nearClipPlane()) {
      ++info_.culled;
      return;
    }
    quad.corners[i] = map(s);
  }
  if (OffTarget(quad.corners, map.width, map.height)) {
    ++info_.culled;
    return;
  }
  // Mirroring swaps the texture coordinates and leaves the corners alone, so the sprite keeps its
  // place on screen.
  if (sr.flipX) std::swap(quad.uvMin.x, quad.uvMax.x);
  if (sr.flipY) std::swap(quad.uvMin.y, quad.uvMax.y);
  quad.color = sr.color();
  target.DrawSprite(sr.sprite, quad);
  ++info_.worldItems;
}

// Draws each particle as an upright square facing the camera. The transform moves local particles
// but does not scale their size.
void RenderSystem::DrawParticles(const ParticleSystem& ps, const Camera& cam, const Mapping& map,
                                 RenderBackend& target) {
  const bool local = ps.simulationSpace == ParticleSimulationSpace::Local;
  const Matrix4x4& m = ps.transform()->localToWorldMatrix();
  for (const Particle& p : ps.particles()) {
    if (p.color.a <= 0 || p.size <= 0) continue;
    Vector3 s = cam.WorldToScreenPoint(local ? m.MultiplyPoint(p.position) : p.position);
    if (s.z < cam.nearClipPlane()) continue;
    // p.size is the full edge in world units. The result is in source pixels, hence the scaling by
    // sx and sy below.
    float half = 0.5f * p.size * PixelsPerUnit(cam, s.z);
    Vector2 c = map(s);
    float hx = half * map.sx, hy = half * map.sy;
    QuadDraw quad;
    quad.corners[0] = {c.x - hx, c.y - hy};
    quad.corners[1] = {c.x - hx, c.y + hy};
    quad.corners[2] = {c.x + hx, c.y + hy};
    quad.corners[3] = {c.x + hx, c.y - hy};
    if (OffTarget(quad.corners, map.width, map.height)) continue;
    quad.color = p.color;
    if (ps.sprite.empty())
      target.DrawQuad(quad);
    else
      target.DrawSprite(ps.sprite, quad);
  }
  // Counts the system once, however many of its particles were drawn.
  ++info_.worldItems;
}

void RenderSystem::DrawCanvas(const Canvas& canvas, Camera* cam, const Mapping& map,
                              RenderBackend& target) {
  // Overlay canvases are laid out in screen pixels already; the others are projected.
  Camera* projector = nullptr;
  if (!canvas.isOverlay()) {
    projector = canvas.worldCamera() ? canvas.worldCamera() : cam;
    if (!projector) return;
  }
  DrawUiTree(*canvas.gameObject(), 1.0f, projector, map, target);
}

// Draws parents before children, so children appear on top. A null `cam` means the corners are
// already screen pixels. groupAlpha is passed by value, so a group affects its own subtree and not
// its siblings.
void RenderSystem::DrawUiTree(const GameObject& go, float groupAlpha, Camera* cam,
                              const Mapping& map, RenderBackend& target) {
  if (!go.activeInHierarchy()) return;
  // Nested groups multiply: 0.5 inside 0.5 gives 0.25. A group that ignores its parents starts
  // again from its own alpha.
  if (CanvasGroup* group = go.GetComponent<CanvasGroup>(); group && group->enabled())
    groupAlpha = group->alpha() * (group->ignoreParentGroups() ? 1.0f : groupAlpha);

  for (auto& c : go.components()) {
    auto* graphic = dynamic_cast<const Graphic*>(c.get());
    if (!graphic || !graphic->enabled()) continue;
    const RectTransform* rt = graphic->rectTransform();
    if (!rt) continue;
    Color color = graphic->color() * graphic->tint();
    color.a *= groupAlpha;
    if (color.a <= 0) continue;

    Vector3 world[4];
    rt->GetWorldCorners(world);
    QuadDraw quad;
    quad.color = color;
    bool behind = false;
    for (int i = 0; i < 4; ++i) {
      Vector3 s = cam ? cam->WorldToScreenPoint(world[i]) : world[i];
      // One corner in front of the near plane's limit is enough to drop the graphic, since the
      // projected quad would be distorted. Its children are still visited.
      behind = behind || (cam && s.z < cam->nearClipPlane());
      quad.corners[i] = map(s);
    }
    if (behind || OffTarget(quad.corners, map.width, map.height)) continue;

    if (auto* image = dynamic_cast<const Image*>(graphic)) {
      const std::string& sprite = image->activeSprite();
      if (image->preserveAspect() && !sprite.empty()) {
        Vector2 size;
        if (target.SpriteSize(sprite, size) && size.x > 0 && size.y > 0) {
          // Shrink the quad about its centre to the picture's aspect.
          Vector2 c0 = quad.corners[0], right = quad.corners[3] - c0, up = quad.corners[1] - c0;
          float w = right.Magnitude(), h = up.Magnitude();
          if (w > 0 && h > 0) {
            float aspect = size.x / size.y;
            // At most one factor falls below 1. A 200 by 100 quad with a square picture gets fx =
            // 100 * 1 / 200 = 0.5 and fy = 1, so it becomes 100 by 100. Working along the edge
            // vectors keeps rotated quads rotated.
            float fx = std::min(1.0f, h * aspect / w), fy = std::min(1.0f, w / aspect / h);
            Vector2 centre = c0 + (right + up) * 0.5f;
            right = right * fx;
            up = up * fy;
            Vector2 bl = centre - (right + up) * 0.5f;
            quad.corners[0] = bl;
            quad.corners[1] = bl + up;
            quad.corners[2] = bl + up + right;
            quad.corners[3] = bl + right;
          }
        }
      }
      // Runs after the aspect fit, so the fraction applies to the fitted picture and not to the
      // full rectangle.
      if (image->type() == Image::Type::Filled) {
        // Filled images show the left part of the picture, fillAmount of its width.
        float f = image->fillAmount();
        if (f <= 0) continue;
        // The right edge and uvMax.x shrink by the same fraction, so the picture is cropped, not
        // squeezed: 0.25 of a 200 pixel quad shows its first quarter in 50 pixels.
        quad.corners[2] = quad.corners[1] + (quad.corners[2] - quad.corners[1]) * f;
        quad.corners[3] = quad.corners[0] + (quad.corners[3] - quad.corners[0]) * f;
        quad.uvMax.x = f;
      }
      if (sprite.empty())
        target.DrawQuad(quad);
      else
        target.DrawSprite(sprite, quad);
      ++info_.uiItems;
    } else if (auto* raw = dynamic_cast<const RawImage*>(graphic)) {
      const RenderTexture* texture = raw->texture.get();
      if (!texture || texture->version() == 0) continue;
      target.DrawTexture(*texture, quad);
      ++info_.uiItems;
    } else if (auto* text = dynamic_cast<const Text*>(graphic)) {
      const std::string& str = text->supportRichText() ? StripRichText(text->text()) : text->text();
      if (str.empty()) continue;
      // TextDraw takes an upright box, so a rotated or tilted text is laid out in the bounds of
      // its projected corners.
      float minX = quad.corners[0].x, maxX = minX, minY = quad.corners[0].y, maxY = minY;
      for (const Vector2& p : quad.corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
      Rect local = rt->rect();
      // Scales the font with its rectangle: 50 units high covering 100 pixels gives 2, so font
      // size 14 is drawn at 28. Width stands in when the height is zero, and 1 when both are.
      float pixelsPerUnit = local.height > 0  ? (maxY - minY) / local.height
                            : local.width > 0 ? (maxX - minX) / local.width
                                              : 1.0f;
      TextDraw draw;
      // A view, not a copy. After stripping it points into plainText_, which the next stripped
      // text overwrites, so a backend must not keep it past DrawText.
      draw.text = str;
      draw.font = text->font();
      draw.bold =
          text->fontStyle() == FontStyle::Bold || text->fontStyle() == FontStyle::BoldAndItalic;
      draw.pixelSize = std::max(1, int(std::lround(text->fontSize() * pixelsPerUnit)));
      draw.box = {minX, minY, maxX - minX, maxY - minY};
      AlignmentOf(text->alignment(), draw.align, draw.verticalAlign);
      draw.color = color;
      target.DrawText(draw);
      ++info_.uiItems;
    }
  }
  for (auto& child : go.children()) DrawUiTree(*child, groupAlpha, cam, map, target);
}

// Drops markup tags (<b>, </color>, <size=40>, ...) and keeps the words; the scratch string keeps
// its capacity, so steady texts cost no allocation.
const std::string& RenderSystem::StripRichText(const std::string& text) {
  // Text without '<' is returned as it is, without copying.
  if (text.find('<') == std::string::npos) return text;
  plainText_.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      size_t close = text.find('>', i);
      // With no closing '>' the tag is empty and matches nothing, so the '<' stays in the text.
      std::string_view tag(text.data() + i + 1, close == std::string::npos ? 0 : close - i - 1);
      if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
      // Cuts off the value, so "size=40" is compared as "size"; the slash of a closing tag is
      // already gone.
      tag = tag.substr(0, tag.find('='));
      bool known = tag == "b" || tag == "i" || tag == "color" || tag == "size" ||
                   tag == "material" || tag == "quad";
      if (close != std::string::npos && known) {
        // Jumps to the '>', which the loop's increment then steps over.
        i = close;
        continue;
      }
    }
    // For an unknown tag only the '<' is copied and scanning resumes at the next character, so
    // "<<b>" keeps the first '<' and still drops the tag.
    plainText_.push_back(text[i]);
  }
  return plainText_;
}

}  // namespace tickle
