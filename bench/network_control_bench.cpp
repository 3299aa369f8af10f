// Round trip of a waited put to a simulated network camera on loopback, inside the
// program's own network namespace, next to a plain UDP request and answer between
// two loopback sockets of the same kind in the same run. Outside a namespace it
// prints one skip line.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "catalogue/model_table.h"
#include "netcamsim/private_network.h"
#include "netcamsim/sim_camera.h"
#include "network/testing/loopback_adapter.h"
#include "network/adapter.h"
#include "network/gige_socket.h"
#include "network/gmngr.h"
#include "win/clock.h"

namespace {

using namespace ostrel;

std::vector<SystemAdapter> Loopback() { return testing::LoopbackAdapter(); }

void BM_WaitedPutToTheSimulatedCamera(benchmark::State& state) {
  SetAdapterProviderForTesting(Loopback);
  auto models = std::make_unique<ModelTable>();
  netcamsim::DescriptionProfile profile;
  netcamsim::SimCamera camera(0x7F000002u, profile);
  auto manager = std::make_unique<GMngr>(nullptr, *models, "/ostrel-bench-" + std::to_string(::getpid()));
  std::shared_ptr<GCam> cam;
  const uint32_t start = win::TickCount();
  while (!(cam = manager->LookupGCam("~" + profile.sid.text)) && win::TickCount() - start < 5000) win::SleepMs(10);
  if (!cam) {
    state.SkipWithError("the simulated camera was not found");
    return;
  }
  // Commands travel within a session: the session byte names the camera.
  if (cam->open(nullptr, {}) != 0) {
    state.SkipWithError("the session did not open");
    return;
  }
  std::array<uint8_t, 16> value{};
  uint32_t n = 0;
  for (auto _ : state) {
    value[0] = uint8_t(++n);
    if (GCamPutValue(cam, 0x300, value) != 0) state.SkipWithError("a put failed");
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  cam->close();
  cam.reset();
  manager.reset();
  boost::interprocess::shared_memory_object::remove(("/ostrel-bench-" + std::to_string(::getpid())).c_str());
  SetAdapterProviderForTesting(nullptr);
}
BENCHMARK(BM_WaitedPutToTheSimulatedCamera)->UseRealTime();

// The peer: a 28-byte request and a 16-byte answer between a host socket bound to
// 127.0.0.1 and an answering thread at 127.0.0.2, blocking on both sides.
void BM_PlainUdpRequestAnswer(benchmark::State& state) {
  const int server = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at = MakeAddress(0x7F000002u, 59030);
  ::bind(server, reinterpret_cast<sockaddr*>(&at), sizeof at);
  std::atomic<bool> running{true};
  std::thread answerer([&] {
    uint8_t buffer[1500];
    sockaddr_in from{};
    socklen_t n = sizeof from;
    while (running) {
      const ssize_t got = ::recvfrom(server, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
      if (got > 0) ::sendto(server, buffer, 16, 0, reinterpret_cast<sockaddr*>(&from), n);
    }
  });
  const int client = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local = MakeAddress(0x7F000001u, 0);
  ::bind(client, reinterpret_cast<sockaddr*>(&local), sizeof local);
  ::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at);
  uint8_t request[28] = {'X', 'W', 0, 'P'};
  uint8_t answer[1500];
  for (auto _ : state) {
    ::send(client, request, sizeof request, 0);
    benchmark::DoNotOptimize(::recv(client, answer, sizeof answer, 0));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  running = false;
  ::send(client, request, sizeof request, 0);
  answerer.join();
  ::close(client);
  ::close(server);
}
BENCHMARK(BM_PlainUdpRequestAnswer)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (netcamsim::ProcessThreadCount() > 1) {
    std::fprintf(stderr, "network_control_bench: threads exist before the namespace is entered\n");
    return 1;
  }
  if (!netcamsim::EnterPrivateNetwork()) {
    std::printf("network_control_bench: skipped: %s\n", netcamsim::PrivateNetworkProblem().c_str());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
