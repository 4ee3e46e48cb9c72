// Placement and follower behaviours: one-field components that put their object where another
// object is each time it becomes active (and, for the bone follower, every frame). Level authors
// set every field in the template; a field left empty makes its component do nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace tickle {

class Transform;

/// On enable: moves the object's parent (not the object) to `followeObj`'s world position, so
/// the object's siblings move with it. A root object has no parent and stays put.
class FollowObj : public Component {
 public:
  Ref<Transform> followeObj;
  void OnEnable() override;
};

/// On enable: multiplies the local scale x by the sign of `followScaleObj`'s local scale x
/// (0 counts as positive). It multiplies, so enabling twice beside a left-facing object flips
/// the object back.
class FollowScale : public Component {
 public:
  Ref<Transform> followScaleObj;
  void OnEnable() override;
};

/// On enable: takes `followObj`'s world x (y and z kept), then multiplies the local scale x by
/// the sign of `followObj`'s local scale x.
class FollowXAxis : public Component {
 public:
  Ref<Transform> followObj;
  void OnEnable() override;
};

/// On enable: moves to `followeObj`'s world position, only while that object is active in the
/// hierarchy.
class ObjectFollower : public Component {
 public:
  Ref<Transform> followeObj;
  void OnEnable() override;
};

/// On enable: tweens the world position to where `pos` is now over `time` seconds (ease InQuad),
/// starting from wherever the object is. A tween left from an earlier activation is killed first.
class MoveToPosOnEnable : public Component {
 public:
  Ref<Transform> pos;
  float time = 1;  // seconds
  void OnEnable() override;

 private:
  Tween move_;
};

/// On enable: sets the local z of `obj` to `zIndex` (x and y kept).
class SetZIndexOnEnable : public Component {
 public:
  Ref<Transform> obj;
  float zIndex = 0;
  void OnEnable() override;
};

/// On enable: puts the object into the nearest cell of the current level, as the cell's last
/// child. Without a loaded level nothing happens.
class SetParentCellOnEnable : public Component {
 public:
  void OnEnable() override;
};

/// On enable and every frame: moves to `followBone`'s world position. Rotation and scale stay
/// the object's own.
class BoneFollowerFBXSkeleton : public Component {
 public:
  Ref<Transform> followBone;
  void OnEnable() override;
  void Update() override;

 private:
  void Follow();
};

}  // namespace tickle
