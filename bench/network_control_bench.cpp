// Round trip of a waited put to a simulated network camera, on loopback and across a
// veth pair, inside the program's own network namespace, next to a plain UDP request
// and answer between sockets at the same two addresses in the same run. Outside a
// namespace it prints one skip line.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <functional>
#include <string>
#include <thread>

#include "catalogue/model_table.h"
#include "network_topology.h"
#include "netcamsim/links.h"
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

// The manager finds the loopback camera through `lo` presented as an adapter.
class Topology : public netbench::Topology {
 public:
  explicit Topology(bool veth) : netbench::Topology(veth) {
    if (!veth) SetAdapterProviderForTesting(Loopback);
  }
  ~Topology() {
    if (!veth()) SetAdapterProviderForTesting(nullptr);
  }
  Topology(const Topology&) = delete;
  Topology& operator=(const Topology&) = delete;
};

void BM_WaitedPutToTheSimulatedCamera(benchmark::State& state) {
  Topology topology(state.range(0) != 0);
  if (topology.problem()) {
    state.SkipWithError(topology.problem());
    return;
  }
  auto models = std::make_unique<ModelTable>();
  netcamsim::DescriptionProfile profile;
  std::unique_ptr<netcamsim::SimCamera> camera;
  topology.AtCamera([&] { camera = std::make_unique<netcamsim::SimCamera>(topology.camera(), profile); });
  const std::string session_name = "/ostrel-bench-" + std::to_string(::getpid());
  auto manager = std::make_unique<GMngr>(nullptr, *models, session_name);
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
  camera.reset();
  ::shm_unlink(session_name.c_str());
}
BENCHMARK(BM_WaitedPutToTheSimulatedCamera)->ArgName("veth")->Arg(0)->Arg(1)->UseRealTime();

// The peer: a 28-byte request and a 16-byte answer between a host socket and an
// answering thread at the camera's address, blocking on both sides.
void BM_PlainUdpRequestAnswer(benchmark::State& state) {
  Topology topology(state.range(0) != 0);
  if (topology.problem()) {
    state.SkipWithError(topology.problem());
    return;
  }
  int server = -1;
  sockaddr_in at = MakeAddress(topology.camera(), 59030);
  std::atomic<bool> running{true};
  std::thread answerer;
  topology.AtCamera([&] {
    server = ::socket(AF_INET, SOCK_DGRAM, 0);
    ::bind(server, reinterpret_cast<sockaddr*>(&at), sizeof at);
    answerer = std::thread([&] {
      uint8_t buffer[1500];
      sockaddr_in from{};
      socklen_t n = sizeof from;
      while (running) {
        const ssize_t got = ::recvfrom(server, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got > 0) ::sendto(server, buffer, 16, 0, reinterpret_cast<sockaddr*>(&from), n);
      }
    });
  });
  const int client = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local = MakeAddress(topology.host(), 0);
  ::bind(client, reinterpret_cast<sockaddr*>(&local), sizeof local);
  ::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at);
  uint8_t request[28] = {'X', 'W', 0, 'P'};
  uint8_t answer[1500];
  // A fresh link resolves its neighbours first (a lost first try costs a second):
  // one answered request before the timing starts.
  bool answered = false;
  for (int i = 0; i < 50 && !answered; ++i) {
    ::send(client, request, sizeof request, 0);
    pollfd p{client, POLLIN, 0};
    answered = ::poll(&p, 1, 100) == 1 && ::recv(client, answer, sizeof answer, 0) > 0;
  }
  if (!answered) state.SkipWithError("the answering socket is not reached");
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
BENCHMARK(BM_PlainUdpRequestAnswer)->ArgName("veth")->Arg(0)->Arg(1)->UseRealTime();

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
