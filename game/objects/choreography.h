// The pose and show/hide choreography of level scenes, in one include: PoseAnimWinLose,
// ShowHide, ShowHideOnEnable, FXHit, HideEmoji, PlayAnimationOnEnable, SetAlpha.
#pragma once

#include "game/objects/pose_anim_win_lose.h"
#include "game/objects/show_hide.h"
#include "game/objects/small_effects.h"
