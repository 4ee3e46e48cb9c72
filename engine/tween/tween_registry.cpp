// The tween module's entries in the component registry: the DOTweenAnimation component, the
// curve types and the enums content names.
#include "engine/io/registry.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/dotween_animation.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace tickle {

// Pairs the strings that content uses with the C++ enum values, struct members and component
// members they stand for. The enum tables map a name to a value, while the struct and component
// blocks register members one by one through r.Field with a member pointer. DOTweenAnimation has
// members such as easeType, loopType and animationType whose names come from the enum tables, and
// AnimationCurve holds its keys beside the Keyframe entry. The strings are the outward contract: a
// C++ member can be renamed by changing its pointer alone, but changing a string breaks content
// that uses the old one.
TICKLE_ENUM(Ease, {{"Unset", Ease::Unset},           {"Linear", Ease::Linear},
                   {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
                   {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},
                   {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},
                   {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
                   {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
                   {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart},
                   {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
                   {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
                   {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},
                   {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
                   {"InOutCirc", Ease::InOutCirc},   {"InElastic", Ease::InElastic},
                   {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
                   {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},
                   {"InOutBack", Ease::InOutBack},   {"InBounce", Ease::InBounce},
                   {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce},
                   {"Custom", Ease::Custom}});

// In the tweeners, Yoyo plays every second loop backwards, and Incremental starts each loop where
// the previous one ended by adding the whole change per finished loop.
TICKLE_ENUM(LoopType, {{"Restart", LoopType::Restart},
                       {"Yoyo", LoopType::Yoyo},
                       {"Incremental", LoopType::Incremental}});

// The two modes differ in the change computed for an absolute target: from 350 to 10 degrees, Fast
// turns +20 and FastBeyond360 turns -340.
TICKLE_ENUM(RotateMode, {{"Fast", RotateMode::Fast}, {"FastBeyond360", RotateMode::FastBeyond360}});

TICKLE_ENUM(DOTweenAnimation::AnimationType,
            {{"None", DOTweenAnimation::AnimationType::None},
             {"Move", DOTweenAnimation::AnimationType::Move},
             {"LocalMove", DOTweenAnimation::AnimationType::LocalMove},
             {"Rotate", DOTweenAnimation::AnimationType::Rotate},
             {"LocalRotate", DOTweenAnimation::AnimationType::LocalRotate},
             {"Scale", DOTweenAnimation::AnimationType::Scale},
             {"Color", DOTweenAnimation::AnimationType::Color},
             {"Fade", DOTweenAnimation::AnimationType::Fade}});

TICKLE_STRUCT(Keyframe) {
  r.Field("time", &Keyframe::time);
  r.Field("value", &Keyframe::value);
  r.Field("inTangent", &Keyframe::inTangent);
  r.Field("outTangent", &Keyframe::outTangent);
}

// The registered name drops the member's trailing underscore, so content says "keys".
TICKLE_STRUCT(AnimationCurve) {
  r.Field("keys", &AnimationCurve::keys_);
}

// A member of the component that content should be able to set needs its own line here, and the
// string must stay unique within the block.
TICKLE_COMPONENT(DOTweenAnimation) {
  r.Field("animationType", &DOTweenAnimation::animationType);
  r.Field("targetIsSelf", &DOTweenAnimation::targetIsSelf);
  r.Field("targetGO", &DOTweenAnimation::targetGO);
  r.Field("duration", &DOTweenAnimation::duration);
  r.Field("delay", &DOTweenAnimation::delay);
  r.Field("easeType", &DOTweenAnimation::easeType);
  r.Field("easeCurve", &DOTweenAnimation::easeCurve);
  r.Field("loops", &DOTweenAnimation::loops);
  r.Field("loopType", &DOTweenAnimation::loopType);
  r.Field("id", &DOTweenAnimation::id);
  r.Field("isRelative", &DOTweenAnimation::isRelative);
  r.Field("isFrom", &DOTweenAnimation::isFrom);
  r.Field("isIndependentUpdate", &DOTweenAnimation::isIndependentUpdate);
  r.Field("autoPlay", &DOTweenAnimation::autoPlay);
  r.Field("autoKill", &DOTweenAnimation::autoKill);
  r.Field("endValueFloat", &DOTweenAnimation::endValueFloat);
  r.Field("endValueV3", &DOTweenAnimation::endValueV3);
  r.Field("endValueV2", &DOTweenAnimation::endValueV2);
  r.Field("endValueColor", &DOTweenAnimation::endValueColor);
  r.Field("optionalBool0", &DOTweenAnimation::optionalBool0);
  r.Field("optionalRotationMode", &DOTweenAnimation::optionalRotationMode);
}

}  // namespace tickle
