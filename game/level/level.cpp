#include "game/level/level.h"

#include "engine/core/trace.h"
#include "engine/io/registry.h"
#include "game/core/game_controller.h"
#include "game/core/utility.h"

namespace tickle {

TICKLE_COMPONENT(Level) {}

namespace {
int CurrentId() { return GameController::instance ? GameController::instance->currentLevelID : 0; }
}  // namespace

void Level::Win(Callback<> callback) {
  isWin = true;
  Trace::Emit("outcome", {{"result", "win"}, {"id", CurrentId()}});
  Utility::Delay(this, [callback] { callback(); }, 1.5f);
}

void Level::Lose(Callback<> callback, bool byDefault) {
  isLose = true;
  Trace::Emit("outcome", {{"result", "lose"}, {"id", CurrentId()}, {"byDefault", byDefault}});
  Utility::Delay(this, [callback] { callback(); }, 1.0f);
}

void Level::ShowHint() { Trace::Emit("hint", {{"step", 0}, {"action", "show"}}); }

}  // namespace tickle
