// Template registration of the render data components: renderers, sprites, particle systems.
#include <nlohmann/json.hpp>

#include "engine/io/registry.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

namespace tickle {

/// A renderer's material is written as its colour: "color": [r, g, b, a] or "#RRGGBBAA".
template <>
struct FieldCodec<Material> {
  // The codec handles the whole material, yet the only thing a template can set on it is its
  // colour.
  static constexpr FieldKind kKind = FieldKind::Color;
  static std::string TypeName() { return "Color"; }
  // The JSON is read once, here; the closure then colours each material it is given. It calls
  // SetColor on the existing material instead of replacing it, so a Ref<Material> held by a tween
  // still points at the renderer's own instance.
  static Compiled<Material> Compile(const Json& j, FieldContext& c) {
    Color color;
    if (!c.ReadColor(j, color)) return {};
    // The colour is captured by value because the local is gone by the time the closure runs.
    return {[color](Material& m, const InstanceContext&) { m.SetColor(color); }, false};
  }
};

/// A per-particle value: a number, or [min, max] picked uniformly.
template <>
struct FieldCodec<MinMaxFloat> {
  static constexpr FieldKind kKind = FieldKind::Custom;
  static std::string TypeName() { return "number or [min, max]"; }
  // The JSON type picks the form: an array is read as a range, and anything else goes through
  // ReadNumber. If either read fails, the result is an empty Compiled.
  static Compiled<MinMaxFloat> Compile(const Json& j, FieldContext& c) {
    if (j.is_array()) {
      float v[2];
      // Asks for two floats and passes them on in the order written, so [0.5, 2] becomes
      // MinMaxFloat(0.5, 2).
      if (!c.ReadFloats(j, v, 2)) return {};
      return detail::Constant(MinMaxFloat(v[0], v[1]));
    }
    // A plain number is read as a double and narrowed, so 3 becomes MinMaxFloat(3.0f).
    double v;
    if (!c.ReadNumber(j, v)) return {};
    return detail::Constant(MinMaxFloat(float(v)));
  }
};

TICKLE_ABSTRACT_COMPONENT(Renderer) {
  // The member's type selects FieldCodec<Material> above, which is why the key is "color" although
  // the member is a material.
  r.Field("color", &Renderer::material_);
  r.Field("visible", &Renderer::visible_);
  r.Field("sortingOrder", &Renderer::sortingOrder);
  r.Field("sortingLayerName", &Renderer::sortingLayerName);
}

TICKLE_COMPONENT(SpriteRenderer) {
  // Brings in "color", "visible", "sortingOrder" and "sortingLayerName"; without it a sprite
  // template could not set them.
  r.Base<Renderer>();
  r.Field("sprite", &SpriteRenderer::sprite);
  r.Field("flipX", &SpriteRenderer::flipX);
  r.Field("flipY", &SpriteRenderer::flipY);
  r.Field("size", &SpriteRenderer::size);
}

TICKLE_ENUM(ParticleShape, {{"Point", ParticleShape::Point},
                            {"Sphere", ParticleShape::Sphere},
                            {"Cone", ParticleShape::Cone},
                            {"Circle", ParticleShape::Circle}});
// RenderSystem reads this choice: Local positions go through the system's transform when drawn,
// World positions are used as they are.
TICKLE_ENUM(ParticleSimulationSpace,
            {{"Local", ParticleSimulationSpace::Local}, {"World", ParticleSimulationSpace::World}});

TICKLE_STRUCT(ParticleBurst) {
  r.Field("time", &ParticleBurst::time);
  r.Field("count", &ParticleBurst::count);
  r.Field("cycles", &ParticleBurst::cycles);
  r.Field("interval", &ParticleBurst::interval);
}

// Does not build on Renderer, so it has no "color" or "visible" key and registers its own sorting
// fields. The quoted names are the template format: a member can be renamed freely, but changing a
// string breaks the templates that use it.
TICKLE_COMPONENT(ParticleSystem) {
  r.Field("duration", &ParticleSystem::duration);
  r.Field("loop", &ParticleSystem::loop);
  r.Field("startDelay", &ParticleSystem::startDelay);
  r.Field("startLifetime", &ParticleSystem::startLifetime);
  r.Field("startSpeed", &ParticleSystem::startSpeed);
  r.Field("startSize", &ParticleSystem::startSize);
  r.Field("startColor", &ParticleSystem::startColor);
  r.Field("gravityModifier", &ParticleSystem::gravityModifier);
  r.Field("simulationSpeed", &ParticleSystem::simulationSpeed);
  r.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
  r.Field("simulationSpace", &ParticleSystem::simulationSpace);
  r.Field("maxParticles", &ParticleSystem::maxParticles);
  r.Field("playOnAwake", &ParticleSystem::playOnAwake);
  r.Field("rateOverTime", &ParticleSystem::rateOverTime);
  r.Field("bursts", &ParticleSystem::bursts);
  r.Field("shape", &ParticleSystem::shape);
  r.Field("shapeRadius", &ParticleSystem::shapeRadius);
  r.Field("shapeAngle", &ParticleSystem::shapeAngle);
  r.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
  r.Field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart);
  r.Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd);
  r.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
  r.Field("sizeOverLifetimeStart", &ParticleSystem::sizeOverLifetimeStart);
  r.Field("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd);
  // When this is empty, RenderSystem draws each particle as a plain coloured quad.
  r.Field("sprite", &ParticleSystem::sprite);
  r.Field("sortingOrder", &ParticleSystem::sortingOrder);
  r.Field("sortingLayerName", &ParticleSystem::sortingLayerName);
}

}  // namespace tickle
