#include "base/usb/c2630_protocol.h"

#include <cstring>
#include <random>
#include <vector>

#include "base/log/trace_log.h"
#include "usb/protocol_constants.h"
#include "win/clock.h"

namespace ostrel {

namespace proto = usb::protocol;

namespace {

// Firmware below this revision does not report when its bulk stream has stopped; the
// host waits fixed times instead.
constexpr uint16_t kPollingRevision = 2;
constexpr int kBulkStopPolls = 100;

// Polls bIsBulkStop until it answers 1, at most kBulkStopPolls times.
void WaitBulkStop(CUsb& usb) {
  for (int i = 0; i < kBulkStopPolls; ++i) {
    if (bIsBulkStop(usb) == 1) return;
  }
}

}  // namespace

void Calc2630(GrabPlan& plan) {
  const uint32_t n = plan.block_size == 0 ? 0 : plan.frame_size / plan.block_size;
  const uint32_t r = plan.block_size == 0 ? plan.frame_size : plan.frame_size % plan.block_size;
  plan.bytes_copied = 0;
  plan.last_bytes = r;
  if (r == 0) {
    plan.block_count = n + 1;
    plan.kind = 1;
    OSTREL_TRACE_VERBOSE("%s: a, blocknum = %u", "Calc2630", plan.block_count);
  } else if (r % kC2630Granule != 0) {
    plan.block_count = n + 2;
    plan.kind = 4;
    OSTREL_TRACE_VERBOSE("%s: c, blocknum = %u", "Calc2630", plan.block_count);
  } else {
    plan.block_count = n + 1;
    plan.kind = 2;
    OSTREL_TRACE_VERBOSE("%s: b, blocknum = %u", "Calc2630", plan.block_count);
  }
}

bool OnGrabPacket2630(GrabPlan& plan, uint32_t index) {
  const uint32_t d = plan.blocks_done.load() + 1;
  const uint32_t r = plan.bytes_read[index];
  uint32_t expected;
  if (plan.kind & 0xC) {
    expected = d + 1 == plan.block_count ? plan.last_bytes : d == plan.block_count ? 0 : plan.block_size;
  } else {
    expected = d == plan.block_count ? plan.last_bytes : plan.block_size;
  }
  // Nothing lands past the frame, whatever the device sends.
  const bool fits = d <= plan.block_count && uint64_t(plan.bytes_copied) + r <= plan.frame_size;
  if (r == expected && fits) {
    plan.blocks_done.fetch_add(1);
    if (r > 0) std::memcpy(plan.destination + plan.bytes_copied, plan.buffers[index], r);
    plan.bytes_copied += expected;
    OSTREL_TRACE_VERBOSE("%s: ok, read = %u, length = %u, return = %u", "OnGrabPacket", d, expected, r);
    return true;
  }
  const bool early_end_place = (plan.kind & 2) == 0 ? d + 1 == plan.block_count : d == plan.block_count;
  if (!fits || !early_end_place || !(r < expected && expected <= r + kC2630EarlyEndMax)) {
    OSTREL_TRACE_ERROR("%s: bad, read = %u, length = %u, return = %u", "OnGrabPacket", d, expected, r);
    return false;
  }
  // The firmware ended the frame early: the missing bytes follow as one more block
  // (then an empty one when the plan had none left).
  plan.blocks_done.fetch_add(1);
  if (plan.kind & 2) {
    plan.block_count += 2;
    OSTREL_TRACE_VERBOSE("%s: blocknum + 2 = %u", "OnGrabPacket", plan.block_count);
  } else {
    plan.block_count += 1;
    OSTREL_TRACE_VERBOSE("%s: blocknum + 1 = %u", "OnGrabPacket", plan.block_count);
  }
  plan.kind |= 8;
  plan.last_bytes = expected - r;
  if (r > 0) std::memcpy(plan.destination + plan.bytes_copied, plan.buffers[index], r);
  plan.bytes_copied += r;
  OSTREL_TRACE_VERBOSE("%s: ok, read = %u, length = %u, return = %u, lastbytes = %u", "OnGrabPacket", d, expected,
                       r, plan.last_bytes);
  return true;
}

HRESULT Set2630Format(CUsb& usb, uint16_t value, uint16_t index) {
  OSTREL_TRACE("%s: %hu, %hu", "Set2630Format", value, index);
  const HRESULT hr = usb.VenReq({0, 0x11, value, index}, nullptr, 0, nullptr, true);
  if (usb.revision() < kPollingRevision) win::SleepMs(20);
  return hr;
}

HRESULT bLegacyInit2630(CUsb& usb, uint8_t step) {
  if (step <= 1) return S_FALSE;
  OSTREL_TRACE("%s: %hhu", "bLegacyInit", step);
  const HRESULT hr = usb.VenReq({0, 0x01, step, 15}, nullptr, 0, nullptr, true);
  if (FAILED(hr)) return hr;
  if (usb.revision() < kPollingRevision) {
    if (step == 2) win::SleepMs(20);
    if (step == 3) win::SleepMs(10);
    if (step == 4) win::SleepMs(150);
  } else if (step == 4) {
    WaitBulkStop(usb);
  }
  return S_OK;
}

HRESULT bLegacyFini2630(CUsb& usb) {
  OSTREL_TRACE("%s", "bLegacyFini");
  const HRESULT hr = usb.VenReq({0, 0x17, 0, 0}, nullptr, 0, nullptr, true);
  if (usb.revision() < kPollingRevision) {
    win::SleepMs(150);
  } else {
    WaitBulkStop(usb);
  }
  return hr;
}

uint8_t bIsBulkStop(CUsb& usb) {
  OSTREL_TRACE("%s: <--", "bIsBulkStop");
  win::SleepMs(10);
  uint8_t byte = 0;
  uint32_t got = 0;
  const HRESULT hr = usb.VenReq({1, 0x37, 0, 0}, &byte, 1, &got, true);
  // A failure code with its low byte cleared: 0 as a byte, "not stopped".
  if (FAILED(hr) || got < 1) return uint8_t(uint32_t(hr) & 0xFFFFFF00u);
  OSTREL_TRACE("%s: -->, %hhu", "bIsBulkStop", byte);
  return byte;
}

HRESULT bCheckSelf2630(CUsb& usb) {
  std::mt19937 random{uint32_t(win::SteadyNs())};
  const uint16_t number = uint16_t(random());
  const proto::C2630CheckWords want = proto::C2630CheckAnswer(usb.token(), number);
  return PollUntilReady([&](bool& ready) {
    uint8_t answer[4] = {};
    uint32_t got = 0;
    const HRESULT hr = usb.VenReq({1, proto::kC2630CheckRequest, usb.token(), number}, answer, 4, &got, true);
    const uint16_t first = uint16_t(answer[0] | answer[1] << 8);
    const uint16_t second = uint16_t(answer[2] | answer[3] << 8);
    ready = SUCCEEDED(hr) && got == 4 && first == want.first && second == want.second;
    return hr;
  });
}

HRESULT bCheckCRC2630(CUsb& usb) {
  // Its own answer function and send codes; the answer read is the USB base's.
  return RunChallenge(usb, proto::C2630ChallengeAnswer, SendChallenge2630, 0x2630u);
}

HRESULT SendChallenge2630(CUsb& usb, const uint8_t* bytes, uint32_t length) {
  uint8_t code = proto::kC2630VerboseSendCode;
  if (!LogVerbose()) {
    std::mt19937 codes{uint32_t(win::SystemTicks())};
    do {
      code = uint8_t(codes());
    } while (!proto::IsC2630SendCode(code));
  }
  std::vector<uint8_t> copy(bytes, bytes + length);
  return usb.VenReq({0, code, 0, 0}, copy.data(), length, nullptr, true);
}

}  // namespace ostrel
