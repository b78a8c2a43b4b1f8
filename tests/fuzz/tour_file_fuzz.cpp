// libFuzzer target: any Tutor.ini reads without a crash; every step kept names a known control
// and a known direction.

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/IniFile.h"
#include "ui/tour/Tour.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillon::TIniDocument ini;
    ini.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const quillon::ui::TTourLists lists = quillon::ui::LoadTour(ini, quillon::ui::IsTourControl);
    for (int i = 0; i < 4; ++i)
        for (const auto& step : lists.List(static_cast<quillon::ui::TTourList>(i))) {
            if (!quillon::ui::IsTourControl(step.aControl)) __builtin_trap();
            const int d = static_cast<int>(step.aPopupPosition);
            if (d < 0 || d >= quillon::ui::kPopupDirectionCount) __builtin_trap();
        }
    return 0;
}
