/*
 * Checks how the JSON text of an answer becomes report and send records through ReadAnswer. A
 * top-level object gives one record and an array one per element. Missing or mistyped members
 * leave their fields at the default, whereas an answer that cannot be read as a whole raises
 * VirusServiceError.
 */
#include <gtest/gtest.h>

#include "virus/VirusServiceError.h"
#include "virus/VirusTotalJson.h"

namespace quillon::virus {
namespace {

TEST(VirusAnswer, FileReportWithScannersInAnswerOrder) {
    // The scanner names are the keys of the scans object and are copied into the items. Zeta
    // stands before Alpha to show that the order of the answer is kept, not sorted. A null result
    // and absent members become empty strings.
    const auto reports = ReadAnswer<TvtFileReport>(R"({
        "scans": {
          "Zeta": {"detected": true, "version": "1.0", "result": "Trojan.X", "update": "20261201"},
          "Alpha": {"detected": false, "version": "2", "result": null, "update": "20261130"},
          "Mid": {"detected": true, "result": "Eicar"}
        },
        "scan_id": "sid", "sha1": "s1", "resource": "res", "response_code": 1,
        "scan_date": "2026-12-15 08:00:00", "permalink": "https://vt/x", "verbose_msg": "Scan finished",
        "total": 70, "positives": 2, "sha256": "s256", "md5": "m5"})");
    ASSERT_EQ(reports.size(), 1u);
    const TvtFileReport& r = reports[0];
    EXPECT_EQ(r.scan_id, "sid");
    EXPECT_EQ(r.scan_date, "2026-12-15 08:00:00");
    EXPECT_EQ(r.verbose_msg, "Scan finished");
    EXPECT_EQ(r.response_code, 1);
    EXPECT_EQ(r.total, 70);
    EXPECT_EQ(r.positives, 2);
    ASSERT_EQ(r.scans.size(), 3u);
    EXPECT_EQ(r.scans[0], (TvtAntiVirusItemFile{true, "Zeta", "1.0", "Trojan.X", "20261201"}));
    EXPECT_EQ(r.scans[1], (TvtAntiVirusItemFile{false, "Alpha", "2", "", "20261130"}));
    EXPECT_EQ(r.scans[2], (TvtAntiVirusItemFile{true, "Mid", "", "Eicar", ""}));
}

TEST(VirusAnswer, UrlReportAndSends) {
    const auto url = ReadAnswer<TvtURLReport>(
        R"({"url":"http://a/","filescan_id":null,"total":2,"positives":1,
            "scans":{"A":{"detected":true,"result":"malicious site"},"B":{"detected":false,"result":"clean site"}}})");
    ASSERT_EQ(url.size(), 1u);
    EXPECT_EQ(url[0].url, "http://a/");
    EXPECT_EQ(url[0].filescan_id, "");
    ASSERT_EQ(url[0].scans.size(), 2u);
    EXPECT_EQ(url[0].scans[0], (TvtAntiVirusItemURL{true, "A", "malicious site"}));
    const auto sent = ReadAnswer<TvtURLSend>(R"([{"scan_date":"d","url":"u"}, 5, {"scan_id":"x"}])");
    // The 5 still takes up a place, so the elements after it keep their index and can be matched
    // with what was asked for.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].scan_date, "d");
    EXPECT_EQ(sent[1], TvtURLSend{});  // an element that is no object stays empty
    EXPECT_EQ(sent[2].scan_id, "x");
}

// Members of the wrong kind or range never crash and never invent values.
TEST(VirusAnswer, OddMembersGiveEmptyFields) {
    // Numbers are not converted: "5" and 2.5 both give a total of 0, not 5 or 2. Scanner entries
    // of the wrong kind still count, which is why the row with A, B and C expects 3 scans.
    const struct {
        const char* json;
        std::int32_t total;
        std::size_t scans;
        const char* scanDate;
    } cases[] = {
        {R"({})", 0, 0, ""},                                          // everything missing
        {R"({"scans":{}, "total":5})", 5, 0, ""},                     // empty scans: totals as sent
        {R"({"scans":[1,2], "total":"5"})", 0, 0, ""},                // scans no object, total a string
        {R"({"total":4294967296})", 0, 0, ""},                        // beyond 32 bits
        {R"({"total":-2147483648})", -2147483647 - 1, 0, ""},         // lowest 32-bit value
        {R"({"total":2.5})", 0, 0, ""},
        {R"({"scan_date":20261215})", 0, 0, "20261215"},              // number as its text
        {R"({"scan_date":{"a":1}})", 0, 0, ""},
        {R"({"scans":{"A":"x","B":null,"C":{"detected":"yes"}}})", 0, 3, ""},
        {R"({"total":1,"total":7})", 7, 0, ""},                       // duplicate: the reader's last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto r = ReadAnswer<TvtFileReport>(c.json);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].total, c.total);
        EXPECT_EQ(r[0].scans.size(), c.scans);
        EXPECT_EQ(r[0].scan_date, c.scanDate);
        // Only a JSON true sets detected; the string "yes" does not.
        for (const auto& s : r[0].scans) EXPECT_FALSE(s.detected);
    }
}

TEST(VirusAnswer, BrokenAnswersRaiseClearErrors) {
    // The brackets are balanced and the text is valid JSON, so only the limit on depth can make it
    // fail.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // A string, a number and null are valid JSON too, but the top level has to be an object or an
    // array. Text left over after the closing brace is an error as well.
    const std::string cases[] = {
        "<html><body>502 Bad Gateway</body></html>",
        "{\"total\":1",
        "{\"a\":1}}",
        "\"just a string\"",
        "42",
        "null",
        "   ",
        std::string("{\"a\":\"\xff\xfe\"}"),  // no UTF-8
        deep,                                 // nesting that would exhaust a recursive reader
    };
    for (const auto& body : cases) {
        // Cutting to 40 characters keeps the 200000 brackets of the deep case out of the failure
        // output.
        SCOPED_TRACE(body.substr(0, 40));
        EXPECT_THROW(ReadAnswer<TvtFileReport>(body), VirusServiceError);
    }
    // Nesting within the limit is read.
    const std::string ok = "{\"x\":" + std::string(kMaxJsonDepth - 1, '[') + std::string(kMaxJsonDepth - 1, ']') + "}";
    // The outer object is one level and the arrays add kMaxJsonDepth - 1, so this text reaches the
    // limit exactly and the limit itself is allowed.
    EXPECT_NO_THROW(ReadAnswer<TvtFileReport>(ok));
    // Brackets inside strings do not count.
    EXPECT_NO_THROW(ReadAnswer<TvtFileReport>("{\"verbose_msg\":\"" + std::string(1000, '[') + "\"}"));
}

}  // namespace
}  // namespace quillon::virus
