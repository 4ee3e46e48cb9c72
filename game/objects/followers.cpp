// The follower behaviours. Each reads its target at activation time; none keeps state between
// activations (apart from the move tween, which a new activation replaces).
#include "game/objects/followers.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/io/registry.h"
#include "engine/tween/shortcuts.h"
#include "game/core/game_controller.h"
#include "game/level/level.h"

namespace tickle {

// Names are spelled exactly as the members are, odd spelling included; template data has to use
// the same spelling.
TICKLE_COMPONENT(FollowObj) {
  r.Field("followeObj", &FollowObj::followeObj);
}
TICKLE_COMPONENT(FollowScale) {
  r.Field("followScaleObj", &FollowScale::followScaleObj);
}
TICKLE_COMPONENT(FollowXAxis) {
  r.Field("followObj", &FollowXAxis::followObj);
}
TICKLE_COMPONENT(ObjectFollower) {
  r.Field("followeObj", &ObjectFollower::followeObj);
}
TICKLE_COMPONENT(MoveToPosOnEnable) {
  r.Field("pos", &MoveToPosOnEnable::pos);
  r.Field("time", &MoveToPosOnEnable::time);
}
TICKLE_COMPONENT(SetZIndexOnEnable) {
  r.Field("obj", &SetZIndexOnEnable::obj);
  r.Field("zIndex", &SetZIndexOnEnable::zIndex);
}
// No fields: the component finds its cell through the current level.
TICKLE_COMPONENT(SetParentCellOnEnable) {}
TICKLE_COMPONENT(BoneFollowerFBXSkeleton) {
  r.Field("followBone", &BoneFollowerFBXSkeleton::followBone);
}

namespace {

// Facing is the sign of the scale; a scale of exactly 0 faces right.
float Sign(float v) {
  return v >= 0 ? 1.0f : -1.0f;
}

// Keeps the size and changes just the side: a scale x of 2 beside a reference of -0.5 becomes -2.
void FlipScaleXBy(Transform* self, const Transform* reference) {
  Vector3 s = self->localScale();
  s.x *= Sign(reference->localScale().x);
  self->SetLocalScale(s);
}

}  // namespace

void FollowObj::OnEnable() {
  Transform* target = followeObj.get();
  Transform* parent = transform()->parent();
  if (!target || !parent) return;
  // The object keeps its local offset, so it ends up beside the target unless that offset is zero.
  parent->SetPosition(target->position());
}

void FollowScale::OnEnable() {
  if (Transform* target = followScaleObj.get()) FlipScaleXBy(transform(), target);
}

void FollowXAxis::OnEnable() {
  Transform* target = followObj.get();
  if (!target) return;
  Vector3 p = transform()->position();
  // Height and depth stay as they were, so the object slides sideways to line up with the target.
  p.x = target->position().x;
  transform()->SetPosition(p);
  FlipScaleXBy(transform(), target);
}

void ObjectFollower::OnEnable() {
  Transform* target = followeObj.get();
  // An inactive target leaves the object where it is, instead of sending it to a hidden place.
  if (!target || !target->gameObject()->activeInHierarchy()) return;
  transform()->SetPosition(target->position());
}

void MoveToPosOnEnable::OnEnable() {
  Transform* target = pos.get();
  if (!target) return;
  // Two moves on one position would fight every frame; the newest activation wins.
  move_.Kill();
  // InQuad starts slowly: halfway through the time the object has covered a quarter of the
  // distance.
  move_ = DOMove(transform(), target->position(), time).SetEase(Ease::InQuad);
}

void SetZIndexOnEnable::OnEnable() {
  Transform* target = obj.get();
  if (!target) return;
  Vector3 p = target->localPosition();
  // This z is relative to the parent, so the world depth also depends on where the parent stands.
  p.z = zIndex;
  target->SetLocalPosition(p);
}

void SetParentCellOnEnable::OnEnable() {
  GameController* gc = GameController::instance;
  if (!gc) return;
  // An object already in its nearest cell is left as it is.
  if (Level* level = gc->currentLevel.get()) level->PlaceObjToCell(gameObject());
}

void BoneFollowerFBXSkeleton::OnEnable() {
  // Followed here as well, so the object does not wait at its old place for the first Update.
  Follow();
}

void BoneFollowerFBXSkeleton::Update() {
  Follow();
}

void BoneFollowerFBXSkeleton::Follow() {
  if (Transform* bone = followBone.get()) transform()->SetPosition(bone->position());
}

}  // namespace tickle
