// Cameras 1351 (CPid1351, monochrome) and 1353 (CPid1353, colour with the camera-side image
// processor), USB 2 twins 0x1352 and 0x1354: the 4496 x 4496 sensor on chip id 0x541A
// behind the FPGA's window registers (banks 0x1002-0x1008, 0x100B, 0x1010-0x101A), its hold
// at bank 0x1002 register 0x34. Three readouts by resolution index: full, reduced by 2
// (2240 x 2240) and by 4 (1120 x 1120); camera 1351 bins or skips there by the pipeline's
// skip flag, camera 1353 always skips and crops its columns in the FPGA. Lines at
// 74.25 MHz; exposure, offset, readout and frame period in FPGA ticks of 50 a
// microsecond; frame memory with a ring of whole frames; software and external trigger,
// the exposure and gain sequencer, the on-chip thermometer.
//
// Arithmetic as free functions over the values they read (no register traffic): exposure,
// gain, line length and timing word, readout-mode rows, window rows, the region grid, the
// thermometer. What camera 1353 does differently is its row's columns. The FPGA registers
// of the I/O block, the mode registers, the output window and the thermometer are the
// row's too, so the same sensor programming
// behind another register map is another row.
//
// Rules every function keeps: tick counts in 64 bits, saturated at the width of their
// registers; no division by a precise value or a line length of 0 (the frame is then the
// VMAX floor, the lines 0); a gain below 100 % counts as 100 %; a thermometer word past the
// 16-bit range saturates (so the camera object's range check refuses it).
//
// Not a row of CUa541a (common/io_line_541a.h, whose Ua26 row is the same 4496 x 4496
// sensor): the FPGA's window banks and hold in place of the page window, and its own
// exposure, gain, line-length and timing-word functions over its rows.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/sensor/cio_usb.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/roi_align.h"
#include "models/common/io_line_design.h"
#include "models/common/uncooled_model.h"
#include "models/common/service_aliases.h"

namespace ostrel::models::uncooled_f {

inline constexpr double kSensorClock1351 = 74.25;  // line clocks a microsecond
inline constexpr double kIoClock1351 = 50.0;       // FPGA ticks a microsecond
inline constexpr uint32_t kCaps1351 = 0x30000043;
inline constexpr uint32_t kMaxFrame1351 = 0xFFFFFF;  // VMAX's three bytes

// ---- Row ------------------------------------------------------------------------------------

// Where a readout-mode row goes: a sensor window register (the row's own), or one of the
// FPGA's mode registers, which the row's register map names.
enum class ModeTarget1351 : uint8_t { kWindow, kSelect, kModeA, kModeB };

// One readout-mode row: the value at each index, when skipping and when binning; `single`
// and `absent` are masks of the indexes (bit i = index i) where the row is its own write or
// not written at all.
struct ModeRow1351 {
  ModeTarget1351 target = ModeTarget1351::kWindow;
  uint16_t reg = 0;  // the window register of a kWindow row
  std::array<uint16_t, 3> skip{};
  std::array<uint16_t, 3> bin{};
  uint8_t single = 0;
  uint8_t absent = 0;
};

// How the window reaches the sensor: its own window in every readout (binned or skipped), or
// the sensor reading all its columns and the FPGA cropping them.
enum class WindowForm1351 : uint8_t { kSensorWindow, kFpgaCrop };

// The FPGA's output window: width / 4 (or / 2), height, column offset, row offset.
struct Output1351 {
  uint16_t width = 0xA200;
  uint16_t height = 0xA400;
  uint16_t x = 0xA600;
  uint16_t y = 0xA800;
};

// The FPGA registers that differ between the boards of this sensor.
struct Map1351 {
  uint16_t mode_select = 0x2000;              // readout 0, 1 or 3
  std::array<uint16_t, 2> mode{0x3200, 0x3300};  // the two mode registers (bin or skip, crop)
  uint16_t thermometer = 0x3E94;
  Output1351 out{};
  std::array<uint16_t, 2> packing{0x5C00, 0x5E00};  // line packing: word, then rows (answered)
};

// How the stream is held while the trigger is switched: the legacy stop (0, lifted by 3) or
// the pause (1, lifted by 0).
enum class StreamHold1351 : uint8_t { kLegacyInit, kPause };

// What the still switch does beyond the readout: nothing more, or (monochrome boards of the
// second map) keeps the light by scaling the exposure with the readouts' binning, or (colour
// boards of the second map) switches the image processor off for a raw still.
enum class StillForm1351 : uint8_t { kPlain, kScaleExposure, kProcessorOffForRaw };

struct Row1351 {
  std::string_view label;
  uint16_t pid = 0;
  uint16_t twin = 0;
  std::span<const ModeRow1351> modes;
  WindowForm1351 window = WindowForm1351::kSensorWindow;
  bool bin_skip = true;        // bins or skips by the skip flag (else always skips)
  bool mirrored = true;        // the column offset counts from the right edge
  bool rate_limited = false;   // the exposure's frame rate kept within the maximum
  bool processor = false;      // the image processor started after the sensor runs
  bool timing_by_index = true; // the reduced readouts take their own timing words
  Map1351 map{};
  const uncooled_d::ServiceOpen* open = nullptr;  // the chip-id poll and version word
  uint32_t caps = kCaps1351;
  uint32_t margin_full = 12;     // the frame's margin over the exposure at the full readout
  uint32_t readout_extra = 120;  // readout lines at the full readout: window height + this
  bool strobe_timing = false;    // every exposure write also carries SHS and the strobe's ticks
  bool isp_state = false;        // the camera-side processor's state answers all ones
  StreamHold1351 hold = StreamHold1351::kLegacyInit;
  StillForm1351 still = StillForm1351::kPlain;
  std::span<const HwTriple> run_list;  // list D: the sensor running, the frames on
  // The I/O block's form is every table's: pair tables with the single writes the mode and
  // window rows name, or one triple table each (waits carried out by the camera).
  // The I/O block: exposure 0xEC05/06, offset 0xEC26, readout 0xEC24/25, period
  // 0xEC35/36, no start line; the sequencer's exposure 0xEC41/42 and gain 0xEC40.
  uncooled_a::IoLineRow io{.ticks_per_us = kIoClock1351,
                           .form = uncooled_a::IoListForm::kPairs,
                           .count_pulse = uncooled_a::PulseForm::kRegisterByRegister,
                           .step_exposure = {{0xEC41, 0xEC42, 0}},
                           .step_gain = 0xEC40,
                           .start_line = {{0, 0, 0}}};
};

const Row1351& RowCPid1351();  // records 795-796
const Row1351& RowCPid1353();  // records 799-800
const Row1351& RowCPid1491();  // records 797-798
const Row1351& RowCPid1493();  // records 801-802
const FrameRow& FrameRowOf(const Row1351& row);

// ---- Start tables ---------------------------------------------------------------------------

// Table A (the sensor clocks, 18), B (the register set-up, 317: its first, third and last
// rows are the camera's, the rest placeholders at bank addresses 0xF0-0xFF, which no other
// write of the driver reaches), C (15) and run list D.
std::span<const HwTriple> StartTableA1351();
std::span<const HwTriple> StartTableB1351();
std::span<const HwTriple> StartTableC1351();

// ---- Exposure --------------------------------------------------------------------------------

struct ExposureInputs1351 {
  uint32_t time_us = 0;
  uint32_t line_length = 0;  // HMAX
  uint32_t precise = 0;      // frames per second x 10 (already limited where the row says)
  uint32_t min_frame = 0;    // the VMAX floor
  uint32_t window_h = 0;
  uint8_t index = 0;
  bool trigger = false;
  uint32_t margin_full = 12;     // the row's margin and readout lines at the full readout
  uint32_t readout_extra = 120;
};

struct Exposure1351 {
  uint32_t offset_us = 0;     // e: 3 in video, the line-based offset in a trigger mode, t - 1 past t
  uint32_t lines = 0;         // (t - e) in lines, 0 past 32 bits or for HMAX 0
  uint32_t rate_frame = 0;    // the frame rate's VMAX, at least the floor
  uint32_t frame = 0;         // VMAX programmed
  uint32_t shutter = 0;       // SHS
  uint32_t readout_lines = 0;
  uint32_t ticks = 0;          // (t - e) x 50
  uint32_t offset_ticks = 0;   // e x 50, saturated at 16 bits
  uint32_t readout_ticks = 0;  // 50 x HMAX x readout lines / 74.25
  uint32_t loop_ticks = 0;     // trunc(10,000,000 / precise) x 50; 0 for precise 0
  friend bool operator==(const Exposure1351&, const Exposure1351&) = default;
};

// The exposure offset for a time, a trigger mode, an index and a line length.
uint32_t ExposureOffset1351(uint32_t time_us, bool trigger, uint8_t index, uint32_t line_length);
Exposure1351 ExposureOf1351(const ExposureInputs1351& in);
// The strobe's timing of an exposure write. In video mode the pre-delay counts back from
// the start of the exposure ((SHS + 4) lines into the frame; 1 tick when the pre-delay is not
// below it) and the strobe lasts the delay, at most the frame less a microsecond; in a
// trigger mode both are the members as they are.
struct StrobeInputs1351 {
  uint32_t shutter = 0;  // SHS
  uint32_t frame = 0;    // VMAX
  uint32_t line_length = 0;
  bool trigger = false;
  uint32_t pre_delay_us = 0;
  uint32_t delay_us = 0;
};
struct Strobe1351 {
  uint32_t pre_delay_ticks = 0;
  uint32_t strobe_ticks = 0;
  friend bool operator==(const Strobe1351&, const Strobe1351&) = default;
};
Strobe1351 StrobeOf1351(const StrobeInputs1351& in);
// The 15 rows: hold, SHS and VMAX bytes, release, then the FPGA's ticks; where the row says,
// SHS to the start line and the strobe's pre-delay and length follow (21 rows).
HwList ExposureList1351(const Row1351& row, const Exposure1351& e, const Strobe1351& strobe = {});

// ---- Gain -------------------------------------------------------------------------------------

// code = trunc(200 x log10(g / 100)) at bank 0x1007 registers 0x14 / 0x15 inside the hold.
HwList GainList1351(uint32_t gain_percent);

// ---- Line length -------------------------------------------------------------------------------

struct Bandwidth1351 {
  uint32_t min_frame = 0;    // the VMAX floor
  uint32_t reference = 0;    // HMAX at 100 %
  uint32_t line_length = 0;  // HMAX: reference x 100 / percent, even, 2 to 0xFFFE
  uint8_t g = 0, h = 0;      // the timing word
  friend bool operator==(const Bandwidth1351&, const Bandwidth1351&) = default;
};
struct BandwidthInputs1351 {
  uint8_t index = 0;
  bool skip = false;
  uint32_t window_h = 0;
  bool usb3 = true;
  bool deep = false;
  uint8_t percent = 100;
};
Bandwidth1351 BandwidthOf1351(const Row1351& row, const BandwidthInputs1351& in);
// The timing word (g, h) of a line length: index 0's thresholds or the reduced readouts'.
std::array<uint8_t, 2> TimingWord1351(uint32_t line_length, bool reduced);
// The 13 rows: HMAX inside the hold, then the timing word three times in bank 0x1008.
HwList BandwidthList1351(const Bandwidth1351& b);

// ---- Readout mode, window ----------------------------------------------------------------------

// A run of rows sent as one bulk pair request, or each as its own register write.
struct WriteRun1351 {
  HwList list;
  bool bulk = true;
};
std::vector<WriteRun1351> ModeWrites1351(const Row1351& row, uint8_t index, bool skip);
std::vector<WriteRun1351> WindowWrites1351(const Row1351& row, uint8_t index, bool skip, uint32_t w, uint32_t h,
                                           uint32_t x, uint32_t y);

// The region grid: 16 columns, 8 rows, at least 256 x 32.
inline constexpr RoiGrid kRoiGrid1351{.column_step = 16, .row_step = 8, .min_width = 256, .min_height = 32};

// ---- Still switch -------------------------------------------------------------------------------

// The still's exposure when it keeps the light: t x k(from) / k(to), k 4 at index 1 and 16 at
// index 2 when binning, 1 otherwise; saturated at 32 bits.
uint32_t StillExposure1351(uint32_t time_us, uint8_t from, uint8_t to, bool skip);

// ---- Frame-rate bounds, thermometer -------------------------------------------------------------

// Trigger mode: 10,000,000 / (readout lines x HMAX / 74.25 + 1); video: 742,500,000 / (floor x HMAX).
uint32_t MaxFrameRate1351(bool trigger, uint32_t readout_lines, uint32_t min_frame, uint32_t line_length);
// Trigger mode: 10,000,000 / (HMAX x 65535 / 74.25 + 15,000,000); video: 742,500,000 /
// (reference x 16,777,214) + 1.
uint32_t MinFrameRate1351(bool trigger, uint32_t line_length, uint32_t reference);
// Tenths of a degree: trunc((raw - 51.784) x 160 / 21), saturated to 16 bits.
int16_t Temperature1351(uint16_t raw);

// ---- Driver -------------------------------------------------------------------------------------

class CPid1351 : public uncooled_a::UncooledModel<CPid1351>, public CIoUsb, public uncooled_a::IoLineDriver {
 public:
  CPid1351(const Row1351& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid1351() override;

  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT GetTemperature(int16_t* temperature) override;
  HRESULT SetRealtime(uint8_t mode) override;
  uint32_t GetMaxFrameRate() override;
  uint32_t GetMinFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;
  HRESULT SetSequencerMode(uint8_t mode) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  IspStateList GetIspState() override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  // The still readout: standby, the index's mode and window, line length, exposure, run.
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t flag);

  // ---- I/O-line design ----------------------------------------------------------------
  CIoUsb& IoLines() override { return *this; }
  bool IoLineMixed() override { return m_mixed_trigger.load(std::memory_order_relaxed) != 0; }
  HRESULT IoLineTriggerWriter(bool on) override { return SwitchTrigger(on); }
  // Count 0: the trigger off, a count of 1, 50 ms, the trigger on, under the legacy stop,
  // which is lifted on every exit; the first failure is answered.
  HRESULT IoLineRearm() override;
  HRESULT IoLineReapply() override { return CallExpoProcBoth(); }

  // The sensor's trigger switch (standby, trigger register, run) and 0xEC00.
  HRESULT SwitchTrigger(bool on);
  // The readout mode's rows, then the full window of the index.
  void ApplyReadoutMode();
  // Window kept and written, frame memory, line length (frame rate not re-applied), flush.
  void ProgramWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The ring of the window's frames and the line packing; the packing's last write answers.
  HRESULT ProgramFrameRing(uint32_t w, uint32_t h);

  const Row1351& row() const { return m_row; }
  uint32_t line_length() const { return m_line_length; }
  uint32_t window_width() const { return m_window_w; }
  uint32_t window_height() const { return m_window_h; }
  uint32_t min_frame() const { return m_min_frame; }
  uint32_t reference_line_length() const { return m_reference_line; }
  uint32_t readout_lines() const { return m_readout_lines; }
  uint16_t ring_depth() const { return m_ring_depth; }
  uint32_t shutter() const { return m_shutter; }
  uint32_t frame_length() const { return m_frame_length; }

 private:
  const OstrelResolution& FullSize() const;
  uint8_t Index() const { return uint8_t(m_resolution); }
  bool Skip() const { return !m_row.bin_skip || m_skip != 0; }
  HRESULT SendRuns(const std::vector<WriteRun1351>& runs);
  HRESULT SendPulse();
  bool Triples() const { return m_row.io.form == uncooled_a::IoListForm::kTriples; }
  // A table in the row's form: one bulk pair request, or one triple request.
  HRESULT SendTable(const HwList& list);
  // A list in the row's form: row by row (waits on the host; the first failure ends it), or
  // one triple request.
  HRESULT SendList(const HwList& list);
  // The stream held (true) or running again, by the row's hold.
  HRESULT HoldStream(bool hold);

  const Row1351& m_row;
  uint32_t m_line_length = 914;
  uint32_t m_window_w = 4496;
  uint32_t m_window_h = 4496;
  uint32_t m_min_frame = 4616;
  uint32_t m_reference_line = 914;
  uint32_t m_readout_lines = 4616;
  uint16_t m_ring_depth = 0;
  uint8_t m_realtime_on = 0;
  // The strobe's pre-delay and length in microseconds as the exposure writes them; no
  // operation of these cameras changes them (the I/O block's strobe writes go straight out).
  uint32_t m_strobe_pre_delay = 0;
  uint32_t m_strobe_delay = 0;
  uint32_t m_shutter = 10;      // SHS and VMAX of the last exposure write
  uint32_t m_frame_length = 0;
};

}  // namespace ostrel::models::uncooled_f
