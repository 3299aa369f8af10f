// Stream throughput on loopback inside the program's own network namespace: the
// stream engine receiving 1920 x 1080 RAW8 frames from the simulated camera (frame
// assembly, resends, each frame copied out into a frame buffer as the camera object
// does), next to a plain UDP blaster between the same two addresses with the same
// datagram sizes and receive buffer in the same run. Seeded loss rows show how
// completely the resend road recovers, with the camera paced at half the blaster's
// rate; a row through the whole camera object shows its frame rate. Ours and the
// blaster run again across a veth pair at MTU 1500 and 9000 where the kernel offers
// one. Outside a namespace it prints one skip line.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/model_pixel_format.h"
#include "device/transport_roads.h"
#include "netcamsim/private_network.h"
#include "network_topology.h"
#include "netcamsim/sim_camera.h"
#include "netcamsim/sim_stream.h"
#include "network/datagram.h"
#include "network/geng.h"
#include "network/gige_socket.h"
#include "network/gmngr.h"
#include "network/network_transport.h"
#include "network/testing/loopback_adapter.h"
#include "ostrel.h"
#include "win/clock.h"
#include "win/event.h"

namespace {

using namespace ostrel;

constexpr uint32_t kCamera = 0x7F000002;
constexpr uint32_t kHost = 0x7F000001;
constexpr uint16_t kStreamPort = 59031;
constexpr int kWidth = 1920, kHeight = 1080, kExtra = 64;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight + kExtra;

// The namespace's UDP receive-buffer errors so far (kernel drops).
uint64_t KernelDrops() {
  std::ifstream snmp("/proc/net/snmp");
  std::string line, header;
  while (std::getline(snmp, line)) {
    if (line.rfind("Udp:", 0) != 0) continue;
    if (header.empty()) {
      header = line;
      continue;
    }
    std::istringstream names(header), values(line);
    std::string name, value;
    while (names >> name && values >> value) {
      if (name == "RcvbufErrors") return std::stoull(value);
    }
  }
  return 0;
}

// Frames copied out in packet order into one frame buffer, as the camera object does.
class FrameSink : public StreamChannel {
 public:
  void OnFrame(GPkt* const* packets, uint32_t count) override {
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t n = std::min<size_t>(packets[i]->length, buffer_.size() - at);
      std::memcpy(buffer_.data() + at, packets[i]->payload, n);
      at += n;
    }
    complete_ += at == kFrameBytes;
    frames_.fetch_add(1);
    frame_.Set();
  }
  void OnFatal(uint32_t) override {}
  bool HasSession() override { return true; }
  bool WaitFrame(uint64_t after) {
    while (frames_.load() <= after) {
      if (frame_.Wait(5000) != 0) return false;
    }
    return true;
  }
  uint64_t frames() const { return frames_.load(); }
  uint64_t complete() const { return complete_.load(); }

 private:
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kFrameBytes);
  std::atomic<uint64_t> frames_{0};
  std::atomic<uint64_t> complete_{0};
  win::Event frame_{false, false};
};

netcamsim::DescriptionProfile Profile() {
  netcamsim::DescriptionProfile p;
  p.stream_port = kStreamPort;
  p.res = {{.width = kWidth, .height = kHeight}};
  p.extrabytes = kExtra;
  return p;
}

std::string Dotted(uint32_t host_order_ip) {
  in_addr a{htonl(host_order_ip)};
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

StreamEndpoint Endpoint(uint32_t payload, uint32_t camera = kCamera, uint32_t host = kHost) {
  StreamEndpoint e;
  e.sid = "bench";
  e.camera_ip = Dotted(camera);
  e.stream_port = kStreamPort;
  e.local = MakeAddress(host, 0);
  e.session = 3;
  e.header_bytes = 16;
  e.payload_bytes = payload;
  e.packet_bytes = payload + 16;
  return e;
}

StreamRequest Request() {
  StreamRequest r;
  r.width = kWidth;
  r.height = kHeight;
  r.pixel_format = RAW8;
  r.extrabytes = kExtra;
  r.wait_percent = 1;  // the library's default
  r.roi = {0, 0, kWidth, kHeight};
  return r;
}

// The engine's receive buffer, read back once, so the blaster's socket gets the same.
int g_receive_buffer = 0;
// The blaster's payload rate at 1408 bytes, which paces the loss rows' camera.
double g_blaster_1408 = 0;

// Every row carries the same counters, so that the CSV form (one column per counter,
// the same for every row) can be written: a row's own figures are set over these, and
// a counter a row does not measure stays 0.
void SameCounters(benchmark::State& state) {
  for (const char* name : {"receive_buffer", "completion", "resends_per_frame", "lost_ratio", "kernel_drops",
                           "frame_period_ms", "frames_per_second"})
    state.counters.try_emplace(name, 0.0);
}

// A link: 0 for loopback, else a veth pair of that MTU.
void BM_Ours(benchmark::State& state, int payload_bytes, int link) {
  SameCounters(state);
  const uint32_t payload = uint32_t(payload_bytes);
  const netbench::Topology topology(link != 0, uint32_t(link));
  if (topology.problem() != nullptr) {
    state.SkipWithError(topology.problem());
    return;
  }
  std::unique_ptr<netcamsim::SimStream> camera;
  topology.AtCamera([&] { camera = std::make_unique<netcamsim::SimStream>(topology.camera(), Profile()); });
  camera->SetWindow(3);
  FrameSink sink;
  auto engine = MakeGEng(Endpoint(payload, topology.camera(), topology.host()), Request(), sink);
  if (engine->start_result() != 0 || !sink.WaitFrame(0)) {
    state.SkipWithError("no stream");
    return;
  }
  g_receive_buffer = engine->receive_buffer();
  const uint64_t complete = sink.complete();
  for (auto _ : state) {
    if (!sink.WaitFrame(sink.frames())) {
      state.SkipWithError("stream stalled");
      break;
    }
  }
  state.SetBytesProcessed(int64_t((sink.complete() - complete) * kFrameBytes));
  state.counters["receive_buffer"] = double(engine->receive_buffer());
}

void BM_Loss(benchmark::State& state, int tenths) {
  SameCounters(state);
  const double loss = double(tenths) / 1000.0;
  netcamsim::SimStream camera(kCamera, Profile());
  camera.SetWindow(2);
  camera.SetFaults({.seed = 11, .first_loss = loss, .resend_loss = loss});
  // Half the blaster's rate, as a frame period in whole milliseconds (rounded up, so
  // never faster than half).
  uint32_t period_ms = 0;
  if (g_blaster_1408 > 0) {
    const double ms = double(kFrameBytes) / (g_blaster_1408 * 0.5) * 1000.0;
    period_ms = uint32_t(ms) + (ms > double(uint32_t(ms)) ? 1 : 0);
    camera.SetFramePeriod(period_ms);
  }
  FrameSink sink;
  auto engine = MakeGEng(Endpoint(1408), Request(), sink);
  engine->SetCountLost(true);
  const uint64_t drops_before = KernelDrops();
  if (engine->start_result() != 0 || !sink.WaitFrame(0)) {
    state.SkipWithError("no stream");
    return;
  }
  for (auto _ : state) {
    if (!sink.WaitFrame(sink.frames())) {
      state.SkipWithError("stream stalled");
      break;
    }
  }
  const netcamsim::StreamTrace t = camera.Trace();
  const StreamStatistics s = engine->statdrv();
  state.counters["completion"] = t.frames_sent ? double(sink.complete()) / t.frames_sent : 0;
  state.counters["resends_per_frame"] = t.frames_sent ? double(t.resends_served) / t.frames_sent : 0;
  state.counters["lost_ratio"] = s.recv ? double(s.lost) / double(s.recv) : 0;
  state.counters["kernel_drops"] = double(KernelDrops() - drops_before);
  state.counters["frame_period_ms"] = double(period_ms);
  state.SetBytesProcessed(int64_t(sink.complete() * kFrameBytes));
}

// The same stream through the whole camera object as a program calls it: the manager
// lists the simulated camera, '~' opens it, push mode hands every frame to the
// program's callback.
struct PushFrames {
  std::atomic<uint64_t> count{0};
  win::Event arrived{false, false};
  static void Callback(const void* data, const FrameInfo* info, int snap, void* ctx) {
    auto* self = static_cast<PushFrames*>(ctx);
    if (data == nullptr || info == nullptr || snap != 0) return;
    self->count.fetch_add(1);
    self->arrived.Set();
  }
  bool WaitAfter(uint64_t n) {
    while (count.load() <= n) {
      if (arrived.Wait(5000) != 0) return false;
    }
    return true;
  }
};

void BM_CameraObject(benchmark::State& state) {
  SameCounters(state);
  netcamsim::DescriptionProfile profile = Profile();
  profile.sid.text = "bench1";
  netcamsim::SimCamera control(kCamera, profile);
  netcamsim::SimStream camera(kCamera, profile);
  if (control.error() != 0 || camera.error() != 0) {
    state.SkipWithError("no simulated camera");
    return;
  }
  static bool enabled = false;
  if (!enabled) {
    (void)SetAdapterProviderForTesting([] { return testing::LoopbackAdapter(); });
    RegisterGigeTransport();
    if (DllGigeEnable(nullptr, nullptr) != 0) {
      state.SkipWithError("no manager");
      return;
    }
    enabled = true;
  }
  const uint32_t since = win::TickCount();
  while (GigeManager()->CameraCount() == 0 && win::TickCount() - since < 10000) win::SleepMs(10);
  HOstrel h = Ostrel_Open("~bench1");
  if (h == nullptr) {
    state.SkipWithError("the camera did not open");
    return;
  }
  PushFrames frames;
  if (Ostrel_StartPushModeV4(h, &PushFrames::Callback, &frames, nullptr, nullptr) != 0 || !frames.WaitAfter(0)) {
    state.SkipWithError("no stream");
    Ostrel_Close(h);
    return;
  }
  const uint64_t first = frames.count.load();
  for (auto _ : state) {
    if (!frames.WaitAfter(frames.count.load())) {
      state.SkipWithError("stream stalled");
      break;
    }
  }
  const uint64_t delivered = frames.count.load() - first;
  (void)Ostrel_Stop(h);
  Ostrel_Close(h);
  state.SetItemsProcessed(int64_t(delivered));
  state.SetBytesProcessed(int64_t(delivered * kFrameBytes));
  state.counters["frames_per_second"] = benchmark::Counter(double(delivered), benchmark::Counter::kIsRate);
}

// One sender thread with batched sendmmsg from the camera's address, one receiver
// draining a non-blocking socket with recv and poll, counting payload bytes.
void BM_UdpBlaster(benchmark::State& state, int payload_bytes, int link) {
  SameCounters(state);
  const uint32_t payload = uint32_t(payload_bytes);
  const size_t datagram = payload + 16;
  const netbench::Topology topology(link != 0, uint32_t(link));
  if (topology.problem() != nullptr) {
    state.SkipWithError(topology.problem());
    return;
  }
  const int rx = socknew(MakeAddress(topology.host(), 0), false);
  int tx = -1;
  topology.AtCamera([&] { tx = socknew(MakeAddress(topology.camera(), 0), false); });
  const int size = g_receive_buffer > 0 ? g_receive_buffer : (16 << 20);
  (void)::setsockopt(rx, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
  sockaddr_in to{};
  socklen_t length = sizeof to;
  ::getsockname(rx, reinterpret_cast<sockaddr*>(&to), &length);
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> received{0};
  std::thread receiver([&] {
    std::vector<uint8_t> buffer(datagram + 64);
    while (!stop.load(std::memory_order_relaxed)) {
      const ssize_t n = ::recv(rx, buffer.data(), buffer.size(), 0);
      if (n > 16) {
        received.fetch_add(uint64_t(n) - 16, std::memory_order_relaxed);
        continue;
      }
      pollfd p{rx, POLLIN, 0};
      (void)::poll(&p, 1, 5);
    }
  });
  // One frame's worth of datagrams per iteration.
  const size_t per_frame = (kFrameBytes + payload - 1) / payload;
  std::vector<uint8_t> bytes(datagram, 0x5A);
  constexpr size_t kBatch = 64;
  std::vector<mmsghdr> msgs(kBatch);
  std::vector<iovec> iov(kBatch);
  for (size_t i = 0; i < kBatch; ++i) {
    iov[i] = {bytes.data(), datagram};
    msgs[i] = {};
    msgs[i].msg_hdr.msg_name = &to;
    msgs[i].msg_hdr.msg_namelen = sizeof to;
    msgs[i].msg_hdr.msg_iov = &iov[i];
    msgs[i].msg_hdr.msg_iovlen = 1;
  }
  const uint64_t start = received.load();
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    size_t sent = 0;
    while (sent < per_frame) {
      const int n = ::sendmmsg(tx, msgs.data(), unsigned(std::min(kBatch, per_frame - sent)), 0);
      if (n > 0) {
        sent += size_t(n);
      } else {
        pollfd p{tx, POLLOUT, 0};
        (void)::poll(&p, 1, 1);
      }
    }
  }
  stop = true;
  receiver.join();
  state.SetBytesProcessed(int64_t(received.load() - start));
  state.counters["receive_buffer"] = double(size);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (link == 0 && payload == 1408 && seconds > 0) g_blaster_1408 = double(received.load() - start) / seconds;
  ::close(rx);
  ::close(tx);
}

}  // namespace

int main(int argc, char** argv) {
  if (netcamsim::ProcessThreadCount() > 1) {
    std::fprintf(stderr, "network_stream_bench: threads exist before the namespace is entered\n");
    return 1;
  }
  if (!netcamsim::EnterPrivateNetwork()) {
    std::printf("network_stream_bench: skipped: %s\n", netcamsim::PrivateNetworkProblem().c_str());
    return 0;
  }
  // Ours first: its socket's receive buffer is what the blaster's gets.
  for (const int payload : {1408, 8000}) {
    const std::string row = "NetStream/Loopback/" + std::to_string(payload);
    benchmark::RegisterBenchmark((row + "/Ours").c_str(), BM_Ours, payload, 0)->UseRealTime()->MinTime(1.0);
    benchmark::RegisterBenchmark((row + "/UdpBlaster").c_str(), BM_UdpBlaster, payload, 0)
        ->UseRealTime()
        ->MinTime(1.0);
  }
  // Loss in tenths of a percent, at least 2000 frames each.
  for (const auto& [name, tenths] : {std::pair{"Loss1pct", 10}, {"Loss0.1pct", 1}, {"Loss5pct", 50}}) {
    benchmark::RegisterBenchmark((std::string("NetStream/Loopback/1408/") + name).c_str(), BM_Loss, tenths)
        ->Iterations(2000)
        ->UseRealTime();
  }
  // Across a veth pair: payload 1408 at MTU 1500, 8000 at MTU 9000.
  for (const auto& [payload, mtu] : {std::pair{1408, 1500}, {8000, 9000}}) {
    const std::string row = "NetStream/Veth" + std::to_string(mtu) + "/" + std::to_string(payload);
    benchmark::RegisterBenchmark((row + "/Ours").c_str(), BM_Ours, payload, mtu)->UseRealTime()->MinTime(1.0);
    benchmark::RegisterBenchmark((row + "/UdpBlaster").c_str(), BM_UdpBlaster, payload, mtu)
        ->UseRealTime()
        ->MinTime(1.0);
  }
  // Whole camera object, frames per second; run once (the manager starts once).
  benchmark::RegisterBenchmark("NetStream/Loopback/1408/CameraObject", BM_CameraObject)
      ->Iterations(600)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinishTransports();
  return 0;
}
