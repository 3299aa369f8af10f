// The 1.2 MP cameras with the 0x2402 sensor on the CCmos base: 1002, 1004, 1003, B133,
// B134 (also B136) and B135 with a trigger mode, and B121, B124, B123 and B122 without:
// one class over their rows. The sensor's 16-bit registers are written by the CMOS write
// request and read by the read request (the word in bytes 0 and 1); the camera's frame
// flow is vendor request 0x22 (value 1 flow, 0 hold, index 1 for 16-bit samples). Two
// resolutions: 1280 x 960 and the sensor's 2 x 2 mode, 640 x 480.
//
// The start checks the chip id 0x2402 at register 0x3000 (five reads, the row's wait
// between): a camera with another sensor is not programmed as this one; the start ends
// with 0x8007001F and the time-out line, nothing written after it (the private flag
// 0x80000 still accepts any id). Then the row's reset and start-up table, the whole
// region (clocking, window, exposure).
//
// Not a row of CModelF132 (same sensor): a region, trigger, black level and deep samples,
// a speed deferred to the region, frames let go by request 0x22.
//
// Threads: the camera object serialises open, start, stop and settings; ReadFrame runs on
// the grab thread and sends only the hold request of a triggered frame. The fields the
// exposure shares with the region step (line lengths, long-exposure flag, window width)
// are relaxed atomics: auto exposure runs on the pipeline thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/sensor_bases/ccmos.h"
#include "models/cmos_b/model_1002_arithmetic.h"
#include "models/frame/pl_usb.h"

namespace ostrel::models::cmos_b {

// What the camera does before the frames flow (the device object's start step).
enum class FirstPush1002 : uint8_t {
  kSleepThenFlow,    // sleep 300 ms, request 0x22
  kStreamThenFlow,   // 0x301A = streaming (a failure answered at once), then as above
  kNothing,          // the base's: nothing sent
};

struct Row1002 {
  std::string_view label{};
  Clocking1002 clocking = Clocking1002::kTableA;
  uint32_t long_threshold_us = 100000000;  // long-exposure mode above it
  bool fine_gain = true;                   // the gain writes 0x305E
  bool trigger = true;                     // a trigger mode; else the flow request carries 0
  bool shifted = false;                    // the window one column on (1003)
  bool rotate = true;                      // deep samples come with turned nibbles
  uint16_t poll_wait_ms = 20;              // between chip-id reads
  std::span<const uint16_t> reset{};       // {register, value} words, register 0xFFFF a sleep
  std::span<const uint16_t> table{};       // the start-up table
  std::span<const uint16_t> stop{};
  std::span<const uint16_t> region_end{};  // after the window list
  FirstPush1002 first_push = FirstPush1002::kSleepThenFlow;
};

// The rows, by record.
const Row1002& RowCModel1002();  // record 770
const Row1002& RowCModel1004();  // 1089
const Row1002& RowCModel1003();  // 1090
const Row1002& RowCModelB133();  // 1087
const Row1002& RowCModelB134();  // 1084 (second id B136)
const Row1002& RowCModelB135();  // 1082
const Row1002& RowCModelB121();  // 1081
const Row1002& RowCModelB124();  // 1083
const Row1002& RowCModelB123();  // 1086
const Row1002& RowCModelB122();  // 1085

// The sensor's tables: the long start-up table (311 pairs), the short one (10), B122's (12).
std::span<const uint16_t> LongTable1002();
std::span<const uint16_t> ShortTable1002();
std::span<const uint16_t> TableB122();

// ---- What every driver of the sensor shares ---------------------------------------------

// Register `reg` by the model's read request: one request in of three bytes, the word in
// the first two; 0 when the read fails or comes short.
uint16_t ReadSensorWord1002(CCmos& cmos, uint16_t reg);
// The coarse gain words of `code`: 0x30B0 and 0x3EE4 read, changed and written back;
// answers the 0x3EE4 write.
HRESULT WriteCoarseGain1002(CCmos& cmos, uint8_t code);
// Frames of pixel bytes alone, waited for as the trigger mode and exposure bound say.
FrameReadPlan PixelBytesFramePlan(bool trigger_mode, uint32_t expo_max_us, uint32_t framesize);

class CModel1002 : public CCmos, public PlUsb<CModel1002> {
 public:
  CModel1002(const Row1002& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CModel1002() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice();
  FrameReadPlan FrameRead();
  int32_t ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) override;
  HRESULT SetSpeed(uint16_t speed, bool force) override;

  // ---- Handle operations -------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution);
  HRESULT StopCamera();

  // ---- Cam slots ---------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT StartSensor() override;
  void SetHighBitDepth(bool deep) override;
  void SetTriggerMode(uint8_t mode) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetBlackLevel(int32_t level) override;
  void WriteRoiRegisters(const RoiRect& rect) override;

  // ---- Model routines ----------------------------------------------------------------
  HRESULT InitSensor();
  // The exposure's lines at speed `speed`, re-clocking the sensor when the long-exposure
  // mode changes and writing 0x300C when the line length to apply changes.
  uint16_t ExpoToLines(uint32_t time, uint16_t speed);

  // What tests read back.
  uint32_t line_length() const { return m_line.load(std::memory_order_relaxed); }
  uint32_t applied_line_length() const { return m_applied.load(std::memory_order_relaxed); }
  bool long_exposure() const { return m_long.load(std::memory_order_relaxed); }
  uint32_t window_width() const { return m_width.load(std::memory_order_relaxed); }
  const Row1002& row() const { return m_row; }

 private:
  Timing1002 TimingNow(uint16_t speed);
  uint32_t WantedExposure();
  HRESULT ClockAndLineLength(uint16_t speed, bool long_mode);
  HRESULT Flow(uint16_t value);
  uint16_t FlowValue();

  const Row1002& m_row;
  int m_resolution_link = 0;
  std::atomic<uint32_t> m_line{2700};
  std::atomic<uint32_t> m_applied{2700};
  std::atomic<bool> m_long{false};
  std::atomic<uint32_t> m_width{0};
};

}  // namespace ostrel::models::cmos_b
