// Cost of the request policy's decision per request (RequestPolicy::allows, what the profile's
// interceptor runs for each request a page makes), over a mix like a display's: mostly the
// app's own files, a few inline pictures, and refused addresses of every kind. The addresses are
// parsed beforehand, as the interceptor is handed them.
//
//   vexal-bench-request [Google Benchmark flags]   items_per_second: requests decided per second
#include "config/page_origin.h"
#include "shell/request_policy.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using vexal::config::PageOrigin;
using vexal::shell::RequestKind;
using vexal::shell::RequestPolicy;

struct Request {
    QUrl url;
    RequestKind kind;
};

std::vector<Request> mix() {
    const std::pair<const char*, RequestKind> requests[] = {
        {"vexal://localhost/keno/variant_one.html", RequestKind::Frame},
        {"vexal://localhost/assets/keno-DK-8SsgA.js", RequestKind::Subresource},
        {"vexal://localhost/assets/apiError-CZk5xFhD.js", RequestKind::Subresource},
        {"vexal://localhost/assets/config-CkM36cG4.js", RequestKind::Subresource},
        {"vexal://localhost/assets/displayState-LWnEwTBe.js", RequestKind::Subresource},
        {"vexal://localhost/assets/keno-Bq_oh_6L.css", RequestKind::Subresource},
        {"vexal://localhost/assets/apiError-CUpSc3uA.css", RequestKind::Subresource},
        {"vexal://localhost/assets/ClashDisplay-Variable-BgOC5yZ6.woff2", RequestKind::Subresource},
        {"vexal://localhost/assets/01-jackpot@2x-BO1u-kUh.png", RequestKind::Subresource},
        {"vexal://localhost/assets/03-luces@2x-DyhUtSOz.png", RequestKind::Subresource},
        {"vexal://localhost/assets/04-monedas@2x-LGUqpKR7.png", RequestKind::Subresource},
        {"vexal://localhost/images/keno_variant_one.png", RequestKind::Subresource},
        {"vexal://localhost/favicon.ico", RequestKind::Subresource},
        {"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk",
         RequestKind::Subresource},
        {"http://localhost:3000/api/games/next", RequestKind::Subresource},
        {"http://127.0.0.2:8080/", RequestKind::Subresource},
        {"ws://localhost:1430/", RequestKind::Subresource},
        {"https://evil.example/x.png", RequestKind::Subresource},
        {"vexal://user@localhost/", RequestKind::Subresource},
        {"http://[::1]:1430/", RequestKind::Frame},
    };
    std::vector<Request> out;
    for (const auto& [url, kind] : requests) out.push_back({QUrl(QString::fromUtf8(url)), kind});
    return out;
}

void decide(benchmark::State& state, const PageOrigin& origin) {
    const RequestPolicy policy(origin);
    const std::vector<Request> requests = mix();
    for (auto _ : state) {
        for (const Request& r : requests) benchmark::DoNotOptimize(policy.allows(r.url, r.kind));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(requests.size()));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("embedded pages", decide, PageOrigin());
    benchmark::RegisterBenchmark("dev server", decide, PageOrigin(QUrl("http://localhost:1430")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
