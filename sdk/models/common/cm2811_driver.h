// The driver of the two 6224 x 4168 Sony models whose FPGA takes (register, value) pairs
// rather than triples: register 0x10pp writes sensor page pp with (address << 8) | data,
// any other an FPGA register; the video gate is 0x0A00. CM2811 sends its tables in bulk;
// CM2813 writes them row by row, ignores failures of its video start and starts the
// camera-side image processor. One class over the two rows.
//
// The arithmetic is free functions that answer pair lists (HwList rows with target 0),
// so tables of cases check them without a camera. The line packing, the frame timing and
// the conversion gain by gain code serve later models too.
//
// Not a row of Cm2812Driver (cm2812_driver.h), the same 6224 x 4168 sensor on the
// triple-list FPGA of the CM2809 design: this FPGA takes pairs with the video gate 0x0A00
// and its own line packing, frame timing and conversion gain. uncooled_f's CPid1293
// derives from it; uncooled_f's 1316 is a row of it.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// timing members the exposure reads are relaxed atomics read once per exposure.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cio_usb.h"
#include "base/sensor/exposed_time.h"
#include "base/sensor_bases/csony.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/pl_usb.h"
#include "models/frame/step_list.h"
#include "models/common/sony_usb_driver.h"

namespace ostrel::models::group2 {

// ---- Shared bodies -------------------------------------------------------------------------

// Transfer blocks of a window: 0x5A00 = rest << 8 | whole blocks, 0x5C00 / 0x5E00 = the
// low and high halves of blocks per line (a started block counts) x height.
HwList LinePackingList(uint32_t width, uint32_t height, bool deep);

// Frame timing of a bandwidth percentage on the pair-register FPGAs.
struct Cm2811TimingInputs {
  uint8_t mode = 0;
  uint32_t window_height = 0;
  bool usb3 = true;
  bool deep = false;
  uint8_t percent = 100;
};
struct Cm2811FrameTiming {
  uint32_t min_frame = 0;    // window height + 56
  uint32_t full_line = 0;    // line length at 100 %
  uint32_t line_length = 0;  // 0x8000
  uint16_t transfer = 0;     // 0xEC28
};
Cm2811FrameTiming FrameTiming1Of(const Cm2811TimingInputs& in);

// The sensor's conversion-gain word for page 0: 0x2F10 at codes of 3580 and more (the
// high analogue range), else 0x2F00, plus the conversion gain.
uint16_t ConversionGainWord(uint32_t gain_percent, uint8_t conversion_gain);
// The image pipeline's current gain in percent; 0 while no pipeline exists (the gain
// laws then take 100 %).
uint32_t PipelineGainOf(const PlBase& base);

// ---- Arithmetic ------------------------------------------------------------------------------

struct Cm2811Timing {
  uint32_t line_length = 0;
  uint32_t min_frame = 0;
  uint32_t precise = 0;  // 0 before the first frame-rate set
  uint16_t burst = 1;    // frames per trigger
};
struct Cm2811Exposure {
  uint32_t lines = 0;
  uint32_t rate_frame = 0;  // the frame length the frame rate asks for (the log line's)
  uint32_t frame = 0;    // written frame length
  uint32_t shutter = 0;  // in lines (mode 1) or pairs of lines (modes 0, 2)
  uint64_t exposure_ticks = 0;  // what 0xEC05/0xEC06 carry: the sensor's exposure
  HwList list;           // the 11 pairs
};
Cm2811Exposure Cm2811ExposureOf(uint8_t mode, uint32_t time_us, const Cm2811Timing& t);
HwList Cm2811GainList(uint16_t gain_percent, uint8_t conversion_gain);
// The window pairs of mode `mode`: w x h at x counted from the right edge and y.
HwList Cm2811WindowList(uint8_t mode, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// ---- Rows -----------------------------------------------------------------------------------

// The readout tables a row sends: readout 0's table by depth and the common table after
// it, readouts 1 and 2 whole.
struct Cm2811Tables {
  std::span<const HwTriple> mode0_shallow, mode0_deep, common, mode1, mode2;
};

struct Cm2811Row {
  FrameRow frame;
  bool bulk_tables = true;  // tables and window in one bulk request (else row by row / as a list)
  bool video_start_checked = true;  // the video start answers its first failure (else ignores them)
  bool isp_at_start = false;        // the start ends with the image-processor set-up
  const Cm2811Tables* tables = nullptr;  // nullptr: the CM2811 / CM2813 tables
  int32_t reduced3_row_step = 4;         // region rows at readout 2 (reduced by 3) on multiples of this
  bool stop_answered = false;            // the stop form's result is the stop's answer (else S_OK)
};

extern const Cm2811Row kCm2811;
extern const Cm2811Row kCm2813;

// Register tables: the start list and the readout tables (pairs).
std::span<const ListTriple> Cm2811StartList();
const Cm2811Tables& Cm2811ModeTables();
// The readout `mode`'s table of `tables` (mode 0: the depth's own table).
std::span<const HwTriple> ModeTableOf(const Cm2811Tables& tables, uint8_t mode, bool deep);
std::span<const HwTriple> Cm2811ModeTable(uint8_t mode,
                                          bool deep);  // mode 0: the depth's own table
std::span<const HwTriple> Cm2811CommonMode0();

// ---- The driver -------------------------------------------------------------------------------

class Cm2811Driver : public SonyUsbDriver<Cm2811Driver>, public PlUsb<Cm2811Driver>, public ExposedTimeSource {
 public:
  Cm2811Driver(const Cm2811Row& row, const ModelRecord* model, Implcfg* config,
               const std::string& path);
  ~Cm2811Driver() override;

  HRESULT OpenDevice();

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  // Whole lines, or pairs in modes 0 and 2: on USB 2 a line is about 0.3 ms.
  uint32_t ExposedTime(uint32_t programmed) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT ReloadSensor() override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;
  HRESULT SetBurstCount(uint16_t count) override;

  // The frame timing's writes; the first failed one is answered and the frame rate is then
  // left as it was.
  HRESULT SetFrameTiming1(uint8_t percent, bool apply, bool keep);
  void WriteModeTable();
  void SetSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  HRESULT SetTriggerEnable(bool on);

  const Cm2811Row& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t min_frame() const { return m_min_frame.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_width.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_height.load(std::memory_order_relaxed); }
  uint8_t revision() const { return m_revision; }

 protected:
  uint8_t Mode() const { return m_resolution < 3 ? m_resolution : 2; }
  HRESULT SendPairs(const HwList& list);  // one bulk request

 private:
  class Steps;
  const ResolutionEntry& Resolution() const;
  const Cm2811Tables& Tables() const { return m_row.tables != nullptr ? *m_row.tables : Cm2811ModeTables(); }
  HRESULT SendTable(std::span<const HwTriple> table);  // the row's table form
  HRESULT WritePacking(uint32_t width, uint32_t height);  // the first failed write
  HRESULT PausedTriggerRestart();

  const Cm2811Row& m_row;
  uint8_t m_revision = 0;
  std::atomic<uint32_t> m_line_length{1200};
  std::atomic<uint32_t> m_window_width{6224};
  std::atomic<uint32_t> m_window_height{4168};
  std::atomic<uint32_t> m_min_frame{4224};
  std::atomic<uint32_t> m_full_line{1200};
};

}  // namespace ostrel::models::group2
