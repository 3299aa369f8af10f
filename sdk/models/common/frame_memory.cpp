/*
 * Sizes the frame ring and transfer blocks of a window as register lists for the caller to send,
 * while the flush drives the device itself through RunSteps.
 */
#include "models/common/frame_memory.h"

#include <span>

#include "models/frame/step_list.h"

namespace ostrel::models::group3 {

namespace {

constexpr Step kFlush[] = {step::Write(0xB200, 1, OnFail::kReturn), step::Wait(1),
                           {.kind = StepKind::kStreamReset, .fail = OnFail::kReturn},
                           step::Wait(30),
                           step::Write(0xB200, 0, OnFail::kReturn), step::Wait(1)};

constexpr uint32_t kMemoryBytes = 512000000;

}  // namespace

DdrRing ConfigDdrFrames1(uint32_t width, uint32_t height, bool deep, bool realtime) {
  const uint32_t pixels = (width & 0xFFFF) * (height & 0xFFFF);
  const uint32_t bytes = pixels * (deep ? 2 : 1) + 4096;
  DdrRing r;
  // One frame fewer than fits: 1920 x 1200 deep takes 4,612,096 bytes, 111 fit, so the count is
  // 110.
  r.count = uint16_t(kMemoryBytes / bytes - 1);
  const uint32_t total = bytes * r.count;
  // Real-time mode zeroes only this register; r.count and the ring total keep the computed depth.
  r.frames.Fpga(0xB600, realtime ? 0 : r.count)
      .Fpga(0xB800, bytes & 0xFFF8)
      .Fpga(0xBA00, bytes >> 16)
      .Fpga(0xBC00, total & 0xFFFF)
      .Fpga(0xBE00, total >> 16);
  // Blocks are 1024 bytes at either depth and the rest counts 16-byte units: 1920 x 1200 deep
  // gives q = 4500, rest = 4.
  const uint32_t q = deep ? (pixels + 32) / 512 : (pixels + 64) / 1024;
  const uint32_t rest = deep ? ((pixels + 32) % 512) / 8 : ((pixels + 64) % 1024) / 16;
  r.blocks.Fpga(0x5A00, rest).Fpga(0x5C00, q & 0xFFFF).Fpga(0x5E00, q >> 16);
  return r;
}

HRESULT DdrFlushPaced(CUsb& usb) {
  NoStepHooks hooks;
  return RunSteps(usb, hooks, std::span<const Step>(kFlush));
}

}  // namespace ostrel::models::group3
