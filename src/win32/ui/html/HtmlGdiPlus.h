#pragma once
// GDI+ for the mark-up renderer. Include this instead of <gdiplus.h>: the SDK's headers
// expect min/max, which NOMINMAX removes.

#include <windows.h>
#include <objidl.h>  // PROPID, left out by WIN32_LEAN_AND_MEAN

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

namespace quillon::win32 {

// Starts GDI+ for the mark-up renderer once per process (thread-safe). It stays up until the
// process ends: a shutdown from a static destructor could run while a window still paints.
bool EnsureHtmlGdiplus() noexcept;

}  // namespace quillon::win32
