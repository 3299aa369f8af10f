// Drivers for tests only, one class over the sensor bases that no production driver
// uses yet (C2630, CCcd, CSonyCcd with or without CIoUsb, CSonyCcd with its own CIo
// part), so the composition with the camera object (ImplUsb, PlUsb) is exercised on
// every base before a model of it exists. Never registered in the catalogue: tests
// hand their records to the camera object's extra-record list.
//
// What differs between them is the row: the open form, the trailer forms, the
// registers of the start-up, the exposure and frame length, and the stop. The
// exposure path goes through the frame's tick and frame-line functions, so a precise
// value and a line length of 0 (before the first frame-rate set, before the start-up
// sets the line length) are part of what they run.
//
// Threads: not locked; the camera object serialises the calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "base/sensor/cio.h"
#include "base/sensor/cio_usb.h"
#include "base/sensor_bases/c2630.h"
#include "base/sensor_bases/ccmos.h"
#include "base/sensor_bases/csony.h"
#include "base/usb/vendor_request.h"
#include "catalogue/family_drivers.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_models.h"
#include "device/camera/impl_usb.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/frame/pl_usb.h"
#include "models/frame/raw_frame.h"
#include "models/frame/usb_constants.h"
#include "win/clock.h"

namespace ostrel::testing {

// What the composition tests observe of the object's life. Reset by each test.
struct CompositionCounts {
  int sensor_parts_destroyed = 0;
  int handles_destroyed = 0;
  int drivers_completed = 0;  // constructor bodies that ran to their end
  int starts = 0;             // the model's start (handle slot 194)
  int stops = 0;              // the model's stop (slot 195)
  int own_io_calls = 0;       // IoControl calls that reached a driver's own I/O part
};
inline CompositionCounts& Counts() {
  static CompositionCounts counts;
  return counts;
}
// Runs right before the pipeline part is constructed (after the sensor part), when set.
inline void (*g_before_pipeline)() = nullptr;

enum class StopForm : uint8_t {
  kStreamOff,  // stream register = 0
  kPauseThenStreamOff,  // 10 ms, then stream register = 0
  kAfeStandby,          // front-end register 0 = 3
};

struct CompositionRow {
  const char* label;
  SensorBase base;
  IoMixin io;
  const OpenForm* open;
  uint16_t chip_id = 0;
  std::span<const VersionedTrailer> trailer{};
  double io_clock = 0;          // ticks per microsecond of the CIoUsb part
  // Frame length V = K / (L x P) with the model's minimum, and the exposure in ticks.
  uint64_t line_numerator = 0;  // K
  uint32_t line_length = 0;     // L at construction (0: the start-up sets it)
  uint32_t start_line_length = 0;
  uint32_t min_frame = 0;
  double ticks_per_us = 1;
  uint16_t frame_length_reg = 0;  // high half; the low half follows at reg + 1
  uint16_t exposure_reg = 0;      // likewise
  uint16_t stream_reg = 0;
  StopForm stop = StopForm::kStreamOff;
  bool legacy_start_step = false;  // the start ends with 50 ms and the legacy step 3
};

// The sensor base of a composition, counting its destruction.
template <class Sensor>
class CountedSensor : public Sensor {
 public:
  using Sensor::Sensor;
  ~CountedSensor() override { ++Counts().sensor_parts_destroyed; }
};

// The camera object's own part, counting its destruction.
class CountedHandle : public BaseImpl {
 protected:
  using BaseImpl::BaseImpl;
  ~CountedHandle() { ++Counts().handles_destroyed; }
};

// An I/O part of the driver's own (no register block of the I/O mix-in): it answers
// the line count query and counts what reaches it.
class OwnIoPart : public CIo {
 public:
  HRESULT IoControl(uint32_t /*line*/, uint32_t type, int32_t /*value*/, int32_t* out) override {
    ++Counts().own_io_calls;
    if ((type & 1) != 0 && out != nullptr) *out = 0;
    return S_OK;
  }

 protected:
  OwnIoPart() = default;
  ~OwnIoPart() = default;
};
struct NoIoPart {};

template <IoMixin kIo>
using IoPartOf = std::conditional_t<kIo == IoMixin::kIoUsb, CIoUsb,
                                    std::conditional_t<kIo == IoMixin::kIo, OwnIoPart, NoIoPart>>;

template <class Sensor, IoMixin kIo>
class CompositionDriver : public CountedSensor<Sensor>,
                          public IoPartOf<kIo>,
                          public PlUsb<CompositionDriver<Sensor, kIo>> {
  using Pipeline = PlUsb<CompositionDriver<Sensor, kIo>>;

 public:
  CompositionDriver(const CompositionRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
      : CountedSensor<Sensor>(&m_resolution_link, UsbConstantsOf(row.base).endpoint, model, config, path,
                              UsbConstantsOf(row.base).transfer_blocks, UsbConstantsOf(row.base).framing),
        Pipeline((BeforePipeline(), model), config),
        m_row(row),
        m_line_length(row.line_length) {
    PlBase::m_sensor = this;
    if constexpr (kIo == IoMixin::kIoUsb) {
      this->m_device = &this->Port();
      this->m_clock_factor = row.io_clock;
    }
    ++Counts().drivers_completed;
  }

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  HRESULT OpenDevice() {
    OpenOutcome out;
    const HRESULT hr = RunOpen(*this, *m_row.open, m_row.chip_id, out);
    if (FAILED(hr)) return hr;
    m_version = out.version;
    // Front ends that answer 1 to the revision request take the packed register form.
    if constexpr (std::is_base_of_v<CCcd, Sensor>) this->m_packed_afe = out.revision == 1 ? 1 : 0;
    return hr;
  }
  FrameReadPlan FrameRead() {
    FrameReadPlan plan = TrailerPlan(m_row.trailer, m_version);
    plan.wait_ms = FrameWaitLimitMs(this->m_trigger_mode.load() != 0, this->m_expo_max);
    plan.capacity = Cam::m_model->framesize;
    return plan;
  }

  // ---- Handle operations ------------------------------------------------------------
  HRESULT StartCamera(uint8_t resolution) {
    ++Counts().starts;
    this->InitPipeLineStep1(resolution);
    m_line_length = m_row.start_line_length;
    HRESULT hr = WriteTiming();
    if (FAILED(hr)) return hr;
    hr = WriteRegister(this, m_row.stream_reg, 1);
    if (FAILED(hr) || !m_row.legacy_start_step) return hr;
    win::SleepMs(50);
    return this->bLegacyInit(3);
  }
  HRESULT StopCamera() {
    ++Counts().stops;
    switch (m_row.stop) {
      case StopForm::kPauseThenStreamOff: win::SleepMs(10); [[fallthrough]];
      case StopForm::kStreamOff: (void)WriteRegister(this, m_row.stream_reg, 0); break;
      case StopForm::kAfeStandby:
        if constexpr (std::is_base_of_v<CCcd, Sensor>) (void)this->WriteAfeReg(0, 3);
        break;
    }
    return S_OK;
  }

  // ---- Cam slots --------------------------------------------------------------------
  HRESULT SetExpoTimeInternal(uint32_t time) override {
    m_expo_time = time;
    return WriteTiming();
  }
  HRESULT SetFrameRate(uint32_t value) override {
    m_precise = value;
    return WriteTiming();
  }

  uint32_t frame_lines() const { return m_frame_lines; }
  uint16_t version() const { return m_version; }
  void set_line_length(uint32_t length) { m_line_length = length; }

 private:
  static int BeforePipeline() {
    if (g_before_pipeline != nullptr) g_before_pipeline();
    return 0;
  }
  // Frame length from the precise value and the line length, exposure in ticks; the
  // first failed write is the answer.
  HRESULT WriteTiming() {
    m_frame_lines = FrameLines({.numerator = m_row.line_numerator,
                                .line_length = m_line_length,
                                .precise = m_precise,
                                .min_frame = m_row.min_frame});
    const TickWords ticks = SplitTicks(TicksOf(double(m_expo_time), m_row.ticks_per_us));
    const uint16_t words[4][2] = {{m_row.frame_length_reg, uint16_t(m_frame_lines >> 16)},
                                  {uint16_t(m_row.frame_length_reg + 1), uint16_t(m_frame_lines & 0xFFFF)},
                                  {m_row.exposure_reg, ticks.high},
                                  {uint16_t(m_row.exposure_reg + 1), ticks.low}};
    for (const auto& [reg, value] : words) {
      const HRESULT hr = WriteRegister(this, reg, value);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  const CompositionRow& m_row;
  int m_resolution_link = 0;
  uint32_t m_line_length;
  uint32_t m_precise = 0;
  uint32_t m_expo_time = 0;
  uint32_t m_frame_lines = 0;
  uint16_t m_version = 0;
};

using C2630TestDriver = CompositionDriver<C2630, IoMixin::kNone>;
using CcdTestDriver = CompositionDriver<CCcd, IoMixin::kNone>;
using SonyCcdTestDriver = CompositionDriver<CSonyCcd, IoMixin::kNone>;
using SonyCcdIoTestDriver = CompositionDriver<CSonyCcd, IoMixin::kIoUsb>;
using SonyCcdOwnIoTestDriver = CompositionDriver<CSonyCcd, IoMixin::kIo>;

// The factory of a composition, as a catalogue record would point at it.
template <class Driver, const CompositionRow& kRow, class Handle = BaseImpl>
ICam* MakeTestCamera(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<Driver, Handle>(model, config, kRow, FindCameraRecord(model), config, std::string(camera_id));
}

}  // namespace ostrel::testing
