// The manager's adapter-socket reader over sequences of arbitrary datagrams: discovery
// replies (listing, renaming, conflicts, refused records) and answers to the manager's
// own command, against a manager without its loop (the fuzzer plays the loop thread).
// Input: one byte of switches (1: the private flag, 2: an identity command waits for
// its answer), then datagrams, each a 2-byte little-endian length and its bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "network/gige_socket.h"
#include "network/gmngr.h"

using namespace ostrel;

namespace {

class LoopOfItsOwn : public GMngr {
 public:
  LoopOfItsOwn(ModelTable& models, const std::string& name) : GMngr(NoLoop{}, models, name) {}
  // The manager's current command, as an identity write leaves it while it waits.
  void Arm() {
    auto cmd = std::make_shared<GCmd>();
    cmd->para = 1;
    cmd->timeout = 15;
    Enqueue(cmd, true, false);
    Pump();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ModelTable* table = new ModelTable();
  static const std::string name = "/ostrel-adapter-fuzz-" + std::to_string(::getpid());
  static const bool cleaned = [] {
    std::atexit([] { ::shm_unlink(name.c_str()); });
    return true;
  }();
  (void)cleaned;
  if (size < 1) return 0;
  g_private_flag = (data[0] & 1) ? kFlagSlowDevice : 0;
  LoopOfItsOwn manager(*table, name);
  if (data[0] & 2) manager.Arm();
  AdapterEntry entry;
  entry.address = MakeAddress(0x7F000001u, 0);
  entry.netmask.s_addr = htonl(0xFF000000u);
  entry.mtu = 1500;
  const sockaddr_in from = MakeAddress(0x7F000002u, 59020);
  size_t at = 1;
  size_t count = 0;
  while (size - at >= 2) {
    const size_t n = std::min<size_t>(size_t(data[at]) | size_t(data[at + 1]) << 8, size - at - 2);
    at += 2;
    // Exactly the datagram's bytes, so that any read past it is seen.
    const std::vector<uint8_t> datagram(data + at, data + at + std::min<size_t>(n, gige::kMaxDatagram));
    at += n;
    manager.OnAdapterDatagram(entry, datagram, from);
    ++count;
  }
  if (manager.datagrams().total() != count) __builtin_trap();
  if (manager.CameraCount() > count) __builtin_trap();
  return 0;
}
