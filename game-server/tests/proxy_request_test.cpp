// What the guard makes of a whole request's head and what it sends on to the routes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_address.h"
#include "proxy_request.h"

using namespace vexal::gs;

TEST(GameServerProxyRequest, TheRoutesGetTheGuardsClientHeaderAndNoneOfTheClients) {
    struct Case {
        const char* what;
        std::string head;
        std::string expected;
    };
    // The guard's two lines go right after the request line, ahead of the headers that came.
    const std::string ours = "X-Vexal-Client: 10.0.0.7:4242\r\nX-Vexal-Guard: t0k3n\r\n";
    // Names are matched in any case but as a whole: x-vexal-client goes, while
    // X-Vexal-Client-Extra, which only begins alike, stays. Were the client's own lines left in,
    // the routes would find two values under one name. The other headers keep their order and
    // spelling.
    const std::vector<Case> cases = {
        {"a plain GET", "GET /games HTTP/1.1\r\nHost: x\r\n\r\n",
         "GET /games HTTP/1.1\r\n" + ours + "Host: x\r\n\r\n"},
        {"no headers at all", "GET / HTTP/1.1\r\n\r\n", "GET / HTTP/1.1\r\n" + ours + "\r\n"},
        {"the client's own claims, in any case, taken out",
         "GET / HTTP/1.1\r\nx-vexal-client: 127.0.0.1:1\r\nA: 1\r\nX-VEXAL-GUARD: guess\r\n"
         "X-Vexal-Client-Extra: kept\r\n\r\n",
         "GET / HTTP/1.1\r\n" + ours + "A: 1\r\nX-Vexal-Client-Extra: kept\r\n\r\n"},
        {"Expect taken out, the rest as it came",
         "POST /auth/login HTTP/1.1\r\nContent-Length: 2\r\nExpect: 100-continue\r\n"
         "Connection: close\r\n\r\n",
         "POST /auth/login HTTP/1.1\r\n" + ours + "Content-Length: 2\r\nConnection: close\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forwarded_request_head(c.head, "10.0.0.7:4242", "t0k3n"), c.expected) << c.what;
}

TEST(GameServerProxyRequest, TheClientsWishToCloseIsRead) {
    struct Case {
        const char* head;
        bool close;
    };
    // The version sets the default: 1.1 stays open unless close is named, 1.0 closes unless
    // keep-alive is named. With both options in one list, close wins. "closed" and X-Connection
    // show that option and header name are compared whole.
    const std::vector<Case> cases = {
        {"GET / HTTP/1.1\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: Close\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: keep-alive, close\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: keep-alive\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nConnection: closed\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nX-Connection: close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", true},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nconnection: keep-alive\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive, close\r\n\r\n", true},
    };
    for (const auto& c : cases) EXPECT_EQ(request_wants_close(c.head), c.close) << c.head;
}

TEST(GameServerProxyRequest, OnlyHeadRequestsAreHead) {
    EXPECT_TRUE(is_head_request("HEAD /games HTTP/1.1\r\n\r\n"));
    // HEAD in the target does not count, and in the next line HEADER is a different method.
    EXPECT_FALSE(is_head_request("GET /HEAD HTTP/1.1\r\n\r\n"));
    EXPECT_FALSE(is_head_request("HEADER / HTTP/1.1\r\n\r\n"));
}

TEST(GameServerProxyRequest, TheClientHeaderCarriesAnyAddressAndPort) {
    struct Case {
        std::string address;
        int port;
        std::string value;
    };
    // IPv6 addresses hold colons themselves, so brackets mark where the address ends and the port
    // begins. Ports 0 and 65535 are the ends of the range.
    const std::vector<Case> cases = {
        {"127.0.0.1", 51000, "127.0.0.1:51000"},
        {"::1", 0, "[::1]:0"},
        {"::ffff:192.0.2.1", 65535, "[::ffff:192.0.2.1]:65535"},
        {"2001:db8::1", 443, "[2001:db8::1]:443"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client_header_value(c.address, c.port), c.value);
        // The value must survive the way back, with the brackets removed from the address again.
        const auto back = parse_client_header(c.value);
        ASSERT_TRUE(back) << c.value;
        EXPECT_EQ(back->address, c.address);
        EXPECT_EQ(back->port, c.port);
    }
    // "::1:80" lacks brackets, so the port cannot be told from the address; "8x" shows that the
    // port must be digits to its end.
    for (const char* bad : {"", "127.0.0.1", "127.0.0.1:", ":80", "::1:80", "[::1]", "[::1]80",
                            "127.0.0.1:70000", "127.0.0.1:-1", "127.0.0.1:8x"})
        EXPECT_FALSE(parse_client_header(bad)) << bad;
}
