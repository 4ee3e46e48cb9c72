// TutorialPopup: a word of explanation the first time a level brings a mechanic the player has
// not met yet (a locked cell, a troll, a balloon, a lion, a timing gadget): a card at the top of
// the board that opens once the screen fade has uncovered the level and stays until its OK button,
// the level's end or the player leaving it; the level plays on under it. Each mechanic's key in preferences (1 once
// shown) keeps it from ever showing twice.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tickle {

class Button;
class CanvasGroup;
class GameObject;
class Image;
class Level;
class Template;
class Text;

class TutorialPopup : public Component {
 public:
  static inline TutorialPopup* instance = nullptr;

  /// One mechanic: its stored key ("Tutorial" + name, 1 once shown), picture and explanation.
  struct Mechanic {
    const char* key;
    const char* sprite;
    const char* text;
  };
  static const std::vector<Mechanic>& Mechanics();
  /// The mechanics `level` brings, in the order of Mechanics() (one walk over its objects).
  static std::vector<const Mechanic*> MechanicsIn(const Level& level);

  Ref<CanvasGroup> container;
  Ref<GameObject> tutorialLevel1, tutorialLevel2;
  Ref<Image> picture;
  Ref<Text> message;
  Ref<Button> okButton;
  bool isOpen = false;

  void Awake() override;
  void OnDestroy() override;
  /// Waits for the fade to end, then opens for the first pending mechanic; closes once the
  /// level is decided or no longer playing.
  void Update() override;

  /// Notes the mechanics of a freshly loaded level that were never explained. `from` is the
  /// template the level was built from: its instances all bring the same mechanics, so a replay
  /// reuses what the first load found (null: the level is looked through each time).
  void OnLevelLoaded(const Level& level, const std::shared_ptr<const Template>& from);
  /// Does nothing: the popup opens by itself for a new mechanic.
  void OnOpen() {}
  /// The next pending mechanic, or closes.
  void OnOKButtonClick();
  void OnClose();

 private:
  void Show(const Mechanic& m);
  std::vector<const Mechanic*> pending_;
  Ref<Level> pendingFor_;
  std::weak_ptr<const Template> mechanicsOf_;  // the template mechanics_ were found in
  std::vector<const Mechanic*> mechanics_;
};

}  // namespace tickle
