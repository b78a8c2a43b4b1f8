/*
 * Serves text and file pieces as one continuous byte stream whose length is known beforehand.
 * Adding a piece raises the total; reading keeps the current piece and the offset in it between
 * calls and opens a file only when its first byte is due. Nothing resets that position, so a body
 * can be read through once.
 */
#include "virus/RequestBody.h"

#include <algorithm>
#include <cstring>

#include "util/FileIO.h"
#include "virus/VirusServiceError.h"

namespace quillon::virus {

void TStreamedBody::AddText(std::string text) {
    size_ += text.size();
    pieces_.push_back(Piece{std::move(text), false, 0});
    // The argument was moved into the piece, so the length is taken from the stored string.
    pieces_.back().size = pieces_.back().text.size();
}

void TStreamedBody::AddFile(std::string path, std::uint64_t size) {
    size_ += size;
    pieces_.push_back(Piece{std::move(path), true, size});
}

std::size_t TStreamedBody::Read(char* buffer, std::size_t capacity) {
    std::size_t filled = 0;
    // One call may cross pieces: with pieces of 10 and 50 bytes and a capacity of 32, the first
    // call delivers 10 + 22 bytes and the second 28.
    while (filled < capacity && current_ < pieces_.size()) {
        Piece& piece = pieces_[current_];
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity - filled, piece.size - offset_));
        if (!piece.isFile) {
            std::memcpy(buffer + filled, piece.text.data() + offset_, want);
        } else if (want > 0) {
            // Opened once and kept open across calls, so the stream's own position continues where
            // the last call stopped.
            if (!file_.is_open()) {
                file_.open(PathFromUtf8(piece.text), std::ios::binary);
                if (!file_) throw VirusServiceError("Die Datei kann nicht mehr gelesen werden", TVirusFailure::FileUnreadable);
            }
            file_.read(buffer + filled, static_cast<std::streamsize>(want));
            // The size went into Content-Length: a file that got shorter cannot be sent.
            if (static_cast<std::size_t>(file_.gcount()) != want)
                throw VirusServiceError("Die Datei hat sich während der Übertragung geändert", TVirusFailure::FileUnreadable);
        }
        filled += want;
        offset_ += want;
        // An empty piece is complete at once and is stepped over here. A file that has grown is
        // read only up to its measured size.
        if (offset_ == piece.size) {
            if (file_.is_open()) file_.close();
            ++current_;
            offset_ = 0;
        }
    }
    return filled;
}

std::string ReadAll(IRequestBody& body) {
    std::string out;
    char buffer[16384];
    for (std::size_t n; (n = body.Read(buffer, sizeof(buffer))) > 0;) out.append(buffer, n);
    return out;
}

}  // namespace quillon::virus
