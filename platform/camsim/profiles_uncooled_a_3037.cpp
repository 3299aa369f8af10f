// Simulated cameras of the uncooled group A on sensors reached only by their own I2C
// addresses and identified at start: the 3072 x 2048 sensor that answers 7 in its
// register 0x3037 ("SIM-M10F8" on USB 3 and its twin "SIM-M10F8-USB2", and so on) and
// Ua12's 2048 x 1536 sensor ("SIM-M4008"), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor on its own I2C addresses (request 0x26 writes, 0x27 reads {value,
// status}): 0x3037 reads 7, which the host checks at every start after the reset
// request 0x25 (the open checks nothing); the version word at 0xFEFF; four bytes after
// each frame; no window: the frame is the resolution's, the 2 x 2 binned readout while
// the readout mode 0x2000 is 1. Ua17 and Ua19 keep frame and
// line length in the sensor, whose run word 0x305E = 0x0A (the start's and the still
// switch's run lists) starts the frames.
constexpr ModelFacts Sensor3037(ModelFacts f) {
  f.chip_source = ChipIdSource::kSensor;
  f.sensor_space = Space::kSonyI2c;
  f.chip_register = 0x3037;
  f.chip_id = 7;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.width = 3072;
  f.height = 2048;
  f.window_registers = {.width = kNoRegister, .height = kNoRegister, .binning = 0x2000};
  f.trailer = {.length = 4};
  f.stream = {.space = Space::kSonyI2c, .enable = 0x305E};
  return f;
}

// Ua34 and Ua35: frame length 0x4000 / 0x5000 in lines of 0x8000 clocks of 31.169 MHz,
// 0x0A00 counting the frames to stream (0xFFFF: continuous).
constexpr ModelFacts Fpga3037(ModelFacts f) {
  f = Sensor3037(f);
  f.stream = {.enable = 0xEE00, .gate = 0x0A00};
  f.pacing = {.line_clock_hz = 31169000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  return f;
}

// Ua12: the 2048 x 1536 sensor on its own I2C addresses, identified by 0x3484 = 0x23
// and 0x3485 = 0x01 at every start (the first read of 0x3485 answers status 5, which
// the host logs and takes all the same); the sensor keeps frame and line length, and
// the start's last list (0x3044 = 0xF6, then 0xB6) starts the frames. Its second
// readout mode (0x2000 = 1) sends 1920 x 1080.
constexpr uint16_t kSecondIdUa12[] = {0x0501, 0x0001};
constexpr Responder kSecondIdReadsUa12[] = {{Space::kSonyI2c, 0x3485, ResponderKind::kSequence, 0, kSecondIdUa12}};
constexpr ModelFacts SensorUa12(ModelFacts f) {
  f = Sensor3037(f);
  f.chip_register = 0x3484;
  f.chip_id = 0x23;
  f.width = 2048;
  f.height = 1536;
  f.stream = {.space = Space::kSonyI2c, .enable = 0x3044};
  f.window_registers = {.width = kNoRegister, .height = kNoRegister, .size_mode = 0x2000,
                        .mode_sizes = {{{2048, 1536}, {1920, 1080}}}};
  f.responders = kSecondIdReadsUa12;
  return f;
}

// Ua37: the 2048 x 1536 sensor of 8-bit addresses at camera register 0x1000 + address,
// never read: no identification, so the row stays out of the wrong-id runs; the
// version word at 0xFEFF; no trailer; the run word 0x44 in sensor register 0 (camera
// register 0x1000) starts the frames; the readout mode 0x2000 = 1 sends the 2 x 2
// binned 1024 x 768 (0x10, its deep full mode, the full frame).
constexpr ModelFacts SensorUa37(ModelFacts f) {
  f.chip_source = ChipIdSource::kNone;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.width = 2048;
  f.height = 1536;
  f.window_registers = {.width = kNoRegister, .height = kNoRegister, .size_mode = 0x2000,
                        .mode_sizes = {{{0, 0}, {1024, 768}}}};
  f.trailer = {.length = 0};
  f.stream = {.enable = 0x1000};
  return f;
}

constexpr ModelFacts kRows[] = {
    // Ua17, Ua19.
    Sensor3037({.key = "M10F8", .pid = 0x10F8, .twin_pid = 0x10F9}),
    Sensor3037({.key = "M4000", .pid = 0x4000, .twin_pid = 0x4001}),
    // Ua34, Ua35.
    Fpga3037({.key = "M1150", .pid = 0x1150, .twin_pid = 0x1151}),
    Fpga3037({.key = "M1100", .pid = 0x1100, .twin_pid = 0x1101}),
    // Ua12.
    SensorUa12({.key = "M4008", .pid = 0x4008, .twin_pid = 0x4009}),
    // Ua37.
    SensorUa37({.key = "M3731", .pid = 0x3731, .twin_pid = 0x4731}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA3037, kRows)

}  // namespace camsim
