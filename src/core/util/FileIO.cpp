#include "util/FileIO.h"

#include <fstream>
#include <system_error>

namespace quillon {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxBytes) {
    std::error_code ec;
    const auto p = PathFromUtf8(path);
    const auto size = std::filesystem::file_size(p, ec);
    if (ec || size > maxBytes) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    const auto target = PathFromUtf8(path);
    auto temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}

}  // namespace quillon
