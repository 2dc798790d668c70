#pragma once
// Draws the open native dialogs and the current toast over a finished frame:
// a dimmed backdrop, a rounded white panel with title, message and buttons
// (cancel left, OK right), and the toast's dark rounded box near the bottom.
// The window and screenshot paths call it after the scene is drawn.
namespace engine {

class Canvas2D;

/// Draws every open dialog (oldest first) and the current toast onto the canvas's target.
void DrawNativeOverlay(Canvas2D& canvas);

}  // namespace engine
