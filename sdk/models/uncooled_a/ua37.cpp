/*
 * Turns exposure, gain and speed settings into writes to the sensor's 8-bit registers and runs its
 * reset, set-up and start sequences. The arithmetic functions use no driver state; the driver
 * methods feed them the current index, port and depth and split the results into bytes.
 * InitSensor, SetHighBitDepth and SwitchStill go through ResetSetup, then set the line length,
 * then call RunSensor. Speed and exposure share two stored line lengths: the one chosen and the
 * one last written.
 */
#include "models/uncooled_a/ua37.h"

#include <algorithm>
#include <array>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/frame/frame_math.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {

namespace {

constexpr std::array<uint16_t, 81> kGainTableUa37 = {
    0,   35,  68,  101, 132, 162, 192, 220, 247, 274, 299, 324, 347, 370, 393, 414, 435, 455, 474, 493, 511,
    528, 545, 561, 577, 592, 607, 621, 635, 648, 661, 673, 685, 696, 708, 718, 729, 739, 748, 758, 767,
    776, 784, 792, 800, 808, 815, 822, 829, 836, 842, 848, 854, 860, 865, 871, 876, 881, 886, 891, 895,
    899, 904, 908, 912, 916, 919, 923, 926, 930, 933, 936, 939, 942, 945, 947, 950, 952, 955, 957, 959};

constexpr uint32_t kMinFrameUa37 = 1608;
constexpr uint32_t kLongLineUa37 = 4095;

}  // namespace

// No trailer; a still is the second of two reads.
const RowUa37 kUa37{.frame = [] {
  FrameRow f = UncooledFrameRow("Ua37", 0x3731, 0x4731, 0, &kOpenUsbNoId, {});
  f.still_reads = 2;
  return f;
}()};

// ---- Arithmetic ---------------------------------------------------------------------------

ExposureUa37Result ExposureUa37(uint32_t time_us, uint32_t line_length, uint8_t index, bool usb3, bool deep) {
  double k = 14.118;
  // The port and depth cases match those in WriteReadoutMode, so a change to one needs a look at
  // the other.
  if (index == 0) k = usb3 ? (deep ? 53.334 : 112.944) : 28.236;
  if (index == 1) k = 28.236;
  const uint32_t f = index == 1 ? 2 : 1;
  // For 10 ms at index 0 on USB 3 in 8 bits n is 1130864, or 303 lines of 3732, which gives a
  // shutter of 1608 - 303 = 1305.
  const uint32_t n = uint32_t(uint64_t(double(time_us) * k + 1424.0)) * f * f;
  ExposureUa37Result out;
  out.line_length = line_length & 0xFFFF;
  uint32_t q = out.line_length != 0 ? n / out.line_length : 0;
  if (out.line_length == 0 || q > 0x1FFFF) {
    out.line_length = kLongLineUa37;
    q = n / kLongLineUa37;
  }
  // Kept before the cap: 10 s at that setting gives 275809 lines here but a frame of 0x1FFFF.
  out.lines = q;
  if (q < kMinFrameUa37) {
    out.frame = kMinFrameUa37;
    out.shutter = kMinFrameUa37 - q;
  } else {
    out.frame = std::min<uint32_t>(q, 0x1FFFF);
    out.shutter = 0;
  }
  return out;
}

// Table then 1024 x i - 15425, as C312's, but over a 16-bit product and without its top step.
uint16_t GainCodeUa37(uint32_t gain_percent) {
  const uint16_t m = uint16_t(uint32_t(GainFloor(double(gain_percent)) * 13) / 10);
  const int32_t i = (int32_t(m) - 100) / 3;
  if (i < int32_t(kGainTableUa37.size())) return kGainTableUa37[size_t(std::max(i, 0))];
  // The cast to 16 bits is part of the formula: at gain 264 i is 81, and 81 x 1024 - 15425 = 67519
  // wraps to 1983, which is 1024 + 959. Later steps of i keep 959 in the low ten bits and change
  // only the part written to 0x61.
  return uint16_t(uint32_t(i) * 1024 - 15425);
}

uint32_t LineLengthUa37(uint16_t level) { return level == 0 ? 3732 : level == 1 ? 2986 : 2488; }

// ---- Driver -------------------------------------------------------------------------------

CUa37::CUa37(const RowUa37& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : UncooledModel<CUa37>(row.frame, model, config, path) {}

CUa37::~CUa37() = default;

HRESULT CUa37::StartSensor() { return S_OK; }

HRESULT CUa37::ReadFpgaVersion(uint16_t* version) { return ReadVersionWordFeff(*this, version); }

// Index 1 binned; index 0 by port and depth; any other index writes nothing.
void CUa37::WriteReadoutMode() {
  const bool hd = PlbIsHighDepth();
  if (index() == 1) {
    (void)SetSensorMode(this, 0, 1);
    win::SleepMs(10);
    (void)Sensor(0x02, 0x12), (void)Sensor(0x04, 0x09), (void)Sensor(0x03, 0x00), (void)Sensor(0x25, 0x42);
  } else if (index() == 0) {
    const bool usb3 = Usb3();
    (void)SetSensorMode(this, 0, usb3 && hd ? 0x10 : 0);
    win::SleepMs(10);
    (void)Sensor(0x02, 0x00);
    (void)Sensor(0x04, usb3 && !hd ? 0x09 : 0x12);
    (void)Sensor(0x03, hd ? 0x08 : 0x00);
    (void)Sensor(0x25, hd ? 0x43 : 0x42);
  }
}

// The reset and the whole set-up with the sample depth; nothing answered.
void CUa37::ResetSetup() {
  (void)ResetHW();
  win::SleepMs(30);
  (void)Sensor(0x2D, 0x00), (void)Sensor(0x01, 0x00), (void)Sensor(0x03, 0x00), (void)Sensor(0x25, 0x42);
  (void)SetSampleDepth(this, 0, PlbIsHighDepth() ? 1 : 0);
  // Depends on index(), so SwitchStill has to store the new index before it calls ResetSetup. Line
  // length and exposure are not written in this method; the callers add them.
  WriteReadoutMode();
  (void)Sensor(0x26, 0x00), (void)Sensor(0x28, 0x00), (void)Sensor(0x29, 0xC1), (void)Sensor(0x1F, 0x00);
}

void CUa37::RunSensor() {
  (void)CallExpoProcGain();
  win::SleepMs(30);
  (void)Sensor(0x00, 0x44);
  win::SleepMs(120);
  (void)Sensor(0x2D, 0x00);
  win::SleepMs(60);
}

// Only the reset and the first set-up write answer their failures.
HRESULT CUa37::InitSensor() {
  HRESULT hr = ResetHW();
  if (FAILED(hr)) return hr;
  win::SleepMs(20);
  hr = Sensor(0x2D, 0x00);
  if (FAILED(hr)) return hr;
  (void)Sensor(0x01, 0x00), (void)Sensor(0x03, 0x00), (void)Sensor(0x25, 0x42);
  WriteReadoutMode();
  (void)SetSpeed(m_speed, true);
  (void)Sensor(0x26, 0x00), (void)Sensor(0x28, 0x00), (void)Sensor(0x29, 0xC1), (void)Sensor(0x1F, 0x00);
  // This resets the sensor a second time, so the speed is set again after it. With all its waits
  // the start takes at least 480 ms at index 0 or 1.
  ResetSetup();
  (void)SetSpeed(m_speed, true);
  RunSensor();
  (void)Sensor(0x00, 0x44);
  win::SleepMs(200);
  return Sensor(0x2D, 0x00);
}

// Differs from the 0x44 of RunSensor in bit 0 alone.
void CUa37::ShutdownCamera() { (void)Sensor(0x00, 0x45); }

// The deep flag is not looked at: the pipeline has switched the format already.
void CUa37::SetHighBitDepth(bool /*deep*/) {
  ResetSetup();
  (void)SetSpeed(m_speed, true);
  RunSensor();
}

// A still at the new index keeps the video exposure's light: t x (old + 1)^2 / (r + 1)^2
// at the line length of level 0.
HRESULT CUa37::SwitchStill(uint8_t resolution, uint8_t still, uint8_t /*raw*/) {
  // Read before m_resolution_link changes, since index() returns that field and the scaling needs
  // the old value.
  const uint32_t old = index();
  this->m_resolution = resolution;
  m_resolution_link = resolution;
  ResetSetup();
  if (still != 0) {
    const uint32_t t = PlbGetExpoTime();
    m_line_length.store(kInitialLineUa37, std::memory_order_relaxed);
    // Both copies match the 0x0E94 = 3732 written below, so the exposure call rewrites the line
    // length only when it needs 4095.
    m_written_line.store(kInitialLineUa37, std::memory_order_relaxed);
    // An exposure of 10000 becomes 2500 from index 0 to 1 and 40000 the other way.
    const uint64_t scaled = uint64_t(t) * (old + 1) * (old + 1) / ((uint64_t(resolution) + 1) * (resolution + 1));
    (void)Sensor(0x07, 0x94);
    (void)Sensor(0x08, 0x0E);
    win::SleepMs(5);
    (void)SetExpoTimeInternal(uint32_t(scaled));
  } else {
    (void)SetSpeed(m_speed, true);
  }
  RunSensor();
  return S_OK;
}

HRESULT CUa37::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLengthUa37(level);
  // Speed sets both copies; a long exposure changes only the written one, so the next short
  // exposure returns to this length.
  m_line_length.store(l, std::memory_order_relaxed);
  m_written_line.store(l, std::memory_order_relaxed);
  (void)Sensor(0x07, l & 0xFF);
  return Sensor(0x08, (l >> 8) & 0xFF);
}

HRESULT CUa37::SetExpoTimeInternal(uint32_t time) {
  const ExposureUa37Result x = ExposureUa37(time, line_length(), index(), Usb3(), PlbIsHighDepth());
  if (x.line_length != written_line_length()) {
    (void)Sensor(0x07, x.line_length & 0xFF);
    (void)Sensor(0x08, (x.line_length >> 8) & 0xFF);
    m_written_line.store(x.line_length, std::memory_order_relaxed);
  }
  (void)Sensor(0x09, x.frame & 0xFF);
  (void)Sensor(0x0A, (x.frame >> 8) & 0xFF);
  (void)Sensor(0x0B, (x.frame >> 16) & 1);
  (void)Sensor(0x0C, x.shutter & 0xFF);
  return Sensor(0x0D, (x.shutter >> 8) & 0xFF);
}

HRESULT CUa37::SetExpoGainInternal(uint16_t gain) {
  // Gain 400 gives 62399 = 0xF3BF: 0xBF goes to 0x05, 3 to 0x06 and 60 to 0x61.
  const uint16_t code = GainCodeUa37(gain);
  (void)Sensor(0x05, code & 0xFF);
  (void)Sensor(0x06, (code >> 8) & 3);
  return Sensor(0x61, code >> 10);
}

}  // namespace ostrel::models::uncooled_a
