// Camera 1005 (record 1091): camera 129E's 1.2 MP sensor (model_129e.h) on the CCmos base,
// its page p register r written directly as the 16-bit sensor register 0x3000 + (p - 2) x
// 256 + r with the camera's CMOS write request, and read with its read request. The FPGA
// times the frames as on 129E (frame output 0x0A00, frame length 0x4000 / 0x5000, line
// length 0x8000) with the output window at 0x8200-0x8800 and the sample depth at 0x0200;
// exposure is counted in the sensor's 56.95 MHz clock (halved when skipping, quartered when
// binning at 640 x 480). The start waits for the sensor's identity 0x57 at 5:0x82 and ends
// with 0x8007001F when it never comes (the private flag 0x80000 takes any answer).
//
// Not a row of CModel129E (same sensor): direct 16-bit sensor writes, not the bridge; the
// exposure clock follows the readout and trims rows and columns.
//
// Threads: as camera 129E.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "models/common/ccmos_frame_model.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_a {

inline constexpr uint16_t kSensorId1005 = 0x5700;  // 5:0x82 in the high byte
inline constexpr uint32_t kStartLine1005 = 1900;

// A list of page writes through the FPGA's bridge registers 0x1002-0x1005 (camera 129E's
// form) as this camera's direct sensor writes; other FPGA rows and waits stay.
HwList CmosPagesOf1005(const HwList& bridged);

// The exposure clock per microsecond at `index` (1: skipping or binning by `skip`).
double Clock1005(uint8_t index, bool skip);
// Exposure of `time_us` at line length `line`: the frame is the base less the trimmed rows
// at index 0, 550 lines at index 1.
struct Exposure1005 {
  uint32_t lines = 0;
  uint32_t frame = 0;
  uint32_t shutter = 0;
  HwList list;  // direct sensor and FPGA rows
};
Exposure1005 ExposureOf1005(uint32_t time_us, uint32_t line, uint8_t index, bool skip, uint32_t rows_trimmed);
// The line length of speed `level`, less the trimmed columns at index 0.
uint16_t LineLength1005(uint16_t level, uint8_t index, bool deep, uint32_t columns_trimmed);
// The window: sensor rows at index 0, then the FPGA window 0x8200-0x8800.
HwList Window1005(uint8_t index, uint32_t width, uint32_t height, uint32_t x, uint32_t y);
// Every edge to even; at index 0 all zero is the whole frame and the least window 368 x 304.
RoiRect AlignRoi1005(const RoiRect& in, uint8_t index);
// The readout rows of `index` (2:0x05-0x07).
HwList ReadoutMode1005(uint8_t index, bool skip);
// The start's set-up table (41 rows) and closing table (7), as direct sensor rows.
HwList SetupList1005();
HwList ClosingList1005();
size_t SetupRows1005();

struct Row1005 {
  std::string_view label = "CModel1005";
};
const Row1005& RowCModel1005();
const FrameRow& FrameRowOf(const Row1005& row);

class CModel1005 : public CCmosFrameModel<CModel1005> {
 public:
  CModel1005(const Row1005& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1005() override;

  HRESULT StopCamera();

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  HRESULT SetBinSkipMode(int32_t mode) override;
  HRESULT SetConversionGain(int32_t mode) override;
  HRESULT SetBlackLevel(int32_t level) override;
  HRESULT St4PlusGuide(uint32_t direction, uint32_t duration) override;

  HRESULT InitSensor();
  HRESULT SetupStep() { return E_NOTIMPL; }  // no still form calls it
  HRESULT SetWindow(uint32_t width, uint32_t height, uint32_t x, uint32_t y);

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t rows_trimmed() const { return m_rows_trimmed.load(std::memory_order_relaxed); }
  uint32_t columns_trimmed() const { return m_columns_trimmed.load(std::memory_order_relaxed); }

 private:
  bool Skipping() const { return m_skip.load(std::memory_order_relaxed) != 0; }
  HRESULT WriteRows(const HwList& rows);

  std::atomic<uint32_t> m_line{kStartLine1005};
  std::atomic<uint32_t> m_rows_trimmed{0};
  std::atomic<uint32_t> m_columns_trimmed{0};
};

}  // namespace ostrel::models::cmos_a
