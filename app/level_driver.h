// Drives a loaded level the way a player does: the screen centre of a cell, and a drag of one
// cell onto another (press, move over 0.2 s, release, each on its own frames).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/app_context.h"
#include "engine/core/math.h"

namespace tickle {

class Button;
class Cell;
class RecyclingScroller;
class Level;
class World;

/// A started headless app with one level loaded, as the level checks use it.
struct LevelRun {
  explicit LevelRun(const AppOptions& options) : app(options) {}
  /// Headless options with preferences in `dataDir` (a fresh temporary one when empty).
  static AppOptions Options(const std::filesystem::path& assets, const std::filesystem::path& dataDir);
  /// Starts the play scene (not as a first launch, which would load level 1 by itself) and
  /// loads level `n`; null when either does not load.
  Level* Load(int n);
  AppContext app;
};

/// Hides the main menu and the level list, opens the HUD (the UI state becomes Play) and loads
/// level `n` with GameController::LoadLevel, as the headless commands do. Returns the loaded level, or null when there is no controller or
/// the template does not load.
Level* OpenLevel(int n);
/// Runs fixed-clock frames until `done` holds or `seconds` have passed; returns `done()`.
bool RunFramesUntil(World& world, double seconds, const std::function<bool()>& done);
/// Cell `index` of the loaded level's board, or null.
Cell* BoardCell(int index);
/// Where the main camera shows the centre of `cell`, in screen pixels; empty without a camera.
std::optional<Vector2> CellScreenCentre(const Cell& cell);
/// Whether a player would swap `a` and `b` now: the character stands in neither of them and is
/// well clear of both centres (more than 2.5 units: half a cell, and a margin for the frames of
/// the press).
bool CharactorClearOf(const Level& level, const Cell& a, const Cell& b);
/// Whether the event of hint step `step` has happened: its item or trap is collected or gone, or
/// a shown hint has moved past it. False for a swap step or one out of range.
bool HintEventDone(const Level& level, size_t step);
/// Presses on `from`, moves to `to` over 0.2 s and releases. False when there is no camera.
bool DragCell(World& world, const Cell& from, const Cell& to);
/// The active button whose object is named `name` that a tap would reach: the last interactable
/// one in tree order (the topmost screen), else the last one. Null when none is active.
Button* FindButton(World& world, const std::string& name);
/// Presses and releases the pointer at `point`, each in its own frame.
void TapAt(World& world, Vector2 point);
/// The last active recycling list view, or null.
RecyclingScroller* ActiveScroller(World& world);
/// Presses on the centre of `scroller`, moves by `dy` pixels up over 0.2 s and releases.
void DragScroller(World& world, RecyclingScroller& scroller, float dy);

}  // namespace tickle
