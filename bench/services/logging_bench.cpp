// Building the request body of one event: the common block, one record with
// a few parameters, indented JSON after "data=". Every event pays this once
// on the main thread before its request goes out (target: well under 50 us).
#include <benchmark/benchmark.h>

#include <vector>

#include "services/logging/OzLogSender.h"

namespace {

using Tamsel::Util::EventLogData;
using Tamsel::Util::OzEventLog;
using Tamsel::Util::OzLogSender;

void FillCommonBlock() {
    OzLogSender::cms_id = "com.tamsel.makeover";
    OzLogSender::lang = "ko";
    OzLogSender::country = "kr";
    OzLogSender::timezone = 32400;
    OzLogSender::os = "android";
    OzLogSender::os_ver = "13";
    OzLogSender::id = "5f0c1e2a-7d41-4c8e-9a1b-1920a1080001";
    OzLogSender::device = "MKV-P1920";
    OzLogSender::variant = "gals";
    OzLogSender::app_id = "com.tamsel.makeover";
    OzLogSender::app_ver = "1.0.0";
    OzLogSender::isUserDataSetted = true;
}

void BM_OneEventBody(benchmark::State& state) {
    FillCommonBlock();
    const std::vector<OzEventLog> list{
        OzEventLog("miro_hair_select", "2024-05-01 09:30:00", EventLogData{{"type", "pink_ribbon_total"}})};
    for (auto _ : state) {
        std::string body = OzLogSender::BuildBody(list);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_OneEventBody)->Unit(benchmark::kMicrosecond);

// A new record (time stamp included) plus its body, as SendEventLog(name, data) does it.
void BM_NewRecordAndBody(benchmark::State& state) {
    FillCommonBlock();
    for (auto _ : state) {
        std::vector<OzEventLog> list;
        list.emplace_back("dryer_progressbar", EventLogData{{"percent", 73}});
        std::string body = OzLogSender::BuildBody(list);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_NewRecordAndBody)->Unit(benchmark::kMicrosecond);

// A send that carries stored failed records along: the body grows with them.
void BM_BodyWithStoredRecords(benchmark::State& state) {
    FillCommonBlock();
    std::vector<OzEventLog> list;
    for (int64_t i = 0; i < state.range(0); ++i)
        list.emplace_back("soak", "2024-05-01 09:30:00", EventLogData{{"n", static_cast<int32_t>(i)}, {"type", "Main"}});
    for (auto _ : state) {
        std::string body = OzLogSender::BuildBody(list);
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BodyWithStoredRecords)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
