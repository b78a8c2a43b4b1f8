#pragma once
// Model of an integer spin edit. The text is what the user typed; it need not be a number nor
// lie in [MinValue, MaxValue] (the handler of the change decides). UI thread only.

#include <optional>
#include <string>

namespace quillon::ui {

struct TSpinEdit {
    std::string Name;
    int MinValue = 0;
    int MaxValue = 0;
    std::string Text;
    bool Enabled = true;

    // The text as a whole decimal number, or nothing.
    std::optional<int> Value() const;
    void SetValue(int value) { Text = std::to_string(value); }
};

}  // namespace quillon::ui
