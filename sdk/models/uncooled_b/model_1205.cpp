/*
 * Turns exposure times, gains, speed levels and regions into register lists with pure functions,
 * and sends them through two camera drivers, one derived from the other. A start polls the second
 * chip id and trains the sensor link before it sends window, speed and conversion gain. The window
 * size is kept on the object because the speed setter works out the transfer blocks from it, so it
 * must be stored before the speed is set. The base driver also keeps a blanking for its next
 * exposure write, where the derived one writes its line length at once.
 */
#include "models/uncooled_b/model_1205.h"

#include <algorithm>

#include "base/log/trace_log.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_2048.h"
#include "models/common/cm2804_driver.h"
#include "models/common/io_series.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

// Win32 ERROR_GEN_FAILURE as an HRESULT. The chip id poll and the link training both return it, so
// only the trace line tells which of them ran out.
constexpr HRESULT kOlderTimeout = HRESULT(0x8007001Fu);
constexpr uint16_t kOlderDepth = 0x0200;
constexpr uint16_t kOlderTrainState = 0x7E00;
constexpr uint16_t kOlderCg = 0xAE00;
constexpr uint16_t kOlderSecondCg = 0xAE40;
constexpr uint16_t kRows1205 = 2048;  // rows a frame reads before blanking
// Attempts of the second chip id: one every 100 ms for 2 s.
constexpr int kOlderChipPolls = 20;
constexpr int kOlderTrainingPolls = 10;

// The sensor set-up of CModel1205, {n, value} written to 0x1040 + n in this order.
constexpr uint16_t kSetup1205[16][2] = {{15, 0x7CC7}, {14, 0x1DDC}, {13, 0x26F8}, {12, 0x2F12},
                                        {11, 0xF655}, {10, 0xA0F4}, {9, 0x80FC},  {8, 0x0363},
                                        {7, 0x663A},  {6, 0x4E30},  {5, 0x4000},  {4, 0x000E},
                                        {3, 0x0070},  {2, 0x0538},  {1, 0x001C},  {0, 0x5F70}};

// Line blanking [level]: USB 3; otherwise 8-bit and deep.
constexpr uint32_t kBlanking1205Usb3[4] = {5000, 2000, 1000, 0};
constexpr uint32_t kBlanking1205[4][2] = {{29000, 65000}, {16600, 35000}, {11300, 24000}, {9600, 17800}};

// CModel1203's line length [level]: USB 3; otherwise deep full and binned, 8-bit full
// and binned.
constexpr uint16_t kLineUsb3_1203[4] = {5000, 2000, 992, 16};
constexpr uint16_t kLine1203[4][4] = {
    {20000, 7936, 9000, 3968}, {15000, 3968, 7000, 1984}, {12000, 1984, 5200, 992}, {9000, 992, 3600, 16}};

// Reached at step 25, a gain of 900 %; higher gains send the same words.
constexpr uint16_t kGainCap1203 = 50;
constexpr uint16_t kDenoiseFirst1203 = 0xB000;

}  // namespace

const OlderMapRow kCModel1205{.frame = onboard_isp::CModelFrameRow("CModel1205")};
// 560 / 25 gives 22.4 us a line, against 534 / 50 = 10.68 us from the defaults that CModel1205
// keeps.
const OlderMapRow kCModel1203{.frame = onboard_isp::CModelFrameRow("CModel1203"), .line_ticks = 560, .line_clocks = 25};

// ---- Arithmetic ---------------------------------------------------------------------------

uint32_t HalfRoundedLines(uint32_t time_us, uint32_t clocks, uint32_t ticks) {
  if (ticks == 0) return 0;
  // Widened before the product, since a long time multiplied by 50 passes 32 bits. Adding half the
  // ticks rounds to the nearest line: 21871 us gives (1093550 + 267) / 534 = 2048.
  const uint64_t lines = (uint64_t(time_us) * clocks + ticks / 2) / ticks;
  // A count too large for the registers becomes 0, not the maximum. Neither camera row reaches
  // this, because its clocks are below its ticks.
  return lines > 0xFFFFFFFFull ? 0 : uint32_t(lines);
}

uint32_t Blanking1205(uint32_t lines, uint32_t blanking) {
  if (lines < kRows1205) return blanking;
  // Past 2048 rows each extra line takes one off the blanking: with 9600, 2049 lines leave 9599
  // and 11647 leave 1. The comparison is 64-bit so that the sum cannot wrap; the unsigned
  // subtraction may wrap below zero, and adding 2048 brings it back.
  if (uint64_t(lines) < uint64_t(blanking) + kRows1205) return blanking - lines + kRows1205;
  return 0;
}

HwList ExposureList1205(uint32_t time_us, uint32_t blanking) {
  const uint32_t lines = HalfRoundedLines(time_us, kCModel1205.line_clocks, kCModel1205.line_ticks);
  // 2000000 us is 187266 lines, sent as high word 2 and low word 56194.
  return HwList().Fpga(0x9840, Blanking1205(lines, blanking)).Fpga(0x9E40, lines >> 16).Fpga(0x9640, lines & 0xFFFF);
}

uint32_t LineBlanking1205(uint16_t level, bool usb3, bool deep) {
  const size_t i = std::min<size_t>(level, 3);
  return usb3 ? kBlanking1205Usb3[i] : kBlanking1205[i][deep ? 1 : 0];
}

HwList GainList1205(uint16_t gain_percent, bool hdr) {
  // The same two words the set-up table puts in these registers. The gain is ignored here, so
  // leaving HDR needs the gain sent again.
  if (hdr) return HwList().Fpga(0x1048, 0x0363).Fpga(0x1047, 0x663A);
  const uint32_t code = group2::GainToCode64(gain_percent);
  // The code is split over two registers: its two lowest bits land in the top bits of 0x1047, and
  // code / 4 fills the low bits of 0x1048. Code 6 gives 97 and 0xA63A; the mask drops the carry
  // above 16 bits.
  return HwList().Fpga(0x1048, code * 16 + code / 4).Fpga(0x1047, (code * 0x4000 + 0x263A) & 0xFFFF);
}

RoiRect AlignRoi1205(const RoiRect& rect, int32_t width, int32_t height, int32_t min_side) {
  RoiRect r = rect;
  if (r.top % 2 != 0) r.top -= 1;
  if (r.bottom % 2 != 0) r.bottom += 1;
  r.left = r.left / 8 * 8;
  r.right = (r.right + 7) / 8 * 8;
  // Tested after the rounding, so a region whose edges all round to 0 also becomes the whole
  // frame.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    r.right = width;
    r.bottom = height;
  }
  // The grown side moves away from the nearer edge.
  const auto grow = [min_side](int32_t& first, int32_t& last, int32_t side, bool always) {
    if (!always && last - first >= min_side) return;
    // Columns 2030 to 2040 round to 2024 to 2040. Only 8 columns remain on the right, so the left
    // edge moves to 2008. The sides in use, 32 and 16, are multiples of 8 and 2, so a grown edge
    // stays on the grid.
    if (side - last > first) {
      last = first + min_side;
    } else {
      first = last - min_side;
    }
  };
  grow(r.left, r.right, width, r.left == 0 && r.right == 0);
  grow(r.top, r.bottom, height, false);
  return r;
}

HwList WindowListOlder(uint32_t w, uint32_t h, uint32_t x, uint32_t y, bool binned) {
  const uint32_t k = binned ? 2 : 1;
  return HwList()
      .Fpga(0xA800, k * y)
      .Fpga(0xA400, k * h)
      .Fpga(0xA600, k * x)
      .Fpga(0xA200, k * w)
      .Fpga(0x8040, k * y)
      .Fpga(0x8240, k * h + 2);
}

HwList GainList1203(uint16_t gain_percent, bool hdr) {
  if (hdr) return HwList().Fpga(0x104B, 0xB010).Fpga(0x104A, 0x0004).Fpga(0x1049, 0xC19E);
  // Gains below 67 % would give a negative step: the lowest step instead.
  const int32_t step = std::max<int32_t>((int32_t(gain_percent) * 3 / 2 - 100) / 50, 0);
  // Gain 200 gives step 4 and c = 8, hence 0xB040, 1 and 0x019E. The low three bits of c go to the
  // top of 0x1049 and the rest to 0x104A.
  const uint32_t c = uint32_t(std::min<int32_t>(2 * step, kGainCap1203));
  return HwList().Fpga(0x104B, (c * 8 + 0xB000) & 0xFFFF).Fpga(0x104A, (c >> 3) & 7).Fpga(0x1049, ((c & 7) << 13) + 0x19E);
}

uint16_t LineLength1203(uint16_t level, bool usb3, bool deep, bool binned) {
  const size_t i = std::min<size_t>(level, 3);
  if (usb3) return kLineUsb3_1203[i];
  // Columns 0 and 1 are deep, 2 and 3 are 8-bit, with the odd ones binned: level 1, 8-bit and
  // binned reads column 3, 1984.
  return kLine1203[i][(deep ? 0 : 2) + (binned ? 1 : 0)];
}

// ---- CModel1205 -----------------------------------------------------------------------------

CModel1205::CModel1205(const OlderMapRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel1205>(row.frame, model, config, path), m_row(row) {}

CModel1205::~CModel1205() = default;

void CModel1205::StoreWindow(uint16_t w, uint16_t h) {
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
}

HRESULT CModel1205::CheckSecondChipId() {
  uint16_t chip = 0;
  for (int poll = 0; poll < kOlderChipPolls; ++poll) {
    // The wait comes before the first read, so even a camera that answers at once costs 100 ms per
    // start.
    win::SleepMs(100);
    (void)WriteRegister(this, kOlderDepth, PlbIsHighDepth() ? 1 : 0);
    // Cleared on each poll so that the trace shows 0 after a failed read, not a value from an
    // earlier poll.
    chip = 0;
    if (SUCCEEDED(ReadRegister(this, kSecondChipRegister, &chip)) && chip == kSecondChipId) return S_OK;
  }
  OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = 0x%04hx", "InitSensor", chip);
  return kOlderTimeout;
}

HRESULT CModel1205::TrainLink(const Training& plan) {
  uint16_t state = 0;
  for (int attempt = 0; attempt < kOlderTrainingPolls; ++attempt) {
    (void)WriteRegister(this, 0x9040, plan.start);
    win::SleepMs(plan.first_ms);
    // A failed read counts as untrained and uses up an attempt; it does not end the training.
    if (FAILED(ReadRegister(this, kOlderTrainState, &state))) state = 0;
    // Sent after the first read of an attempt only, so a link that goes from 1 to 3 within one
    // attempt gets a single confirm word.
    if ((state == 1 || state == 3) && plan.ack != 0) (void)WriteRegister(this, plan.ack, 0x3B32);
    win::SleepMs(plan.settle_ms);
    // State 1 gets one more read in the same attempt. If that is not 3, the next attempt writes
    // the start word again.
    if (state == 1) {
      win::SleepMs(plan.again_ms);
      if (FAILED(ReadRegister(this, kOlderTrainState, &state))) state = 0;
    } else if (state == 3) {
      win::SleepMs(plan.again_ms);
    }
    if (state == 3) return S_OK;
  }
  OSTREL_TRACE_ERROR("%s: train state timeout, %hu", "InitSensor", state);
  return kOlderTimeout;
}

// Unlike SendPairs in SetWindow, this goes on after a failed write. An empty list answers S_OK.
HRESULT CModel1205::WriteEach(const HwList& list) {
  HRESULT hr = S_OK;
  for (const HwTriple& t : list.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

HRESULT CModel1205::SetTransferBlocks(uint16_t w, uint16_t h) {
  // The block count depends on depth as well as size, so a change of either has to come through
  // here again; SetSpeedInternal does that.
  return WriteEach(TransferBlocksSeries(w, h, PlbIsHighDepth()));
}

HRESULT CModel1205::InitSensor() {
  HRESULT hr = CheckSecondChipId();
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x5400, 0);
  (void)WriteRegister(this, 0x5200, 0);
  (void)WriteRegister(this, 0x5600, 1);
  for (const auto& [n, value] : kSetup1205) {
    // The first refused write ends the start, before any training.
    if (FAILED(hr = WriteRegister(this, uint16_t(0x1040 + n), value))) return hr;
  }
  if (FAILED(hr = TrainLink({}))) return hr;
  (void)WriteRegister(this, 0x9240, PlbIsHighDepth() ? 1 : 0);
  SetWindow(ResolutionWidth(), ResolutionHeight(), 0, 0);
  (void)WriteRegister(this, 0x8200, index());
  (void)WriteRegister(this, 0x8400, 0);
  (void)WriteRegister(this, kOlderCg, uint16_t(PlbGetCG()));
  // Last, once window and speed are in place, and the only plain write here whose result the
  // caller sees.
  return WriteRegister(this, 0x5400, 1);
}

void CModel1205::SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  // Stored first: SetSpeed below reaches SetSpeedInternal, which reads the size back for the
  // transfer blocks.
  StoreWindow(w, h);
  // In order, stopping at the first failure (binned one register at a time, else as one
  // list: the same writes).
  (void)SendPairs(WindowListOlder(w, h, x, y, binned()));
  (void)SetSpeed(m_speed, true);
}

void CModel1205::ShutdownCamera() {
  (void)WriteRegister(this, 0x9440, 0);
  (void)WriteRegister(this, 0x0A00, 0);
  (void)WriteRegister(this, 0x5400, 0);
}

HRESULT CModel1205::SetExpoTimeInternal(uint32_t time) {
  // Uses the blanking of the last speed change, or 0 if there has been none.
  return SendPairs(ExposureList1205(time, m_blanking.load(std::memory_order_relaxed)));
}

// Both words written whatever the first answers; the second's result.
HRESULT CModel1205::SetExpoGainInternal(uint16_t gain) { return WriteEach(GainList1205(gain, PlbGetCG() == 2)); }

// Nothing is written: the next exposure carries the blanking.
HRESULT CModel1205::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)SetTransferBlocks(window_width(), window_height());
  m_blanking.store(LineBlanking1205(level, Usb3(), PlbIsHighDepth()), std::memory_order_relaxed);
  return S_OK;
}

// The register takes the argument, but the speed step asks PlbIsHighDepth(), so the pixel format
// must already be the new one.
void CModel1205::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, kOlderDepth, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
}

RoiRect CModel1205::AlignRoi(const RoiRect& rect) {
  return AlignRoi1205(rect, ResolutionWidth(), ResolutionHeight(), binned() ? 16 : 32);
}

// A region that leaves the frame is the whole frame: no negative size reaches the window.
void CModel1205::WriteRoiRegisters(const RoiRect& rect) {
  const RoiRect r = RegionOrFrame(rect, ResolutionWidth(), ResolutionHeight());
  SetWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
  // The exposure is sent again after this wait because SetWindow may have stored a new blanking,
  // which only an exposure write carries to the camera.
  win::SleepMs(50);
  (void)CallExpoProcBoth();
}

HRESULT CModel1205::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, kOlderCg, uint8_t(gain));
  // The gain words depend on whether the conversion gain is 2, so they are sent again after each
  // change.
  return CallExpoProcGain();
}

HRESULT CModel1205::DdrFlush() { return WriteRegister(this, 0x5400, 0); }

HRESULT CModel1205::SetRealtime(uint8_t mode) { return WriteRegister(this, 0x5200, mode); }

HRESULT CModel1205::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  return ReadRegister(this, 0xFE00, version);
}

// ---- CModel1203 -----------------------------------------------------------------------------

CModel1203::CModel1203(const OlderMapRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CModel1205(row, model, config, path) {}

CModel1203::~CModel1203() = default;

// A version word that could not be read at open stays 0, which turns off both denoise and the
// second conversion gain register.
uint32_t CModel1203::GetCaps() { return CUsb::GetCaps() | (m_version >= 768 ? 0x20u : 0u); }

HRESULT CModel1203::InitSensor() {
  HRESULT hr = CheckSecondChipId();
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0xE600, 0);
  const bool deep = PlbIsHighDepth();
  // The start word carries the depth here, and the waits are 2 ms, so an attempt that sees state 1
  // takes about 4 ms.
  if (FAILED(hr = TrainLink({.start = uint16_t(deep ? 1 : 0), .first_ms = 2, .settle_ms = 0, .again_ms = 2,
                             .ack = 0x1041})))
    return hr;
  (void)WriteRegister(this, 0x9240, deep ? 1 : 0);
  const uint16_t w = ResolutionWidth(), h = ResolutionHeight();
  StoreWindow(w, h);
  (void)SendPairs(WindowListOlder(w, h, 0, 0, binned()));
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0x8200, index());
  (void)WriteRegister(this, 0x8400, 0);
  (void)WriteRegister(this, kOlderCg, uint16_t(PlbGetCG()));
  if (second_cg()) (void)WriteRegister(this, kOlderSecondCg, uint16_t(PlbGetCG()));
  win::SleepMs(100);
  (void)WriteRegister(this, 0xE600, 1);
  return WriteRegister(this, 0xF800, 0);
}

void CModel1203::ShutdownCamera() { (void)WriteRegister(this, 0x0A00, 0); }

HRESULT CModel1203::SetExpoTimeInternal(uint32_t time) {
  // 1468006 us is 65536 lines, sent as high word 1 and low word 0. No blanking is involved, so
  // exposure and speed can be set in either order.
  const uint32_t lines = HalfRoundedLines(time, row().line_clocks, row().line_ticks);
  (void)WriteRegister(this, 0x9E40, uint16_t(lines >> 16));
  return WriteRegister(this, 0x9640, uint16_t(lines & 0xFFFF));
}

HRESULT CModel1203::SetExpoGainInternal(uint16_t gain) { return WriteEach(GainList1203(gain, PlbGetCG() == 2)); }

HRESULT CModel1203::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)SetTransferBlocks(window_width(), window_height());
  // The register that holds CModel1205's blanking takes a line length here, and takes it at once,
  // without waiting for an exposure.
  return WriteRegister(this, 0x9840, LineLength1203(level, Usb3(), PlbIsHighDepth(), binned()));
}

// 0xE600 and then 0xE800 are cleared before the depth changes and set again in reverse order, so
// depth and line length change while both are 0.
void CModel1203::SetHighBitDepth(bool deep) {
  (void)WriteRegister(this, 0xE600, 0);
  win::SleepMs(1);
  (void)WriteRegister(this, 0xE800, 0);
  (void)WriteRegister(this, kOlderDepth, deep ? 1 : 0);
  (void)SetSpeed(m_speed, true);
  win::SleepMs(1);
  (void)WriteRegister(this, 0xE800, 1);
  win::SleepMs(1);
  (void)WriteRegister(this, 0xE600, 1);
}

// Goes past CModel1205's grid and smallest window to the USB base's rule.
RoiRect CModel1203::AlignRoi(const RoiRect& rect) { return CUsb::AlignRoi(rect); }

// The board reads its whole window: a region changes nothing on the camera.
void CModel1203::WriteRoiRegisters(const RoiRect& /*rect*/) {}

HRESULT CModel1203::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, kOlderCg, uint16_t(gain));
  if (second_cg()) (void)WriteRegister(this, kOlderSecondCg, uint16_t(gain));
  return CallExpoProcGain();
}

// A failed reset must not leave the frame memory held: the stream would never resume.
HRESULT CModel1203::DdrFlush() {
  const HRESULT hr = WriteRegister(this, 0xE800, 0);
  // Nothing is held yet if this write fails, so there is nothing to release.
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  const HRESULT reset = ostrel::StreamReset(*this);
  if (SUCCEEDED(reset)) win::SleepMs(30);
  const HRESULT release = WriteRegister(this, 0xE800, 1);
  win::SleepMs(1);
  // The reset's failure takes precedence; the release result counts only after a good reset.
  return FAILED(reset) ? reset : release;
}

HRESULT CModel1203::SetRealtime(uint8_t mode) { return WriteRegister(this, 0xEA00, mode); }

HRESULT CModel1203::SetDenoise(uint8_t strength) {
  const HwList weights = DenoiseListSeries(cooled_d::kMap1, strength);
  HwList l;
  for (HwTriple t : weights.triples()) {
    // Only the first weight is moved to this board's register, on a copy; the others keep the
    // series' addresses and order.
    if (l.triples().empty()) t.reg = kDenoiseFirst1203;
    l.Add(t);
  }
  return SendBulkPairs(l);
}

HRESULT CModel1203::ReadFpgaVersion(uint16_t* version) {
  // Names the base explicitly to skip CModel1205's override, which reads 0xFE00 on each call; this
  // one answers with the word kept from open.
  return uncooled_a::UncooledModel<CModel1205>::ReadFpgaVersion(version);
}

}  // namespace ostrel::models::uncooled_b
