// Serving cost of every file of the embedded page table: serve() = candidate lookup, Brotli
// decode into a fresh buffer, content type. Prints the median and 90th percentile over many
// runs per file, in microseconds.
//
//   vexal-bench-serve [runs per file, default 200]
#include "assets/embedded_assets.h"
#include "assets/serve.h"
#include "config/page_origin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const vexal::assets::AssetTable& table = vexal::assets::embeddedAssets();
    const QString origin = vexal::config::PageOrigin::origin();

    std::printf("%-52s %10s %10s %10s %10s  %s\n", "key", "bytes", "brotli", "median µs", "p90 µs",
                "type");
    double totalMedian = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& entry = table.entry(i);
        const QString key = QString::fromUtf8(entry.key.data(), qsizetype(entry.key.size()));
        const QString url = origin + key;
        std::vector<double> us;
        us.reserve(std::size_t(runs));
        vexal::assets::ServeResult last;
        for (int r = 0; r < runs + 5; ++r) {
            const auto start = std::chrono::steady_clock::now();
            last = vexal::assets::serve(table, url, origin);
            const auto end = std::chrono::steady_clock::now();
            if (r >= 5)
                us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        std::sort(us.begin(), us.end());
        const double median = us[us.size() / 2];
        const double p90 = us[std::min(us.size() - 1, us.size() * 9 / 10)];
        totalMedian += median;
        std::printf("%-52s %10lld %10zu %10.1f %10.1f  %s\n", qPrintable(key),
                    (long long)last.body.size(), entry.size, median, p90,
                    qPrintable(last.contentType));
    }
    std::printf("%zu files, %d runs each; sum of medians %.1f µs\n", table.size(), runs,
                totalMedian);
    return 0;
}
