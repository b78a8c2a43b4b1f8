#include <gtest/gtest.h>

#include "update/UpdateControlFile.h"
#include "util/HttpAddress.h"
#include "virus/VirusHttpClient.h"

namespace quillon {
namespace {

TEST(HttpAddress, PartsTheClientConnectsTo) {
    const struct {
        const char* url;
        bool https;
        const char* host;
        unsigned port;
        const char* path;
    } cases[] = {
        {"https://www.velmora.de/quillon1/quillon.inf", true, "www.velmora.de", 443, "/quillon1/quillon.inf"},
        {"HTTP://127.0.0.1:8099", false, "127.0.0.1", 8099, "/"},
        {"http://127.0.0.1:8099?x=1#frag", false, "127.0.0.1", 8099, "/?x=1"},
        {"https://h.de/a?b=@c#d", true, "h.de", 443, "/a?b=@c"},  // an "@" after the path is data
        {"https://h.de#top", true, "h.de", 443, "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto a = ParseHttpAddress(c.url);
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->Https, c.https);
        EXPECT_EQ(a->Host, c.host);
        EXPECT_EQ(a->Port, c.port);
        EXPECT_EQ(a->PathAndQuery, c.path);
    }
}

// Addresses other readers take apart differently, or that are no addresses at all.
TEST(HttpAddress, RefusesWhatCouldBeReadTwoWays) {
    for (const char* url : {
             "http://127.0.0.1#@127.0.0.2:8099/x",  // a user part "127.0.0.1#" for other parsers
             "http://127.0.0.1?@127.0.0.2/x",
             "https://user@h.de/",
             "https://user:pw@h.de/",
             "https://h.de:443@evil.de/",
             "https://h_d.de/",
             "https://[::1]/",
             "https://h.de:0/",
             "https://h.de:65536/",
             "https://h.de:/",
             "https://h.de:12a/",
             "https://.h.de/",
             "https://h.de\\@evil/",
             "https://h.de /",
             "https:///path",
             "ftp://h.de/",
             "h.de/x",
             "",
         })
        EXPECT_FALSE(ParseHttpAddress(url).has_value()) << url;
}

// The update and the virus-service checks decide on the same parts.
TEST(HttpAddress, UpdateAndVirusChecksFollowTheClient) {
    for (const char* url : {"http://127.0.0.1#@127.0.0.2:8099/x", "http://127.0.0.1?@evil.de/", "http://127.0.0.2/",
                            "http://localhost/"}) {
        EXPECT_FALSE(update::IsAllowedUpdateUrl(url)) << url;
        EXPECT_FALSE(virus::IsAllowedServiceUrl(url)) << url;
    }
    for (const char* url : {"http://127.0.0.1:8099/quillon.inf", "https://update.velmora.de/quillon1/quillon.inf"}) {
        EXPECT_TRUE(update::IsAllowedUpdateUrl(url)) << url;
        EXPECT_TRUE(virus::IsAllowedServiceUrl(url)) << url;
    }
}

}  // namespace
}  // namespace quillon
