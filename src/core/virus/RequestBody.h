#pragma once
// A request body that the transport pulls in pieces: its whole size is known before the first
// byte goes out (Content-Length), and Read() hands over the next bytes. A file part is read from
// the file while it is sent, so an upload never holds the file in memory.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace quillon::virus {

class IRequestBody {
public:
    virtual ~IRequestBody() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies up to `capacity` of the next bytes into `buffer` and returns how many; 0 only at
    // the end. Throws VirusServiceError (FileUnreadable) when a file part can no longer be read
    // as it was measured (gone, shorter).
    virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
};

// A body of text pieces and file parts, in order. Move-only (it may hold an open file).
class TStreamedBody final : public IRequestBody {
public:
    void AddText(std::string text);
    // `size` bytes of the file at `path` (UTF-8), measured by the caller.
    void AddFile(std::string path, std::uint64_t size);

    std::uint64_t Size() const override { return size_; }
    std::size_t Read(char* buffer, std::size_t capacity) override;

private:
    struct Piece {
        std::string text;  // a text piece, or the path of a file part
        bool isFile = false;
        std::uint64_t size = 0;
    };
    std::vector<Piece> pieces_;
    std::uint64_t size_ = 0;
    std::size_t current_ = 0;    // piece being read
    std::uint64_t offset_ = 0;   // bytes of it already read
    std::ifstream file_;         // open while a file piece is read
};

// The whole body as one string (small bodies and tests).
std::string ReadAll(IRequestBody& body);

}  // namespace quillon::virus
