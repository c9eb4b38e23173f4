// Heap bytes held while one response body of 4 MiB travels from a local server through the
// HTTP client (fetch, fetch_send, fetch_read_body) to the JSON text the bridge hands the page.
// Every allocation of the process is counted through glibc's malloc entry points; the figures
// are above what was live before the request: after the answer arrived, after the body was
// answered, after the bridge's text was made, and the peak over the whole way, each also as a
// multiple of the body's size.
#include "plugins/http_client.h"
#include "plugins/http_request.h"
#include "shell/json_text.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <httplib.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

extern "C" {
// glibc's allocator under its internal names; the replacements below forward to these, because
// calling malloc from inside malloc would recurse without end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

// Atomic because the server's thread allocates alongside the main one; starting from a constant,
// both counters are ready for allocations made before main.
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

// Adds the block's usable size, which may exceed the size asked for, because free gets only a
// pointer and must subtract the same amount.
void counted(void* p) {
    if (!p) return;
    const long long live = g_live += (long long)malloc_usable_size(p);
    long long peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has recorded one at least as high.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
}
void uncounted(void* p) {
    if (p) g_live -= (long long)malloc_usable_size(p);
}

}  // namespace

extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    counted(p);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    counted(p);
    return p;
}
// The old size has to be read before glibc may release the block. If the call fails, old is still
// allocated and is counted again; a null result for an n of 0 means old was freed, so nothing is
// added back.
void* realloc(void* old, size_t n) {
    uncounted(old);
    void* p = __libc_realloc(old, n);
    counted(p ? p : (n == 0 ? nullptr : old));
    return p;
}
void free(void* p) {
    uncounted(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    counted(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n) {
    *out = memalign(alignment, n);
    return *out ? 0 : 12;  // ENOMEM
}
}

namespace {

using vexal::plugins::HttpClient;

constexpr qint64 kBody = 4 * 1024 * 1024;

// Keeps the answer to one call. reject sets done as well as failed, so a wait ends on either
// outcome, and value holds the body for as long as the object lives.
class Answer final : public vexal::Responder {
public:
    void resolve(const QJsonValue& v) override {
        value = v;
        done = true;
    }
    void reject(const QJsonValue& v) override {
        value = v;
        done = failed = true;
    }
    QJsonValue value;
    bool done = false;
    bool failed = false;
};

// Runs Qt's event loop in slices until the referenced flag turns true; after 20 seconds it gives
// up and returns false.
bool waitFor(const bool& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done;
}

struct Figures {
    long long arrived = 0, answered = 0, text = 0;                          // held after each step
    long long peakArriving = 0, peakAnswering = 0, peakText = 0, peak = 0;  // the highest in it
};

bool once(HttpClient& client, const QString& url, Figures& out) {
    const vexal::plugins::RequestOwner owner{QStringLiteral("main"), 1};
    const long long base = g_live.load();
    g_peak = base;
    {
        auto parsed = vexal::plugins::parseHttpRequest(QJsonObject{{"url", url}});
        auto added = client.add(
            std::move(*parsed.request), [](const QString&) { return true; }, owner);
        const qint64 rid = std::get<qint64>(added);
        auto sent = std::make_shared<Answer>();
        client.send(rid, owner, sent);
        if (!waitFor(sent->done) || sent->failed) return false;
        out.arrived = g_live - base;
        out.peakArriving = g_peak - base;
        // Restarts the peak from what is live now, so the next step cannot inherit a higher figure
        // from this one.
        g_peak = g_live.load();
        QString text;
        {
            // Nothing waits after readBody: the figures and the text are taken as soon as it
            // returns, so its answer must be in by then.
            Answer body;
            client.readBody(rid, owner, body);
            if (body.failed) return false;
            out.answered = g_live - base;
            out.peakAnswering = g_peak - base;
            g_peak = g_live.load();
            text = vexal::shell::toJsonText(body.value);
        }
        // Measured after the inner block has destroyed body, while text, declared outside it, is
        // still held.
        out.text = g_live - base;
        out.peakText = g_peak - base;
        // A text shorter than the body means it did not come through whole. At 4194304 UTF-16
        // units of two bytes each, the text alone takes at least 8 MiB, 2.00 x body.
        if (text.size() < kBody) return false;
    }
    out.peak = std::max({out.peakArriving, out.peakAnswering, out.peakText});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    static char chunk[64 * 1024];
    std::memset(chunk, 'x', sizeof chunk);
    httplib::Server server;
    server.Get("/body", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kBody, "application/octet-stream",
                                 [](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // length is what remains to be sent, so 4 MiB takes 64 full
                                     // chunks. Every byte is the same, which is why the offset
                                     // does not matter.
                                     const size_t n = std::min(length, sizeof chunk);
                                     (void)offset;
                                     return sink.write(chunk, n);
                                 });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    int status = 0;
    {
        HttpClient client({});
        const QString url = QStringLiteral("http://127.0.0.1:%1/body").arg(port);
        // Overwritten by each run, so the figures printed are those of the third.
        Figures f;
        // The first run warms the connection and the network layer's own caches.
        for (int run = 0; run < 3 && status == 0; ++run)
            if (!once(client, url, f)) status = 1;
        const auto row = [](const char* what, long long bytes) {
            std::printf("%-40s %10.2f MiB  %5.2f x body\n", what, double(bytes) / (1024.0 * 1024.0),
                        double(bytes) / double(kBody));
        };
        if (status == 0) {
            std::printf("one response body of %lld bytes, heap above the start\n",
                        (long long)kBody);
            row("held when the answer arrived", f.arrived);
            row("  peak while it arrived", f.peakArriving);
            row("held when the body was answered", f.answered);
            row("  peak while it was answered", f.peakAnswering);
            row("held with the bridge's JSON text", f.text);
            row("  peak while the text was made", f.peakText);
            row("peak from fetch to the JSON text", f.peak);
        } else {
            std::fprintf(stderr, "the request failed\n");
        }
    }
    // stop() lets listen_after_bind return; join would otherwise wait forever, and destroying a
    // thread not yet joined would terminate the process.
    server.stop();
    thread.join();
    return status;
}
