#include "models/cmos_a/model_1251.h"

#include <array>
#include <iterator>

#include "base/usb/c2630_protocol.h"
#include "base/usb/vendor_request.h"
#include "models/cmos_a/model_10ff.h"
#include "models/common/cmos_fpga_map.h"
#include "models/common/frame_row_named.h"
#include "models/common/held_register_list.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "win/clock.h"

namespace ostrel::models::cmos_a {

namespace {

constexpr uint32_t kClock1251 = 48;  // sensor clocks a microsecond
constexpr uint32_t kMinFrame1251 = 1125;
// Up to 1117 lines the frame stays at 1125 and the shutter counts from it.
constexpr ShutterMargin kMargin1251{.test_margin = 7, .long_frame = 8, .long_shutter = 7, .short_less = 1};
constexpr uint16_t kHold1251 = 0x3001;

// The interface table: the chip's reset and clock rows as given, placeholder rows of the
// group-1 kind between (registers 0x2003-0x2010, 0x20F0, 0x2600-0x2608, 0x27EF and
// 0x28CB, which nothing else of this driver writes; the chip maker's values go there when
// a real camera is at hand), the two further pulses of 0x276C and the pulse of 0x2660,
// and the closing pulses of 0x276C and 0x376C.
constexpr size_t kInterfacePairs1251 = 42;
constexpr auto kInterface1251 = [] {
  std::array<uint16_t, 2 * kInterfacePairs1251> t{};
  size_t n = 0;
  const auto row = [&](uint16_t reg, uint16_t value) {
    t[n++] = reg;
    t[n++] = value;
  };
  row(0x2705, 0x00), row(0x2706, 0x03), row(0x2705, 0x00), row(0x2780, 0x00), row(0x2781, 0x30), row(0x2782, 0x04);
  uint16_t fill = 0;
  const auto placeholder = [&](uint16_t reg) { row(reg, uint16_t((0x13 * ++fill) & 0xFF)); };
  for (uint16_t reg = 0x2003; reg <= 0x2010; ++reg) placeholder(reg);
  placeholder(0x20F0);
  row(0x276C, 0x01), row(0x276C, 0x00);
  for (uint16_t reg = 0x2600; reg <= 0x2608; ++reg) placeholder(reg);
  row(0x2660, 0x01), row(0x2660, 0x00);
  placeholder(0x27EF), placeholder(0x28CB);
  row(0x276C, 0x01), row(0x276C, 0x00);
  row(0x276C, 0x01), row(0x276C, 0x00), row(0x376C, 0x01), row(0x376C, 0x00);
  if (n != t.size()) throw "interface table miscounted";
  return t;
}();

constexpr uint16_t kTableI1251[] = {0x3005, 0x01, 0x3129, 0x00, 0x317C, 0x00, 0x31EC, 0x0E, 0x3046, 0x01,
                                    0x3007, 0x02, 0x3009, 0x12, 0x300A, 0x00, 0x300B, 0x00, 0x304A, 0xC2};
constexpr uint16_t kTableJ1251[] = {0x3000, 0x00, 0xFFFF, 25, 0x3002, 0x00, 0xFFFF, 10};
static_assert(std::size(kTableI1251) == 2 * 10 && std::size(kTableJ1251) == 2 * 4);

// The chip id: every 50 ms, given up once more than 2 s have passed, the short line.
constexpr OpenForm kChipId1251{.legacy_init = false,
                               .source = ChipSource::kSensorRead,
                               .chip_reg = 0x301E,
                               .first_wait_ms = 50,
                               .interval_ms = 50,
                               .limit_ms = 2000,
                               .give_up = GiveUp::kMoreThan,
                               .mismatch_line = false,
                               .timeout_line = TimeoutLine::kShort,
                               .tag = "OpenUSB"};
constexpr OpenForm kUsbOnly1251{.legacy_init = false, .source = ChipSource::kNone, .result = OpenResult::kZero};

constexpr Row1251 kRow1251{.label = "CModel1251"};

}  // namespace

// ---- Arithmetic ----------------------------------------------------------------------

uint16_t LineLength1251(uint16_t level) { return level == 1 ? 7500 : level == 2 ? 5280 : 10560; }

Exposure1251 Exposure1251Of(uint32_t time_us, uint32_t line_length) {
  Exposure1251 e;
  e.lines = LinesByInteger(time_us, kClock1251, line_length);
  const ShutterTiming t = ShutterOf(e.lines, kMinFrame1251, kMargin1251);
  e.frame = t.frame;
  e.shutter = t.shutter;
  const uint32_t f = e.frame, s = e.shutter;
  e.rows = {kHold1251, 1,
            0x3018,    uint16_t(f & 0xFF),
            0x3019,    uint16_t((f >> 8) & 0xFF),
            0x301A,    uint16_t((f >> 16) & 3),
            0x3020,    uint16_t(s & 0xFF),
            0x3021,    uint16_t((s >> 8) & 0xFF),
            0x3022,    uint16_t((s >> 16) & 3),
            kHold1251, 0};
  return e;
}

BridgeTiming Timing1251(uint16_t line_length) {
  return {.width = uint16_t(kWidth1251),
          .h_crop = 12,
          .height = uint16_t(kHeight1251),
          .v_crop = 21,
          .line_length = line_length,
          .h_blank = uint16_t(line_length - 1948),
          .frame_length = 1125,
          .v_blank = 15,
          .t = {3, 220, 236, 3000, 3016}};
}

std::span<const uint16_t> InterfaceTable1251() { return kInterface1251; }
std::span<const uint16_t> TableI1251() { return kTableI1251; }
std::span<const uint16_t> TableJ1251() { return kTableJ1251; }

const Row1251& RowCModel1251() { return kRow1251; }

// ---- Driver --------------------------------------------------------------------------

CModel1251::CModel1251(const Row1251& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : C2630(&m_resolution_link, FrameRowNamed(row.label).usb.endpoint, model, config, path,
            FrameRowNamed(row.label).usb.transfer_blocks, FrameRowNamed(row.label).usb.framing),
      PlUsb<CModel1251>(model, config) {
  PlBase::m_sensor = this;
}

CModel1251::~CModel1251() = default;

// The USB open, legacy step 2 between 20 ms pauses, the interface table, then the
// sensor's id.
HRESULT CModel1251::OpenDevice() {
  OpenOutcome out;
  HRESULT hr = RunOpen(*this, kUsbOnly1251, 0, out);
  if (FAILED(hr)) return hr;
  win::SleepMs(20);
  (void)bLegacyInit(2);
  win::SleepMs(20);
  hr = WriteBridge(*this, kInterface1251);
  if (FAILED(hr)) return hr;
  OpenForm form = kChipId1251;
  form.read_request = GetReadRequest();
  return PollIdentity(*this, form, kChipId10FF);
}

// Width x height bytes, nothing else.
FrameReadPlan CModel1251::FrameRead() {
  FrameReadPlan plan;
  plan.plain = true;
  plan.wait_ms = FrameWaitLimitMs(m_trigger_mode.load(std::memory_order_relaxed) != 0, m_expo_max);
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

HRESULT CModel1251::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  return InitSensor();
}

// The sensor reset, 10 ms; nothing is looked at.
HRESULT CModel1251::StopCamera() {
  (void)CmosRegWrite(0x3003, 1);
  win::SleepMs(10);
  return S_OK;
}

// Reset, tables A and I (a failed row ends the start), the line length of the speed
// level, the interface chip's timing and packet format (not looked at), then table J.
HRESULT CModel1251::InitSensor() {
  (void)CmosRegWrite(0x3003, 1);
  win::SleepMs(10);
  const std::span<const uint16_t> a = TableA10FF(false);
  HRESULT hr = CmosRegWriteList(a.data(), uint32_t(a.size()));
  if (SUCCEEDED(hr)) hr = CmosRegWriteList(kTableI1251, uint32_t(std::size(kTableI1251)));
  if (FAILED(hr)) return hr;
  (void)SetSpeed(m_speed, true);
  (void)SetInterfaceTiming(Timing1251(uint16_t(line_length())));
  hr = CmosRegWriteList(kTableJ1251, uint32_t(std::size(kTableJ1251)));
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CModel1251::SetInterfaceTiming(const BridgeTiming& timing) {
  (void)WriteBridgeTiming(*this, timing, true);
  return Set2630Format(*this, timing.width, timing.height);
}

// The hold is released on every way out and the first failure answered.
HRESULT CModel1251::SetExpoTimeInternal(uint32_t time) {
  return WriteHeldList(*this, Exposure1251Of(time, line_length()).rows);
}

HRESULT CModel1251::SetExpoGainInternal(uint16_t gain) { return CmosRegWrite(0x3014, GainSteps(gain, kSteps03dB)); }

HRESULT CModel1251::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint16_t l = LineLength1251(level);
  m_line_length.store(l, std::memory_order_relaxed);
  const uint16_t rows[] = {kHold1251, 1, 0x301C, uint16_t(l & 0xFF), 0x301D, uint16_t(l >> 8), kHold1251, 0};
  return WriteHeldList(*this, rows);
}

}  // namespace ostrel::models::cmos_a
