// `tickle screenshot`: one level after some game time, drawn off-screen and written as a PNG.
#pragma once

#include <string>

#include "app/app_context.h"

namespace tickle {

class World;

/// Draws the world's current frame off-screen into a picture of width x height pixels (the game
/// letterboxed in it when its shape lies outside kGameAspects) and writes it to `file` as a PNG.
/// Returns "" or what went wrong. Screen captures of the game must be installed
/// (SdlScreenCapture::Install) for them to draw too.
std::string DrawFramePng(World& world, const std::string& file, int width, int height);

/// Starts the app headless (fixed clock; a fresh temporary data directory unless `options` names
/// one), sets the screen to width x height (the game's screen to its letterboxed part), opens the HUD and loads `level` (1..50), runs
/// `seconds` of game time without input, then draws one frame with the software renderer and
/// writes it to `outPng` as a 24-bit RGB PNG of width x height. Returns 0, or 1 after an error
/// line when an argument is out of range (`seconds` from 0 to kMaxSeconds), another instance holds
/// the data directory, the scene or the level does not load, or the file cannot be written.
int RunScreenshot(const AppOptions& options, int level, double seconds, const std::string& outPng,
                  int width, int height);

}  // namespace tickle
