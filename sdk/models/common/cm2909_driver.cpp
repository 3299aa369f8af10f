/*
 * Drives five small USB cameras with one class, steered by a constant row per model. Free
 * functions turn a window, format, rate or level into register lists without touching a camera;
 * the driver methods call them with the row and their own state and send the result. The window
 * size, m_pixel_format, m_ring_count and m_bandwidth_member tie the methods together: a new region
 * or format resizes the frame ring, flushes it and passes the frame rate through SetPrecise again,
 * since its upper limit has moved. Triggering works through the gate at 0xEC00, with flushes
 * around it.
 */
#include "models/common/cm2909_driver.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "base/log/trace_log.h"
#include "base/sensor/capability.h"
#include "catalogue/model_pixel_format.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/common/cooler_forms.h"
#include "models/common/tec_forms.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

// Source number of the software trigger: the constructor hands it to the base class, trigger mode
// 1 forces it, and PulseIfSoftware compares against it.
constexpr uint8_t kSoftwareSource2909 = 5;

// Reload, mixed and loop trigger, denoise, anti-shutter, readout, fixed-pattern and
// defect correction, CDS, sequencer, serial channel.
constexpr uint32_t kCapsCds = 0x3011A163;
// As above with the mechanical shutter (0x2000000) in place of CDS.
constexpr uint32_t kCapsShutter = 0x3201A163;

// The paced cooler form: a 5 ms pause after the fan write, none before switching off.
constexpr TecPauses kTecPauses5_2909{.after_fan = 5};

constexpr OpenTailStep kCm2909OpenTail[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kCm2909Open{.chip_reg = 0xFF00, .limit_ms = 1999, .give_up = GiveUp::kMoreThan,
                               .tail = kCm2909OpenTail};
constexpr VersionedTrailer kCm2909Footer[] = {{0, {.length = 68}}};
// CM2912's first footer byte marks a frame (frame flag 0x200).
constexpr VersionedTrailer kCm2912Footer[] = {{0, {.length = 68, .flag200_byte = 0}}};
constexpr UsbConstants kCm2909Usb = UsbConstantsOf(SensorBase::kSonyCmos);

// Fills in what the five models share. The chip id is the same for all of them, so it cannot tell
// one model from another; the product ids differ. The footer is held as a span, which owns
// nothing, so it must refer to an array that lives as long as the row.
constexpr FrameRow Frame2909(std::string_view label, std::array<uint16_t, 4> pids, double io_clock,
                         std::span<const VersionedTrailer> footer, uint32_t caps) {
  return {.label = label,
          .subsystem = 29,
          .pids = pids,
          .base = SensorBase::kSonyCmos,
          .io = IoMixin::kIoUsb,
          .io_clock = io_clock,
          .usb = kCm2909Usb,
          .chip_id = 0x331B,
          .open = &kCm2909Open,
          .trailer = footer,
          .packed12 = Packed12::kUp16,
          .caps = caps,
          .ring_bytes = 0};
}

}  // namespace

// Fields left out of a row take the defaults of the model struct, so changing a default there
// changes this row first of all, as it overrides only sequencer_gain.
const Cm2909Row kCM2909 = {.frame = Frame2909("CM2909", {0x15C8, 0x15C9, 0, 0}, 25.0, kCm2909Footer, kCapsCds),
                           .model = {.sequencer_gain = true}};
// With this line bound a 32 x 32 window gives 480,000,000 / (32 x (32 / 4 + 39) + 650) = 222,841,
// which stands because the 88,000 cap is off.
const Cm2909Row kCM2911 = {
    .frame = Frame2909("CM2911", {0x15AA, 0x15AB, 0, 0}, 48.0, kCm2909Footer, kCapsCds),
    .model = {.width = 320,
              .height = 256,
              .line_bound = {.numerator = 480000000, .width_divisor = 4, .width_add = 39, .add = 650},
              .cap_88000 = false,
              .fan_levels = false}};
const Cm2909Row kCM2912 = {.frame = Frame2909("CM2912", {0x15A6, 0x15A7, 0, 0}, 42.0, kCm2912Footer, kCapsShutter),
                           .model = {.width = 1280,
                                     .height = 1024,
                                     .line_bound = {.width_add = 37, .add = 699},
                                     .cap_88000 = false,
                                     .fan_levels = false,
                                     .gate_at_start = false}};
const Cm2909Row kCM2915 = {.frame = Frame2909("CM2915", {0x155A, 0x155B, 0, 0}, 42.0, kCm2909Footer, kCapsCds),
                           .model = {.fan_levels = false}};
// The fine_blocks flag does two things in Cm2909DdrRing: it halves the frame memory and halves the
// unit in which the transfer rest is counted.
const Cm2909Row kCM2916 = {
    .frame = Frame2909("CM2916", {0x15CC, 0x15CD, 0, 0}, 40.0, kCm2909Footer, kCapsCds),
    .model = {.line_bound = {.numerator = 400000000, .width_divisor = 4},
              .cap_88000 = false,
              .fan_levels = false,
              .fine_blocks = true}};

// ---- Arithmetic ----------------------------------------------------------------------

DdrRing Cm2909DdrRing(const Cm2909Model& model, uint32_t width, uint32_t height, uint8_t format, bool deep,
                      bool realtime) {
  const uint32_t n = (width & 0xFFFF) * (height & 0xFFFF);
  // Packed 12-bit goes by the format and ignores the deep flag; other formats go by the flag, so
  // RAW14 without it counts one byte per pixel. The 4096 extra bytes also keep the divisor below
  // from being zero for an empty window.
  const uint32_t bytes = (format == RAW12PACK ? n * 3 / 2 : n * (deep ? 2 : 1)) + 4096;
  const uint32_t memory = model.fine_blocks ? 128000000 : 256000000;
  DdrRing r;
  // One frame fewer than fits is used. As a frame is at least 4096 bytes, the quotient is at most
  // 62,500 and the count fits its 16 bits.
  r.count = uint16_t(memory / bytes - 1);
  const uint32_t ring = uint32_t(r.count) * bytes;
  // In real-time mode only the register gets 0; r.count keeps the real number for the caller. The
  // frame size is sent cut to a multiple of 8, but the ring length is built from the uncut size:
  // 100 x 30 packed sends 8592 for 8596 bytes, with a ring of 29,780 x 8596.
  r.frames.Fpga(0xB600, realtime ? 0 : r.count)
      .Fpga(0xB800, bytes & 0xFFF8)
      .Fpga(0xBA00, bytes >> 16)
      .Fpga(0xBC00, ring & 0xFFFF)
      .Fpga(0xBE00, ring >> 16);
  // All three branches do the same sum in their own units: add 64 bytes to the pixel data, count
  // whole blocks of 1024 bytes in q, and give what is left in steps of 32 bytes, or 16 with
  // fine_blocks. The 4096 extra bytes of the ring play no part.
  uint32_t q = 0;
  uint32_t rest = 0;
  if (format == RAW12PACK) {
    const uint32_t bits = 12 * n;
    q = (bits + 512) / 8192;
    // Packed data can end inside a step, and a partly filled step counts as one more. For 100 x
    // 30, 36,000 bits are 140 whole steps of 256; (140 + 2) % 32 is 14, and the remainder makes it
    // 15.
    rest = model.fine_blocks ? (bits / 128 + 4) % 64 + (bits % 128 != 0 ? 1 : 0)
                             : (bits / 256 + 2) % 32 + (bits % 256 != 0 ? 1 : 0);
  } else if (format == RAW14) {
    // Counted in pixels of two bytes, so 512 pixels make a block whatever the deep flag says.
    q = (n + 32) / 512;
    rest = (n + 32) % 512 / (model.fine_blocks ? 8 : 16);
  } else {
    q = (n + 64) / 1024;
    rest = (n + 64) % 1024 / (model.fine_blocks ? 16 : 32);
  }
  r.blocks.Fpga(0x5A00, rest).Fpga(0x5C00, q & 0xFFFF).Fpga(0x5E00, q >> 16);
  return r;
}

// Takes the lower of a pixel bound and a line bound, then applies the bandwidth percentage and
// last the cap. The divisions cut at each step, so changing their order can shift the result by
// one.
uint32_t Cm2909MaxPrecise(const Cm2909Model& model, const Cm2909RateInputs& in) {
  // An empty window has no bandwidth bound of its own: the line bound holds.
  const uint32_t pixels = in.width * in.height;
  uint32_t p = pixels == 0 ? 0xFFFFFFFFu : 3800000000u / pixels;
  if (in.format == RAW14) p /= 2;
  // The product needs 64 bits: for an empty window p is 0xFFFFFFFF, and doubling that would wrap.
  if (in.format == RAW12PACK) p = uint32_t(uint64_t(p) * 2 / 3);
  const Cm2909LineBound& b = model.line_bound;
  // With a height of 0 only b.add is left as the divisor, so a row must not set it to 0.
  const uint32_t l = b.numerator / (in.height * (in.width / b.width_divisor + b.width_add) + b.add);
  const uint32_t bound = uint32_t(std::min<uint64_t>(uint64_t(std::min(p, l)) * in.bandwidth / 100, 0xFFFFFFFFu));
  return model.cap_88000 ? std::min<uint32_t>(bound, 88000) : bound;
}

// The upper half of the rate value is added to the register number instead of going into a second
// write: 70,000 becomes 4464 in 0x5101, while values below 65,536 stay on 0x5100.
HwList Cm2909ExposureList(uint32_t time_us, uint32_t precise) {
  HwList l;
  return l.Fpga(uint16_t(0x5100 + (precise >> 16)), precise & 0xFFFF)
      .Fpga(0x5300, time_us & 0xFFFF)
      .Fpga(0x5200, time_us >> 16);
}

RoiRect Cm2909AlignRoi(const RoiRect& rect, int32_t width, int32_t height) {
  RoiRect r = rect;
  r.top = r.top / 2 * 2;
  if (r.bottom % 2 != 0) r.bottom = r.bottom / 2 * 2 + 2;
  // Left is held at least 32 columns from the right edge, which leaves room for the narrowest
  // window.
  r.left = std::min(r.left / 16 * 16, width - 32);
  // The width rounds up to a multiple of 32, measured from the rounded left edge: 100..110 becomes
  // 96..128.
  if ((r.right - r.left) % 32 != 0) r.right = r.left + 32 * ((r.right - r.left) / 32 + 1);
  if (r.right > width) {
    // The window keeps its width and moves left by the overhang. A request wider than the sensor
    // gets a negative left here, which the clamp further down brings back to 0.
    r.left -= r.right - width;
    r.right = width;
  }
  // Tested after the rounding, so a request such as {5, 1, 0, 0} also collapses to zeros and means
  // the whole frame.
  if (r.left == 0 && r.right == 0 && r.top == 0 && r.bottom == 0) return {0, 0, width, height};
  // A request wider or taller than the sensor stays inside it (the window registers
  // would wrap otherwise).
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.bottom = std::min(r.bottom, height);
  // The product is taken in 64 bits before it is compared with the minimum of 1024 pixels.
  if (int64_t(r.right - r.left) * (r.bottom - r.top) >= 1024) return r;
  const int32_t w = r.right - r.left;
  // The line counts match the width steps so that the minimum is met: 32 x 32, 64 x 16 and 128 x 8
  // are each 1024 pixels.
  const int32_t lines = w < 64 ? 32 : w < 128 ? 16 : 8;
  // Growth goes towards the side with more free rows; on a tie the window grows upwards.
  if (height - r.bottom > r.top) {
    r.bottom = r.top + lines;
  } else {
    r.top = r.bottom - lines;
  }
  return r;
}

// Register 0x5400 is also written by SetAntiShutter, so of these two settings the one applied last
// decides what it holds.
HwList Cm2909FpncList(int32_t value) {
  HwList l;
  switch (value) {
    case -3: return l.Fpga(0x5500, 1);
    case -2: return l.Fpga(0x5400, 0);
    case -1: return l.Fpga(0x5600, 1).Fpga(0x5400, 1);
    default: return l.Fpga(0x5700, uint32_t(value)).Fpga(0x5600, 0).Fpga(0x5400, 1);
  }
}

// The cast cuts towards zero, so levels 1 to 6 give 0 and 7 is the first to give 1.
uint16_t Cm2909CdsValue(int32_t level) {
  return uint16_t(int32_t(double(level) * 0.15));
}

uint32_t Cm2909FlashSize(uint8_t region) {
  switch (region) {
    case 0: return 0xF00000;
    case 1:
    case 2: return 0x10000;
    default: return 0;
  }
}

// The three regions lie end to end: 0, 0xF00000 and 0xF10000. The offset is added without a range
// check, so an offset past the region's size runs into the next one.
uint32_t Cm2909FlashAddress(uint8_t region, uint32_t offset) {
  switch (region) {
    case 0: return offset;
    case 1: return 0xF00000 + offset;
    case 2: return 0xF10000 + offset;
    default: return 0xFFFFFFFF;
  }
}

// ---- Driver --------------------------------------------------------------------------

Cm2909Driver::Cm2909Driver(const Cm2909Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : group2::SonyUsbDriver<Cm2909Driver>(row.frame, model, config, path, kSoftwareSource2909),
      PlUsb<Cm2909Driver>(model, config),
      m_row(row),
      m_window_width(row.model.width),
      m_window_height(row.model.height) {
  PlBase::m_sensor = this;
}

Cm2909Driver::~Cm2909Driver() = default;

// The feature-level bit depends on the camera at run time, so the result can differ from the caps
// in the row.
uint32_t Cm2909Driver::GetCaps() {
  return m_frame.caps | (feature_level() >= kFeatureLevelCaps ? kCapFeatureLevel : 0);
}

// ---- Start -----------------------------------------------------------------------------

void Cm2909Driver::WriteSampleDepth(uint8_t format) {
  (void)WriteRegister(this, 0x0200, format == RAW8 ? 0 : 1);
  (void)WriteRegister(this, 0x1F02, format == RAW14 ? 2 : 1);
}

// The sensor window is the full one whatever the resolution index. Results of the earlier writes
// are dropped, and the caller sees only that of the last write, which starts the stream.
HRESULT Cm2909Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  // The depth and the ring, which SetSensorWindow sizes, both come from m_pixel_format, so it must
  // be set before the start.
  WriteSampleDepth(m_pixel_format);
  SetSensorWindow(uint16_t(m_row.model.width), uint16_t(m_row.model.height), 0, 0);
  (void)DdrFlush();
  // Rows with this flag off get no gate write, no trigger lines and no exposure from the gate
  // here.
  if (m_row.model.gate_at_start) {
    (void)SetTriggerGate(Trigger());
    // A camera started in a trigger mode also needs the mode's trigger lines: a fresh
    // camera holds none, and would ignore the software pulse.
    if (Trigger()) WriteTriggerLines();
  }
  // The stream starts here; the start step sends nothing more.
  return WriteRegister(this, 0xEE00, 1);
}

// Reads the format from m_pixel_format and not from an argument, so the member has to hold the new
// format before this is called.
void Cm2909Driver::SetupDdrRing(uint16_t width, uint16_t height) {
  const DdrRing r = Cm2909DdrRing(m_row.model, width, height, m_pixel_format, PlbIsHighDepth(), m_realtime_on != 0);
  // Stored even in real-time mode, so that SetRealtime(0) can restore the count for the current
  // window.
  m_ring_count = r.count;
  (void)Send(r.frames);
  (void)Send(r.blocks);
}

void Cm2909Driver::SetSensorWindow(uint16_t width, uint16_t height, uint16_t x, uint16_t y) {
  // Kept for later: GetMaxFrameRate computes its bound from this size, and SetPixelFormat sizes
  // the ring with it.
  m_window_width = width;
  m_window_height = height;
  HwList l;
  (void)Send(l.Fpga(0x0800, width).Fpga(0x0900, height).Fpga(0x0A00, x).Fpga(0x0B00, y));
  SetupDdrRing(width, height);
  (void)DdrFlush();
}

HRESULT Cm2909Driver::DdrFlush() {
  return DdrFlushPaced(*this);
}

// Rewrites the frame count alone; the frame size and ring length stay valid. For a full 640 x 512
// RAW8 window in the larger memory, leaving the mode writes 770 again.
HRESULT Cm2909Driver::SetRealtime(uint8_t mode) {
  m_realtime_on = mode;
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_ring_count);
}

// ---- Exposure, rate, format ---------------------------------------------------------------

HRESULT Cm2909Driver::SetExpoTimeInternal(uint32_t time) {
  // Three single writes; the last one's result is answered.
  const HwList l = Cm2909ExposureList(time, m_precise);
  HRESULT hr = S_OK;
  for (const HwTriple& t : l.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// Uses the current window, so a smaller region raises the limit. The result holds only until the
// window, format or bandwidth changes.
uint32_t Cm2909Driver::GetMaxFrameRate() {
  return Cm2909MaxPrecise(m_row.model, {.width = m_window_width,
                                        .height = m_window_height,
                                        .format = m_pixel_format,
                                        .bandwidth = m_bandwidth_member});
}

uint32_t Cm2909Driver::GetMinFrameRate() {
  return kCm2909MinPrecise;
}

// Without apply, the new percentage changes only what GetMaxFrameRate returns, and nothing is sent
// until the rate is next set.
HRESULT Cm2909Driver::SetBandwidth(uint8_t percent, bool apply) {
  m_bandwidth_member = percent;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// Runs paused from the depth write to the new rate, so that the stream does not go on while depth,
// ring and rate disagree. Results are ignored, so the closing Pause(0) is reached even when a
// write fails.
void Cm2909Driver::SetPixelFormat(uint8_t format) {
  (void)Pause(1);
  WriteSampleDepth(format);
  SetupDdrRing(uint16_t(m_window_width), uint16_t(m_window_height));
  (void)DdrFlush();
  // Drops a percentage given through SetBandwidth and returns to m_bandwidth before the rate is
  // worked out.
  m_bandwidth_member = m_bandwidth;
  (void)SetPrecise(m_precise);
  (void)Pause(0);
}

// The argument is ignored because the depth follows from the pixel format; the call just applies
// the current format again.
void Cm2909Driver::SetHighBitDepth(bool /*deep*/) {
  SetPixelFormat(m_pixel_format);
}

HRESULT Cm2909Driver::SetConversionGain(int32_t gain) {
  return WriteRegister(this, 0x5000, uint8_t(gain));
}

// ---- Region ----------------------------------------------------------------------------

RoiRect Cm2909Driver::AlignRoi(const RoiRect& rect) {
  return Cm2909AlignRoi(rect, int32_t(m_row.model.width), int32_t(m_row.model.height));
}

// Expects a rectangle already passed through AlignRoi, since nothing here rounds or clamps it
// before the casts to 16 bits.
void Cm2909Driver::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
    r.right = int32_t(m_row.model.width);
    r.bottom = int32_t(m_row.model.height);
  }
  SetSensorWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
  m_bandwidth_member = m_bandwidth;
  (void)SetPrecise(m_precise);
}

// ---- Trigger ---------------------------------------------------------------------------

HRESULT Cm2909Driver::SetTriggerGate(bool on) {
  // Opening flushes first and stops if that fails, so the gate is not opened on a memory that was
  // not flushed. Closing goes the other way round: gate, flush, then the exposure again.
  if (on) {
    const HRESULT hr = DdrFlush();
    if (FAILED(hr)) return hr;
    return WriteRegister(this, 0xEC00, 1);
  }
  HRESULT hr = WriteRegister(this, 0xEC00, 0);
  if (FAILED(hr)) return hr;
  hr = DdrFlush();
  if (FAILED(hr)) return hr;
  (void)CallExpoProcTime();
  return S_OK;
}

void Cm2909Driver::WriteTriggerLines() {
  // Mode 1 forces the software source, whatever m_trigger_source holds; other modes send the
  // mixed-trigger flag and then the chosen source.
  if (m_trigger_mode.load(std::memory_order_relaxed) == 1) {
    (void)SetTriggerSource(kSoftwareSource2909);
    return;
  }
  (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed));
  (void)SetTriggerSource(m_trigger_source);
}

HRESULT Cm2909Driver::PulseIfSoftware() {
  // With another source and mixed triggering off, nothing is sent and the answer is still S_OK, so
  // success does not prove that a pulse went out.
  if (m_trigger_source != kSoftwareSource2909 && m_mixed_trigger.load(std::memory_order_relaxed) == 0) return S_OK;
  HwList l;
  // The line goes low, high and low again, which gives a rising edge whatever state it was in and
  // leaves it ready for the next pulse.
  return Send(l.Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

HRESULT Cm2909Driver::SequencerOff() {
  HRESULT hr = S_OK;
  // The row sets how often the write is repeated. Only the last result is returned, and a count of
  // 0 gives S_OK.
  for (uint8_t i = 0; i < m_row.model.sequencer_off_writes; ++i) hr = WriteRegister(this, 0xEC50, 0);
  return hr;
}

// The new mode is read from m_trigger_mode, so the caller must store it before calling; the
// argument is not used.
void Cm2909Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)Pause(1);
  switch (m_trigger_mode.load(std::memory_order_relaxed)) {
    case 0:
      // The exposure is applied again only if the gate closed and the flush worked; the remaining
      // steps run in either case.
      if (SUCCEEDED(WriteRegister(this, 0xEC00, 0)) && SUCCEEDED(DdrFlush())) (void)CallExpoProcTime();
      (void)WriteRegister(this, 0xEC29, 0);
      if (SUCCEEDED(SequencerOff())) (void)CallExpoProcTime();
      break;
    case 1:
    case 2:
      // A failed flush leaves the gate as it was, but the trigger lines are still written.
      if (SUCCEEDED(DdrFlush())) (void)WriteRegister(this, 0xEC00, 1);
      WriteTriggerLines();
      break;
    default: break;
  }
  (void)DdrFlush();
  // The wait comes before the pause is released, so the stream resumes 50 ms after the last flush.
  win::SleepMs(50);
  (void)Pause(0);
}

// The count selects one of three actions: 0xFFFF is written straight to 0xEC03, 0 cancels what is
// pending, and other values go through SetBurstCount. The count is always written before the pulse
// that uses it.
HRESULT Cm2909Driver::SoftwareTrigger(uint16_t count) {
  if (count == 0xFFFF) {
    const HRESULT hr = WriteRegister(this, 0xEC03, 0xFFFF);
    if (FAILED(hr)) return hr;
    (void)PulseIfSoftware();
    return S_OK;
  }
  if (count == 0) {
    // The gate closed and reopened drops the pending frames. A failure ends it at once,
    // releasing the pause so that the stream does not stay held.
    HRESULT hr = Pause(1);
    if (FAILED(hr)) return hr;
    // Hands back the failure that ended the sequence, not the result of releasing the pause.
    const auto release = [this](HRESULT failure) {
      (void)Pause(0);
      return failure;
    };
    if (FAILED(hr = WriteRegister(this, 0xEC00, 0))) return release(hr);
    if (FAILED(hr = DdrFlush())) return release(hr);
    (void)CallExpoProcTime();
    win::SleepMs(10);
    if (FAILED(hr = DdrFlush())) return release(hr);
    if (FAILED(hr = WriteRegister(this, 0xEC00, 1))) return release(hr);
    if (FAILED(hr = DdrFlush())) return release(hr);
    if (FAILED(hr = Pause(0))) return hr;
    win::SleepMs(10);
    return S_OK;
  }
  const HRESULT hr = SetBurstCount(count);
  if (FAILED(hr)) return hr;
  // Here a failed pulse is reported to the caller, unlike in the 0xFFFF form above, which drops
  // that result.
  return PulseIfSoftware();
}

// ---- Sensor controls -------------------------------------------------------------------

HRESULT Cm2909Driver::SetDenoise(uint8_t strength) {
  // Strength 0 sends the full list too; its last write then puts 8 in 0x8000.
  return Send(DenoiseList(strength));
}

HRESULT Cm2909Driver::SetAntiShutter(int32_t mode) {
  return WriteRegister(this, 0x5400, uint8_t(mode));
}

HRESULT Cm2909Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  // Leaving the sequencer applies the normal exposure again, but only if the camera took the
  // write.
  if (mode == 0 && SUCCEEDED(hr)) (void)CallExpoProcTime();
  return hr;
}

HRESULT Cm2909Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  HwList l;
  // The step number goes first, followed by the time with its high half before the low one:
  // 100,000 is sent as 1 and then 34,464.
  return Send(l.Fpga(0xEC52, step).Fpga(0xEC44, time >> 16).Fpga(0xEC46, time & 0xFFFF));
}

HRESULT Cm2909Driver::SetSequencerGain(uint32_t step, uint32_t gain) {
  // Returns before the base class is called, so a row with this flag set sends nothing for the
  // gain.
  if (m_row.model.sequencer_gain) return S_OK;  // accepted; the camera has no gain stage
  return CSonyCmos::SetSequencerGain(step, gain);
}

HRESULT Cm2909Driver::SetDefectHW(int32_t on) {
  return WriteRegister(this, 0x5800, uint8_t(on));
}

HRESULT Cm2909Driver::SetFpncHw(int32_t value) {
  const HwList list = Cm2909FpncList(value);
  HRESULT hr = S_OK;
  // A failed write does not stop the ones after it, and only the last result is returned.
  for (const HwTriple& t : list.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

HRESULT Cm2909Driver::SetCDS(int32_t value) {
  // Zero clears the switch and leaves the level register as it is. Levels 1 to 6 still turn the
  // switch on, but with a scaled value of 0.
  if (value == 0) return WriteRegister(this, 0x2F04, 0);
  (void)WriteRegister(this, 0x2F04, 1);
  return WriteRegister(this, 0x2F02, Cm2909CdsValue(value));
}

uint32_t Cm2909Driver::FlashZoneSize(uint8_t zone) {
  return Cm2909FlashSize(zone);
}

int32_t Cm2909Driver::FlashBlockOf(uint8_t zone, uint32_t address) {
  // An unknown zone gives 0xFFFFFFFF, which turns into -1 in the signed result.
  return int32_t(Cm2909FlashAddress(zone, address));
}

// ---- Cooling ---------------------------------------------------------------------------

HRESULT Cm2909Driver::SetTecEnable(int32_t on) {
  // The same m_cooler_on is handed to the fan, temperature and voltage calls, so they all work
  // from one record of the cooler's state.
  return SetTecPaused(Port(), m_cooler_on, on != 0, kTecPauses5_2909);
}

HRESULT Cm2909Driver::SetTECTarget(int16_t target) {
  return SetTecTarget(Port(), target);
}

HRESULT Cm2909Driver::SetFanSpeed(int32_t speed) {
  // Level 0 stops cooler and fan (20 ms between the writes); the others keep the fan
  // running, CM2909 with the level in 0x4C00.
  if (speed == 0 || m_row.model.fan_levels) return SetFanLevel(Port(), m_cooler_on, speed, {});
  // Models without fan levels treat every speed other than 0 alike: after 20 ms the same 0 goes to
  // 0x4900, so speeds 1 and 3 have the same effect.
  win::SleepMs(20);
  return WriteRegister(this, 0x4900, 0);
}

HRESULT Cm2909Driver::GetTemperature(int16_t* temperature) {
  return ReadTemperaturePrimed(Port(), m_cooler_on, temperature);
}

int32_t Cm2909Driver::GetTecVoltage() {
  return ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

}  // namespace ostrel::models::group3
