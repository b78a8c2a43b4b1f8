// libFuzzer target: any settings file parses without crashing, and what the parser kept
// encodes to a file that parses to the same values.

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    quillon::TIniDocument doc;
    doc.Parse(bytes);
    const std::string once = doc.Encode();
    quillon::TIniDocument again;
    again.Parse(once);
    if (again.Encode() != once) __builtin_trap();
    for (const char* section : {"Messages", "Settings", "General", "fmVidazoZ"})
        for (const char* key : {"0", "Rookie", "GUIMode", "VadazoVovKey1", "Left"})
            if (doc.Value(section, key) != again.Value(section, key)) __builtin_trap();
    return 0;
}
