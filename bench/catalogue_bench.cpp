// The registration pass runs while the library loads, so its cost is load time.
// Floor: copying the bytes of the records it fills (what a pre-built image of the
// table would cost at best).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "catalogue/model_catalogue.h"

namespace {

void BM_RegistrationPass(benchmark::State& state) {
  size_t registered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<ostrel::ModelTable>();  // a zero table, as at load
    state.ResumeTiming();
    registered = ostrel::RegisterAllModels(*table);
    benchmark::DoNotOptimize(table->at(0));
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  state.counters["records"] = double(registered);
  state.SetBytesProcessed(int64_t(state.iterations() * registered * sizeof(ostrel::ModelRecord)));
}
BENCHMARK(BM_RegistrationPass)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfRegisteredRecords(benchmark::State& state) {
  const ostrel::ModelTable& table = ostrel::Models();
  const size_t bytes = table.size() * sizeof(ostrel::ModelRecord);
  std::vector<unsigned char> target(bytes);
  for (auto _ : state) {
    std::memcpy(target.data(), table.at(0), bytes);
    benchmark::ClobberMemory();
  }
  state.counters["records"] = double(table.size());
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyOfRegisteredRecords)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
