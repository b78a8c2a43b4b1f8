/*
 * Collects form fields and files and turns them into one streamed request body. The Add methods
 * only record parts, a disk file as its path and measured size. Build() then settles the boundary,
 * gathers headers and inline values into text pieces and puts each disk file between them. As it
 * may replace the boundary, the content type has to be asked for after Build().
 */
#include "virus/MultipartForm.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "util/FileIO.h"
#include "util/Text.h"
#include "virus/VirusServiceError.h"

namespace quillon::virus {
namespace {

std::string RandomBoundary() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string b = "----QuillonFormBoundary";
    // 128 random bits: a file part is not searched for the boundary (it is never in memory as a
    // whole), and a file that holds an unpredictable value by chance does not occur.
    for (int i = 0; i < 32; ++i) b += kHex[device() & 0xF];
    return b;
}

}  // namespace

std::string EscapeHeaderQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"') out += "%22";
        else if (c == '\r') out += "%0D";
        else if (c == '\n') out += "%0A";
        else out += c;
    }
    return out;
}

TMultipartForm::TMultipartForm() : boundary_(RandomBoundary()) {}
TMultipartForm::TMultipartForm(std::string boundary) : boundary_(std::move(boundary)) {
    // An empty boundary would be found in every value and could not separate parts.
    if (boundary_.empty()) boundary_ = RandomBoundary();
}

void TMultipartForm::AddField(std::string_view name, std::string_view value) {
    parts_.push_back(Part{std::string(name), {}, false, std::string(value), false, 0});
}

void TMultipartForm::AddFileContent(std::string_view name, std::string_view fileName, std::string content) {
    parts_.push_back(Part{std::string(name), std::string(fileName), true, std::move(content), false, 0});
}

void TMultipartForm::AddFile(std::string_view name, const std::string& path) {
    const std::filesystem::path p = PathFromUtf8(path);
    std::error_code ec;
    // With the error_code overloads a missing path or a directory ends in the exception below, not
    // in a filesystem_error.
    const bool regular = std::filesystem::is_regular_file(p, ec);
    const std::uintmax_t size = regular ? std::filesystem::file_size(p, ec) : 0;
    // The size can be known although the file may not be opened, so opening is tried as well. This
    // stream closes at once; the file is opened again when the body is read.
    if (!regular || ec || !std::ifstream(p, std::ios::binary))
        throw VirusServiceError("Die Datei kann nicht gelesen werden: " + path, TVirusFailure::FileUnreadable);
    // A file of exactly 33554432 bytes is still accepted.
    if (size > kMaxUploadBytes)
        throw VirusServiceError("Die Datei ist zu groß: " + path, TVirusFailure::FileTooLarge);
    // `value` keeps the full path for reading, while only the bare file name goes into the header.
    parts_.push_back(Part{std::string(name), std::string(ExtractFileName(path)), true, path, true, size});
}

bool TMultipartForm::BoundaryOccursInParts() const {
    for (const Part& p : parts_)
        if ((!p.fromDisk && p.value.find(boundary_) != std::string::npos) || p.name.find(boundary_) != std::string::npos ||
            p.fileName.find(boundary_) != std::string::npos)
            return true;
    return false;
}

TStreamedBody TMultipartForm::Build() {
    // A boundary inside a value would end the part early; a random one practically never does.
    while (BoundaryOccursInParts()) boundary_ = RandomBoundary();
    TStreamedBody body;
    std::string text;  // the text since the last file part
    for (const Part& p : parts_) {
        text += "--" + boundary_ + "\r\n";
        text += "Content-Disposition: form-data; name=\"" + EscapeHeaderQuoted(p.name) + "\"";
        if (p.isFile) {
            text += "; filename=\"" + EscapeHeaderQuoted(p.fileName) + "\"\r\n";
            text += "Content-Type: application/octet-stream";
        }
        text += "\r\n\r\n";
        if (p.fromDisk) {
            // The text gathered so far goes in before the file to keep the order. A field followed
            // by a disk file gives three pieces: text, file, and text with the closing line.
            body.AddText(std::move(text));
            // A moved-from string has unspecified content, so it is emptied before reuse.
            text.clear();
            body.AddFile(p.value, p.size);
        } else {
            text += p.value;
        }
        text += "\r\n";
    }
    text += "--" + boundary_ + "--\r\n";
    body.AddText(std::move(text));
    return body;
}

}  // namespace quillon::virus
