// The window front door: an SDL2 window showing the world, fed by mouse and touch, on the real
// clock. The lead's main chooses it when a window can open.
#pragma once

namespace tickle {

class AppContext;

/// Whether this build can open a real window here (a video driver other than the dummy and
/// off-screen ones, and a window that opens). Leaves SDL's video part closed again.
bool CanOpenWindow();

/// Opens a resizable, high-DPI aware portrait window (540x960 points), starts the app (the play
/// scene) and runs frames on the real clock, capped at the world's target frame rate (60 when
/// none is set; vsync where available), until the window is closed. The screen size is the
/// window's drawable size. Returns 0 after a clean quit, 1 when no window or scene could be made
/// (after an error line).
int RunWindow(AppContext& app);

}  // namespace tickle
