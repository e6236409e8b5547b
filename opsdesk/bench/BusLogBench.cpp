// The bus log fed with every value of nine bus lines at the full bus rate (112 addresses
// every 77 ms per line, about 13,100 values a second) from a worker thread, as the serial
// link feeds it, while the window is shown. Reports the GUI event loop's lateness (a 10 ms
// timer's 99th percentile and worst case) and the memory each logged row takes.
// KV_BENCH_SECONDS sets the duration (60 by default).
#include "BusLogWindow.h"

#include "opsdesk/BusLog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace opsdesk;

constexpr int kLines = 9;
constexpr int kAddresses = 112;
constexpr int kBusCycleMs = 77;

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

void BM_BusLogAtFullBusRate(benchmark::State &state)
{
    QCoreApplication &app = *QCoreApplication::instance();
    const char *secondsText = std::getenv("KV_BENCH_SECONDS");
    const int seconds = secondsText ? std::max(1, std::atoi(secondsText)) : 60;

    for (auto _ : state) {
        common::LanguageTexts texts("opsdesk");
        BusLogFeed feed;
        feed.setOpen(true);
        BusLogWindow window(texts, feed, nullptr);
        window.resize(660, 600);
        window.show();
        auto waiting = [&] { window.entriesWaiting(); };
        const long rssBefore = residentKiB();

        std::atomic<bool> stop{false};
        std::atomic<long> fed{0};
        std::thread worker([&] {
            auto next = std::chrono::steady_clock::now();
            uint8_t value = 0;
            while (!stop.load()) {
                for (int line = 0; line < kLines; ++line)
                    for (int a = 0; a < kAddresses; ++a)
                        if (feed.append(BusLogEntry{1, uint8_t(line), uint8_t(a), value, 0}))
                            QMetaObject::invokeMethod(&window, waiting, Qt::QueuedConnection);
                fed += kLines * kAddresses;
                ++value;
                next += std::chrono::milliseconds(kBusCycleMs);
                std::this_thread::sleep_until(next);
            }
        });

        std::vector<double> lateMs;
        QElapsedTimer elapsed;
        elapsed.start();
        qint64 expected = 10;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = elapsed.elapsed();
            lateMs.push_back(double(std::max<qint64>(0, now - expected)));
            expected = now + 10;
        });
        probe.start();
        QTimer::singleShot(seconds * 1000, [&] { app.quit(); });
        app.exec();
        stop.store(true);
        worker.join();
        window.takeEntries();

        std::sort(lateMs.begin(), lateMs.end());
        const double p99 = lateMs.empty() ? 0 : lateMs[size_t(double(lateMs.size() - 1) * 0.99)];
        const long rows = window.model().rowCount() - 101;
        state.counters["rows"] = double(rows);
        state.counters["rows_per_s"] = double(rows) / seconds;
        state.counters["loop_p99_ms"] = p99;
        state.counters["loop_max_ms"] = lateMs.empty() ? 0 : lateMs.back();
        state.counters["entry_bytes"] = double(window.model().bytesPerRow());
        state.counters["rss_bytes_per_row"] = rows > 0 ? double(residentKiB() - rssBefore) * 1024.0 / double(rows) : 0;
    }
}

BENCHMARK(BM_BusLogAtFullBusRate)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

// The application object lives for the whole run, before and after the benchmarks.
int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
