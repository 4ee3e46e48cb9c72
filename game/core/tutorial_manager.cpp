/*
 * Generates static getter and setter pairs for numbered counters kept in the preferences store,
 * with no copy held here.
 */
#include "game/core/tutorial_manager.h"

#include "engine/io/preferences.h"
#include "engine/io/registry.h"

namespace tickle {

TICKLE_COMPONENT(TutorialManager) {
  r.Field("handObj", &TutorialManager::handObj);
  r.Field("hintObj", &TutorialManager::hintObj);
}

// TICKLE_TUTORIAL_KEY(8) defines Tutorial8 and SetTutorial8 on the key "TutorialLv8"; both need
// their declaration in the class.
#define TICKLE_TUTORIAL_KEY(n)                                                          \
  int TutorialManager::Tutorial##n() { return Preferences::Main().GetInt("TutorialLv" #n, 0); } \
  void TutorialManager::SetTutorial##n(int v) { Preferences::Main().SetInt("TutorialLv" #n, v); }
TICKLE_TUTORIAL_KEY(1)
TICKLE_TUTORIAL_KEY(2)
TICKLE_TUTORIAL_KEY(3)
TICKLE_TUTORIAL_KEY(4)
TICKLE_TUTORIAL_KEY(5)
TICKLE_TUTORIAL_KEY(6)
TICKLE_TUTORIAL_KEY(8)
TICKLE_TUTORIAL_KEY(53)
TICKLE_TUTORIAL_KEY(58)
TICKLE_TUTORIAL_KEY(106)
#undef TICKLE_TUTORIAL_KEY

}  // namespace tickle
