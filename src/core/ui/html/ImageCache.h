#pragma once
// Pictures of the mark-up by URI: 32 buckets chosen by a rotate-and-xor hash over the UTF-16
// units of the URI. A new entry goes first in its bucket, so it hides an older one of the same
// URI. The cache owns its pictures unless created with ownsPictures = false.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/html/HtmlCanvas.h"

namespace quillon::html {

// A picture of the platform (a GDI+ bitmap on Windows).
class TPicture {
public:
    virtual ~TPicture() = default;
    virtual TSize Size() const = 0;
};

class TImageCache {
public:
    static constexpr int kBuckets = 32;

    explicit TImageCache(bool ownsPictures = true) : owns_(ownsPictures) {}
    ~TImageCache() { Clear(); }
    TImageCache(const TImageCache&) = delete;
    TImageCache& operator=(const TImageCache&) = delete;

    // Start 0; for each UTF-16 unit rotate left by 2 bits and xor the unit.
    static std::uint32_t Hash(std::string_view uriUtf8);
    static int BucketOf(std::string_view uriUtf8) { return static_cast<int>(Hash(uriUtf8) % kBuckets); }

    // Takes ownership of `picture` when the cache owns its pictures.
    void Add(std::string uri, TPicture* picture);
    // Replaces the picture of the newest entry of `uri` (freeing the old one when owned);
    // false when there is none.
    bool Modify(std::string_view uri, TPicture* picture);
    bool Delete(std::string_view uri);
    TPicture* ImageOf(std::string_view uri) const noexcept;
    void ForEach(const std::function<void(const std::string& uri, TPicture* picture)>& fn) const;
    void Clear() noexcept;
    int Count() const noexcept { return count_; }

private:
    struct Entry {
        std::string uri;
        TPicture* picture;  // owned when owns_
    };
    bool owns_;
    int count_ = 0;
    std::array<std::vector<Entry>, kBuckets> buckets_;  // front = newest
};

}  // namespace quillon::html
