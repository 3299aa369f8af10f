// The driver of the two square-clock Sony models that send their register traffic as
// bulk triples {0x02BA, register, value}: a register 0x10pp writes sensor page pp with
// (address << 8) | data, any other an FPGA register. CM2809 (4496 x 4496, 74.25 MHz)
// and CM2810 (5280 x 3956, 72 MHz) are one class over two rows; every difference
// between them is a row column.
//
// The arithmetic (exposure, gain, frame timing, frame memory, window, sequencer) is
// free functions over a snapshot of the driver's values that answer register lists,
// so tables of cases check them without a camera. The frame-memory body, the frame-rate
// bounds and the capability constant serve later models too.
//
// Not a row of Cm2811Driver (cm2811_driver.h), the same page-window register scheme on
// another sensor: this FPGA takes bulk triples with the video gate 0x0100 and frame length
// 0x0500 / 0x0600, where CM2811's takes pairs with the gate 0x0A00. Cm2812Driver
// (cm2812_driver.h) derives from this class.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
// The timing members the exposure reads (it also runs on the pipeline thread inside
// auto exposure) are relaxed atomics read once per exposure.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/frame/step_list.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group2 {

// ---- Frame memory (also the frame memory of later models) ------------------------------

struct DdrFrames3 {
  uint16_t ring_frames = 0;  // what the driver keeps (also with the real-time flag set)
  HwList ring;               // 0xB600 ... 0xBE00
  HwList packing;            // 0x5A00 ... 0x5E00
};
// The ring of frames of width x height (two bytes a sample when deep) in the camera's
// 512,000,000 bytes, and the transfer blocks of one frame.
DdrFrames3 ConfigDdrFrames3(uint32_t width, uint32_t height, bool deep, bool realtime);

// ---- Frame-rate bounds and capabilities (shared bodies) ---------------------------------

// numerator / (minimum frame length x line length); 0 while either is 0.
uint32_t MaxFrameRateOf(uint32_t numerator, uint32_t min_frame, uint32_t line_length);
// numerator / (line length at 100 % x 32764) + 1, the slowest frame the 16-bit frame
// counter of these FPGAs times; 1 while the line length is 0.
uint32_t MinFrameRateOf(uint32_t numerator, uint32_t full_line);
// The capability word: the base's variable bits (hardware defect flag, revision byte of
// 56 or more) and the model's constant.
inline constexpr uint32_t kCapsBodyA = 0x30000003;
inline constexpr uint32_t kCapsBodyC = 0x00000005;

// ---- Rows -----------------------------------------------------------------------------

enum class Cm2809Shutter : uint8_t {
  kPage4Wide,   // 24 bits to sensor page 4, addresses 0x40..0x42
  kPage0Short,  // 16 bits to sensor page 0, addresses 0x0E, 0x0F
};
enum class Cm2809Gain : uint8_t {
  kTenthDecibel,  // trunc(200 x log10(g / 100)) to page 7 addresses 0x14, 0x15
  kInverse2047,   // 2047 - 204700 / (g x 1.5) to page 0 addresses 0x26..0x29
};
enum class Cm2809Crop : uint8_t {
  kFpgaCrop,     // the sensor reads its full binned frame, the FPGA crops (0x1003 = 0x0400)
  kHoldPage3,    // the sensor crops on page 3 between register-hold rows, FPGA offset fixed
  kPage0Window,  // the sensor crops on page 0 addresses 0x1C..0x1F, FPGA offset (x + a) / 4
};
struct Cm2809WindowRow {
  Cm2809Crop layout = Cm2809Crop::kFpgaCrop;
  uint16_t v_mul = 1, v_add = 0;  // kPage0Window: v = y x v_mul + v_add
  uint16_t u_add = 0;             // kPage0Window: u = h + u_add
  uint16_t a = 0;                 // FPGA x start: (x + a) / 4
  uint16_t b = 0;                 // FPGA y start: b (+ y where the layout says)
};

// Line length at 100 % bandwidth: USB 3 8-bit, USB 3 deep, USB 2 8-bit, USB 2 deep.
using Cm2809FullLines = std::array<uint32_t, 4>;

struct Cm2809Row {
  FrameRow frame;
  uint32_t frame_constant = 0;  // clock x 10,000,000: frame lengths from precise values
  Cm2809Shutter shutter = Cm2809Shutter::kPage4Wide;
  Cm2809Gain gain = Cm2809Gain::kTenthDecibel;
  uint8_t modes = 1;
  std::array<Cm2809FullLines, 3> full_lines{};
  std::array<uint32_t, 3> min_frame_fixed{};  // 0: window height + 180
  std::array<Cm2809WindowRow, 3> window{};
  bool ring_with_window = false;       // the window write sets up the frame memory first
  bool mode_register_is_mode = false;  // FPGA 0x0400 = mode (else 0 in every mode)
  bool reexpose_in_video = false;  // the trigger-mode change back to video re-applies the exposure
  bool integer_sequencer_lines = false;
  int32_t row_step = 16;  // region top and bottom alignment
  std::array<std::span<const HwTriple>, 3> mode_tables{};
  std::span<const HwTriple> start_triples{};
  StepList init{};  // the model step of the start
  StepList stop{};
  uint16_t bayer = 4;  // image-processor start: Bayer code, demosaic 1
};

// The driver bodies a model's start list calls by number (step::Body).
inline constexpr uint16_t kCm2809ModeTableBody = 1;     // the model's readout table and full window
inline constexpr uint16_t kCm2809StartTriplesBody = 2;  // the row's start triples in one bulk
inline constexpr uint16_t kCm2809IspBody =
    3;  // the camera-side image processor, the row's Bayer code

extern const Cm2809Row kCm2809;
extern const Cm2809Row kCm2810;

// ---- Arithmetic over a snapshot --------------------------------------------------------

struct Cm2809Timing {
  uint32_t line_length = 0;
  uint32_t min_frame = 0;
  uint32_t precise = 0;  // tenths of frames per second; 0 before the first frame-rate set
};

struct Cm2809Exposure {
  uint32_t lines = 0;
  uint32_t frame = 0;  // frame length the frame rate asks for, before the exposure lengthens it
  uint32_t vmax = 0;   // frame length written
  uint32_t shutter = 0;
  HwList list;
};
// Exposure of `time_us` microseconds: lines, frame length and shutter, and the one bulk.
Cm2809Exposure Cm2809ExposureOf(const Cm2809Row& row, uint32_t time_us, const Cm2809Timing& t);

// Lines of an exposure by the double form: trunc(t x clock / L + 0.5); a count of 2^32 or
// more, or a line length of 0, counts as 0 (the callers' minimum then applies).
uint32_t Cm2809ExposureLines(uint32_t time_us, double clock_mhz, uint32_t line_length);

// The gain code and its list.
uint16_t Cm2809GainCode(Cm2809Gain form, uint16_t gain_percent);
HwList Cm2809GainList(Cm2809Gain form, uint16_t gain_percent);

// Frame timing of a bandwidth percentage.
struct Cm2809TimingInputs {
  uint8_t mode = 0;
  uint32_t window_height = 0;
  bool usb3 = true;
  bool deep = false;
  uint8_t percent = 100;
};
struct Cm2809FrameTiming {
  uint32_t min_frame = 0;
  uint32_t full_line = 0;    // line length at 100 %
  uint32_t line_length = 0;  // 0x0700
  uint16_t transfer = 0;     // 0x1A00
};
Cm2809FrameTiming Cm2809FrameTimingOf(const Cm2809Row& row, const Cm2809TimingInputs& in);

// The window list of mode `mode`: w x h at x counted from the right edge and y.
HwList Cm2809WindowList(const Cm2809Row& row, uint8_t mode, uint32_t w, uint32_t h, uint32_t x,
                        uint32_t y);

// Sequencer entry `index`: exposure and gain lists.
HwList Cm2809SequencerExposure(const Cm2809Row& row, uint32_t index, uint32_t time_us,
                               const Cm2809Timing& t);
HwList Cm2809SequencerGain(Cm2809Gain form, uint32_t index, uint16_t gain_percent);

// ---- The driver -------------------------------------------------------------------------

class Cm2809Driver : public SonyUsbDriver<Cm2809Driver>, public PlUsb<Cm2809Driver> {
 public:
  Cm2809Driver(const Cm2809Row& row, const ModelRecord* model, Implcfg* config,
               const std::string& path);
  ~Cm2809Driver() override;

  // ---- What PlUsb takes from the sensor class ------------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  // ---- Handle operations -----------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- Cam slots ---------------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT DdrFlush() override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- CIoUsb -------------------------------------------------------------------------------
  HRESULT SetBurstCount(uint16_t count) override;

  // ---- Bodies (a model on this design with its own readout tables replaces them) ------------
  // The frame timing's writes; the first failed one is answered and the frame rate is then
  // left as it was.
  HRESULT SetFrameTiming(uint8_t percent, bool apply, bool keep);
  // The frame timing of a percentage in the current mode, depth and link.
  virtual Cm2809FrameTiming FrameTimingNow(uint8_t percent) const;
  virtual void WriteModeTable();
  virtual void SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT SetTriggerEnable(bool on);

  // What tests read back.
  const Cm2809Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t full_line() const { return m_full_line.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_width.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_height.load(std::memory_order_relaxed); }
  uint16_t ring_frames() const { return m_ring_frames; }
  uint8_t revision() const { return m_revision; }

 protected:
  class Steps;
  uint8_t Mode() const {
    return m_resolution < m_row.modes ? m_resolution : uint8_t(m_row.modes - 1);
  }
  const ResolutionEntry& Resolution() const;
  Cm2809Timing Snapshot() const;
  HRESULT ConfigDdr(uint32_t width, uint32_t height);  // the first failed request
  HRESULT Pulse();
  HRESULT RunList(const StepList& list);

  const Cm2809Row& m_row;
  uint8_t m_revision = 0;
  uint8_t m_realtime = 0;
  uint16_t m_ring_frames = 0;
  std::atomic<uint32_t> m_line_length;
  std::atomic<uint32_t> m_window_width;
  std::atomic<uint32_t> m_window_height;
  std::atomic<uint32_t> m_min_frame;
  std::atomic<uint32_t> m_full_line;
};

}  // namespace ostrel::models::group2
