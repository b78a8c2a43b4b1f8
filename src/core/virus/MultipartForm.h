#pragma once
// A multipart/form-data request body (RFC 7578), fields in the order they were added:
//
//   --BOUNDARY\r\n
//   Content-Disposition: form-data; name="NAME"[; filename="FILE"]\r\n
//   [Content-Type: application/octet-stream\r\n]            file parts only
//   \r\n
//   VALUE\r\n
//   ...
//   --BOUNDARY--\r\n
//
// Names and file names are put into the quoted header values with '"', CR and LF written as
// %22, %0D and %0A (as browsers do), so a hostile file name cannot add a header or a part.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "virus/RequestBody.h"

namespace quillon::virus {

// The largest file the service takes for a scan upload; a larger file is refused before
// anything is sent.
inline constexpr std::uint64_t kMaxUploadBytes = 32u << 20;  // 32 MiB

class TMultipartForm {
public:
    // A fresh random boundary is drawn; `boundary` fixes it (tests). Either way Build() draws a
    // new one whenever the boundary occurs inside a value.
    TMultipartForm();
    explicit TMultipartForm(std::string boundary);

    void AddField(std::string_view name, std::string_view value);
    // A file part with the given content; `fileName` is the name without directory.
    void AddFileContent(std::string_view name, std::string_view fileName, std::string content);
    // A file part named after the file at `path` (UTF-8), read only while the body is sent.
    // Throws VirusServiceError when the file cannot be opened (FileUnreadable) or is larger than
    // kMaxUploadBytes (FileTooLarge).
    void AddFile(std::string_view name, const std::string& path);

    // The body; fixes the boundary that ContentType() names.
    [[nodiscard]] TStreamedBody Build();
    std::string ContentType() const { return "multipart/form-data; boundary=" + boundary_; }
    const std::string& Boundary() const { return boundary_; }

private:
    struct Part {
        std::string name;
        std::string fileName;
        bool isFile = false;
        std::string value;     // content, or the path of a file read while sending
        bool fromDisk = false;
        std::uint64_t size = 0;  // bytes of the file on disk
    };
    bool BoundaryOccursInParts() const;
    std::string boundary_;
    std::vector<Part> parts_;
};

// '"', CR and LF as %22, %0D, %0A: text safe inside a quoted header parameter.
std::string EscapeHeaderQuoted(std::string_view text);

}  // namespace quillon::virus
