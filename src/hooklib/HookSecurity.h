#pragma once
// Security attributes for the named mutex and shared block of a hook kind: full access for the
// logon session that loaded the library (its logon SID; the user's SID when the token has no
// logon SID), nobody else. Elevated and normal processes of one interactive logon share the
// logon SID, so both reach the objects; other users' processes on the same desktop do not.

#include <windows.h>

namespace quillon::hooklib {

class SessionSecurity {
public:
    SessionSecurity() noexcept = default;
    SessionSecurity(const SessionSecurity&) = delete;
    SessionSecurity& operator=(const SessionSecurity&) = delete;

    // Builds the descriptor; false (GetLastError set) when the token cannot be read.
    bool Build() noexcept;
    // The attributes to create objects with, or null when Build failed (default security).
    SECURITY_ATTRIBUTES* Attributes() noexcept { return built_ ? &attributes_ : nullptr; }

private:
    bool built_ = false;
    SECURITY_ATTRIBUTES attributes_{};
    SECURITY_DESCRIPTOR descriptor_{};
    alignas(8) unsigned char sid_[SECURITY_MAX_SID_SIZE]{};
    alignas(8) unsigned char acl_[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE]{};
};

}  // namespace quillon::hooklib
