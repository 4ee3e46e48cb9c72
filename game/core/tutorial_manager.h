// TutorialManager: the tutorial counters in preferences. The tutorial players see is the automatic
// hint of levels 1 and 2; these keys exist for the levels' own tutorials.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tickle {

class GameObject;

class TutorialManager : public Component {
 public:
  static inline TutorialManager* instance = nullptr;
  static constexpr const char* TutorialLevel1 = "TutorialLevel1";
  static constexpr const char* TutorialLevel2 = "TutorialLevel2";

  Ref<GameObject> handObj;
  Ref<GameObject> hintObj;

  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

  // "TutorialLv" + n, integers with default 0.
  static int Tutorial1();
  static void SetTutorial1(int v);
  static int Tutorial2();
  static void SetTutorial2(int v);
  static int Tutorial3();
  static void SetTutorial3(int v);
  static int Tutorial4();
  static void SetTutorial4(int v);
  static int Tutorial5();
  static void SetTutorial5(int v);
  static int Tutorial6();
  static void SetTutorial6(int v);
  static int Tutorial8();
  static void SetTutorial8(int v);
  static int Tutorial53();
  static void SetTutorial53(int v);
  static int Tutorial58();
  static void SetTutorial58(int v);
  static int Tutorial106();
  static void SetTutorial106(int v);
};

}  // namespace tickle
