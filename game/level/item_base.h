// ItemBase: anything the character deals with during a level (items, traps, switches); the hint
// steps read its Collected flag.
#pragma once

#include "engine/core/component.h"

namespace tickle {

class ItemBase : public Component {
 public:
  bool Collected() const { return collected_; }
  void SetCollected(bool collected) { collected_ = collected; }

 private:
  bool collected_ = false;
};

}  // namespace tickle
