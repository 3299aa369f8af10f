// The two uncooled colour 1280 x 960 cameras on the sensor whose register 0x3054 reads
// 0x67 (models/common/sensor_3054.h: Ua04, and its second build Ua05 with other clocks and line lengths and no
// bin/skip choice): the sensor programmed by its own 16-bit addresses, the frame length
// (0x4000 / 0x5000), line length (0x8000), output window (0xA200-0xA800) and read-out
// mode (0x2000) in the camera's FPGA, whose version word, read at open, picks the
// trailer and two registers. Index 1 is the half-size read-out, binned or (Ua04 with
// the skip setting) skipped, which the FPGA crops.
//
// Not a row of CDirectSensorModel (uncooled_b/direct_sensor_model.h), whose camera 1007
// runs this sensor's row too: the FPGA version word picks the trailer, the readout word and
// 0x5200, and a row may reach the sensor through the FPGA's bridge (uncooled_c's 1596),
// where those boards drop torn frames by the frame marker. 10C1 and 1596 are rows.
//
// Threads: not locked; the camera object serialises open, start, stop and settings. The
// exposure may run on the pipeline thread while the caller changes speed or window: the
// members those paths share are relaxed atomics, each read once per call.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/sensor_3054.h"
#include "models/common/uncooled_model.h"
#include "models/frame/frame_row.h"
#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::uncooled_a {

// The line lengths of speed levels 0-2 ([level]; [skip][level] at index 1); level 3 and
// above is 408.
struct LineTable3054 {
  uint32_t usb3_full_add[3]{};    // added to W / 4 at index 0
  uint32_t usb3_part[2][3]{};
  double usb2_full_factor[3]{};   // trunc(W x factor + 372) at index 0 when not 0
  uint32_t usb2_full[3]{};        // else this
  uint32_t usb2_part[2][3]{};
  // At high depth every USB 2 value is doubled, level 3 and above included; else only
  // the index-0 and skipped values are.
  bool usb2_deep_doubles_all = false;
};

// What differs between the cameras on this sensor: clocks, line lengths, read-out words,
// the bin/skip choice, the second start list and the sensor's build.
struct Row3054 {
  FrameRow frame{};
  double clock_full = 0;       // exposure clock at index 0 (MHz)
  double clock_part = 0;       // at index 1 binned
  double clock_part_skip = 0;  // at index 1 skipped
  LineTable3054 lines{};
  // 0x3005, 0x3006, 0x3007, 0x3009 at index 0, at index 1 binned and skipped.
  uint8_t readout[3][4]{};
  uint8_t readout_indexes = 0xFF;  // indexes with a read-out mode (others write none)
  bool bin_skip = false;           // the bin/skip choice at index 1 (0x5200 from 0x0500)
  bool mode_write_each = false;    // FPGA mode words each written, else a list ending at a refusal
  bool mode_from_version = true;   // 0x2000 = 1 away from index 0 only from version 0x0500, else always
  std::span<const uint16_t> start2{};  // the start list after the depth (0xFFFF pauses)
  SensorRow3054 sensor{};
  // The sensor reached through the FPGA's bridge: the FPGA row of a sensor pair. nullptr:
  // over the sensor's own bus. Bridged, the exposure, the window and the read-out words
  // each go with their FPGA rows as one register list.
  HwTriple (*bridge)(uint16_t reg, uint8_t data) = nullptr;
  // The identification in an FPGA register (0: the sensor's 0x3054 = 0x67).
  uint16_t identity_reg = 0;
  uint16_t identity_value = 0;
  // The sensor held in standby (0x3003 = 1) before the identification and released
  // (0x3003 = 0) once out of standby at the end of the start.
  bool standby_hold = false;
  bool start2_checked = true;  // a refused second start list ends the start, else only the list
  // The version word read at 0xFEFF on every call (a board whose open reads none), else
  // the open's.
  bool version_each_call = false;
};

extern const Row3054 kUa04;
extern const Row3054 kUa05;
// Ua04's columns over another camera's frame row (the same sensor and board, another
// open and trailer). The rows are constant-initialised, so other sources may call it
// while initialising their own.
Row3054 Ua04Columns3054(const FrameRow& frame);

inline constexpr uint32_t kInitialLine3054 = 1008;

// ---- Arithmetic -----------------------------------------------------------------------

// The count-back of the sensors whose shutter counts from the frame's last line: up to
// `last_short` lines the frame is V0 and the shutter V0 - lines - 1; past it the
// shutter is `long_shutter` and the frame lines + `long_extra`, at most `cap`. `lines`
// is taken as at least 1.
ShutterTiming CountBackFromLastLine(uint32_t lines, uint32_t min_frame, uint32_t last_short, uint32_t long_shutter,
                                    uint32_t long_extra, uint32_t cap);

// The row's clock factor of the exposure by index and skip.
double ExposureClock3054(const Row3054& row, uint8_t index, bool skip);

// Lines = t x K / L + 0.5 (0 past 32 bits and for L 0), counted back from the sensor's
// frame base V0 (FrameBase3054).
ShutterTiming Exposure3054(const Row3054& row, uint32_t time_us, uint32_t line_length, uint8_t index, bool skip,
                           uint32_t height);
// The sensor's count-back of `lines` from V0.
ShutterTiming CountBack3054(const SensorRow3054& sensor, uint32_t lines, uint32_t v0);

// The sensor pairs (0xFFFF pauses kept as waits) as the bridge's FPGA rows.
HwList BridgedList3054(const Row3054& row, std::span<const uint16_t> pairs);

// The line length of a speed level: at index 0 at least 360, the low two bits cleared.
uint32_t LineLength3054(const Row3054& row, uint16_t level, bool usb3, uint8_t index, bool skip, bool deep,
                        uint32_t width);

// The FPGA's crop (the sensor's window is written at index 0 only).
HwList CameraWindow3054(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index);

// The read-out mode words of an index (the sensor's 0x3005-0x3009) and the FPGA's mode,
// frame length and (Ua04 from version 0x0500) skip registers; empty for an index
// without a mode.
HwList ReadoutSensorList3054(const Row3054& row, uint8_t index, bool skip);
HwList ReadoutCameraList3054(const Row3054& row, uint8_t index, bool skip, uint16_t version);

// Columns on 4, rows on 2; at index 0 at least 320 x 120 in the 1280 x 960 frame (all
// zero the whole frame), at index 1 only the snapping.
RoiRect AlignRoi3054(const RoiRect& rect, uint8_t index);

// 12 bytes after the pixels from version 0x0500 to 0x0FFF, 4 otherwise.
uint32_t TrailerLength3054(uint16_t version);

// ---- Shared bodies ----------------------------------------------------------------------

// The sensor's identification on its own addresses: `reg` read at once and every 30 ms
// until it reads `want`; past 2000 ms the time-out line with `tag` and the last value
// read, and 0x8007001F. A failed read keeps the value before it. With `private_flag`
// the private flag 0x80000 accepts whatever the first read gave.
HRESULT PollSonyI2C(CUsb* usb, uint16_t reg, uint8_t want, const char* tag, bool private_flag = false);
// The same loop on an FPGA register.
HRESULT PollRegister3054(CUsb* usb, uint16_t reg, uint16_t want, const char* tag);

// ---- Driver ----------------------------------------------------------------------------

class CUa3054 : public UncooledModel<CUa3054>, public StepHooks {
 public:
  CUa3054(const Row3054& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CUa3054() override;

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  // ---- What the anatomy calls --------------------------------------------------------
  HRESULT InitSensor();
  void ShutdownCamera();
  std::span<const VersionedTrailer> Trailers() const;

  // The sensor window at index 0 (kept as the window size), the FPGA's crop at any
  // other, then the speed with force, whose result is answered; writes unchecked.
  HRESULT WriteWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y);
  // The index's mode words, then the index's whole frame at (0, 0).
  void WriteReadoutMode();

  // ---- Step hooks ----------------------------------------------------------------------
  uint32_t Source(uint8_t src) override;
  HRESULT Body(const Step& step) override;

  const Row3054& row() const { return m_row; }
  uint8_t index() const { return uint8_t(m_resolution_link); }
  bool skip() const { return m_row.bin_skip && m_skip != 0; }
  uint32_t line_length() const { return m_line_length.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_window_w.load(std::memory_order_relaxed); }
  uint32_t window_height() const { return m_window_h.load(std::memory_order_relaxed); }

 private:
  // Every row of `list` through WriteRegister whatever the one before answered.
  void SendEach(const HwList& list);
  // Sensor pairs over the sensor's bus or through the bridge; the first refusal ends them.
  HRESULT SendSensorTable(std::span<const uint16_t> pairs);
  HRESULT SendSensor(const HwList& list);
  // Over the bridge: the sensor rows, then the FPGA rows, as one register list; the
  // first refusal ends it.
  HRESULT SendBridged(const HwList& sensor, const HwList& fpga);

  const Row3054& m_row;
  std::atomic<uint32_t> m_line_length{kInitialLine3054};
  std::atomic<uint32_t> m_window_w{kSensor3054.width};
  std::atomic<uint32_t> m_window_h{kSensor3054.height};
  bool m_identified = false;  // the last start found the sensor
};

}  // namespace ostrel::models::uncooled_a
