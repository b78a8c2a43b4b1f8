#pragma once
// GDI+ for the anti-aliased parts of the window (gauges, pie, icons). Include this instead of
// <gdiplus.h>: the SDK's headers expect min/max, which NOMINMAX removes.

#include <windows.h>

#include <ole2.h>  // PROPID and IStream, left out by WIN32_LEAN_AND_MEAN

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

namespace quillon::win32 {

// Starts GDI+ once per process (any thread; thread-safe). It stays up until the process ends:
// shutting it down from a static destructor could run after windows that still paint.
bool EnsureGdiplus() noexcept;

}  // namespace quillon::win32
