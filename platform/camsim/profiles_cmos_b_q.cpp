// Simulated cameras of the eighteen CmosQ models on the CCmos base (M6130 ... M0A51), as
// they show on the wire. Every one: USB 2, frames on endpoint 2 (events on 3) from the
// bridge's start command 0x8A (or the legacy start step 3), stopped by 0x17 / 0x88; no
// FPGA, no version word, no trailer, no trigger input. The sensor's 16-bit registers are
// written by request 0x0B (scrambled) and read by request 0x0A (three bytes, plain index,
// the word in the first two); the bridge answers request 0x22 (no data) and 0x2E (the
// device flag, 0).
//   M6130: the sensor behind requests 0x12 (read) and 0x13 (write) instead; 1280 x 1024,
//     the window programmed in the row and column sizes (0x03, 0x04), every second or
//     fourth row and column of it while the read mode 0x20 holds 12 or 48.
//   M6200: an on-sensor controller behind page 1 (register 0xF0): 0xC6 selects a
//     variable, 0xC8 writes and reads it; command 2 in variable 0xA103 moves the state
//     in 0xA104 to 7, command 1 to 3. UYVY samples, two bytes a pixel; 1600 x 1200. It
//     outputs the size in variables 0x2703 / 0x2705 in state 7, 0x2707 / 0x2709 in state 3.
//   M6201, M5002: 1600 x 1200; M6310, M5003: 2048 x 1536; M6511, M6510 (also 0x6512),
//     M6518, M0A51: 2592 x 1944.
//   M6800: chip id 0x2B00 in sensor register 0x3000; 3264 x 2448.
//   M6801 (also 0x7808), M6901, M6010, M6B10: ready once byte 0 of sensor register 0x0000
//     reads 0x2C; M6014: ready once it reads 0x2E. 3264 x 2448, 3488 x 2616, 3584 x 2748,
//     3584 x 2748 and 4096 x 3288; M6900 (3488 x 2616) has no id.
//   M6800 ... M6B10: the output size the host programs in 0x034C / 0x034E is the frame's.
//   M6201, M5002, M6310, M5003, M6511, M6510, M6518, M0A51: the window programmed in the
//     column and row sizes (0x04, 0x03), skipped by the low bits of 0x23 and 0x22.
//   M0A12: chip id 0x2402 in sensor register 0x3000; 1280 x 960; the window is the
//     sensor's edges (first and last column at 0x3004 and 0x3008, first and last row at
//     0x3002 and 0x3006), of which the readout mode 0x3032 = 2 sends two of every four
//     columns and rows.
// The cameras without a region window (M6130, M6200, M6201, M5002, M5003, M6800, M6900,
// M6014, M6B10) send the whole readout of their resolution whatever region the host
// asks for.
//
// Each identity or ready poll has a camera that never answers it ("SIM-<key>-SILENT"):
// its id is the complement, or its controller answers the other command's state. M6014
// also comes with its device flag set ("SIM-M6014-FLAG").
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts QCamera(std::string_view key, uint16_t pid, uint32_t width, uint32_t height) {
  ModelFacts f = UsbTwoCmosBridge({.key = key, .pid = pid});
  f.width = width;
  f.height = height;
  f.stream = {.enable = kNoRegister, .start_command = true};
  f.window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister};
  return f;
}

// The id (or ready word) the sensor answers in `reg`.
constexpr ModelFacts SensorId(ModelFacts f, uint32_t reg, uint16_t id) {
  f.chip_source = ChipIdSource::kSensor;
  f.chip_register = reg;
  f.chip_id = id;
  return f;
}

// The sensor sends the output size programmed in its registers 0x034C (columns) and
// 0x034E (rows).
constexpr ModelFacts OutputSize(ModelFacts f) {
  f.window_registers = {.width = 0x034C, .height = 0x034E, .unit = 1, .depth = kNoRegister};
  return f;
}

// The sensor sends the window programmed in its column and row sizes less one (0x04,
// 0x03), every n-th column and row by the low bits of 0x23 and 0x22.
constexpr ModelFacts SkippedWindow(ModelFacts f) {
  f.window_registers = {.width = 0x04, .height = 0x03, .unit = 1, .depth = kNoRegister, .size_minus_one = true,
                        .column_skip = 0x23, .row_skip = 0x22};
  return f;
}

// The window by the sensor's edges, inclusive (first and last column at 0x3004 and 0x3008,
// first and last row at 0x3002 and 0x3006); the readout mode 0x3032 = 2 sends two of every
// four columns and rows of it.
constexpr ModelFacts WindowByEdges(ModelFacts f) {
  f.window_registers = {.width = 0x3008, .height = 0x3006, .unit = 1, .depth = kNoRegister,
                        .half_height = 0x3032, .half_height_value = 2, .half_width_too = true, .half_in_pairs = true,
                        .x_start = 0x3004, .y_start = 0x3002};
  return f;
}

// The window in the row and column sizes (0x03, 0x04), halved or quartered both ways
// while the read mode 0x20 holds 12 or 48.
constexpr ModelFacts ReadModeWindow(ModelFacts f) {
  f.window_registers = {.width = 0x04, .height = 0x03, .unit = 1, .depth = kNoRegister, .divisor_mode = 0x20,
                        .mode_divisors = {{{12, 2}, {48, 4}}}};
  return f;
}

constexpr ModelFacts WholeReadout(ModelFacts f) {
  f.whole_readout = true;
  return f;
}

constexpr ModelFacts SecondId(ModelFacts f, uint16_t pid) {
  f.pid = pid;
  return f;
}

// The controller's commands: 2 (full frame) ends in state 7, 1 (half size) in state 3.
constexpr ControllerCommand kControllerCommands[] = {{2, 7}, {1, 3}};
// A controller that answers each command with the other's state: never the one asked.
constexpr ControllerCommand kCrossedCommands[] = {{2, 3}, {1, 7}};
constexpr SensorController Controller(std::span<const ControllerCommand> commands) {
  return {.page_register = 0xF0,
          .page = 1,
          .address_register = 0xC6,
          .data_register = 0xC8,
          .command_variable = 0xA103,
          .state_variable = 0xA104,
          .commands = commands};
}
constexpr SensorController kController = Controller(kControllerCommands);
constexpr SensorController kCrossedController = Controller(kCrossedCommands);

// The controller's output size: that of its preview context in state 7, of its capture
// context in state 3.
constexpr ModelFacts Controlled(ModelFacts f) {
  f.controller = &kController;
  f.encoding = PixelEncoding::kUyvy;
  f.window_registers.controller_outputs = {{{7, 0x2703, 0x2705}, {3, 0x2707, 0x2709}}};
  return f;
}

// The sensor behind its own request codes; the bridge's request 0x0A (out, no data)
// then selects the clocking.
constexpr ModelFacts OwnRequests(ModelFacts f, uint8_t read, uint8_t write) {
  f.cmos_read_request = read;
  f.cmos_write_request = write;
  f.clock_request = true;
  return f;
}

// The ready words of the two sensor generations that report readiness in byte 0 of
// register 0x0000 (their low bytes carry the revision).
constexpr uint16_t kReadyWord2C = 0x2C01;
constexpr uint16_t kReadyWord2E = 0x2E01;

// The records in row order (CmosQ01 first), then the second product ids of two records.
constexpr ModelFacts kRecordRows[] = {
    WholeReadout(ReadModeWindow(OwnRequests(QCamera("M6130", 0x6130, 1280, 1024), 0x12, 0x13))),
    WholeReadout(Controlled(QCamera("M6200", 0x6200, 1600, 1200))),
    WholeReadout(SkippedWindow(QCamera("M6201", 0x6201, 1600, 1200))),
    WholeReadout(SkippedWindow(QCamera("M5002", 0x5002, 1600, 1200))),
    SkippedWindow(QCamera("M6310", 0x6310, 2048, 1536)),
    WholeReadout(SkippedWindow(QCamera("M5003", 0x5003, 2048, 1536))),
    SkippedWindow(QCamera("M6511", 0x6511, 2592, 1944)),
    SkippedWindow(QCamera("M6510", 0x6510, 2592, 1944)),
    SkippedWindow(QCamera("M6518", 0x6518, 2592, 1944)),
    WholeReadout(OutputSize(SensorId(QCamera("M6800", 0x6800, 3264, 2448), 0x3000, 0x2B00))),
    OutputSize(SensorId(QCamera("M6801", 0x6801, 3264, 2448), 0x0000, kReadyWord2C)),
    WholeReadout(OutputSize(QCamera("M6900", 0x6900, 3488, 2616))),
    OutputSize(SensorId(QCamera("M6901", 0x6901, 3488, 2616), 0x0000, kReadyWord2C)),
    OutputSize(SensorId(QCamera("M6010", 0x6010, 3584, 2748), 0x0000, kReadyWord2C)),
    WholeReadout(OutputSize(SensorId(QCamera("M6014", 0x6014, 4096, 3288), 0x0000, kReadyWord2E))),
    WholeReadout(OutputSize(SensorId(QCamera("M6B10", 0x6B10, 3584, 2748), 0x0000, kReadyWord2C))),
    WindowByEdges(SensorId(QCamera("M0A12", 0x0A12, 1280, 960), 0x3000, 0x2402)),
    SkippedWindow(QCamera("M0A51", 0x0A51, 2592, 1944)),
};
static_assert(std::size(kRecordRows) == 18);
constexpr size_t RowOf(std::string_view key) {
  for (size_t i = 0; i < std::size(kRecordRows); ++i) {
    if (kRecordRows[i].key == key) return i;
  }
  return std::size(kRecordRows);
}

// The camera of `row` whose identity or ready poll never answers.
constexpr ModelFacts Silent(std::string_view key, size_t row) {
  ModelFacts f = kRecordRows[row];
  f.key = key;
  if (f.controller != nullptr) f.controller = &kCrossedController;
  f.chip_id = uint16_t(~f.chip_id);
  return f;
}

constexpr ModelFacts WithDeviceFlag(std::string_view key, size_t row) {
  ModelFacts f = kRecordRows[row];
  f.key = key;
  f.device_flag = 1;
  return f;
}

// The second product ids of two records, then the variants, which are no records.
constexpr ModelFacts kFurtherRows[] = {
    SecondId(kRecordRows[RowOf("M6510")], 0x6512),
    SecondId(kRecordRows[RowOf("M6801")], 0x7808),
    Silent("M6200-SILENT", RowOf("M6200")),
    Silent("M6800-SILENT", RowOf("M6800")),
    Silent("M6801-SILENT", RowOf("M6801")),
    Silent("M6901-SILENT", RowOf("M6901")),
    Silent("M6010-SILENT", RowOf("M6010")),
    Silent("M6014-SILENT", RowOf("M6014")),
    Silent("M6B10-SILENT", RowOf("M6B10")),
    Silent("M0A12-SILENT", RowOf("M0A12")),
    WithDeviceFlag("M6014-FLAG", RowOf("M6014")),
};
constexpr auto kRows = [] {
  std::array<ModelFacts, std::size(kRecordRows) + std::size(kFurtherRows)> rows{};
  size_t n = 0;
  for (const ModelFacts& f : kRecordRows) rows[n++] = f;
  for (const ModelFacts& f : kFurtherRows) rows[n++] = f;
  return rows;
}();
constexpr size_t kFactsRows = std::size(kRecordRows) + 2;

}  // namespace

FactsFolder CmosBQFacts() { return {std::span(kRows).first(kFactsRows), FactsProfiles<kRows>::profiles}; }

}  // namespace camsim
