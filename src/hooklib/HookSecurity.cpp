#include "HookSecurity.h"

#include <vector>

#include "win32/util/UniqueHandle.h"

namespace quillon::hooklib {
namespace {

// Copies the logon SID of the process token into `out`, or the user's SID when there is none.
bool CopySessionSid(unsigned char* out, DWORD outSize) noexcept {
    win32::unique_handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
    DWORD needed = 0;
    GetTokenInformation(token.get(), TokenGroups, nullptr, 0, &needed);
    if (needed > 0) {
        std::vector<unsigned char> buffer;
        try {
            buffer.resize(needed);
        } catch (...) {
            return false;
        }
        if (GetTokenInformation(token.get(), TokenGroups, buffer.data(), needed, &needed)) {
            const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
            for (DWORD i = 0; i < groups->GroupCount; ++i)
                if ((groups->Groups[i].Attributes & SE_GROUP_LOGON_ID) == SE_GROUP_LOGON_ID)
                    return CopySid(outSize, out, groups->Groups[i].Sid) != FALSE;
        }
    }
    alignas(8) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    if (!GetTokenInformation(token.get(), TokenUser, user, sizeof(user), &needed)) return false;
    return CopySid(outSize, out, reinterpret_cast<const TOKEN_USER*>(user)->User.Sid) != FALSE;
}

}  // namespace

bool SessionSecurity::Build() noexcept {
    built_ = false;
    if (!CopySessionSid(sid_, sizeof(sid_))) return false;
    auto* acl = reinterpret_cast<ACL*>(acl_);
    // One ACE for both object kinds: the specific bits of one mean nothing to the other.
    constexpr DWORD kAccess = MUTEX_ALL_ACCESS | FILE_MAP_ALL_ACCESS;
    if (!InitializeAcl(acl, sizeof(acl_), ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, kAccess, sid_) ||
        !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE))
        return false;
    attributes_.nLength = sizeof(attributes_);
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    built_ = true;
    return true;
}

}  // namespace quillon::hooklib
