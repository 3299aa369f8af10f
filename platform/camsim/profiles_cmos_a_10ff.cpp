// Simulated cameras 10FF ("SIM-M10FF", product id 0x10FF; "SIM-M10FF-USB2", 0x1368) and
// 10FE ("SIM-M10FE", 0x10FE; "SIM-M10FE-USB2", 0x1367): the 1920 x 1080 sensor of chip id
// 0xB200 behind the camera FPGA, as they show on the wire: USB 2 on endpoint 2 (events on
// 3); the sensor's id at its register 0x301E read by request 0x0A (three bytes); the FPGA
// identity 0x327A at 0xFFFF ({0x32, 0x7A, 8, 0}) and the version word 0x0300 (the new
// generation) at 0xFEFF, by request 0x0C; sensor writes by the CMOS register request
// (legacy) or through the FPGA's bridge registers 0x1002-0x1006 (FPGA writes); frames once
// the frame output 0x0A00 is written non-zero, held while it holds 0, n frames for a
// count n, without end for 0xFFFF; the output window in FPGA 0x8200 (width) and 0x8400, as
// the older FPGA's host programs it (the driver reads no version under the first product
// id; the USB 2 id's newer-FPGA window at 0xA200 / 0xA400 is not decoded); the sample
// depth at FPGA 0x0200; no trailer; the guide
// port's requests 0x82-0x86. Camera 1219 ("SIM-M1219", 0x1219; "SIM-M1219-USB2", 0x1369)
// on the same board, 18 frames a second, version 0x0300 also at 0xFCFF: its host takes the
// newer FPGA's window, 0xA200 (width / 4) and 0xA400.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kFpgaIdentity10FF[] = {{Space::kFpga, 0xFFFF, ResponderKind::kConstant, 0x327A}};

constexpr ModelFacts Sensor10FF(std::string_view key, uint16_t pid, uint16_t twin_pid) {
  return {.key = key,
          .pid = pid,
          .twin_pid = twin_pid,
          .usb3 = false,
          .frame_endpoint = 0x82,
          .event_endpoint = 0x83,
          .base = SensorBase::kCmos,
          .sensor_space = Space::kSensor,
          .chip_source = ChipIdSource::kSensor,
          .chip_register = 0x301E,
          .chip_id = 0xB200,
          .version_space = Space::kFpga,
          .version_register = 0xFEFF,
          .version = 0x0300,
          .width = 1920,
          .height = 1080,
          .period_ms = 62,
          .stream = {.space = Space::kFpga, .enable = kNoRegister, .gate = 0x0A00, .gate_counts = true},
          .window_registers = {.space = Space::kFpga, .width = 0x8200, .height = 0x8400, .unit = 1,
                               .depth = 0x0200},
          .responders = kFpgaIdentity10FF};
}

// Camera 1219 always reads its version (0xFCFF under its first id, 0xFEFF under 0x1369):
// both answer the new generation here; its identity is the FPGA's.
constexpr Responder kVersions1219[] = {{Space::kFpga, 0xFCFF, ResponderKind::kConstant, 0x0300}};
constexpr ModelFacts Camera1219() {
  ModelFacts f = Sensor10FF("M1219", 0x1219, 0x1369);
  f.chip_source = ChipIdSource::kFpgaIdentity;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x327A;
  f.period_ms = 55;
  f.responders = kVersions1219;
  f.window_registers = {.space = Space::kFpga, .width = 0xA200, .height = 0xA400, .unit = 4, .depth = 0x0200};
  return f;
}

// Camera 1251 ("SIM-M1251"): the same sensor behind the C2630 interface chip (registers by
// request 0x51, the packet format by 0x11, the legacy steps by 0x01); its id read at
// 0x301E by request 0x0A; frames, width x height bytes without a trailer, once the chip's
// timing starts (0x2710 = 0x73).
constexpr ModelFacts kFacts1251{.key = "M1251",
                                .pid = 0x1251,
                                .usb3 = false,
                                .base = SensorBase::kC2630,
                                .sensor_space = Space::kSensor,
                                .chip_source = ChipIdSource::kSensor,
                                .chip_register = 0x301E,
                                .chip_id = 0xB200,
                                .version_register = kNoRegister,
                                .width = 1920,
                                .height = 1080,
                                .period_ms = 62,
                                .stream = {.space = Space::kFpga, .enable = 0x2710},
                                .window_registers = {.width = kNoRegister, .height = kNoRegister,
                                                     .depth = kNoRegister}};

constexpr ModelFacts kRows10FF[] = {Sensor10FF("M10FF", 0x10FF, 0x1368), Sensor10FF("M10FE", 0x10FE, 0x1367),
                                    Camera1219(), kFacts1251};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA10ff, kRows10FF)

}  // namespace camsim
