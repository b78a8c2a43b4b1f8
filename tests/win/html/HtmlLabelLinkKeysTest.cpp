#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "win32/ui/html/HtmlLabel.h"

namespace quillon::win32 {
namespace {

// A label with links reached by the keyboard: a tab stop only while it has links, the arrows
// move between them, Enter and Space click the focused one, other labels keep their keys.
TEST(HtmlLabelLinkKeys, TabStopArrowsAndEnterClickTheFocusedLink) {
    const HWND parent = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    auto label = std::make_unique<THtmlLabel>();
    ASSERT_TRUE(label->Create(parent, {0, 0, 360, 40}, 1));
    std::vector<std::string> clicks;
    label->OnAnchorClick = [&](const std::string& href) { clicks.push_back(href); };
    const auto tabStop = [&] { return (GetWindowLongPtrW(label->hwnd(), GWL_STYLE) & WS_TABSTOP) != 0; };

    label->SetText("Text <a href=\"one\">eins</a> und <a href=\"two\">zwei</a>");
    EXPECT_FALSE(tabStop()) << "links are keyboard stops only when the owner asks for it";
    label->SetLinkKeys(true);
    EXPECT_TRUE(tabStop());
    EXPECT_EQ(label->FocusLink(), 0);

    SetFocus(label->hwnd());
    const auto key = [&](WPARAM vk) { SendMessageW(label->hwnd(), WM_KEYDOWN, vk, 0); };
    key(VK_RETURN);
    key(VK_RIGHT);
    key(VK_RIGHT);  // stays on the last link
    EXPECT_EQ(label->FocusLink(), 1);
    key(VK_SPACE);
    key(VK_LEFT);
    key(VK_RETURN);
    EXPECT_EQ(clicks, (std::vector<std::string>{"one", "two", "one"}));
    EXPECT_NE(SendMessageW(label->hwnd(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, 0);

    // A new text without links: no stop, no focused link, keys do nothing.
    label->SetText("Nur Text");
    EXPECT_FALSE(tabStop());
    EXPECT_EQ(label->FocusLink(), -1);
    key(VK_RETURN);
    EXPECT_EQ(clicks.size(), 3u);

    // Fewer links than before: the focus stays on a link that exists.
    label->SetText("<a href=\"a\">a</a> <a href=\"b\">b</a> <a href=\"c\">c</a>");
    key(VK_END);
    key(VK_RIGHT);
    key(VK_RIGHT);
    label->SetText("<a href=\"x\">x</a>");
    EXPECT_EQ(label->FocusLink(), 0);
    key(VK_RETURN);
    EXPECT_EQ(clicks.back(), "x");

    label.reset();
    DestroyWindow(parent);
}

// A hidden label (on a page not shown) is not laid out for its links: its pictures may still be
// drawing on another thread at start-up. It becomes a tab stop when it is shown.
TEST(HtmlLabelLinkKeys, HiddenLabelLearnsItsLinksWhenShown) {
    const HWND parent = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    auto label = std::make_unique<THtmlLabel>();
    ASSERT_TRUE(label->Create(parent, {0, 0, 360, 40}, 1, false));
    int pictureAsks = 0;
    label->SetImages([&]() -> HIMAGELIST {
        ++pictureAsks;
        return nullptr;
    });
    label->SetText("<img src=\"idx:0\"> <a href=\"one\">eins</a>");
    label->SetLinkKeys(true);
    EXPECT_EQ(pictureAsks, 0) << "a hidden label was laid out";
    EXPECT_EQ(GetWindowLongPtrW(label->hwnd(), GWL_STYLE) & WS_TABSTOP, 0);

    ShowWindow(label->hwnd(), SW_SHOWNA);
    EXPECT_GT(pictureAsks, 0);
    EXPECT_NE(GetWindowLongPtrW(label->hwnd(), GWL_STYLE) & WS_TABSTOP, 0);
    EXPECT_EQ(label->FocusLink(), 0);

    label.reset();
    DestroyWindow(parent);
}

}  // namespace
}  // namespace quillon::win32
