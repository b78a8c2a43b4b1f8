#pragma once
// The plain records the virus-scan service's answers are turned into. Strings are UTF-8 as the
// service sent them; a member missing from the answer leaves its field empty or 0.

#include <cstdint>
#include <string>
#include <vector>

namespace quillon::virus {

// Answer to a file upload or a rescan request.
struct TvtFileSend {
    std::string verbose_msg, resource, scan_id, permalink, sha256, sha1, md5;
    bool operator==(const TvtFileSend&) const = default;
};

// Answer to a URL submission.
struct TvtURLSend {
    std::string verbose_msg, resource, url, scan_id, permalink, scan_date;
    bool operator==(const TvtURLSend&) const = default;
};

// One scanner's verdict on a file.
struct TvtAntiVirusItemFile {
    bool detected = false;
    std::string name, version, result, update;
    bool operator==(const TvtAntiVirusItemFile&) const = default;
};

// One scanner's verdict on a URL.
struct TvtAntiVirusItemURL {
    bool detected = false;
    std::string name, result;
    bool operator==(const TvtAntiVirusItemURL&) const = default;
};

struct TvtFileReport {
    std::string scan_id, sha1, resource, scan_date, permalink, verbose_msg, sha256, md5;
    std::int32_t response_code = 0;
    std::int32_t total = 0;
    std::int32_t positives = 0;
    std::vector<TvtAntiVirusItemFile> scans;  // in the order of the answer
    bool operator==(const TvtFileReport&) const = default;
};

struct TvtURLReport {
    std::string verbose_msg, url, scan_id, scan_date, permalink, filescan_id;
    std::int32_t response_code = 0;
    std::int32_t total = 0;
    std::int32_t positives = 0;
    std::vector<TvtAntiVirusItemURL> scans;
    bool operator==(const TvtURLReport&) const = default;
};

}  // namespace quillon::virus
