#pragma once
// Model of an editable combo box: the text in its edit part and the items of its list.
// UI thread only.

#include <functional>
#include <string>
#include <vector>

namespace quillon::ui {

struct TComboBox {
    std::string Name;
    std::string Text;
    std::vector<std::string> Items;
    std::string Hint;
    bool Visible = true;
    bool Enabled = true;
    std::function<void()> OnChange;  // the user typed or picked an item
};

}  // namespace quillon::ui
