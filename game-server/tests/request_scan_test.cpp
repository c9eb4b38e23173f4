/*
 * Tests how raw bytes are cut into HTTP requests, at two levels. scan_request judges the bytes it
 * is given as complete, incomplete or refused with a status. decide works on a growing buffer and
 * hands back a progress record that the caller must pass in with the next, longer buffer. The
 * later tests check decide first against written cases and then against scan_request on the same
 * bytes cut at random. Limits are parameters, so the tests of decide use small ones to keep their
 * inputs short.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "request_scan.h"

using namespace vexal::gs;
using Kind = RequestScan::Kind;

namespace {

// Each header passed in must bring its own CRLF; the one added here is the blank line that ends
// the head.
std::string head_with(const std::string& headers) {
    return "GET / HTTP/1.1\r\n" + headers + "\r\n";
}

// The number in the name makes the headers distinct, so a refusal comes from their count and not
// from a repeated name.
std::string many_headers(int n) {
    std::string h;
    for (int i = 0; i < n; ++i) h += "X-" + std::to_string(i) + ": v\r\n";
    return h;
}

// One input and the verdict expected. A refused case compares the status, the other two compare
// the length, so a length left at 0 is a claim too: the total is not known yet.
struct Case {
    const char* what;
    std::string bytes;
    Kind kind;
    int status = 0;          // Refused
    std::size_t length = 0;  // Complete, or Incomplete once the head is in
};

}  // namespace

TEST(GameServerRequestScan, FramesRequestsAndRefusesWhatIsPastTheLimits) {
    const RequestLimits limits;  // 8 KiB line, 16 KiB head, 64 headers, 64 KiB body
    const std::string post = "POST /auth/login HTTP/1.1\r\nContent-Length: 5\r\n\r\n";
    const std::string chunked = "POST / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n";
    // Spaces around the value and the case of the name do not matter; both lines say 2, so they
    // agree.
    const std::string odd_length =
        "POST / HTTP/1.1\r\ncontent-length:  2 \r\nContent-Length: 2\r\n\r\nab";
    const std::vector<Case> cases = {
        {"nothing yet", "", Kind::Incomplete},
        {"half a request line", "GET /ga", Kind::Incomplete},
        {"head without its blank line", "GET / HTTP/1.1\r\nHost: x\r\n", Kind::Incomplete},
        {"CR whose LF has not come", "GET / HTTP/1.1\r", Kind::Incomplete},
        {"a whole GET", head_with("Host: x\r\n"), Kind::Complete, 0, 27},
        {"a GET and the start of the next", head_with("") + "GET /b", Kind::Complete, 0, 18},
        {"a POST with its body", post + "hello", Kind::Complete, 0, post.size() + 5},
        {"a POST whose body is still coming", post + "he", Kind::Incomplete, 0, post.size() + 5},
        {"Content-Length written oddly but the same twice", odd_length, Kind::Complete, 0,
         odd_length.size()},
        {"64 headers", head_with(many_headers(64)), Kind::Complete, 0,
         head_with(many_headers(64)).size()},
        {"65 headers", head_with(many_headers(65)), Kind::Refused, 431},
        {"one header of 16 KiB", head_with("X: " + std::string(16384, 'a') + "\r\n"), Kind::Refused,
         431},
        {"a header line still growing past 16 KiB",
         "GET / HTTP/1.1\r\nX: " + std::string(17000, 'a'), Kind::Refused, 431},
        {"headers adding up past 16 KiB",
         head_with(many_headers(40) + "Y: " + std::string(16100, 'b') + "\r\n"), Kind::Refused,
         431},
        {"a request line of 9000 bytes", "GET /" + std::string(9000, 'a'), Kind::Refused, 414},
        {"a body of 64 KiB + 1", "POST / HTTP/1.1\r\nContent-Length: 65537\r\n\r\n", Kind::Refused,
         413},
        {"a body of 2^63 bytes", "POST / HTTP/1.1\r\nContent-Length: 9223372036854775808\r\n\r\n",
         Kind::Refused, 400},
        {"a chunked body", chunked + "5\r\nhello\r\n0\r\n\r\n", Kind::Complete, 0,
         chunked.size() + 15},
        {"a chunked body still coming", chunked + "5\r\nhel", Kind::Incomplete},
        {"a chunked body without its last CRLF", chunked + "5\r\nhello\r\n0\r\n", Kind::Incomplete},
        {"chunk sizes adding up past 64 KiB",
         chunked + "8000\r\n" + std::string(32768, 'a') + "\r\n8001\r\n", Kind::Refused, 413},
        {"a chunk of 4 GB", chunked + "ffffffff\r\n", Kind::Refused, 413},
        {"a chunk size of 9 digits", chunked + "000000005\r\nhello\r\n0\r\n\r\n", Kind::Refused,
         400},
        {"a chunk extension", chunked + "5;x=1\r\nhello\r\n0\r\n\r\n", Kind::Refused, 400},
        {"a chunk size that is not hex", chunked + "-5\r\nhello\r\n0\r\n\r\n", Kind::Refused, 400},
        {"a chunk longer than its size", chunked + "2\r\nhello\r\n0\r\n\r\n", Kind::Refused, 400},
        {"a chunk size line that never ends", chunked + std::string(40, '0'), Kind::Refused, 400},
        {"trailers", chunked + "0\r\nX-T: 1\r\n\r\n", Kind::Refused, 400},
        {"another transfer coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
         Kind::Refused, 400},
        {"Transfer-Encoding twice",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
         Kind::Refused, 400},
        {"both Content-Length and chunked",
         "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         Kind::Refused, 400},
        {"two different lengths",
         "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", Kind::Refused,
         400},
        {"a negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Kind::Refused, 400},
        {"a length with a sign", "POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\nhello",
         Kind::Refused, 400},
        {"a length in hex", "POST / HTTP/1.1\r\nContent-Length: 0x10\r\n\r\n", Kind::Refused, 400},
        {"a LF without CR in a header", "GET / HTTP/1.1\r\nX: a\nY: b\r\n\r\n", Kind::Refused, 400},
        {"a LF-only blank line", "GET / HTTP/1.1\r\nX: a\n\r\n", Kind::Refused, 400},
        {"a CR without LF", "GET / HTTP/1.1\rX: a\r\n\r\n", Kind::Refused, 400},
        {"a NUL in the request line", std::string("GET /a\0b HTTP/1.1\r\n\r\n", 22), Kind::Refused,
         400},
        {"a blank line first", "\r\nGET / HTTP/1.1\r\n\r\n", Kind::Refused, 400},
        {"a TLS hello", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11),
         Kind::Refused, 400},
    };
    for (const auto& c : cases) {
        const RequestScan r = scan_request(c.bytes, limits);
        EXPECT_EQ(r.kind, c.kind) << c.what;
        // The status tells the reasons apart: 414 for the request line, 431 for the head, 413 for
        // the body, 400 for malformed bytes. A length of 2^63 gives 400, not 413.
        if (c.kind == Kind::Refused) {
            EXPECT_EQ(r.status, c.status) << c.what;
        } else {
            // While a body with a Content-Length is still coming, the total is already known from
            // the head; for a chunked one it stays 0 until the last chunk is in.
            EXPECT_EQ(r.length, c.length) << c.what;
        }
    }
}

TEST(GameServerRequestScan, AnswersTheSameWhicheverWayTheBytesArrive) {
    // The reception scans again as bytes come in: every prefix of a good request is
    // incomplete, never refused, and the whole is complete.
    const std::vector<std::string> requests = {
        "POST /auth/login HTTP/1.1\r\nHost: 127.0.0.1:3000\r\nContent-Type: application/json\r\n"
        "Content-Length: 45\r\n\r\n{\"username\":\"cajero\",\"password\":\"vexal-demo\"}",
        "POST /auth/login HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
        "15\r\n{\"username\":\"cajero\",\r\n18\r\n\"password\":\"vexal-demo\"}\r\n0\r\n\r\n",
    };
    for (const auto& req : requests) {
        // The whole must pass first, or the prefixes below would prove nothing. Both requests
        // carry the same 45 body bytes; the chunk sizes 15 and 18 are hex for 21 and 24.
        ASSERT_EQ(scan_request(req, {}).kind, Kind::Complete) << req;
        EXPECT_EQ(scan_request(req, {}).length, req.size());
        // The prefixes include cuts between CR and LF and inside a chunk size, where the next byte
        // decides whether the request is good.
        for (std::size_t n = 0; n < req.size(); ++n)
            EXPECT_EQ(scan_request(req.substr(0, n), {}).kind, Kind::Incomplete)
                << n << " of " << req;
    }
}

namespace {

using Next = RequestDecision::Kind;

// One call of decide: the buffer, what an earlier call had learned about it, and the decision
// expected. An empty progress stands for the first look.
struct DecideCase {
    const char* what;
    std::string bytes;
    RequestProgress progress;
    Next next;
    std::size_t length_or_needed = 0;  // Whole: the request's length; Wait: progress.needed
    int status = 0;
};

// Feeds `bytes` to decide() in pieces of the sizes `cuts` gives, as the reception does; the
// last decision.
template <class Cuts>
RequestDecision decide_in_pieces(const std::string& bytes, const RequestLimits& limits,
                                 Cuts&& cuts) {
    // Starts empty, as for a new request, and from then on holds what the last Wait returned.
    RequestProgress progress;
    RequestDecision d;
    std::size_t in = 0;
    // cuts must return at least 1, or the loop would not advance. The last piece is clipped to the
    // end of the bytes.
    while (in < bytes.size()) {
        in = std::min(bytes.size(), in + cuts());
        // decide gets the buffer from its first byte each time, not just the new piece; progress
        // tells it how much was there before.
        d = decide(std::string_view(bytes).substr(0, in), progress, limits);
        // Whole and Refuse are final, so bytes after that point are not fed in.
        if (d.kind != Next::Wait) return d;
        progress = d.progress;
    }
    // Here the bytes ran out while decide was still waiting.
    return d;
}

}  // namespace

TEST(GameServerRequestScan, DecidesWhatTheBytesSoFarMakeOfTheNextRequest) {
    // With these limits the largest head and body together make 128 + 32 = 160 bytes.
    RequestLimits limits;
    limits.max_request_line = 64;
    limits.max_head_bytes = 128;
    limits.max_body_bytes = 32;
    const std::string get = "GET / HTTP/1.1\r\n\r\n";
    const std::string post = "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n";
    const std::string chunked = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Each round adds 6 bytes that carry one body byte. The head has 47 bytes, so 19 rounds bring
    // the buffer to 161. The body is then 19 bytes, below its limit of 32, so what draws the 413
    // below is the size of the buffer with its framing.
    std::string tiny_chunks = chunked;  // 3 body bytes for every 6 received
    while (tiny_chunks.size() < 160) tiny_chunks += "1\r\na\r\n";
    // A progress pair gives the bytes already looked at, then the total needed, 0 while unknown.
    // With {60, 0} the earlier look ended below the 64-byte limit and the buffer of 75 has since
    // crossed it, so the limit has to be tested again. With get.size() - 2 the earlier look ended
    // between the two CRLFs of the blank line: a search that began right there would miss it and
    // wait for ever.
    const std::vector<DecideCase> cases = {
        {"a whole GET", get, {}, Next::Whole, get.size()},
        {"a GET with the next request's start", get + "GET", {}, Next::Whole, get.size()},
        {"a head without its end", "GET / HTTP/1.1\r\nHost: x\r\n", {}, Next::Wait},
        {"a head whose end is in", post, {}, Next::Wait, post.size() + 5},
        {"a body still short of the length known",
         post + "ab",
         {post.size(), post.size() + 5},
         Next::Wait,
         post.size() + 5},
        {"a body whole at the length known",
         post + "abcde",
         {post.size(), post.size() + 5},
         Next::Whole,
         post.size() + 5},
        {"a request line past its limit", "GET /" + std::string(70, 'a'), {}, Next::Refuse, 0, 414},
        {"a request line past its limit since the last look",
         "GET /" + std::string(70, 'a'),
         {60, 0},
         Next::Refuse,
         0,
         414},
        {"a head past its limit",
         "GET / HTTP/1.1\r\nX: " + std::string(130, 'a'),
         {},
         Next::Refuse,
         0,
         431},
        {"a body past its limit",
         "POST / HTTP/1.1\r\nContent-Length: 33\r\n\r\n",
         {},
         Next::Refuse,
         0,
         413},
        {"a head whose end straddles the last look",
         get,
         {get.size() - 2, 0},
         Next::Whole,
         get.size()},
        // A bare LF is found once the head ends or grows past a limit, not on every read.
        {"a broken head not yet at its end", "GET / HTTP/1.1\nX", {}, Next::Wait},
        {"a broken head at its end", "GET / HTTP/1.1\nX\r\n\r\n", {}, Next::Refuse, 0, 400},
        {"a buffer full of chunk framing", tiny_chunks, {}, Next::Refuse, 0, 413},
    };
    for (const auto& c : cases) {
        const RequestDecision d = decide(c.bytes, c.progress, limits);
        EXPECT_EQ(d.kind, c.next) << c.what;
        if (c.next == Next::Whole) {
            EXPECT_EQ(d.length, c.length_or_needed) << c.what;
        }
        // A waiting decision must be fit for the next call: needed holds the full length once the
        // head has told it, else 0, and looked_at covers the whole buffer.
        if (c.next == Next::Wait) {
            EXPECT_EQ(d.progress.needed, c.length_or_needed) << c.what;
            EXPECT_EQ(d.progress.looked_at, c.bytes.size()) << c.what;
        }
        if (c.next == Next::Refuse) {
            EXPECT_EQ(d.status, c.status) << c.what;
        }
    }
}

TEST(GameServerRequestScan, DecidingPieceByPieceEndsAsScanningTheWhole) {
    // Whatever sizes the reads come in, the decision the reception reaches once a request has
    // ended (or grown past a limit) is the one a scan of all the bytes gives.
    RequestLimits limits;
    // Small enough that a few dozen bytes cross them, yet wide enough for the good requests in the
    // list.
    limits.max_request_line = 64;
    limits.max_head_bytes = 160;
    limits.max_body_bytes = 48;
    const std::string chunked = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The third has a second request behind it, and its length must stop before that. The fifth
    // has two chunks of hex 20, 32 bytes each: one fits the 48-byte limit, both together do not,
    // so the refusal depends on the sum. The others cross the line, head or body limit, or hold a
    // bare LF or a NUL. The last needs its explicit length of 19, as the literal has a NUL inside.
    const std::vector<std::string> requests = {
        "GET /games HTTP/1.1\r\nHost: x\r\n\r\n",
        "POST /a HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789",
        "POST /a HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789GET / HTTP/1.1\r\n\r\n",
        chunked + "5\r\nhello\r\n3\r\nabc\r\n0\r\n\r\n",
        chunked + "20\r\n" + std::string(32, 'x') + "\r\n20\r\n" + std::string(32, 'y') +
            "\r\n0\r\n\r\n",
        "GET /" + std::string(80, 'a') + " HTTP/1.1\r\n\r\n",
        "GET / HTTP/1.1\r\nX: " + std::string(200, 'b') + "\r\n\r\n",
        "GET / HTTP/1.1\r\nX: a\nY: b\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 49\r\n\r\n",
        std::string("GET /\0 HTTP/1.1\r\n\r\n", 19),
    };
    // A fixed seed gives the same cuts on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 rng(20240611);
    for (const auto& req : requests) {
        // The scan of all the bytes is the yardstick for the 200 cuttings that follow.
        const RequestScan whole = scan_request(req, limits);
        for (int round = 0; round < 200; ++round) {
            // Odd rounds use pieces of 1 to 4 bytes, which often split a CRLF or a chunk size;
            // even rounds go up to 40, enough to bring a short request in one read.
            std::uniform_int_distribution<std::size_t> piece(1, round % 2 ? 4 : 40);
            const RequestDecision d = decide_in_pieces(req, limits, [&] { return piece(rng); });
            switch (whole.kind) {
            // The length must agree as well, or the next request would be read from the wrong
            // offset.
            case RequestScan::Kind::Complete:
                ASSERT_EQ(d.kind, Next::Whole) << req;
                EXPECT_EQ(d.length, whole.length) << req;
                break;
            // The status must not depend on the cuts: a limit crossed early and one found at the
            // end of the head have to lead to the same answer.
            case RequestScan::Kind::Refused:
                ASSERT_EQ(d.kind, Next::Refuse) << req;
                EXPECT_EQ(d.status, whole.status) << req;
                break;
            case RequestScan::Kind::Incomplete:
                EXPECT_EQ(d.kind, Next::Wait) << req;
                break;
            }
        }
    }
}
