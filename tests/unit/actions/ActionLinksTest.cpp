/*
 * Checks what can be started for a chosen process and the exact text each choice produces: menu
 * items, the panel of links, link hints, web-search addresses and help pages. Menu and panel both
 * take the working mode and the only-protect option, and their tables here show how the two inputs
 * combine. The remaining functions turn one or two strings or a page value into a string or a yes
 * or no, with no state between calls. An empty result stands for nothing to show or start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/actions/ActionLinks.h"
#include "ui/actions/ActionMenu.h"

namespace quillon::ui {
namespace {

// The table is in menu order, so it checks sequence as well as content. Separators are items too,
// with an empty caption and picture -1.
TEST(ActionMenu, ItemsCaptionsHintsAndPictures) {
    const TActionMenu menu;
    struct Expected {
        const char* name;
        const char* caption;
        int image;
        bool separator;
    };
    const Expected expected[] = {
        {"miBoostAndProtect", "Schützen && Beschleunigen", 0, false}, {"miSupress", "Zügeln", 4, false},
        {"miIgnore", "Ignorieren", 1, false},                           {"N1", "", -1, true},
        {"miShrink", "Jetzt schrumpfen", 5, false},                     {"N2", "", -1, true},
        {"miSuperBoost", "Super-Beschleunigen", 2, false},              {"N3", "", -1, true},
        {"miGoogleSuche", "Google-Suche...", 8, false},                 {"miVirusCheck", "Virus-Check...", 7, false},
        {"N4", "", -1, true},                                           {"miSuspend", "Schlafen lassen/Aufwecken", 10, false},
        {"miCancelBreak", "", -1, true},                                {"miCancel", "Abbruch", 12, false},
    };
    // The loop below uses the menu's index for the table as well, so the test has to stop here if
    // the sizes differ; a longer menu would read past the end of the table.
    ASSERT_EQ(menu.Items.size(), std::size(expected));
    for (std::size_t i = 0; i < menu.Items.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(menu.Items[i].Name, expected[i].name);
        EXPECT_EQ(menu.Items[i].Caption, expected[i].caption);
        EXPECT_EQ(menu.Items[i].ImageIndex, expected[i].image);
        EXPECT_EQ(menu.Items[i].Separator, expected[i].separator);
        EXPECT_TRUE(menu.Items[i].Enabled);  // at start-up every item is enabled
    }
    EXPECT_EQ(menu.Find("miBoostAndProtect")->Hint,
              "Sorgt dafür, dass die Anwenung mehr Rechenpower und ausreichend Speicher erhält");
    EXPECT_EQ(menu.Find("miSuperBoost")->Hint, "Eine einzelne Anwendung kann eine sehr starke Beschleunigung erhalten ");
    // In a caption a doubled ampersand stands for a visible one, while a single one marks the
    // access key and is dropped from the displayed text.
    EXPECT_EQ(DisplayCaption("Schützen && Beschleunigen"), "Schützen & Beschleunigen");
    EXPECT_EQ(DisplayCaption("&Abbruch"), "Abbruch");
}

// Mode 0 gives the same three items with or without the option. In mode 1 the option removes
// ignore; in mode 2 it removes suppress, ignore and super-boost but leaves suspend enabled.
TEST(ActionMenu, EnabledItemsByWorkingModeAndOnlyProtect) {
    struct Case {
        int mode;
        bool onlyProtect;
        std::vector<std::string> enabled;
    } cases[] = {
        {0, false, {"miShrink", "miGoogleSuche", "miVirusCheck"}},
        {0, true, {"miShrink", "miGoogleSuche", "miVirusCheck"}},
        {1, false, {"miBoostAndProtect", "miIgnore", "miShrink", "miGoogleSuche", "miVirusCheck"}},
        {1, true, {"miBoostAndProtect", "miShrink", "miGoogleSuche", "miVirusCheck"}},
        {2, false,
         {"miBoostAndProtect", "miSupress", "miIgnore", "miShrink", "miSuperBoost", "miGoogleSuche", "miVirusCheck",
          "miSuspend"}},
        {2, true, {"miBoostAndProtect", "miShrink", "miGoogleSuche", "miVirusCheck", "miSuspend"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.onlyProtect ? " only-protect" : ""));
        // Each case starts with a new menu, so no state from the previous mode can carry over.
        TActionMenu menu;
        menu.EnableForMode(c.mode, c.onlyProtect);
        // Names are collected in menu order, so the comparison checks the order too. Separators
        // and miCancel are left out because the table says nothing about them.
        std::vector<std::string> enabled;
        for (const TActionMenuItem& i : menu.Items)
            if (!i.Separator && i.Name != "miCancel" && i.Enabled) enabled.push_back(i.Name);
        EXPECT_EQ(enabled, c.enabled);
    }
}

// The panel is a heading, then the links the mode allows, then three links that are present in
// each case. Picture numbers equal those of the matching menu items, for example 5 for shrinking
// in both.
TEST(ActionPanel, HtmlPerModeAndOption) {
    const std::string head = "<b>Gewählten Prozess:</b><br><br>";
    // Starts with a blank because it normally follows another link. In mode 0 nothing comes before
    // it, so the expectations there cut the blank off with substr(1).
    const std::string tail =
        " <a href=\"shrinknow\"><img=\"idx:5\"></a> <a href=\"google\"><img=\"idx:8\"></a> "
        "<a href=\"viruscheck\"><img=\"idx:7\"></a>";
    const std::string protect = "<a href=\"protect\"><img=\"idx:0\"></a>";
    // Basis shows only shrink, web search and virus check, with or without the option.
    EXPECT_EQ(BuildActionPanelHTML(0, false), head + tail.substr(1));
    EXPECT_EQ(BuildActionPanelHTML(0, true), head + tail.substr(1));
    EXPECT_EQ(BuildActionPanelHTML(1, false), head + protect + " <a href=\"ignore\"><img=\"idx:1\"></a>" + tail);
    EXPECT_EQ(BuildActionPanelHTML(1, true), head + protect + tail);
    // Mode 2 fixes the order protect, suppress, ignore, super before the common links.
    EXPECT_EQ(BuildActionPanelHTML(2, false), head + protect +
                                                  " <a href=\"suppress\"><img=\"idx:4\"></a> <a href=\"ignore\"><img=\"idx:1\"></a>"
                                                  " <a href=\"super\"><img=\"idx:2\"></a>" + tail);
    // The option outweighs the mode: the panel is the same as in mode 1 with the option on.
    EXPECT_EQ(BuildActionPanelHTML(2, true), head + protect + tail);
}

// Anchors are the link names used by the panel and the labels. One that is not in the table gives
// an empty hint rather than an error.
TEST(ActionPanel, LinkHints) {
    const std::pair<const char*, const char*> cases[] = {
        {"protect", "Schützen und Beschleunigen"}, {"suppress", "Zügeln"},
        {"ignore", "Ignorieren"},                  {"shrinknow", "Jetzt schrumpfen"},
        {"super", "Super-Beschleunigen"},          {"google", "Google-Suche"},
        {"viruscheck", "Virus-Check"},             {"onlyprotect", "Nur Schützen & Beschleunigen"},
        {"1234", ""},                              // the name link of a top-consumer label
        {"Protect", ""},                           // anchors compare with letter case
    };
    for (const auto& [anchor, hint] : cases) EXPECT_EQ(ActionLinkHint(anchor), hint) << anchor;
}

// Whatever a process is called, its name has to remain one value in the query. Characters outside
// the plain set are written as percent codes of their UTF-8 bytes: a blank becomes %20 and ü
// becomes %C3%BC.
TEST(WebSearch, HostileNamesStayInsideTheQueryValue) {
    EXPECT_EQ(WebSearchAddress("https://www.google.de", "app.exe"), "https://www.google.de/search?newwindow=1&q=app.exe");
    EXPECT_EQ(WebSearchAddress("https://www.google.de", "Mein Büro.exe"),
              "https://www.google.de/search?newwindow=1&q=Mein%20B%C3%BCro.exe");
    // These names contain query separators, quotes, a percent sign, a line break and whole
    // addresses, each of which would change the meaning of the address if it were copied as it is.
    const std::string hostile[] = {"a&q=evil#x.exe", "\" /c calc.exe", "..\\..\\x y%41.exe", "x\r\nHost: e.vil",
                                   "file:///C:/x", "https://evil.example/?"};
    const std::string prefix = "https://www.google.de/search?newwindow=1&q=";
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        const std::string a = WebSearchAddress("https://www.google.de", name);
        // rfind with position 0 can match only at the start, so this tests for the prefix. It is
        // an assertion because substr below throws when the address is shorter than the prefix.
        ASSERT_EQ(a.rfind(prefix, 0), 0u);
        // No character outside this set may remain. The percent sign belongs to it because it
        // introduces the codes.
        EXPECT_EQ(a.substr(prefix.size()).find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
                  std::string::npos);
    }
    // The percent sign is encoded as %25 too; otherwise a name containing %41 would be read back
    // as a different name.
    EXPECT_EQ(PercentEncodeQueryValue("a&b=c#d%"), "a%26b%3Dc%23d%25");
    EXPECT_EQ(WebSearchAddress("https://www.google.de", ""), "");  // an empty name starts nothing
}

// A base is https, a host and at most a numeric port. Path and query are refused because the
// search part is appended directly behind the base. A colon without digits, a blank in the host
// and a leading dot are refused as well.
TEST(WebSearch, OnlyHttpsBaseAddressesAreUsed) {
    const std::pair<const char*, bool> cases[] = {
        {"https://www.google.de", true},  {"https://127.0.0.1:8443", true}, {"http://www.google.de", false},
        {"https://", false},              {"https://a.de/path", false},     {"https://a.de?x", false},
        {"https://a.de:", false},         {"https://a.de:12x", false},      {"file:///C:/Windows", false},
        {"https://a b.de", false},        {"https://.a.de", false},         {"cmd.exe", false},
    };
    for (const auto& [base, ok] : cases) EXPECT_EQ(IsHttpsBaseAddress(base), ok) << base;
    // A base that is not one falls back to the built-in address.
    EXPECT_EQ(WebSearchAddress("file:///C:/x.exe", "a"), std::string(kDefaultWebSearchBase) + "/search?newwindow=1&q=a");
}

// Both settings pages share one help file; the lists page adds a fragment that leads to its
// section. The base is passed without a slash at the end.
TEST(Help, PagePerWindowPage) {
    const std::pair<TQuillonMode, const char*> cases[] = {
        {TQuillonMode::qnmHome, "https://h.de/quillon-hilfe/bedienoberflaeche.html"},
        {TQuillonMode::qnmVirus, "https://h.de/quillon-hilfe/virus-check-google-suche.html"},
        {TQuillonMode::qnmSettingsOptions, "https://h.de/quillon-hilfe/einstellungen.html"},
        {TQuillonMode::qnmSettingsLists, "https://h.de/quillon-hilfe/einstellungen.html#behandlung-anwendungen"},
    };
    for (const auto& [page, address] : cases) EXPECT_EQ(HelpAddress("https://h.de", page), address);
}

// Only plain page names of our help folder are taken for the copy beside the program.
TEST(Help, LocalPageOfAnAddress) {
    // The address has to start with the given base and the help folder. What follows must be one
    // file name with a non-empty stem and the ending .html, optionally with a fragment. Another
    // folder level, a different host or a backslash in the fragment gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"https://h.de/quillon-hilfe/einstellungen.html#behandlung-anwendungen", "einstellungen.html#behandlung-anwendungen"},
        {"https://h.de/quillon-hilfe/bedienoberflaeche.html", "bedienoberflaeche.html"},
        {"https://h.de/quillon-hilfe/../secret.html", ""},
        {"https://h.de/quillon-hilfe/sub/page.html", ""},
        {"https://h.de/quillon-hilfe/page.exe", ""},
        {"https://h.de/quillon-hilfe/.html", ""},
        {"https://h.de/quillon-hilfe/a.html#x\\..", ""},
        {"https://other.de/quillon-hilfe/einstellungen.html", ""},
        {"https://h.de/andere/einstellungen.html", ""},
    };
    // The fragment is kept in the result, so the local copy can open at the same section. An empty
    // string means that the address has no local page.
    for (const auto& [url, page] : cases) EXPECT_EQ(LocalHelpPage(url, "https://h.de"), page) << url;
}

}  // namespace
}  // namespace quillon::ui
