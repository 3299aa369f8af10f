// The 16 MP cameras of the second sensor on the CSonyCmos base: 113C (also 113D) and
// 3016 (4016), one class over their rows. The open waits for the camera identity 0x1200
// at 0xFFFF (113C after 100 ms pauses, then the feature byte; 3016 at once, then every
// 30 ms) for 2 s and reads the FPGA version word at 0xFEFF. Versions 0x0500 to 0x0FFF
// are the new FPGA: 3016 then has an FPGA window, 52-byte trailers, the stream value
// 0xFFFF and the exposure factor 54; on the old FPGA it starts by a longer sequence, runs
// the stream with 1 and sends 4 bytes after a frame. On 113C the generation only sets the
// window unit at index 0; its frames carry a 52-byte trailer and its start switches the
// camera-side image processor on. The sensor's tables and exposure, gain and still rules
// are sensor_113c_1189.h's.
//
// Not a row of CModel1189 (same sensor tables and rules): the CSonyCmos base, and 3016's
// FPGA generation changes window, trailer, stream value and start.
//
// Threads: the camera object serialises open, start, stop and settings; ReadFrame runs on
// the grab thread and reads only the version word, set at open. The line length is a
// relaxed atomic: auto exposure runs on the pipeline thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/csony.h"
#include "models/cmos_b/sensor_113c_1189.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

enum class Kind113C : uint8_t { k113C, k3016 };

struct Row113C {
  std::string_view label;
  Kind113C kind = Kind113C::k113C;
  uint32_t preset_line = 930;
  // The new FPGA: versions from `new_from` up to below `old_from`.
  uint16_t new_from = 0x0500;
  uint16_t old_from = 0x1000;
};

const Row113C& RowCModel113C();  // records 1041, 1042
const Row113C& RowCModel3016();  // 1171, 1172

bool NewFpga113C(const Row113C& row, uint16_t version);

// The line length of a level at an index on the record's link and depth (levels past 2:
// 7440; indexes past 2: index 2's), doubled for deep samples on USB 2.
uint32_t SpeedLine113C(Kind113C kind, bool usb3, uint16_t level, uint8_t index, bool deep);

// Lines of an exposure: 113C by the integer rule, 3016 by t x K / L + 0.5 with K 54 on
// the new FPGA and 53.539 on the old; and the frame's limit (3016: 17 bits).
uint32_t Lines113C(Kind113C kind, bool new_fpga, uint32_t time_us, uint32_t line);
uint32_t FrameLimit113C(Kind113C kind);

// The readout mode of an index (0x2000, 0x1200).
HwList ReadoutMode113C(uint8_t index);
// The FPGA window of an index (0xA200-0xA800), empty where the model has none.
HwList Window113C(Kind113C kind, bool new_fpga, uint8_t index);

// The 3016 old FPGA's camera start list (10 rows, 0xFFFF rows waits).
std::span<const uint16_t> CameraStartList3016(bool deep);

class CModel113C : public CSonyCmos, public PlUsb<CModel113C> {
 public:
  CModel113C(const Row113C& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel113C() override;

  HRESULT OpenDevice();
  FrameReadPlan FrameRead();

  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();
  HRESULT SwitchStill(uint8_t resolution, uint8_t still, uint8_t raw);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  void SetHighBitDepth(bool deep) override;
  HRESULT ReadFpgaVersion(uint16_t* version) override;

  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  bool usb3() const;
  bool new_fpga() const { return NewFpga113C(m_row, m_version); }
  uint16_t version() const { return m_version; }

 private:
  HRESULT WriteRows(std::span<const HwTriple> rows, bool stop_at_failure);
  HRESULT WriteList(const HwList& rows) { return WriteRows(rows.triples(), false); }
  HRESULT WriteSensorTables();
  void SelectReadoutMode();
  HRESULT StartStream();
  HRESULT StartOld3016();
  HRESULT WriteExposure(uint32_t time);

  const Row113C& m_row;
  int m_resolution_link = 0;
  uint16_t m_version = 0;
  std::atomic<uint32_t> m_line;
};

}  // namespace ostrel::models::cmos_b
