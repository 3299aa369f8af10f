// Fetching a 256 MiB body over loopback HTTPS into memory, next to the curl command
// line (same libcurl) fetching it to /dev/null and to a file in shared memory; and the
// SHA-256 of a 1 GiB setup file next to sha256sum on the same file. Same run, same
// machine.
//
// The body comes from the openssl command's own server, not from the tests' python
// server: the latter sends at about a fifth of what the clients can take, so both
// clients would only measure it.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "curl_transfer.h"
#include "download_job.h"
#include "file_digest.h"
#include "loopback_server.h"

namespace {

constexpr int64_t kBody = int64_t(256) << 20;
constexpr int64_t kSetup = int64_t(1) << 30;

std::string Dir() { return (std::filesystem::temp_directory_path() / "download_bench").string(); }

// Only its certificates are used: made for the run with the tests' CA.
kestrix::updater::testing::LoopbackServer& Certificates() {
  static kestrix::updater::testing::LoopbackServer server(Dir() + "/server", true);
  return server;
}

// `openssl s_server -HTTP` serves files of its folder that hold a whole HTTP response;
// the body's file has the status line, its length and the deterministic bytes.
using kestrix::updater::testing::ServerProcess;
using kestrix::updater::testing::StartServerProcess;

class NativeServer {
 public:
  NativeServer() {
    const std::string root = Dir() + "/native";
    std::filesystem::create_directories(root);
    {
      std::ofstream f(root + "/body", std::ios::binary);
      f << "HTTP/1.1 200 OK\r\nContent-Length: " << kBody << "\r\nConnection: close\r\n\r\n";
      std::string block(1 << 20, '\0');
      for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7 + 3);
      for (int64_t i = 0; i < kBody / (1 << 20); ++i) f << block;
    }
    const ServerProcess process = StartServerProcess(
        {"openssl", "s_server", "-HTTP", "-accept", "127.0.0.1:0", "-cert", Certificates().cert_file(), "-key",
         Certificates().key_file()},
        root, true);
    pid_ = process.pid;
    // Kept open while the server runs: its few lines per connection must not meet a
    // closed pipe.
    output_ = process.output;
    char line[128];
    while (output_ && port_ == 0 && std::fgets(line, sizeof line, output_)) {
      const std::string text(line);
      const size_t colon = text.rfind(':');
      if (text.rfind("ACCEPT", 0) == 0 && colon != std::string::npos) port_ = std::atoi(text.c_str() + colon + 1);
    }
    if (port_ <= 0) throw std::runtime_error("openssl s_server did not start");
  }
  ~NativeServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    if (output_) std::fclose(output_);
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/body"; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  FILE* output_ = nullptr;
};

NativeServer& Server() {
  static NativeServer server;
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

// Every 4 KiB page read once, as a decoder would; on virtual machines the first touch of
// a page costs more than reading it, so both sides of the comparison pay it.
uint32_t TouchPages(const uint8_t* begin, const uint8_t* end) {
  uint32_t sum = 0;
  for (const uint8_t* p = begin; p < end; p += 4096) sum += *p;
  return sum;
}

void BM_OursFetchIntoMemory(benchmark::State& state) {
  const std::string url = Server().Url();
  for (auto _ : state) {
    kestrix::DownloadJob job;
    job.url = url;
    job.ca_file = Certificates().ca_file();
    job.budget = uint64_t(1) << 30;
    kestrix::DownloadToMemory(job, [](int, int) {});
    if (job.result != 0 || job.buffer.size() != size_t(kBody)) state.SkipWithError("fetch failed");
    benchmark::DoNotOptimize(TouchPages(job.buffer.begin(), job.buffer.end()));
  }
  state.SetBytesProcessed(state.iterations() * kBody);
}
BENCHMARK(BM_OursFetchIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same transfer through the download job's loop and callbacks with the body
// dropped: the client's own cost, next to the curl command to /dev/null.
void BM_OursTransferBodyDropped(benchmark::State& state) {
  kestrix::updater::TransferOptions options;
  options.url = Server().Url();
  options.ca_file = Certificates().ca_file();
  for (auto _ : state) {
    kestrix::updater::CurlTransfer transfer;
    int64_t received = 0;
    int64_t percent = 0;
    const auto outcome = transfer.Run(
        options, [&received](const char*, size_t size) { return (received += int64_t(size)) > 0; },
        [&percent](int64_t now, int64_t total) { percent = total > 0 ? now * 100 / total : 0; });
    benchmark::DoNotOptimize(percent);
    if (outcome.code != 0 || received != kBody) state.SkipWithError("transfer failed");
  }
  state.SetBytesProcessed(state.iterations() * kBody);
}
BENCHMARK(BM_OursTransferBodyDropped)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Writing 256 MiB into newly allocated memory, without any transfer: the floor of
// every fetch into memory on this machine (its first touch of fresh pages).
void BM_FreshMemoryFill(benchmark::State& state) {
  const std::vector<uint8_t> piece(128 * 1024, 7);
  for (auto _ : state) {
    std::vector<uint8_t> body;
    body.reserve(size_t(kBody));
    while (int64_t(body.size()) < kBody) body.insert(body.end(), piece.begin(), piece.end());
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(state.iterations() * kBody);
}
BENCHMARK(BM_FreshMemoryFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// `after` runs inside the timed loop once the command has ended.
void CurlCommand(benchmark::State& state, const std::string& target, const std::function<void()>& after = {}) {
  const std::string cmd = "curl -s --fail --cacert '" + Certificates().ca_file() + "' -o '" + target +
                          "' '" + Server().Url() + "'";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
    if (after) after();
  }
  state.SetBytesProcessed(state.iterations() * kBody);
}

void BM_CurlCommandToDevNull(benchmark::State& state) { CurlCommand(state, "/dev/null"); }
BENCHMARK(BM_CurlCommandToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps the body in memory as ours does (a shared-memory file when there is one) and
// reads it once through a mapping, as ours is read.
void BM_CurlCommandToMemoryFile(benchmark::State& state) {
  const std::string dir = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : Dir();
  const std::string target = dir + "/download_bench_body";
  CurlCommand(state, target, [&state, &target] {
    const int fd = open(target.c_str(), O_RDONLY);
    void* map = fd < 0 ? MAP_FAILED : mmap(nullptr, size_t(kBody), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      state.SkipWithError("body not readable");
    } else {
      const auto* bytes = static_cast<const uint8_t*>(map);
      benchmark::DoNotOptimize(TouchPages(bytes, bytes + kBody));
      munmap(map, size_t(kBody));
    }
    if (fd >= 0) close(fd);
  });
  std::error_code ec;
  std::filesystem::remove(target, ec);
}
BENCHMARK(BM_CurlCommandToMemoryFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
