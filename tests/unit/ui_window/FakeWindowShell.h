/*
 * Stands in for the real window in tests: setters change plain public fields and getters return
 * them, so a test prepares a state, runs the frame logic and reads the fields afterwards.
 */
#pragma once
// A main window that only records what the frame logic asks of it.

#include <string>
#include <vector>

#include "platform/WindowShell.h"

namespace quillon::test {

class FakeWindowShell final : public IWindowShell {
public:
    bool hasMainWindow = true;
    bool visible = true;
    bool foreground = false;
    TWindowState state = TWindowState::wsNormal;
    int width = 510;
    int grownBy = 0;
    struct Balloon {
        std::string title, text;
    };
    std::vector<Balloon> balloons;

    bool HasMainWindow() const override { return hasMainWindow; }
    TWindowState WindowState() const override { return state; }
    void SetWindowState(TWindowState s) override { state = s; }
    // Hiding also gives up the foreground, and showing does not bring it back, so foreground is
    // true after a hide only if BringToForeground was called again.
    void HideMainWindow() override { visible = false; foreground = false; }
    void ShowMainWindow() override { visible = true; }
    void RestoreApplication() override {}
    void BringToForeground() override { foreground = true; }
    int Width() const override { return width; }
    void SetWidth(int w) override { width = w; }
    void GrowClientHeight(int px) override { grownBy += px; }
    void ShowBalloon(const std::string& title, const std::string& text) override { balloons.push_back({title, text}); }
};

}  // namespace quillon::test
