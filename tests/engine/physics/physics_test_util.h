// Test helpers shared by the physics suites: a component that writes every physics message it
// receives into a shared journal, and a world running on the fixed clock.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision.h"
#include "engine/physics/collision2d.h"

namespace tickle::test {

/// One received message: "<receiver> <Message> <other>", with the other named as the message
/// names it (Collision.gameObject, or the other collider's object for triggers).
using Journal = std::vector<std::string>;

class Recorder : public Component {
 public:
  explicit Recorder(Journal* journal) : journal_(journal) {}
  Collision lastCollision;
  Collision2D lastCollision2D;

  void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c); }
  void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c); }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c); }
  void OnTriggerEnter(Collider* o) override { Note("TriggerEnter", o->gameObject()); }
  void OnTriggerStay(Collider* o) override { Note("TriggerStay", o->gameObject()); }
  void OnTriggerExit(Collider* o) override { Note("TriggerExit", o->gameObject()); }
  void OnCollisionEnter2D(const Collision2D& c) override { Note2D("CollisionEnter2D", c); }
  void OnCollisionStay2D(const Collision2D& c) override { Note2D("CollisionStay2D", c); }
  void OnCollisionExit2D(const Collision2D& c) override { Note2D("CollisionExit2D", c); }
  void OnTriggerEnter2D(Collider2D* o) override { Note("TriggerEnter2D", o->gameObject()); }
  void OnTriggerStay2D(Collider2D* o) override { Note("TriggerStay2D", o->gameObject()); }
  void OnTriggerExit2D(Collider2D* o) override { Note("TriggerExit2D", o->gameObject()); }

 private:
  void Note(const char* what, const GameObject* other) {
    journal_->push_back(name() + " " + what + " " + other->name());
  }
  void Note(const char* what, const Collision& c) {
    lastCollision = c;
    Note(what, c.gameObject);
  }
  void Note2D(const char* what, const Collision2D& c) {
    lastCollision2D = c;
    Note(what, c.gameObject);
  }
  Journal* journal_;
};

inline size_t CountOf(const Journal& j, const std::string& line) {
  size_t n = 0;
  for (auto& l : j) n += l == line;
  return n;
}

inline bool Has(const Journal& j, const std::string& fragment) {
  for (auto& l : j)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace tickle::test
