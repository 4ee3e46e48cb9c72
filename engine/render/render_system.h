// RenderSystem: draws the world each frame through a RenderBackend — sprites and particles seen
// by the game camera, far to near, then the UI canvases on top. Headless worlds keep the null
// backend and draw nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/view/camera.h"
#include "engine/render/render_backend.h"

namespace tickle {

class Canvas;
class Component;
class GameObject;
class ParticleSystem;
class SpriteRenderer;

/// What the last DrawFrame did.
struct RenderFrameInfo {
  int worldItems = 0;  // sprites and particle systems drawn
  int culled = 0;      // sprites behind the camera or off the target
  int uiItems = 0;     // images and texts drawn
};

class RenderSystem : public WorldSystem {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  /// The backend drawn through in Render(); null goes back to the null backend. Owned.
  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& backend() { return *backend_; }
  /// The camera to draw with; null (the default) draws with Camera::main() of each frame.
  /// Held weakly: once it is destroyed the main camera is used again.
  void SetCamera(Camera* camera) { camera_ = camera; }
  /// The camera given to SetCamera (null when none, or once it is gone).
  Camera* camera() const { return camera_.get(); }
  /// The camera the next frame draws with, or null when there is none (only the UI is drawn).
  Camera* activeCamera() const;

  /// Draws the world's current state into `target`, from BeginFrame to EndFrame. Positions are
  /// mapped from the camera's pixels (Screen, or its target texture) to the target's pixels, so a
  /// target of another size shows the same picture scaled. A camera with a target texture draws
  /// only the world and the canvases it projects; overlay canvases belong to the screen.
  void DrawFrame(RenderBackend& target);
  /// Draws into the owned backend.
  void Render() override { DrawFrame(*backend_); }

  const RenderFrameInfo& lastFrame() const { return info_; }

 private:
  struct WorldItem {
    int64_t depthKey;   // camera depth, quantised so equal depths compare equal
    int order;          // sortingOrder
    uint32_t sequence;  // tree order, the last tie-break
    Component* component;
    bool particles;
  };
  struct Mapping;

  void CollectWorld(GameObject& go, const Camera& cam, int cullingMask);
  void DrawSprite(const SpriteRenderer& sr, const Camera& cam, const Mapping& map,
                  RenderBackend& target);
  void DrawParticles(const ParticleSystem& ps, const Camera& cam, const Mapping& map,
                     RenderBackend& target);
  void DrawCanvas(const Canvas& canvas, Camera* cam, const Mapping& map, RenderBackend& target);
  void DrawUiTree(const GameObject& go, float groupAlpha, Camera* cam, const Mapping& map,
                  RenderBackend& target);
  const std::string& StripRichText(const std::string& text);

  World& world_;
  std::unique_ptr<RenderBackend> backend_;
  Ref<Camera> camera_;
  RenderFrameInfo info_;
  // Scratch kept across frames so a steady frame allocates nothing.
  std::vector<WorldItem> items_;
  std::vector<std::pair<Canvas*, size_t>> canvases_;  // with their enable rank
  std::string plainText_;
};

}  // namespace tickle
