// AnimatorController: lookups and the derived tables filled once after loading.
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <array>

namespace tickle {

namespace {
std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Works from bit 0 upward, which fits AnimatorStringToHash, where the low byte of the running
    // value picks the table entry.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
}  // namespace

int AnimatorStringToHash(std::string_view name) {
  // Built on the first call and kept; the language makes that first initialization happen once
  // even when threads race for it.
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char ch : name) c = table[(c ^ ch) & 0xFF] ^ (c >> 8);
  // An empty name leaves the start value unchanged, so it hashes to 0, the same value an unfilled
  // nameHash holds.
  return int(c ^ 0xFFFFFFFFu);
}

int AnimatorController::FindState(std::string_view stateName) const {
  // "Base Layer.Walk" loses its first 11 characters and is searched as "Walk"; "Base Layer." with
  // nothing after it is left whole.
  if (stateName.size() > kLayerName.size() + 1 && stateName.starts_with(kLayerName) &&
      stateName[kLayerName.size()] == '.')
    stateName.remove_prefix(kLayerName.size() + 1);
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return int(i);
  return -1;
}

int AnimatorController::FindStateByHash(int hash) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].nameHash == hash || states[i].fullPathHash == hash) return int(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameterName) return int(i);
  return -1;
}

void AnimatorController::Finish() {
  // Emptied first so that calling Finish again does not list the clips twice.
  clips_.clear();
  for (AnimatorState& s : states) {
    s.nameHash = AnimatorStringToHash(s.name);
    s.fullPathHash = AnimatorStringToHash(std::string(kLayerName) + "." + s.name);
    if (s.clip) clips_.push_back(s.clip);
  }
  for (AnimatorControllerParameter& p : parameters) p.nameHash = AnimatorStringToHash(p.name);
  // Must be stable to keep authored order inside both groups: sources 2, any, 0 become any, 2, 0.
  std::stable_partition(transitions.begin(), transitions.end(), [](const AnimatorTransition& t) {
    return t.from == AnimatorTransition::kAnyState;
  });
  // An index out of range falls back to the first state; with no states it is still 0, so check
  // that states is not empty before indexing.
  if (defaultState < 0 || defaultState >= int(states.size())) defaultState = 0;
}

}  // namespace tickle
