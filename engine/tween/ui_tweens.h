// Shortcut tweens on UI components: canvas group and graphic (image, text) alpha and colour, and
// rect transform anchored positions. Linking this library also lets DOTweenAnimation move UI
// elements by their anchored position and fade or colour canvas groups and graphics.
// Targets are the components themselves; a null one logs a "[tween]" error and returns an
// empty handle.
#pragma once

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace tickle {

class CanvasGroup;
class Graphic;
class RectTransform;

/// The group's `alpha`.
Tween DOFade(CanvasGroup* group, float endAlpha, float duration);
/// The alpha of the graphic's colour only (red, green and blue are read back every update).
Tween DOFade(Graphic* graphic, float endAlpha, float duration);
Tween DOColor(Graphic* graphic, const Color& endValue, float duration);

/// `anchoredPosition`; the axis versions tween one axis only.
Tween DOAnchorPos(RectTransform* rect, Vector2 endValue, float duration);
Tween DOAnchorPosX(RectTransform* rect, float endValue, float duration);
Tween DOAnchorPosY(RectTransform* rect, float endValue, float duration);
/// `anchoredPosition` in x and y, the transform's local z in z.
Tween DOAnchorPos3D(RectTransform* rect, const Vector3& endValue, float duration);

}  // namespace tickle
