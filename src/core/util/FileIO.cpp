/*
 * Reads a file whole into memory and replaces a file whole on disk, on Windows and POSIX systems.
 * Writing goes in two steps that must keep their order: WriteDurably fills and flushes a temporary
 * file, then Replace moves it over the target. Failures are reported as false.
 */
#include "util/FileIO.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quillon {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    // The char8_t string makes the path class read the bytes as UTF-8; plain char would go through
    // the ANSI code page on Windows.
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
    std::error_code ec;
    const auto p = PathFromUtf8(path);
    const auto size = std::filesystem::file_size(p, ec);
    // Checked before anything is allocated; bytes is still unchanged on this return.
    if (ec || size > maxBytes) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // The file may have shrunk since its size was taken, so only what was really read is kept.
    // Such a short read still counts as success.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

namespace {

// The temporary file's bytes reach the disk before it replaces the target: after a power loss
// the target is either the old file or the new one, never an empty or half-written one.
#ifdef _WIN32
bool WriteDurably(const std::filesystem::path& temp, std::string_view bytes) {
    HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size();) {
        // WriteFile takes a 32-bit count, so the data goes out in pieces of at most 1 MiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 20));
        DWORD written = 0;
        ok = ::WriteFile(h, bytes.data() + at, chunk, &written, nullptr) && written == chunk;
        at += written;
    }
    ok = ok && ::FlushFileBuffers(h);
    // CloseHandle stands first so that it runs even after a failed write.
    ok = ::CloseHandle(h) && ok;
    return ok;
}

bool Replace(const std::filesystem::path& temp, const std::filesystem::path& target) {
    return ::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}
#else
bool WriteDurably(const std::filesystem::path& temp, std::string_view bytes) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        // Interrupted by a signal before writing anything: the same piece is tried again.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        // write may accept only part of the data; the loop goes on from there.
        if (ok) at += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool Replace(const std::filesystem::path& temp, const std::filesystem::path& target) {
    if (::rename(temp.c_str(), target.c_str()) != 0) return false;
    // The folder's entry for the new file reaches the disk as well.
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
#endif

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    const auto target = PathFromUtf8(path);
    auto temp = target;
    // Lying next to the target keeps the move within one folder.
    temp += ".tmp";
    if (!WriteDurably(temp, bytes) || !Replace(temp, target)) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}

}  // namespace quillon
