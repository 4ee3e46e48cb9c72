// Component plumbing that needs the game object and the world: the enable switch, routines,
// and the type name fallback.
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tickle {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::name() const { return gameObject_->name(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || destroyed_) return;
  enabled_ = enabled;
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  if (enabled) {
    gameObject_->world().Activate(this);
  } else {
    gameObject_->world().Disable(this, false);
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return world().StartRoutine(this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) { world().StopRoutine(handle); }
void Component::StopAllRoutines() { world().StopRoutinesOf(this); }

const char* Component::TypeName() const {
  // Demangled once per type and kept for the whole run; the namespace is dropped so the name
  // reads like the one templates use.
  static std::mutex mutex;
  static std::unordered_map<std::type_index, std::string> names;
  std::lock_guard lock(mutex);
  auto [it, inserted] = names.try_emplace(typeid(*this));
  if (inserted) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string full = status == 0 && demangled ? demangled : typeid(*this).name();
    std::free(demangled);
    auto colon = full.rfind("::");
    it->second = colon == std::string::npos ? full : full.substr(colon + 2);
  }
  return it->second.c_str();
}

}  // namespace tickle
