/*
 * Keeps pictures by URI in hash buckets, and add, change, delete and lookup all find their bucket
 * through the same hash. Several entries may share a URI; searches run from the front and stop at
 * the first match.
 */
#include "ui/html/ImageCache.h"

#include "util/Utf.h"

namespace quillon::html {

std::uint32_t TImageCache::Hash(std::string_view uriUtf8) {
    std::uint32_t h = 0;
    // For "ab" the value goes from 0x61 to 0x184 xor 0x62 = 0x1E6, which is bucket 6.
    for (char16_t unit : Utf8ToUtf16(uriUtf8)) h = ((h << 2) | (h >> 30)) ^ unit;
    return h;
}

void TImageCache::Add(std::string uri, TPicture* picture) {
    // The bucket must be found before the next line moves the URI away.
    auto& bucket = buckets_[static_cast<std::size_t>(BucketOf(uri))];
    bucket.insert(bucket.begin(), Entry{std::move(uri), picture});
    ++count_;
}

bool TImageCache::Modify(std::string_view uri, TPicture* picture) {
    for (Entry& e : buckets_[static_cast<std::size_t>(BucketOf(uri))]) {
        if (e.uri != uri) continue;
        // Setting the same picture again must not free it.
        if (owns_ && e.picture != picture) delete e.picture;
        e.picture = picture;
        return true;
    }
    return false;
}

bool TImageCache::Delete(std::string_view uri) {
    auto& bucket = buckets_[static_cast<std::size_t>(BucketOf(uri))];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if (it->uri != uri) continue;
        if (owns_) delete it->picture;
        // An older entry of the same URI becomes visible again.
        bucket.erase(it);
        --count_;
        return true;
    }
    return false;
}

TPicture* TImageCache::ImageOf(std::string_view uri) const noexcept {
    for (const Entry& e : buckets_[static_cast<std::size_t>(BucketOf(uri))])
        if (e.uri == uri) return e.picture;
    return nullptr;
}

void TImageCache::ForEach(const std::function<void(const std::string&, TPicture*)>& fn) const {
    for (const auto& bucket : buckets_)
        for (const Entry& e : bucket) fn(e.uri, e.picture);
}

void TImageCache::Clear() noexcept {
    for (auto& bucket : buckets_) {
        if (owns_)
            for (Entry& e : bucket) delete e.picture;
        bucket.clear();
    }
    count_ = 0;
}

}  // namespace quillon::html
