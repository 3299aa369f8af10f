// Fetching a 256 MiB body from the loopback HTTPS server into memory, next to the
// curl command line (same libcurl) fetching it to /dev/null; and the SHA-256 of a
// 1 GiB setup file next to sha256sum on the same file. Same run, same machine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "download_job.h"
#include "file_digest.h"
#include "loopback_server.h"

namespace {

constexpr int64_t kBody = int64_t(256) << 20;
constexpr int64_t kSetup = int64_t(1) << 30;

std::string Dir() { return (std::filesystem::temp_directory_path() / "download_bench").string(); }

kestrix::updater::testing::LoopbackServer& Server() {
  static kestrix::updater::testing::LoopbackServer server(Dir() + "/server", true);
  return server;
}

const std::string& SetupFile() {
  static const std::string path = [] {
    const std::string p = Dir() + "/setup.bin";
    std::ofstream f(p, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
    for (int64_t i = 0; i < kSetup / (1 << 20); ++i) f << block;
    return p;
  }();
  return path;
}

void BM_OursFetchIntoMemory(benchmark::State& state) {
  const std::string url = Server().Url("/body/" + std::to_string(kBody));
  for (auto _ : state) {
    kestrix::DownloadJob job;
    job.url = url;
    job.ca_file = Server().ca_file();
    job.budget = uint64_t(1) << 30;
    kestrix::DownloadToMemory(job, [](int, int) {});
    if (job.result != 0 || job.buffer.size() != size_t(kBody)) state.SkipWithError("fetch failed");
  }
  state.SetBytesProcessed(state.iterations() * kBody);
}
BENCHMARK(BM_OursFetchIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CurlCommandToDevNull(benchmark::State& state) {
  const std::string cmd = "curl -s --fail --cacert '" + Server().ca_file() + "' -o /dev/null '" +
                          Server().Url("/body/" + std::to_string(kBody)) + "'";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(state.iterations() * kBody);
}
BENCHMARK(BM_CurlCommandToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OursSha256OfSetup(benchmark::State& state) {
  const std::string& file = SetupFile();
  for (auto _ : state) benchmark::DoNotOptimize(kestrix::updater::FileSha256(file));
  state.SetBytesProcessed(state.iterations() * kSetup);
}
BENCHMARK(BM_OursSha256OfSetup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Sha256sumOfSetup(benchmark::State& state) {
  const std::string cmd = "sha256sum '" + SetupFile() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("sha256sum failed");
  }
  state.SetBytesProcessed(state.iterations() * kSetup);
}
BENCHMARK(BM_Sha256sumOfSetup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// The 1 GiB setup file and the server's folder go when the run ends.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(Dir(), ec);
  return 0;
}
