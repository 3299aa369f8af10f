/*
 * Talks to one card through positional reads and writes on its open register file. A register read
 * posts a request with a fresh id, polls the status word until it shows that id, then fetches the
 * reply; memory writes and stream commands go to one shared position without waiting for an
 * answer. The counter and the status word are unguarded, so a caller holds the acquisition count
 * around its calls; the transfer methods do not take it themselves.
 */
#include "pcie/pci_base.h"

#include <algorithm>
#include <vector>

#include "base/log/trace_log.h"
#include "pcie/pci_packets.h"
#include "pcie/protocol_constants.h"
#include "win/clock.h"

namespace ostrel {

PciBase::PciBase(std::string id, std::string path, int handle, pcie::Backend& backend)
    : id_(std::move(id)), path_(std::move(path)), handle_(handle), backend_(backend) {}

PciBase::~PciBase() { backend_.Close(handle_); }

namespace {

// Bytes moved, or the system error as a failure code with its trace line.
int32_t Outcome(const pcie::IoResult& r, const char* tag) {
  if (r.ok()) return int32_t(r.bytes);
  OSTREL_TRACE_ERROR("%s: errno = %u", tag, win::Win32ErrorFromErrno(r.error));
  return win::HresultFromErrno(r.error);
}

}  // namespace

int32_t PciBase::writefile(const void* data, size_t length, uint32_t position) {
  return Outcome(backend_.WriteAt(handle_, position, data, length), "writefile");
}

int32_t PciBase::readfile(void* buffer, size_t length, uint32_t position) {
  return Outcome(backend_.ReadAt(handle_, position, buffer, length), "readfile");
}

int32_t PciBase::waitres(uint32_t address, void* buffer, size_t& length) {
  const uint16_t wanted = uint16_t(std::min<size_t>(length, 0xFFFF));
  length = 0;
  const uint16_t id = uint16_t(++request_counter_);
  const std::vector<uint8_t> request = BuildReadRequest(id, address, wanted);
  const int32_t written = writefile(request.data(), request.size(), pcie::kReadRequestPosition);
  if (written < 0) return written;

  const uint64_t start = win::SteadyMs();
  // The id in the low half keeps a late reply to an earlier request from being taken for this one.
  const uint32_t expected = pcie::kReplyMarker << 16 | id;
  for (;;) {
    uint8_t status[4] = {};
    const int32_t got = readfile(status, 4, pcie::kStatusPosition);
    if (got < 0) return got;
    const uint32_t word = uint32_t(status[0]) << 24 | uint32_t(status[1]) << 16 | uint32_t(status[2]) << 8 | status[3];
    if (got == 4 && word == expected) break;
    win::SleepMs(pcie::kReplyPollMs);
    if (win::SteadyMs() - start >= pcie::kReplyLimitMs) {
      OSTREL_TRACE_ERROR("%s: timeout", "waitres");
      return E_WAIT_TIMEOUT;
    }
  }

  std::vector<uint8_t> reply(size_t(wanted) + pcie::kReplyHeaderSize);
  const int32_t got = readfile(reply.data(), reply.size(), pcie::kReplyPosition);
  if (got < 0) return got;
  if (size_t(got) > pcie::kReplyHeaderSize && size_t(got) <= reply.size()) {
    // A reply of the header alone leaves `length` at 0 while the return value is still positive,
    // so callers check `length` as well.
    length = size_t(got) - pcie::kReplyHeaderSize;
    std::copy_n(reply.begin() + pcie::kReplyHeaderSize, length, static_cast<uint8_t*>(buffer));
  }
  return got;
}

int32_t PciBase::writemem(uint32_t address, std::span<const uint8_t> data) {
  const uint16_t id = uint16_t(++request_counter_);
  // The whole packet's length is carried in 16 bits.
  if (data.size() + pcie::kWriteHeaderSize > 0xFFFF) return E_INVALIDARG;
  const std::vector<uint8_t> packet = BuildWriteRequest(id, address, data);
  const int32_t written = writefile(packet.data(), packet.size(), pcie::kWritePosition);
  // Success means only that the packet was written. Ids wrap at 16 bits, so 0 follows 65535 and is
  // a valid answer.
  return written < 0 ? written : int32_t(id);
}

int32_t PciBase::sendcmd(uint8_t code) {
  const std::vector<uint8_t> packet = BuildStreamCommand(code);
  return writefile(packet.data(), packet.size(), pcie::kWritePosition);
}

bool PciBase::TryAcquire() {
  int32_t v = acquisition_.load();
  // A failed exchange reloads v, so the loop ends once other holders bring the count to 0.
  while (v > 0)
    if (acquisition_.compare_exchange_weak(v, v - 1)) return true;
  return false;
}

bool PciBase::Acquire(uint64_t deadline_ms) {
  for (;;) {
    // Tried before the clock is read, so a deadline already past still gets one attempt.
    if (TryAcquire()) return true;
    if (win::SteadyMs() >= deadline_ms) return false;
    win::SleepMs(1);
  }
}

// Adds without a check: each call must match one successful acquire, or the count reaches 2 and
// admits two holders.
void PciBase::Release() { acquisition_.fetch_add(1); }

}  // namespace ostrel
