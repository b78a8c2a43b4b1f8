#pragma once
// Texts of the hook library's result codes (see hook/HookTypes.h) for the codes 0 and below.
// Positive codes are Windows error codes; their text comes from the system.

#include <cstdint>
#include <string>

namespace quillon::hook {

// "No error." ... "Hook already active." for 0 to -5, "Unknown error %d" below -5 and for a
// positive code (the caller asks the system first).
std::string HookResultText(std::int32_t code);

// The hook client's own failure texts.
inline constexpr const char* kHookNoLibraryText = "Cannot activate Idle hook because Idle.DLL could not be found.";
inline constexpr const char* kHookNoWindowText = "Failed to create hook window.";

}  // namespace quillon::hook
