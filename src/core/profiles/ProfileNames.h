#pragma once
// Profile names and the files they name. A name is user input (typed, pasted, or read back from
// the settings file) and becomes part of file names in the user data folder, so a name that
// could leave that folder or alias another file is refused, never rewritten:
//
//   <user data folder><name>.prof        the profile's options
//   <user data folder><name>_pab.vlmo    protect-and-boost list
//   <user data folder><name>_ign.vlmo    ignore list
//   <user data folder><name>_sup.vlmo    suppress list
//   <user data folder><name>_sub.vlmo    super-boost list

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

inline constexpr const char* kProfileFileExtension = ".prof";
// Characters the profile box takes from the keyboard.
inline constexpr std::size_t kProfileNameMaxTyped = 20;
// Longest name accepted from anywhere (UTF-8 bytes); keeps every file name well below the
// system's limits.
inline constexpr std::size_t kProfileNameMaxBytes = 120;

// The keyboard filter of the profile box: backspace, "-", "0".."9", "A".."Z", "_", "a".."z".
bool ProfileKeyAccepted(char32_t key) noexcept;

// A name that is safe as the stem of a file in the user data folder: not empty, at most
// kProfileNameMaxBytes, valid UTF-8, no control characters, none of < > : " / \ | ? *, not "."
// or "..", no trailing dot or space, no leading space, and no reserved device name (CON, PRN,
// AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, also with an extension).
bool IsSafeProfileName(std::string_view name) noexcept;

struct TProfilePaths {
    std::string ProfileFile;
    std::string ProtectAndBoostGridFile;
    std::string IgnoreGridFile;
    std::string SuppressGridFile;
    std::string SuperBoostGridFile;
};

// The five files of a profile. `userDataPath` ends in a path delimiter. Nothing for a name that
// is not safe.
std::optional<TProfilePaths> ProfilePathsOf(std::string_view userDataPath, std::string_view name);

}  // namespace quillon
