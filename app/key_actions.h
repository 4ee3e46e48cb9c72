// The keys the game answers to, by what they do, so that the window, its replays and scenario
// scripts act the same: back (Escape, Backspace, the platform's back key), choosing a button
// (Tab, Shift+Tab) and clicking it (Enter, Space), and scrolling a shown level list (arrows one
// notch, Page Up / Page Down five).
#pragma once

#include <optional>
#include <string>

namespace tickle {

class World;

enum class KeyAction { Back, Next, Previous, Submit, Up, Down, PageUp, PageDown };

/// The script name of `action`: back, tab, backtab, enter, up, down, pageup, pagedown.
const char* KeyActionName(KeyAction action);
/// The action of a script name; empty when `name` is none of them.
std::optional<KeyAction> KeyActionNamed(const std::string& name);
/// The list of names, for error lines.
const char* KeyActionNames();

/// Does what the key does, at once (between frames). Returns false when the app should quit:
/// back on the main menu.
bool ApplyKeyAction(KeyAction action, World& world);

}  // namespace tickle
