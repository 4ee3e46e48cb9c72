/*
 * Registers the goal marker, two data-only components and the TargetType names with the engine,
 * and adds no behaviour of its own.
 */
#include "game/objects/target.h"

#include "engine/io/registry.h"
#include "game/objects/show_hide.h"

namespace tickle {

TICKLE_COMPONENT(Target) {}
TICKLE_ENUM(TargetType, {{"None", TargetType::None}, {"Win", TargetType::Win}, {"Lose", TargetType::Lose}});
TICKLE_COMPONENT(Key) { r.Field("isClaim", &Key::isClaim); }
TICKLE_COMPONENT(CheckCollider) { r.Field("showHideLose", &CheckCollider::showHideLose); }

}  // namespace tickle
