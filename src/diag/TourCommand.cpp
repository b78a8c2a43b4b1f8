// tour FILE: the four tour lists of a Tutor.ini as the program reads them, as one JSON object.

#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "DiagCommand.h"
#include "ui/tour/Tour.h"

namespace quillon::diag {

namespace {

int TourCommand(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty()) return 2;
    const ui::TTourLists lists = ui::LoadTourFile(args[0]);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (int i = 0; i < 4; ++i) {
        const auto which = static_cast<ui::TTourList>(i);
        nlohmann::ordered_json steps = nlohmann::ordered_json::array();
        for (const ui::TAssistentEntry& e : lists.List(which)) {
            nlohmann::ordered_json step;
            step["header"] = e.aHeader;
            step["hint"] = e.aHint;
            step["control"] = e.aControl;
            step["pos"] = ui::PopupDirectionName(e.aPopupPosition);
            step["command"] = e.aCommand;
            steps.push_back(std::move(step));
        }
        out[ui::TourListName(which)] = std::move(steps);
    }
    std::cout << out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
}

const Register kTour{{"tour", "FILE", TourCommand}};

}  // namespace

}  // namespace quillon::diag
