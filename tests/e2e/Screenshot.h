#pragma once
// Screenshots of a window for the e2e tests: the window's screen area as a PNG file in the
// artefacts folder of the build root.

#include <windows.h>

#include <string>

namespace quillon::e2e {

// <build root>\artefacts (created when missing); the tests run from <build root>\mingw.
std::wstring ArtefactsDir();

// Brings `window` to the front, waits for it to repaint and saves its screen area as
// ArtefactsDir()\name.png. Returns false when nothing could be written.
bool SaveWindowShot(HWND window, const std::wstring& name);

// The whole screen as ArtefactsDir()\name.png (popups beside the window are on it).
bool SaveScreenShot(const std::wstring& name);

// Average colour of a client rectangle of `window` on the screen (0xRRGGBB).
unsigned AverageColor(HWND window, RECT client);

}  // namespace quillon::e2e
