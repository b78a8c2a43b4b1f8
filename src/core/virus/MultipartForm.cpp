#include "virus/MultipartForm.h"

#include <random>

#include "util/FileIO.h"
#include "util/Text.h"
#include "virus/VirusServiceError.h"

namespace quillon::virus {
namespace {

std::string RandomBoundary() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string b = "----QuillonFormBoundary";
    for (int i = 0; i < 24; ++i) b += kHex[device() & 0xF];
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
    if (boundary_.empty()) boundary_ = RandomBoundary();
}

void TMultipartForm::AddField(std::string_view name, std::string_view value) {
    parts_.push_back(Part{std::string(name), {}, false, std::string(value)});
}

void TMultipartForm::AddFileContent(std::string_view name, std::string_view fileName, std::string content) {
    parts_.push_back(Part{std::string(name), std::string(fileName), true, std::move(content)});
}

void TMultipartForm::AddFile(std::string_view name, const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kMaxUploadBytes))
        throw VirusServiceError("Die Datei kann nicht gelesen werden: " + path);
    AddFileContent(name, ExtractFileName(path), std::move(bytes));
}

bool TMultipartForm::BoundaryOccursInParts() const {
    for (const Part& p : parts_)
        if (p.value.find(boundary_) != std::string::npos || p.name.find(boundary_) != std::string::npos ||
            p.fileName.find(boundary_) != std::string::npos)
            return true;
    return false;
}

std::string TMultipartForm::Build() {
    // A boundary inside a value would end the part early; a random one practically never does.
    while (BoundaryOccursInParts()) boundary_ = RandomBoundary();
    std::size_t size = 0;
    for (const Part& p : parts_) size += p.value.size() + p.name.size() + p.fileName.size() + boundary_.size() + 128;
    std::string body;
    body.reserve(size + boundary_.size() + 8);
    for (const Part& p : parts_) {
        body += "--" + boundary_ + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + EscapeHeaderQuoted(p.name) + "\"";
        if (p.isFile) {
            body += "; filename=\"" + EscapeHeaderQuoted(p.fileName) + "\"\r\n";
            body += "Content-Type: application/octet-stream";
        }
        body += "\r\n\r\n";
        body += p.value;
        body += "\r\n";
    }
    body += "--" + boundary_ + "--\r\n";
    return body;
}

}  // namespace quillon::virus
