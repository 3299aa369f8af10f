#include "models/cmos_a/model_132a.h"

#include <array>
#include <vector>

#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

constexpr uint16_t kTiming132A = 0x1002;  // the sensor's timing, shutter, gain and hold registers
constexpr double kClock132A = 27.0;       // line-length clocks per microsecond
constexpr uint32_t kLastShutterLine132A = 1249;

constexpr FpgaRow Timing132A(uint16_t value) { return {kTiming132A, value}; }

constexpr FpgaRow kStart1_132A[] = {Timing132A(0x0001), Timing132A(0x0300), {0x0200, 0}, {0x6600, 4}};
constexpr FpgaRow kStart2_132A[] = {Timing132A(0x5C18),        Timing132A(0x5D00),        Timing132A(0x5E20),        Timing132A(0x5F01),
                               {0x1003, 0x5E1A}, {0x1003, 0x641A}, {0x1006, 0x8049}, FpgaWait(10)};
constexpr FpgaRow kStart3_132A[] = {Timing132A(0x110A),        Timing132A(0x4B00),        Timing132A(0x9E4A),       Timing132A(0x9F4A),
                               {0x1003, 0x1C0E}, {0x1003, 0x2804}, {0x1003, 0x3B41}};
constexpr FpgaRow kStart4_132A[] = {Timing132A(0x0500),        Timing132A(0x0743),        Timing132A(0x0901),        Timing132A(0x46E0), {0x1003, 0x291D},
                               {0x1003, 0x7C12}, {0x1003, 0xEC37}, Timing132A(0x0A00),        Timing132A(0x0B00)};
// 180 units of 4 pixels by 540 lines, from 4, 13.
constexpr FpgaRow kWindow132A[] = {{0xA200, 0x00B4}, {0xA400, 0x021C}, {0xA600, 4}, {0xA800, 0x0D}};
constexpr std::array<std::span<const FpgaRow>, 5> kStartTables132A = {kStart1_132A, kStart2_132A, kStart3_132A, kStart4_132A,
                                                                      kWindow132A};

// Level 0 is the shortest line, level 1 the longest.
constexpr uint16_t kLines132A[] = {360, 1080, 720, 540, 432};

const Row132A kRow132A{};

}  // namespace

const Row132A& RowCModel132A() { return kRow132A; }
const FrameRow& FrameRowOf(const Row132A& row) { return FrameRowNamed(row.label); }

std::span<const FpgaRow> StartTable132A(size_t table) {
  return table < kStartTables132A.size() ? kStartTables132A[table] : std::span<const FpgaRow>{};
}

// ---- Arithmetic -------------------------------------------------------------------------

Exposure132A ExposureOf132A(uint32_t line, uint32_t time_us) {
  Exposure132A e;
  uint64_t lines = 0;
  if (line != 0) {
    lines = TicksOf(double(time_us) * kClock132A / double(line) + 0.5, 1.0);
    if (lines > 0xFFFFFFFFu) lines = 0;
  }
  e.lines = lines == 0 ? 1 : uint32_t(lines);
  if (e.lines < kLastShutterLine132A) {
    e.shutter = kLastShutterLine132A - e.lines;
    e.frame = kFrame132A;
  } else {
    e.shutter = 1;
    e.frame = e.lines >= 0xFFFFFFFEu ? 0xFFFFFFFFu : e.lines + 1;
  }
  Bridge(e.list, kTiming132A, 0x01, 1);
  Bridge(e.list, kTiming132A, 0x20, e.shutter & 0xFF);
  Bridge(e.list, kTiming132A, 0x21, (e.shutter >> 8) & 0xFF);
  Bridge(e.list, kTiming132A, 0x22, (e.shutter >> 16) & 3);
  e.list.Fpga(0x4000, e.frame >> 16).Fpga(0x5000, e.frame & 0xFFFF);
  Bridge(e.list, kTiming132A, 0x01, 0);
  return e;
}

uint16_t GainWord132A(uint16_t percent) { return uint16_t(GainSteps(percent, kSteps03dB) + 0x1400); }

uint16_t LineLength132A(uint16_t level) { return kLines132A[level < 4 ? level : 4]; }

// ---- Driver -------------------------------------------------------------------------------

CModel132A::CModel132A(const Row132A& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CCmosFrameModel(FrameRowOf(row), model, config, path) {}

CModel132A::~CModel132A() = default;

// The list up to the release; the release then goes out on every way out, so a failed
// row never leaves the sensor holding its timing.
HRESULT CModel132A::SetExpoTimeInternal(uint32_t time) {
  const Exposure132A e = ExposureOf132A(line_length(), time);
  const std::vector<HwTriple>& rows = e.list.triples();
  HwList held;
  held.Append(std::span<const HwTriple>(rows.data(), rows.size() - 1));
  const HRESULT hr = WriteFpgaList(*this, held);
  const HRESULT release = bWriteFPGA(this, rows.back().reg, rows.back().value);
  return FAILED(hr) ? hr : release;
}

HRESULT CModel132A::SetExpoGainInternal(uint16_t gain) { return bWriteFPGA(this, kTiming132A, GainWord132A(gain)); }

HRESULT CModel132A::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint16_t line = LineLength132A(level);
  m_line_length.store(line, std::memory_order_relaxed);
  return bWriteFPGA(this, 0x8000, line);
}

HRESULT CModel132A::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  *version = m_version;
  return S_OK;
}

HRESULT CModel132A::InitSensor() {
  for (size_t t = 0; t < 4; ++t) {
    const HRESULT hr = WriteFpgaRows(*this, kStartTables132A[t]);
    if (FAILED(hr)) return hr;
  }
  (void)WriteFpgaRows(*this, kWindow132A);
  (void)SetSpeed(m_speed, true);
  (void)bWriteFPGA(this, kTiming132A, 0);
  win::SleepMs(30);
  (void)bWriteFPGA(this, 0x0A00, 0);
  return bWriteFPGA(this, 0x0A00, 0xFFFF);
}

}  // namespace ostrel::models::cmos_a
