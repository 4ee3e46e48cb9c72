// Animation and render components built from templates: every registered field lands, assets
// load through the shared resources, and a bad asset path names the field.
#include "engine/io/registry.h"

#include <gtest/gtest.h>

#include "engine/anim/animation_assets.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "engine/io/template.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"

namespace tickle {
namespace {

// Compiles JSON templates carrying animation and render components, instantiates them and reads
// the component fields back. The fixture's Compile places a component list into a fixed prefab
// with two named children and yields null when a field cannot be resolved. SetUp points the
// resource root at the test fixtures and empties both asset caches, so assets loaded by an earlier
// test are not reused. The last test needs no fixture, because it asks the component registry
// directly.
class AnimRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::SetRoot(std::string(TICKLE_SOURCE_DIR) + "/tests/engine/anim/fixtures");
    Resources::UnloadAll();
    AnimationAssets::UnloadAll();
    world.SetFixedClock(true);
  }
  std::shared_ptr<const Template> Compile(const std::string& components) {
    return Template::Compile(R"({ "format_version": 1, "root": { "name": "Ogre", "components": )" +
                                 components +
                                 R"(, "children": [ { "name": "Body" }, { "name": "Head" } ] } })",
                             "Prefabs/Ogre", "Prefabs/Ogre.json");
  }
  World world;
};

TEST_F(AnimRegistry, TemplatesSetEveryFieldOfTheAnimationAndRenderComponents) {
  // The fields cover the accepted spellings side by side: enums by name, a colour as a list or as
  // hex digits, a range as a pair or a single number, and a nested object for the skeleton.
  auto t = Compile(R"([
    { "type": "Animator", "fields": { "runtimeAnimatorController": "Animations/Test/Charactor",
                                      "speed": 0.5, "updateMode": "UnscaledTime" } },
    { "type": "SpriteRenderer", "fields": { "sprite": "Sprites/ogre_body", "color": [1, 0, 0, 0.5],
                                            "flipX": true, "sortingOrder": 3, "size": [2, 1] } },
    { "type": "SkeletonAnimation", "fields": { "skeletonDataAsset": "Animations/Test/Lion",
                                               "AnimationName": "idle", "loop": true,
                                               "timeScale": 2, "skeleton": { "color": "#FF000080" } } },
    { "type": "ParticleSystem", "fields": { "startLifetime": [1, 2], "startSize": 0.3,
                                            "bursts": [ { "time": 0.5, "count": 4 } ],
                                            "shape": "Sphere", "playOnAwake": false } } ])");
  ASSERT_TRUE(t);
  GameObject* ogre = t->Instantiate(world);
  auto* animator = ogre->GetComponent<Animator>();
  // The path in the template has already become a loaded controller; the assertion stops the test
  // before a null one is used.
  ASSERT_TRUE(animator->runtimeAnimatorController());
  EXPECT_EQ(animator->runtimeAnimatorController()->animationClips().size(), 3u);
  EXPECT_FLOAT_EQ(animator->speed, 0.5f);
  EXPECT_EQ(animator->updateMode, AnimatorUpdateMode::UnscaledTime);
  // The animator's state is queried after one world frame, so the controller has been stepped into
  // its first state.
  world.Frame();
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));

  auto* sprite = ogre->GetComponent<SpriteRenderer>();
  EXPECT_EQ(sprite->sprite, "Sprites/ogre_body");
  // The colour is read from the material, which is where the renderer's colour is stored.
  EXPECT_EQ(sprite->material()->color(), Color(1, 0, 0, 0.5f));
  EXPECT_TRUE(sprite->flipX);
  EXPECT_EQ(sprite->sortingOrder, 3);
  EXPECT_EQ(sprite->size, Vector2(2, 1));

  auto* skeleton = ogre->GetComponent<SkeletonAnimation>();
  EXPECT_EQ(skeleton->AnimationName(), "idle");
  EXPECT_FLOAT_EQ(skeleton->timeScale, 2);
  // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.50196. The tight
  // tolerance tells this apart from a rounded 0.5.
  EXPECT_NEAR(skeleton->skeleton().color.a, 128 / 255.0f, 1e-6);

  auto* particles = ogre->GetComponent<ParticleSystem>();
  // A pair fills min and max in that order, while the single number given for startSize must reach
  // max as well.
  EXPECT_FLOAT_EQ(particles->startLifetime.min, 1);
  EXPECT_FLOAT_EQ(particles->startLifetime.max, 2);
  EXPECT_FLOAT_EQ(particles->startSize.max, 0.3f);
  // The size is asserted so that the element access below cannot run past an empty list.
  ASSERT_EQ(particles->bursts.size(), 1u);
  EXPECT_EQ(particles->bursts[0].count, 4);
  EXPECT_EQ(particles->shape, ParticleShape::Sphere);
  // A frame has already run since the object was created, so this also shows that playOnAwake was
  // set before activation could start the system.
  EXPECT_FALSE(particles->isPlaying());
}

TEST_F(AnimRegistry, ABadControllerPathIsAFieldError) {
  LogCapture log;
  // No Instantiate is involved: asset paths are resolved during compilation, so a missing
  // controller fails the whole template there.
  EXPECT_FALSE(Compile(R"([ { "type": "Animator",
                              "fields": { "runtimeAnimatorController": "Animations/Test/Missing" } } ])"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "field \"runtimeAnimatorController\""));
}

TEST(AnimRegistryCheck, RegistrationsAreConsistent) {
  // Check returns a list of problems, and comparing it with an empty list makes a failure print
  // them.
  EXPECT_EQ(ComponentRegistry::Check(), std::vector<std::string>{});
  // The lookup by name adds what the empty problem list does not prove, namely that these four
  // types are registered at all.
  for (const char* name : {"Animator", "SkeletonAnimation", "SpriteRenderer", "ParticleSystem"})
    EXPECT_TRUE(ComponentRegistry::Find(name)) << name;
}

}  // namespace
}  // namespace tickle
