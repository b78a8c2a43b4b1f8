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
    int Increment = 1;  // one step of the arrows, the arrow keys and the mouse wheel

    // The text as a whole decimal number, or nothing.
    std::optional<int> Value() const;
    void SetValue(int value) { Text = std::to_string(value); }

    // The arrows: moves the value `steps` increments (negative: down), kept in
    // [MinValue, MaxValue]; a text that is no number counts as MinValue. True when the text
    // changed (at an end of the range it does not).
    bool Step(int steps);
};

}  // namespace quillon::ui
