// libFuzzer target: any answer of the virus-check service reads as records or as the service's
// error, never as a crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "virus/VirusServiceError.h"
#include "virus/VirusTotalJson.h"

namespace {
template <typename Record>
void Read(std::string_view body) {
    try {
        (void)quillon::virus::ReadAnswer<Record>(body);
    } catch (const quillon::virus::VirusServiceError&) {
        // a refused answer: the check says so
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    Read<quillon::virus::TvtFileSend>(body);
    Read<quillon::virus::TvtURLSend>(body);
    Read<quillon::virus::TvtFileReport>(body);
    Read<quillon::virus::TvtURLReport>(body);
    return 0;
}
