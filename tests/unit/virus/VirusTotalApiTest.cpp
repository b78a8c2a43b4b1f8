/*
 * Exercises the multipart form builder, and the API client that posts such forms, against a fake
 * service instead of a network. The form tests drain a built body and compare its bytes or parse
 * them back into parts. The client tests queue answers in the fake, call the client, then inspect
 * the posts that the fake recorded. Answers are queued in the order of the calls that take them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "FakeVirusHttp.h"
#include "virus/MultipartForm.h"
#include "virus/VirusServiceError.h"
#include "virus/VirusTotalAPI.h"

namespace quillon::virus {
namespace {

using namespace std::string_literals;
using testing::FakeVirusService;
using testing::FormPart;
using testing::ParseForm;

// Tests compare this value with the form field that carries the key, and search error texts for
// it.
const std::string kKey(64, 'a');
const std::string kBase = "https://vt.example";

TEST(MultipartForm, ExactBodyWithFieldsInOrder) {
    TMultipartForm form("XyZ");
    // The s suffix keeps the full length, so the NUL after MZ stays in the content; a plain
    // literal would end there. The content finishes with CRLF and --X, the beginning of the
    // delimiter --XyZ, and must still be sent as data.
    form.AddFileContent("file", "prog.exe", "MZ\0\r\n--X"s);
    form.AddField("apikey", "k");
    EXPECT_EQ(form.ContentType(), "multipart/form-data; boundary=XyZ");
    TStreamedBody body = form.Build();
    EXPECT_EQ(ReadAll(body), "--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"file\"; filename=\"prog.exe\"\r\n"
                            "Content-Type: application/octet-stream\r\n"
                            "\r\n"
                            "MZ\0\r\n--X\r\n"
                            "--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"apikey\"\r\n"
                            "\r\n"
                            "k\r\n"
                            "--XyZ--\r\n"s);
}

TEST(MultipartForm, HostileFileNameCannotAddHeadersOrParts) {
    TMultipartForm form("B0");
    // Written raw, the quotes would close the filename value and the CRLF would start a new header
    // line. They come out as %22, %0D and %0A instead, so parsing the body back gives one part,
    // still named file.
    form.AddFileContent("file", "a\"; name=\"apikey\r\nX-Evil: 1\r\n.exe", "x");
    TStreamedBody built = form.Build();
    const std::string body = ReadAll(built);
    EXPECT_NE(body.find("filename=\"a%22; name=%22apikey%0D%0AX-Evil: 1%0D%0A.exe\""), std::string::npos);
    const auto parts = ParseForm(form.ContentType(), body);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].name, "file");
}

TEST(MultipartForm, BoundaryInsideContentIsReplaced) {
    TMultipartForm form("SAME");
    // The content holds --SAME--, which a parser would take for the end of the form. The boundary
    // and content type are read after Build, so that they match the delimiter used in the body.
    form.AddFileContent("file", "f", "abc--SAME--\r\n");
    TStreamedBody built = form.Build();
    const std::string body = ReadAll(built);
    EXPECT_NE(form.Boundary(), "SAME");
    const auto parts = ParseForm(form.ContentType(), body);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].value, "abc--SAME--\r\n");
}

TEST(MultipartForm, UnreadableFileRaises) {
    TMultipartForm form;
    try {
        form.AddFile("file", "/nonexistent/dir/file.exe");
        // Reached only when nothing was thrown; without it a missing exception would let the test
        // pass.
        ADD_FAILURE();
    } catch (const VirusServiceError& e) {
        EXPECT_EQ(e.Kind(), TVirusFailure::FileUnreadable);
    }
}

// A file part is read from the file while the body is pulled, piece by piece, whatever the
// size of the pieces; its size is fixed when the form is built.
class StreamedFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = std::filesystem::temp_directory_path() / "quillon_streamed_form.bin";
        // With 100000 bytes the file is larger than every piece size used below except the last,
        // so sending it takes several reads.
        Write(std::string(100000, 'A'));
    }
    void TearDown() override { std::filesystem::remove(path); }
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the next step reads it. Truncating drops what is left of a longer earlier file.
    void Write(const std::string& content) { std::ofstream(path, std::ios::binary | std::ios::trunc) << content; }
    std::filesystem::path path;
};

TEST_F(StreamedFormTest, FileIsReadWhileSendingInPiecesOfAnySize) {
    // Pieces of 1 and 7 bytes cut through headers, delimiters and file data alike, while 1 << 20
    // bytes is more than the whole body.
    for (std::size_t piece : {1u, 7u, 4096u, 65536u, 1u << 20}) {
        SCOPED_TRACE(piece);
        // The round before left B and C in the file, so the A content is restored before the form
        // is built.
        Write(std::string(100000, 'A'));
        TMultipartForm form("BND");
        form.AddFile("file", path.string());
        form.AddField("apikey", "k");
        TStreamedBody body = form.Build();
        // Only now does the content change: what goes out is what the file holds while sending.
        Write(std::string(50000, 'B') + std::string(50000, 'C'));
        std::string sent;
        std::vector<char> buffer(piece);
        // Only a return value of 0 ends the body. A piece shorter than the buffer is no end, so
        // the loop goes on after it.
        for (std::size_t n; (n = body.Read(buffer.data(), buffer.size())) > 0;) {
            ASSERT_LE(n, piece);
            sent.append(buffer.data(), n);
        }
        // The size was fixed by Build, and the new content has the same length as the old (50000 +
        // 50000 = 100000), so the announced size still holds.
        EXPECT_EQ(sent.size(), body.Size());
        const auto parts = ParseForm(form.ContentType(), sent);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0].fileName, "quillon_streamed_form.bin");
        EXPECT_EQ(parts[0].value, std::string(50000, 'B') + std::string(50000, 'C'));
        EXPECT_EQ(parts[1].value, "k");
    }
}

TEST_F(StreamedFormTest, FileThatShrinksOrGoesWhileSendingRaisesAndOneOverTheLimitIsRefusedAtOnce) {
    // The first round cuts the file to 5 bytes after Build, the second removes it. In both the
    // announced size can no longer be met, so reading has to raise rather than end early.
    for (bool remove : {false, true}) {
        TMultipartForm form;
        form.AddFile("file", path.string());
        TStreamedBody body = form.Build();
        if (remove) std::filesystem::remove(path);
        else Write("short");
        try {
            (void)ReadAll(body);
            ADD_FAILURE() << "removed: " << remove;
        } catch (const VirusServiceError& e) {
            EXPECT_EQ(e.Kind(), TVirusFailure::FileUnreadable);
        }
        // Puts a file back for the next round, and after the second one for resize_file, which
        // fails on a path that does not exist.
        Write(std::string(10, 'A'));
    }
    // The service takes at most 32 MiB: one byte more is refused before anything is read.
    std::filesystem::resize_file(path, kMaxUploadBytes + 1);
    TMultipartForm form;
    try {
        form.AddFile("file", path.string());
        ADD_FAILURE();
    } catch (const VirusServiceError& e) {
        EXPECT_EQ(e.Kind(), TVirusFailure::FileTooLarge);
    }
    std::filesystem::resize_file(path, kMaxUploadBytes);  // the limit itself is taken
    TMultipartForm atLimit;
    atLimit.AddFile("file", path.string());
    // The limit counts the file alone: headers and delimiters make the whole body larger than
    // kMaxUploadBytes, and it is still built.
    EXPECT_GT(atLimit.Build().Size(), kMaxUploadBytes);
}

TEST(VirusTotalApi, EmptyAnswerWithARefusingStatusIsAnErrorNotAnEmptyResult) {
    FakeVirusService service;
    TVirusTotalAPI api(kKey, kBase, service.Factory());
    // The status decides only when the body is empty. Even 204, a success code in HTTP, counts as
    // a refusal here, and the error carries the status; an empty 200 gives a report with
    // response_code 0.
    for (int status : {204, 403, 500}) {
        service.Push("", status);
        try {
            (void)api.reportFile("h");
            ADD_FAILURE() << status;
        } catch (const VirusServiceError& e) {
            EXPECT_EQ(e.Kind(), TVirusFailure::Rejected);
            EXPECT_EQ(e.HttpStatus(), status);
        }
    }
    service.Push("", 200);
    EXPECT_EQ(api.reportFile("h").response_code, 0);
    service.Push(R"({"response_code":0})", 404);  // a body counts whatever the status
    EXPECT_EQ(api.reportFile("h").response_code, 0);
}

TEST(VirusTotalApi, CancelledClientSendsNothing) {
    FakeVirusService service;
    // The client is given the address of the flag, so the flag is declared first and outlives it.
    // It is already set before the call, hence no post may be recorded.
    std::atomic<bool> cancel{true};
    TVirusTotalAPI api(kKey, kBase, service.Factory(), &cancel);
    try {
        (void)api.reportFile("h");
        ADD_FAILURE();
    } catch (const VirusServiceError& e) {
        EXPECT_EQ(e.Kind(), TVirusFailure::Cancelled);
    }
    EXPECT_TRUE(service.posts.empty());
}

TEST(VirusServiceUrl, OnlyHttpsOrLoopbackTestServer) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.virustotal.com", true},
        {"HTTPS://www.virustotal.com:443", true},
        {"http://127.0.0.1", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.0.0.1:8080/vtapi/v2/file/scan", true},
        {"http://www.virustotal.com", false},   // key and file in the clear
        {"http://localhost:8080", false},       // a name can resolve anywhere
        {"http://127.0.0.1.evil.com", false},
        {"http://127.0.0.1@evil.com", false},
        {"https://user@evil.com", false},
        {"http://127.0.0.1:80a", false},
        {"http://127.0.0.1:", false},
        {"https://", false},
        {"https:///path", false},
        {"ftp://127.0.0.1", false},
        {"", false},
        {"https://vt.example\r\nHost: x", false},
        {"https://vt example", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAllowedServiceUrl(c.url), c.allowed) << c.url;
}

class VirusTotalApiTest : public ::testing::Test {
protected:
    FakeVirusService service;
    TVirusTotalAPI api{kKey, kBase + "/", service.Factory()};

    // Parses the recorded post with the boundary from its own content type. If there is no post i,
    // at() throws and the test fails instead of reading out of range.
    std::vector<FormPart> Form(std::size_t i = 0) const {
        return ParseForm(service.posts.at(i).contentType, service.posts.at(i).body);
    }
};

TEST_F(VirusTotalApiTest, ScanFileUploadsFileThenKeyAndReadsObject) {
    const auto path = std::filesystem::temp_directory_path() / "quillon_vt_scan.bin";
    { std::ofstream(path, std::ios::binary) << "MZ\x90\0payload"s; }
    service.Push(R"({"verbose_msg":"Scan request successfully queued","resource":"r","scan_id":"s",
                     "permalink":"https://vt/p","sha256":"abc","sha1":"def","md5":"ghi","response_code":1})");
    const TvtFileSend send = api.ScanFile(path.string());
    std::filesystem::remove(path);

    ASSERT_EQ(service.posts.size(), 1u);
    EXPECT_EQ(service.posts[0].url, "https://vt.example/vtapi/v2/file/scan");
    const auto parts = Form();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, "file");
    EXPECT_TRUE(parts[0].isFile);
    EXPECT_EQ(parts[0].fileName, "quillon_vt_scan.bin");
    EXPECT_EQ(parts[0].value, "MZ\x90\0payload"s);
    EXPECT_EQ(parts[1].name, "apikey");
    EXPECT_EQ(parts[1].value, kKey);
    EXPECT_EQ(send, (TvtFileSend{"Scan request successfully queued", "r", "s", "https://vt/p", "abc", "def", "ghi"}));
    // The HTTP client made for the call is gone once the call returns.
    EXPECT_EQ(service.clientsAlive, 0);
    EXPECT_EQ(service.posts[0].announcedSize, service.posts[0].body.size());  // Content-Length before sending
}

TEST_F(VirusTotalApiTest, ScanFileOfMissingFileSendsNothing) {
    // The file is checked before anything is posted, so a bad path costs no request.
    EXPECT_THROW(api.ScanFile("/nonexistent/quillon.exe"), VirusServiceError);
    EXPECT_TRUE(service.posts.empty());
}

TEST_F(VirusTotalApiTest, ReportFileOneHashReadsObjectTwoHashesReadArray) {
    service.Push(R"({"response_code":1,"sha256":"h1","total":3,"positives":1})");
    const TvtFileReport one = api.reportFile("h1");
    EXPECT_EQ(one.sha256, "h1");
    EXPECT_EQ(one.total, 3);
    EXPECT_EQ(service.posts[0].url, kBase + "/vtapi/v2/file/report");
    auto form = Form(0);
    ASSERT_EQ(form.size(), 2u);
    EXPECT_EQ(form[0].name, "resource");
    EXPECT_EQ(form[0].value, "h1");
    EXPECT_FALSE(form[0].isFile);
    EXPECT_EQ(form[1].name, "apikey");

    service.Push(R"([{"sha256":"h1","positives":2},{"sha256":"h2","response_code":0}])");
    const auto two = api.reportFile(std::vector<std::string>{"h1", "h2"});
    form = Form(1);
    // Several hashes travel in one resource field, joined by a comma and a blank.
    EXPECT_EQ(form.at(0).value, "h1, h2");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].positives, 2);
    EXPECT_EQ(two[1].sha256, "h2");
}

TEST_F(VirusTotalApiTest, FewerArrayElementsLeaveTrailingReportsEmptyAndSurplusIsDropped) {
    service.Push(R"([{"sha256":"h1"}])");
    // The number of hashes asked for sets the size of the result: three hashes and one element
    // give one filled report and two default ones, while two hashes and three elements give two
    // reports.
    const auto short3 = api.reportFile(std::vector<std::string>{"h1", "h2", "h3"});
    ASSERT_EQ(short3.size(), 3u);
    EXPECT_EQ(short3[0].sha256, "h1");
    EXPECT_EQ(short3[1], TvtFileReport{});
    EXPECT_EQ(short3[2], TvtFileReport{});

    service.Push(R"([{"sha256":"h1"},{"sha256":"h2"},{"sha256":"h3"}])");
    EXPECT_EQ(api.reportFile(std::vector<std::string>{"h1", "h2"}).size(), 2u);
}

TEST_F(VirusTotalApiTest, EmptyAnswerGivesEmptyResults) {
    // One empty answer for each of the four calls below. For a list of hashes an empty body gives
    // an empty vector, not one default report per hash as a short array does.
    for (int i = 0; i < 4; ++i) service.Push("");
    EXPECT_EQ(api.reportFile("h"), TvtFileReport{});
    EXPECT_TRUE(api.reportFile(std::vector<std::string>{"a", "b"}).empty());
    EXPECT_EQ(api.RescanFile("h"), TvtFileSend{});
    EXPECT_EQ(api.reportURL("u", true), TvtURLReport{});
}

TEST_F(VirusTotalApiTest, ReportUrlSendsScanFieldOnlyWhenAsked) {
    service.Push("{}");
    service.Push("{}");
    (void)api.reportURL("http://a", false);
    (void)api.reportURL(std::vector<std::string>{"http://a", "http://b"}, true);
    EXPECT_EQ(service.posts[0].url, kBase + "/vtapi/v2/url/report");
    auto f0 = Form(0), f1 = Form(1);
    ASSERT_EQ(f0.size(), 2u);
    EXPECT_EQ(f0[0].name, "resource");
    EXPECT_EQ(f0[1].name, "apikey");
    ASSERT_EQ(f1.size(), 3u);
    EXPECT_EQ(f1[0].value, "http://a\r\nhttp://b");
    EXPECT_EQ(f1[1].name, "scan");
    EXPECT_EQ(f1[1].value, "1");
    EXPECT_EQ(f1[2].name, "apikey");
}

TEST_F(VirusTotalApiTest, ScanUrlAndRescanPathsAndJoins) {
    service.Push(R"([{"url":"http://a","scan_id":"1"},{"url":"http://b","scan_id":"2"}])");
    const auto urls = api.scanURL(std::vector<std::string>{"http://a", "http://b"});
    EXPECT_EQ(service.posts[0].url, kBase + "/vtapi/v2/url/scan");
    EXPECT_EQ(Form(0).at(0).name, "url");
    EXPECT_EQ(Form(0).at(0).value, "http://a\r\nhttp://b");
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[1].scan_id, "2");

    // Rescan of several hashes: as many answers as the array has, whatever was asked for.
    service.Push(R"([{"sha256":"a"},{"sha256":"b"},{"sha256":"c"}])");
    const auto rescans = api.RescanFile(std::vector<std::string>{"a", "b"});
    EXPECT_EQ(service.posts[1].url, kBase + "/vtapi/v2/file/rescan");
    EXPECT_EQ(Form(1).at(0).value, "a, b");
    // File reports are cut or padded to the request, rescans are not, so callers must not index
    // this result by the hashes they passed.
    EXPECT_EQ(rescans.size(), 3u);
}

TEST_F(VirusTotalApiTest, ErrorsAreRaisedAndClientsFreed) {
    service.PushFailure();
    EXPECT_THROW(api.reportFile("h"), VirusServiceError);
    service.Push("<html>502 Bad Gateway</html>");
    EXPECT_THROW(api.reportFile("h"), VirusServiceError);
    // Holds after both a failed transfer and an answer that is no JSON: the client is released on
    // the exception path too.
    EXPECT_EQ(service.clientsAlive, 0);
}

TEST(VirusTotalApi, RefusedAddressSendsNothing) {
    FakeVirusService service;
    for (const char* base : {"http://www.virustotal.com", "http://localhost:1234", ""}) {
        // Construction stands outside the try block: a refused address raises only when a request
        // is made, not here.
        TVirusTotalAPI api(kKey, base, service.Factory());
        try {
            (void)api.reportFile("h");
            ADD_FAILURE() << base;
        } catch (const VirusServiceError& e) {
            EXPECT_EQ(std::string(e.what()).find(kKey), std::string::npos);  // the key is never in a message
        }
    }
    EXPECT_TRUE(service.posts.empty());
    TVirusTotalAPI local(kKey, "http://127.0.0.1:8080", service.Factory());
    (void)local.reportFile("h");
    // The one post is from the loopback client, so the three refused addresses left no trace.
    ASSERT_EQ(service.posts.size(), 1u);
    EXPECT_EQ(service.posts[0].url, "http://127.0.0.1:8080/vtapi/v2/file/report");
}

}  // namespace
}  // namespace quillon::virus
