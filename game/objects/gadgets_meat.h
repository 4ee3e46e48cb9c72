// Meat: the bait lions walk to and eat; it bobs in place unless told not to.
#pragma once

#include "engine/core/component.h"
#include "engine/tween/tween.h"

namespace tickle {

class Meat : public Component {
 public:
  /// Stay still instead of bobbing.
  bool _ignoreIdleAnim = false;

  /// Unless `_ignoreIdleAnim`: bobs 0.1 units up and back (0.4 s each way, endless), starting
  /// after a delay drawn from the world's seeded generator in [0, 0.5] s.
  void Start() override;
  void OnDestroy() override;

 private:
  Tween bob_;
};

}  // namespace tickle
