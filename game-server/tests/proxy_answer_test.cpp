// Answers from the routes' server as the guard frames them and rewrites them for the client.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "proxy_answer.h"

using namespace vexal::gs;
using Kind = AnswerFrame::Kind;

namespace {

// A head that announces 5 body bytes but stops at its blank line, so a case can add "hello", a
// part of it or nothing. Its Keep-Alive line gives the rewriting test something to replace.
const std::string kOk =
    "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n"
    "Keep-Alive: timeout=5, max=100\r\n\r\n";

// One input and the frame expected for it. The fields from length down keep their defaults in
// cases that are not Complete, where they are not compared.
struct FrameCase {
    const char* what;
    std::string bytes;
    // Framing needs to know the request's method: the answer to HEAD announces a length, yet no
    // body follows.
    bool head_request;
    Kind kind;
    std::size_t length = 0;  // Complete
    int status = 0;
    bool close = false;
};

}  // namespace

TEST(GameServerProxyAnswer, FramesAnswersByTheirLengthAndRefusesOthers) {
    // HTTP gives 204 and 304 no body, so these two end at the blank line even though they name no
    // length.
    const std::string no_content = "HTTP/1.1 204 No Content\r\n\r\n";
    const std::string not_modified = "HTTP/1.1 304 Not Modified\r\n\r\n";
    const std::string closing =
        "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 2\r\n\r\n{}";
    // Header names and connection options are matched in any case, and close counts wherever it
    // stands in the list.
    const std::string closing_among =
        "HTTP/1.1 200 OK\r\nconnection: Upgrade, CLOSE\r\nContent-Length: 0\r\n\r\n";
    // A repeated length is accepted when both agree; 1 and then 2 is unusable, since the end of
    // the body would depend on which one is believed.
    const std::string length_twice =
        "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx";
    // The length counts head and body together and stops there: with "helloXYZ" the frame is still
    // kOk.size() + 5 and XYZ stays outside. An answer that ends only when the connection closes,
    // or that is chunked, is unusable. 16777217 is 16 MiB plus one byte and is turned down from
    // the head alone, before a body arrives. The 70000-byte head is unusable rather than
    // incomplete, which puts a bound on how long the guard waits for a blank line.
    const std::vector<FrameCase> cases = {
        {"nothing yet", "", false, Kind::Incomplete},
        {"a head still coming", "HTTP/1.1 200 OK\r\nContent-Len", false, Kind::Incomplete},
        {"a body still coming", kOk + "hel", false, Kind::Incomplete},
        {"a whole answer", kOk + "hello", false, Kind::Complete, kOk.size() + 5, 200},
        {"bytes past the answer", kOk + "helloXYZ", false, Kind::Complete, kOk.size() + 5, 200},
        {"the answer to HEAD: no body whatever the length", kOk, true, Kind::Complete, kOk.size(),
         200},
        {"204 without a length", no_content, false, Kind::Complete, no_content.size(), 204},
        {"304 without a length", not_modified, false, Kind::Complete, not_modified.size(), 304},
        {"an answer that closes", closing, false, Kind::Complete, closing.size(), 400, true},
        {"Connection: close among other options", closing_among, false, Kind::Complete,
         closing_among.size(), 200, true},
        {"the same length twice", length_twice, false, Kind::Complete, length_twice.size(), 200},
        {"a chunked answer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         false, Kind::Unusable},
        {"a body up to the close", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nhi", false,
         Kind::Unusable},
        {"two different lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxy", false,
         Kind::Unusable},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n", false,
         Kind::Unusable},
        {"a body past the size passed on", "HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\n",
         false, Kind::Unusable},
        {"an interim answer", "HTTP/1.1 100 Continue\r\n\r\n", false, Kind::Unusable},
        {"a status line that is not HTTP/1.x", "HTTP/2 200\r\nContent-Length: 0\r\n\r\n", false,
         Kind::Unusable},
        {"a status of two digits", "HTTP/1.1 20 OK\r\nContent-Length: 0\r\n\r\n", false,
         Kind::Unusable},
        {"a head that never ends", "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a'), false,
         Kind::Unusable},
    };
    for (const auto& c : cases) {
        const AnswerFrame f = frame_answer(c.bytes, c.head_request);
        EXPECT_EQ(f.kind, c.kind) << c.what;
        if (c.kind != Kind::Complete) continue;
        EXPECT_EQ(f.length, c.length) << c.what;
        EXPECT_EQ(f.status, c.status) << c.what;
        EXPECT_EQ(f.close, c.close) << c.what;
        // head_length includes the blank line, so the body starts exactly at that offset and the
        // four bytes before it are the two line ends.
        EXPECT_EQ(c.bytes.substr(f.head_length - 4, 4), "\r\n\r\n") << c.what;
    }
}

TEST(GameServerProxyAnswer, EveryPrefixOfAnAnswerIsIncomplete) {
    // The worker frames the answer again after each read, however the bytes are cut.
    const std::string answer = kOk + "hello";
    // n stops one short of the full size. The cuts fall inside the status line, between CR and LF,
    // and inside the body; none may be taken for a broken answer.
    for (std::size_t n = 0; n < answer.size(); ++n)
        EXPECT_EQ(frame_answer(answer.substr(0, n), false).kind, Kind::Incomplete) << n;
}

TEST(GameServerProxyAnswer, TheClientIsToldWhetherTheConnectionStaysOpen) {
    // These become timeout=3 and max=1000, different from the 5 and 100 in kOk, so a notice left
    // in place would be noticed.
    const KeepAliveNotice notice{3, 1000};
    struct Case {
        const char* what;
        std::string head;
        bool close;
        std::string expected;
    };
    // Whatever Keep-Alive or Connection line came is dropped and one line is put last in the head:
    // Keep-Alive when the client's connection stays open, Connection: close when it does not. The
    // flag alone decides, so in the third case a close that came from the library does not reach
    // the client.
    const std::vector<Case> cases = {
        {"kept open: the library's notice replaced", kOk, false,
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n"
         "Keep-Alive: timeout=3, max=1000\r\n\r\n"},
        {"closing", kOk, true,
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n"
         "Connection: close\r\n\r\n"},
        {"kept open though the library closed its own connection",
         "HTTP/1.1 404 Not Found\r\nconnection: close\r\nContent-Length: 2\r\n\r\n", false,
         "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\nKeep-Alive: timeout=3, max=1000\r\n\r\n"},
        {"a head with no such headers", "HTTP/1.1 204 No Content\r\n\r\n", true,
         "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answer_head_for_client(c.head, c.close, notice), c.expected) << c.what;
}

TEST(GameServerProxyAnswer, RefusalsAreWholeJsonAnswersThatClose) {
    for (int status : {400, 408, 413, 414, 431, 502}) {
        const std::string a = refusal_answer(status);
        // The refusal goes through the same framing as the routes' answers, so it has to carry a
        // right length of its own.
        const AnswerFrame f = frame_answer(a, false);
        ASSERT_EQ(f.kind, Kind::Complete) << status;
        // Nothing may trail the body, and nothing may be cut from it.
        EXPECT_EQ(f.length, a.size()) << status;
        EXPECT_EQ(f.status, status);
        EXPECT_TRUE(f.close) << status;
        const auto body = nlohmann::json::parse(a.substr(f.head_length));
        EXPECT_EQ(body.at("statusCode"), status);
        EXPECT_FALSE(body.at("message").get<std::string>().empty());
        // The line end in front ties the match to the start of a header line, and the one behind
        // it to the whole value.
        EXPECT_NE(a.find("\r\nContent-Type: application/json; charset=utf-8\r\n"),
                  std::string::npos);
    }
}
