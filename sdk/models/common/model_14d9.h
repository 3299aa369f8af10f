// Camera 14D9 (CModel14D9, product ids 0x14D9 and its USB 2 twin 0x14DA): a 1936 x 1464
// sensor on chip id 0x428A of the bridge-triple family of camera 150F (the same pages,
// pixel clock and FPGA timing), with two readout modes: index 0 reads the full frame,
// index 1 a 2 x 2 binned frame of 960 x 732 that the sensor delivers whole and the FPGA
// crops. Its exposure sends shutter, frame length, timing engine and strobe in one list,
// with a 12-line margin (16 binned, where an over-long exposure still gets lines + 12);
// its trigger switch holds the sensor in standby around the trigger word, which camera
// 150F's trigger-mode change, start (with its dummy frame) and sequencer then use.
//
// The window writer (SetSensorWindow2) and the frame-memory body (ConfigDdrFrames5) are
// free functions over the values they need, for the other drivers that call them.
//
// A subclass of CModel150F, not a row of it: another sensor with two readouts and the
// FPGA's crop, one exposure list with the 12 / 16-line margin, and a trigger switch that
// holds the sensor in standby. uncooled_e's CPid13CA derives from this class.
//
// Threads: not locked; the camera object serialises open, start, stop and settings.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/sensor/register_port.h"
#include "models/frame/hw_list.h"
#include "models/common/model_150f.h"

namespace ostrel::models::uncooled_c {

inline constexpr uint16_t kWidth14D9 = 1936, kHeight14D9 = 1464;
inline constexpr uint32_t kBinnedFrame14D9 = 796;  // the binned readout's frame minimum and triggered lines

// The timing engine of these cameras: the triggered frame's ticks at 0xEC24 / 0xEC25.
inline constexpr uncooled_a::IoLineRow kIoLine14D9{.readout = {{0xEC24, 0xEC25, 0}}};

// ---- Window and frame memory, shared ------------------------------------------------------

// The window at index `index`. Binned (index not 0): page 3 0x04 / 0x05 = 0, the output
// size 0x0800 = w / 4, 0x0900 = h and the FPGA's crop start 0x0A00 = x / 4 + 2, 0x0B00 =
// y + 14 (6 triples). Full: page 3 0x04 = 3, the sensor window from 0x20 (x, y, w + 16,
// h + 8, low byte first, 13 and 12 bits), 0x0800 = w / 4, 0x0900 = h, 0x0A00 = 1,
// 0x0B00 = 0x16 (13 triples).
// `offsets` gives the FPGA's crop words where a later board on this sensor moves them.
struct Window2Offsets {
  uint16_t full_x = 1;      // 0x0A00 of the full readout
  uint16_t full_y = 0x16;   // 0x0B00 of the full readout
  uint16_t binned_y = 14;   // added to y for 0x0B00 of the binned readout
};
HwList SensorWindow2List(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                         const Window2Offsets& offsets = {});

// The frame-memory ring of w x h frames (doubled deep) with 4096 bytes a slot, its count
// 0 while the memory runs in real time, and the line packing in 64-word blocks:
// e = (w >> 4) & 0x3F, f = w >> 10 (w >> 3 and w >> 9 deep); 0x5A00 = e x 256 + f, 0x5C00
// = h x (f + 1 when e is not 0, else f), low 16 bits.
struct DdrFrames5 {
  uint16_t count = 0;  // frames the memory holds less one
  HwList ring;         // 0xB600-0xBE00, one list
  HwList packing;      // 0x5A00, 0x5C00
};
DdrFrames5 DdrFrames5Of(uint32_t w, uint32_t h, bool deep, bool realtime);
// The ring as one list, then the packing by single writes; the last write's result.
HRESULT ConfigDdrFrames5(RegisterPort& port, const DdrFrames5& frames);

// ---- Exposure and line length ----------------------------------------------------------------

// The exposure of 150F's computation with this camera's margin (12, binned 16) and
// triggered lines (window height + 64, binned 796); binned, an exposure longer than the
// frame gets lines + 12 (24 bits at most) with the shutter at 16.
Exposure150F ExposureOf14D9(const ExposureInputs150F& in, uint8_t index);
// The 21 triples: shutter and frame length inside the hold, the timing engine (exposure,
// offset, triggered frame at 0xEC24 / 0xEC25, period, shutter line), the strobe delay and
// duration ticks (32 bits, saturated).
HwList ExposureList14D9(const Exposure150F& e, uint64_t delay_ticks, uint64_t duration_ticks);

// The line length at 100 %: USB 3 401 (716 deep) full and 220 (362) binned; USB 2 4256
// full and 2078 binned, doubled deep.
uint32_t BaseLine14D9(bool usb3, uint8_t index, bool deep);
// The frame minimum: window height + 60, binned 796.
uint32_t MinFrame14D9(uint8_t index, uint32_t height);

// The trigger switch (10 triples): standby, page 2 0x0C = 1, inside the hold page 6 0x00
// = on and page 4 0x30 = 0x31 + 2 x on, run, 0xEC00 = on, 10 ms, page 2 0x0C = 0.
HwList TriggerSyncList14D9(bool on);
// The readout mode inside the hold (page 2 0x3C, 0xE2, 0xE3: 0x00 / 0x08 / 0x08 full,
// 0x11 / 0x10 / 0x0C binned), then 0x0400 = 1 binned, else 0 (6 triples).
HwList ReadoutModeList14D9(uint8_t index);

// ---- Start-up ------------------------------------------------------------------------------

// 87 sensor rows over pages 0x02-0x19 and a 5 ms camera pause.
std::span<const HwTriple> StartTable14D9();
// The depth word and the sensor's fixed rows after the clocks (11 triples).
HwList StartFixedList14D9(bool deep);
// Run, 25 ms, page 2 0x0C = 0, 0xEC32 = 1.
std::span<const HwTriple> StartRun14D9();

// ---- Driver --------------------------------------------------------------------------------

extern const Row150F kCModel14D9;

class CModel14D9 : public CModel150F {
 public:
  CModel14D9(const Row150F& row, const ModelRecord* model, Implcfg* config, const std::string& path);

  HRESULT SetExpoTimeInternal(uint32_t time) override;
  void SetHighBitDepth(bool deep) override;
  RoiRect AlignRoi(const RoiRect& rect) override;
  void WriteRoiRegisters(const RoiRect& rect) override;
  uint32_t GetMaxFrameRate() override;
  HRESULT SetBandwidth(uint8_t percent, bool apply) override;

  HRESULT InitSensor() override;
  HRESULT SetTriggerSync(bool on) override;
  // Count 0: the stream paused, the trigger switched off and on again, flushed.
  HRESULT IoLineRearm() override;
  // SetSensorWindow2: the size kept, the window of the current index, the frame memory
  // and the flush; nothing answered.
  void WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) override;

  uint8_t index() const { return uint8_t(m_resolution_link); }

 private:
  const OstrelResolution& IndexSize() const;
  void WriteDdrFrames5();
};

}  // namespace ostrel::models::uncooled_c
