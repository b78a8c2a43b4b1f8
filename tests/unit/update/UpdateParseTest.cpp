/*
 * Tests the reading of versions, of the update control file and of the server's whole answer.
 * ParseVersion and CompareVersions come first, since the later steps rest on them.
 * ParseUpdateControlFile turns text into an info record or into an error text, and
 * EvaluateUpdateAnswer adds connection, status and own version to reach one of four outcomes. The
 * refusal tests mostly start from lines that are accepted elsewhere and spoil one thing, so that
 * each case points at one rule.
 */
#include <gtest/gtest.h>

#include "update/UpdateControlFile.h"

namespace quillon::update {
namespace {

TEST(UpdateVersion, ParsesAndComparesDottedVersions) {
    struct Case {
        const char* text;
        bool valid;
        TVersion v;
    } cases[] = {
        {"1.0.0.1", true, {1, 0, 0, 1}},
        {" 2.5 ", true, {2, 5, 0, 0}},
        {"3", true, {3, 0, 0, 0}},
        {"65535.0.0.0", true, {65535, 0, 0, 0}},  // the largest part a version resource holds
        {"65536.0.0.0", false, {}},
        {"1.0.0.0.1", false, {}},
        {"1..2", false, {}},
        {"1.2.", false, {}},
        {".1", false, {}},
        {"-1.0", false, {}},
        {"1.0a", false, {}},
        {"", false, {}},
        {"99999999999999999999", false, {}},
    };
    for (const auto& c : cases) {
        const auto v = ParseVersion(c.text);
        EXPECT_EQ(v.has_value(), c.valid) << c.text;
        // Reads the value only when there is one; a valid text that failed to parse has already
        // been reported by the check above.
        if (v && c.valid) {
            EXPECT_EQ(*v, c.v) << c.text;
        }
    }
    EXPECT_LT(CompareVersions({1, 0, 0, 1}, {1, 0, 0, 2}), 0);
    // Compared as text, "1.10" would sort before "1.9" and a newer release would be missed.
    EXPECT_GT(CompareVersions({1, 10, 0, 0}, {1, 9, 99, 99}), 0) << "numeric, not textual";
    EXPECT_EQ(CompareVersions({1, 0, 0, 0}, *ParseVersion("1")), 0);
    EXPECT_EQ(VersionText({1, 0, 0, 2}), "1.0.0.2");
}

constexpr const char* kSha = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// File adds only the section line, so a test can supply a faulty body; Good supplies a complete
// body in which just the version varies.
std::string File(const std::string& body) { return "[Update]\r\n" + body; }
std::string Good(const std::string& version = "1.0.0.2") {
    return File("Signature=Quillon\r\nVersion=" + version + "\r\nDate=15/12/2026\r\nTime=09:30\r\n"
                "File=https://update.example/quillon1/QuillonSetup.exe\r\nSHA256=" + kSha + "\r\nSize=1048576\r\n");
}

TEST(UpdateControlFile, ReadsAWellFormedFile) {
    const TControlFileResult r = ParseUpdateControlFile(
        "\xEF\xBB\xBF; comment\n[Other]\nVersion=9\n[update]\n  signature = Quillon \nVERSION=1.2.3.4\n"
        "file=http://127.0.0.1:8080/s.exe\nSha256=" + std::string(64, 'A') + "\nExtra=ignored\n",
        "Quillon");
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Info.Version, (TVersion{1, 2, 3, 4}));
    EXPECT_EQ(r.Info.FileUrl, "http://127.0.0.1:8080/s.exe");
    EXPECT_EQ(r.Info.Sha256, std::string(64, 'a'));
    EXPECT_EQ(r.Info.Size, 0u);

    const TControlFileResult g = ParseUpdateControlFile(Good(), "Quillon");
    ASSERT_TRUE(g.Ok) << g.Error;
    EXPECT_EQ(g.Info.Date, "15/12/2026");
    EXPECT_EQ(g.Info.Time, "09:30");
    EXPECT_EQ(g.Info.Size, 1048576u);
}

TEST(UpdateControlFile, RefusesBrokenFiles) {
    const std::string sig = "Signature=Quillon\n", ver = "Version=1.0.0.2\n",
                      file = "File=https://u.example/s.exe\n", sha = std::string("SHA256=") + kSha + "\n";
    // The null byte needs the string constructor with a length, because a plain literal would end
    // at it and leave a valid file. The last case hides its filler in a comment line, which would
    // be ignored otherwise, so it is the size limit that refuses it.
    const std::string cases[] = {
        "",
        "garbage without structure",
        "<html><body>404</body></html>",
        "Signature=Quillon\nVersion=2\n",                           // no section
        File(ver + file + sha),                                     // no signature
        File("Signature=quillon\n" + ver + file + sha),             // signature compared exactly
        File(sig + file + sha),                                     // no version
        File(sig + "Version=1.x\n" + file + sha),
        File(sig + ver + sha),                                      // no installer
        File(sig + ver + "File=ftp://u.example/s.exe\n" + sha),
        File(sig + ver + "File=http://u.example/s.exe\n" + sha),    // plain http off the loopback
        File(sig + ver + "File=https://evil@u.example/s.exe\n" + sha),
        File(sig + ver + "File=https:///s.exe\n" + sha),
        File(sig + ver + "File=https://u.example:99999/s.exe\n" + sha),
        File(sig + ver + file),                                     // no hash
        File(sig + ver + file + "SHA256=abc\n"),
        File(sig + ver + file + "SHA256=" + std::string(64, 'g') + "\n"),
        File(sig + ver + file + sha + "Date=31/02/2026\n"),
        File(sig + ver + file + sha + "Date=2026-12-15\n"),
        File(sig + ver + file + sha + "Time=24:00\n"),
        File(sig + ver + file + sha + "Size=0\n"),
        File(sig + ver + file + sha + "Size=-5\n"),
        File(sig + ver + file + sha + "Size=99999999999999\n"),
        File(sig + ver + ver + file + sha),                         // a key twice
        File(sig + ver + file + sha + "no equals sign\n"),
        File(sig + ver + file + sha) + "[Update]\n",
        File(sig + ver + file + sha) + std::string("\0", 1),
        File(sig + ver + file + sha + "; " + std::string(kMaxControlFileBytes, 'x') + "\n"),
    };
    for (const std::string& c : cases) {
        const TControlFileResult r = ParseUpdateControlFile(c, "Quillon");
        EXPECT_FALSE(r.Ok) << c.substr(0, 200);
        EXPECT_FALSE(r.Error.empty());
    }
    // The day is checked against its month: 31/02/2026 is refused above, while 29/02/2028 passes.
    EXPECT_TRUE(ParseUpdateControlFile(File(sig + ver + file + sha + "Date=29/02/2028\n"), "Quillon").Ok)
        << "a leap day is a date";
}

// Components are ordered by their number, not by their place in the file: Component2 is named
// first yet ends up at index 1. In the texts, backslash n becomes a line break and a double
// backslash a single one. ComponentsNote has no number after the prefix, so it counts as an
// unknown key and is ignored.
TEST(UpdateControlFile, ReadsTextsAndComponents) {
    const std::string sha2(64, 'B');
    const TControlFileResult r = ParseUpdateControlFile(
        Good() + "WhatsNew=Neu:\\n- schneller \\\\ besser\\n\r\nLicense=Lizenz\\n\\nText\r\n"
                 "Component2=Beispiele\r\nComponent1=Hilfe (Deutsch)\r\ncomponent1file=https://u.example/h.zip\r\n"
                 "Component1SHA256=" + sha2 + "\r\nComponent1Size=4096\r\nComponent1Required=1\r\n"
                 "Component2File=http://127.0.0.1:8080/b.zip\r\nComponent2SHA256=" + kSha + "\r\nComponent2Required=0\r\n"
                 "ComponentsNote=unknown keys stay allowed\r\n",
        "Quillon");
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.Info.WhatsNew, "Neu:\n- schneller \\ besser\n");
    EXPECT_EQ(r.Info.License, "Lizenz\n\nText");
    ASSERT_EQ(r.Info.Components.size(), 2u);
    EXPECT_EQ(r.Info.Components[0].Name, "Hilfe (Deutsch)");
    EXPECT_EQ(r.Info.Components[0].FileUrl, "https://u.example/h.zip");
    EXPECT_EQ(r.Info.Components[0].Sha256, std::string(64, 'b'));
    EXPECT_EQ(r.Info.Components[0].Size, 4096u);
    EXPECT_TRUE(r.Info.Components[0].Required);
    EXPECT_EQ(r.Info.Components[1].Name, "Beispiele");
    EXPECT_EQ(r.Info.Components[1].Size, 0u);
    EXPECT_FALSE(r.Info.Components[1].Required);
    // An old file reads as before: no texts, no components.
    const TControlFileResult old = ParseUpdateControlFile(Good(), "Quillon");
    ASSERT_TRUE(old.Ok);
    EXPECT_TRUE(old.Info.WhatsNew.empty());
    EXPECT_TRUE(old.Info.License.empty());
    EXPECT_TRUE(old.Info.Components.empty());
    // Sixteen components are allowed.
    std::string many;
    for (int i = 1; i <= 16; ++i) {
        const std::string n = "Component" + std::to_string(i);
        many += n + "=C" + std::to_string(i) + "\r\n" + n + "File=https://u.example/" + std::to_string(i) + "\r\n" + n +
                "SHA256=" + kSha + "\r\n";
    }
    const TControlFileResult m = ParseUpdateControlFile(Good() + many, "Quillon");
    ASSERT_TRUE(m.Ok) << m.Error;
    EXPECT_EQ(m.Info.Components.size(), 16u);
    EXPECT_EQ(m.Info.Components[15].Name, "C16");
    // The seventeenth component is complete and follows without a gap, so only the limit of
    // sixteen can refuse it.
    EXPECT_FALSE(ParseUpdateControlFile(Good() + many + "Component17=x\r\nComponent17File=https://u.example/x\r\n"
                                        "Component17SHA256=" + kSha + "\r\n", "Quillon").Ok);
}

TEST(UpdateControlFile, RefusesBrokenTextsAndComponents) {
    const std::string sha = std::string("SHA256=") + kSha;
    // Builds a component with name, file and hash, enough to be accepted as number 1; extra then
    // adds the line under test.
    const auto comp = [&](const std::string& n, const std::string& extra = "") {
        return "Component" + n + "=X\r\nComponent" + n + "File=https://u.example/x\r\nComponent" + n + sha.substr(0, 0) +
               "SHA256=" + kSha + "\r\n" + extra;
    };
    // Numbers must run from 1 without a gap or a leading zero, so comp("2") alone is refused
    // although its own lines are in order. One faulty component spoils the whole file and is not
    // just left out.
    const std::string cases[] = {
        "WhatsNew=a\\tb\r\n",                                  // unknown escape
        "License=ends in a backslash\\\r\n",
        "WhatsNew=a\r\nwhatsnew=b\r\n",                        // twice
        comp("2"),                                             // gap: no component 1
        comp("1") + comp("3"),                                 // gap
        comp("0"),
        comp("01"),                                            // leading zero
        comp("17"),
        "Component1File=https://u.example/x\r\nComponent1SHA256=" + std::string(kSha) + "\r\n",  // no name
        "Component1=\r\nComponent1File=https://u.example/x\r\nComponent1SHA256=" + std::string(kSha) + "\r\n",
        "Component1=X\r\nComponent1SHA256=" + std::string(kSha) + "\r\n",                          // no file
        "Component1=X\r\nComponent1File=http://u.example/x\r\nComponent1SHA256=" + std::string(kSha) + "\r\n",
        "Component1=X\r\nComponent1File=https://evil@u.example/x\r\nComponent1SHA256=" + std::string(kSha) + "\r\n",
        "Component1=X\r\nComponent1File=https://u.example/x\r\n",                                   // no hash
        "Component1=X\r\nComponent1File=https://u.example/x\r\nComponent1SHA256=abc\r\n",
        comp("1", "Component1Size=0\r\n"),
        comp("1", "Component1Size=536870913\r\n"),             // above 512 MiB
        comp("1", "Component1Size=12kB\r\n"),
        comp("1", "Component1Required=yes\r\n"),
        comp("1", "Component1Required=2\r\n"),
        comp("1", "component1=again\r\n"),                     // a key twice
    };
    for (const std::string& c : cases) {
        const TControlFileResult r = ParseUpdateControlFile(Good() + c, "Quillon");
        EXPECT_FALSE(r.Ok) << c;
        EXPECT_FALSE(r.Error.empty());
    }
    // 512 * 1024 * 1024 = 536870912 is still allowed; the case above with one byte more is
    // refused.
    EXPECT_TRUE(ParseUpdateControlFile(Good() + comp("1", "Component1Size=536870912\r\n"), "Quillon").Ok) << "512 MiB is the cap";
}

TEST(UpdateControlFile, AnswerOutcomes) {
    const TVersion ours{1, 0, 0, 1};
    struct Case {
        bool answered;
        unsigned status;
        std::string body;
        TUpdateOutcome outcome;
    } cases[] = {
        {true, 200, Good("1.0.0.2"), TUpdateOutcome::NewVersion},
        {true, 200, Good("2"), TUpdateOutcome::NewVersion},
        {true, 200, Good("1.0.0.1"), TUpdateOutcome::NoNewVersion},  // equal is not newer
        {true, 200, Good("0.9"), TUpdateOutcome::NoNewVersion},
        {true, 404, Good("9"), TUpdateOutcome::Broken},             // a good file behind an error status
        {true, 500, "", TUpdateOutcome::Broken},
        {true, 200, "", TUpdateOutcome::Broken},
        {true, 200, "<html>captive portal</html>", TUpdateOutcome::Broken},
        {false, 0, "", TUpdateOutcome::CannotConnect},
    };
    for (const auto& c : cases) {
        const TUpdateCheckResult r = EvaluateUpdateAnswer(c.answered, c.status, c.body, ours, "Quillon");
        EXPECT_EQ(r.Outcome, c.outcome) << c.status << " " << c.body.substr(0, 80);
        EXPECT_FALSE(r.Detail.empty());
    }
    // Without a readable own version (0.0.0.0) no server version counts as newer.
    EXPECT_EQ(EvaluateUpdateAnswer(true, 200, Good("9.9"), TVersion{}, "Quillon").Outcome, TUpdateOutcome::NoNewVersion);
}

}  // namespace
}  // namespace quillon::update
