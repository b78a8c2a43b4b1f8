#pragma once
// Model of a card panel (one visible card out of several) and of a page control with tabs.
// Setting the active index to a new value raises the change event after the switch.
// UI thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quillon::ui {

class TCardPanel {
public:
    TCardPanel(std::string name, std::vector<std::string> cards) : name_(std::move(name)), cards_(std::move(cards)) {}
    const std::string& Name() const { return name_; }
    int CardCount() const { return static_cast<int>(cards_.size()); }
    const std::string& CardName(int index) const { return cards_.at(static_cast<std::size_t>(index)); }
    int ActiveCardIndex() const { return active_; }
    // Out-of-range indexes are ignored; the same index raises nothing.
    void SetActiveCardIndex(int index) {
        if (index < 0 || index >= CardCount() || index == active_) return;
        active_ = index;
        if (OnCardChange) OnCardChange();
    }
    std::function<void()> OnCardChange;

private:
    std::string name_;
    std::vector<std::string> cards_;
    int active_ = 0;
};

class TPageControl {
public:
    TPageControl(std::string name, std::vector<std::string> captions)
        : name_(std::move(name)), captions_(std::move(captions)) {}
    const std::string& Name() const { return name_; }
    int PageCount() const { return static_cast<int>(captions_.size()); }
    const std::string& Caption(int index) const { return captions_.at(static_cast<std::size_t>(index)); }
    int ActivePageIndex() const { return active_; }
    void SetActivePageIndex(int index) {
        if (index < 0 || index >= PageCount() || index == active_) return;
        active_ = index;
        if (OnChange) OnChange();
    }
    std::function<void()> OnChange;

private:
    std::string name_;
    std::vector<std::string> captions_;
    int active_ = 0;
};

}  // namespace quillon::ui
