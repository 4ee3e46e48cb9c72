// The screen size and the listeners told of its changes.
#include "engine/view/screen.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace tickle {

namespace {
// Keeps one screen record for the whole program and calls the listeners when the resolution or
// bottom inset changes. Setters store the new value before Notify runs, so callbacks already read
// it. Setting an equal value notifies nobody, and neither does a new dpi.
struct ScreenState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  float dpi = 96.0f;
  int bottomInset = 0;
  int nextId = 1;
  std::vector<std::pair<int, std::function<void()>>> listeners;
};

ScreenState& State() {
  static ScreenState state;
  return state;
}
}  // namespace

int Screen::width() {
  return State().width;
}
int Screen::height() {
  return State().height;
}
float Screen::dpi() {
  return State().dpi;
}

void Screen::SetDpi(float dpi) {
  // Zero, negative and NaN values are ignored without a message.
  if (dpi > 0) State().dpi = dpi;
}

void Screen::SetResolution(int width, int height) {
  ScreenState& s = State();
  if (width < 1 || height < 1) {
    Log::Error("[render] Screen.SetResolution: invalid size " + std::to_string(width) + "x" +
               std::to_string(height) + ", keeping " + std::to_string(s.width) + "x" +
               std::to_string(s.height));
    return;
  }
  if (width == s.width && height == s.height) return;
  s.width = width;
  s.height = height;
  Notify();
}

int Screen::bottomInset() {
  return State().bottomInset;
}

void Screen::SetBottomInset(int pixels) {
  ScreenState& s = State();
  pixels = pixels < 0 ? 0 : pixels;
  if (pixels == s.bottomInset) return;
  s.bottomInset = pixels;
  Notify();
}

void Screen::Notify() {
  ScreenState& s = State();
  // A listener may add or remove listeners; walk a snapshot of the ids and skip removed ones.
  std::vector<int> ids;
  for (auto& l : s.listeners) ids.push_back(l.first);
  for (int id : ids) {
    for (auto& l : s.listeners) {
      if (l.first != id) continue;
      // Calls a copy, because a listener that removes itself or adds another would otherwise
      // destroy or move the function while it runs.
      auto fn = l.second;
      fn();
      // The call may have invalidated this loop's iterators, so it must not continue.
      break;
    }
  }
}

int Screen::AddListener(std::function<void()> fn) {
  ScreenState& s = State();
  // Ids count up and are not reused on removal, so Notify's snapshot cannot mistake a new listener
  // for a removed one.
  int id = s.nextId++;
  s.listeners.emplace_back(id, std::move(fn));
  return id;
}

void Screen::RemoveListener(int id) {
  auto& v = State().listeners;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->first == id) {
      v.erase(it);
      return;
    }
  }
}

}  // namespace tickle
