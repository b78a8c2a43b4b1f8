#pragma once
// The info panel's mark-up, the hints of the action links, and the addresses the web search
// and the help open. Pure functions.

#include <string>
#include <string_view>

#include "ui/modes/Pages.h"

namespace quillon::ui {

// Built-in base addresses (scheme and host) of the web search and the online help.
inline constexpr const char* kDefaultWebSearchBase = "https://www.google.de";
inline constexpr const char* kDefaultHelpBase = "https://www.velmora.de";

// The info panel hlblProtectAndIgnore: one image link per action the working mode `mode`
// (0 Basis, 1 Profi, 2 Experte) offers with the only-protect-and-boost option.
std::string BuildActionPanelHTML(int mode, bool onlyProtect);

// The hint of an action link; empty for any other anchor (the process-id links).
std::string ActionLinkHint(std::string_view anchor);

// Percent-encoding of a query value: every byte but A-Z a-z 0-9 - . _ ~ becomes %XX, so no
// character of the value can end the value, add a parameter or change the address.
std::string PercentEncodeQueryValue(std::string_view value);

// True for "https://" followed by a host name (letters, digits, '.', '-') and an optional
// ":port", nothing else: the only form of base address the program opens.
bool IsHttpsBaseAddress(std::string_view base);

// base + "/search?newwindow=1&q=" + the encoded name; a base that is not an https base address
// is replaced by the built-in one. Empty for an empty name.
std::string WebSearchAddress(std::string_view base, std::string_view name);

// The online help page for the page `mode` that is showing.
std::string HelpAddress(std::string_view base, TQuillonMode mode);
// The page of a help address under `base` ("einstellungen.html#behandlung-anwendungen") for the
// copy of the help beside the program; empty when `url` is no help page (only plain file names
// of the help folder, never a path).
std::string LocalHelpPage(std::string_view url, std::string_view base);

}  // namespace quillon::ui
