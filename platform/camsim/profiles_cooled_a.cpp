// Simulated cameras of the cooled group-A drivers, one facts row per model key
// ("SIM-<key>" on USB 3 and its twin "SIM-<key>-USB2"), written from what the cameras
// show on the wire: the chip id and the FPGA version word, the stream enable 0xEE00
// with the trigger-count register as the stream gate (0 holds, a count or 0xFFFF
// releases), the window and depth registers, the frame time from the frame length and
// line period, the 68-byte trailer (132 with a position receiver fitted) and the
// cooler of the board's generation on the thermal model. The sensor sits behind the
// FPGA sensor window (register 0x1000 + page, value offset << 8 | data).
#include "camsim/facts_4640_third_board.h"
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// ---- The two board forms of families A1 and A5 ----

// A first board: chip id at 0xFFFF and the version word at 0xFEFF; the sensor behind
// the FPGA window; window 0xA200 (width / 4) / 0xA400, trigger count 0x0A00 as the
// stream gate, frame length 0x4000/0x5000 lines of 0x8000 ticks at `line_hz`; 68-byte
// trailer with time stamps at `stamp_hz`; a first-generation cooler.
constexpr ModelFacts FirstBoard(ModelFacts f, uint16_t chip, uint16_t version, uint32_t width, uint32_t height,
                                uint32_t line_hz, uint32_t stamp_hz, const SensorProfile* cooler) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = chip;
  f.version_register = 0xFEFF;
  f.version = version;
  f.width = width;
  f.height = height;
  f.stream = {.gate = 0x0A00, .gate_counts = true};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = line_hz, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = Trailer68(stamp_hz);
  f.sensor = cooler;
  return f;
}
// A fourth revision: chip id at 0xFF00, the version word at 0xFEFF; the shared
// fourth-revision map (window 0x0800 / 0x0900, trigger count 0x0100, frame length
// 0x0500/0x0600 lines of 0x0700 ticks at `line_hz`); second-generation cooler with a
// heater.
constexpr ModelFacts FourthRevision(ModelFacts f, uint16_t chip, uint32_t width, uint32_t height, uint32_t line_hz,
                                    uint32_t stamp_hz) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFF00;
  f.chip_id = chip;
  f.version_register = 0xFEFF;
  f.version = 0x0420;
  f.width = width;
  f.height = height;
  f.stream = {.gate = 0x0100};
  f.pacing = {.line_clock_hz = line_hz};
  f.trailer = Trailer68(stamp_hz);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

// ---- Family A1: the 1600 x 1100 cooled camera ----

// Chip id 0x432A. First board: 20 MHz line clock, time stamps at 49.553 MHz, cooler
// switch 0x2700, target 0x2600, fan 0xB000, thermometer 0x6000, no heater. Fourth
// revision: 70 MHz line clock, time stamps at 100.41 MHz.
constexpr ModelFacts A1First(ModelFacts f) {
  return FirstBoard(f, 0x432A, 0x0102, 1600, 1100, 20000000, 49553000,
                    &FirstGenerationCooler<0x2700, 0x2600, 0xB000, kNoRegister, 0x6000>::profile);
}
constexpr ModelFacts A1Rev4(ModelFacts f) { return FourthRevision(f, 0x432A, 1600, 1100, 70000000, 100410000); }

// ---- Family A5: the 3008 x 3008 cooled camera ----

// Chip id 0x1291; 72 MHz line clock; time stamps at 180 MHz (counter and stamp 20 and
// 12 bytes before the end of the 68-byte trailer). The window's width / 4 and height
// follow the readout mode the host programs (full, 2 x 2 or 3 x 3 binned). First
// board: the version word answered at each query; cooler switch 0x4700, target 0x4800,
// fan 0xB100, heater 0x2500, thermometer 0x8800.
constexpr ModelFacts A5First(ModelFacts f) {
  return FirstBoard(f, 0x1291, 0x0300, 3008, 3008, 72000000, 180000000,
                    &FirstGenerationCooler<0x4700, 0x4800, 0xB100, 0x2500, 0x8800>::profile);
}
constexpr ModelFacts A5Rev4(ModelFacts f) { return FourthRevision(f, 0x1291, 3008, 3008, 72000000, 180000000); }

// ---- Family A3: the 3200 x 2200 cooled camera ----

// Chip id 0x428A; time stamps at 100.41 MHz. First boards: 20 MHz line clock; cooler
// switch 0x2700, target 0x2600, fan 0xB000, thermometer 0x6000; the monochrome board
// has no heater, the colour board switches its heater on at 0x4500 and, from FPGA
// version 0x400, packs lines in 1024-byte blocks and has a frame memory. Fourth
// revision: 50 MHz line clock.
constexpr ModelFacts A3Mono(ModelFacts f) {
  return FirstBoard(f, 0x428A, 0x0300, 3200, 2200, 20000000, 100410000,
                    &FirstGenerationCooler<0x2700, 0x2600, 0xB000, kNoRegister, 0x6000>::profile);
}
constexpr ModelFacts A3Colour(ModelFacts f) {
  return FirstBoard(f, 0x428A, 0x0400, 3200, 2200, 20000000, 100410000,
                    &FirstGenerationCooler<0x2700, 0x2600, 0xB000, 0x4500, 0x6000>::profile);
}
constexpr ModelFacts A3Rev4(ModelFacts f) { return FourthRevision(f, 0x428A, 3200, 2200, 50000000, 100410000); }

// ---- Family A2: the 1920 x 1200 cooled camera ----

// Chip id 0x2110 at 0xFF00, version word at 0xFE00; the sensor on the I2C bridge
// (request 0x26, bulk target 0x0160); window 0x0800 (width / 4) / 0x0900, two-byte
// samples while 0x0200 is set; 0x0100 gates the stream (0 holds, 2 arms, 0xFFFF
// runs) and 0xB200 pulses the stream hold. The frame period is a 48-bit count of
// 27 MHz ticks the frame source does not pace by: frames come every 33 ms. Time
// stamps at 180 MHz; second-generation cooler with heater and drive reading.
// The version query of the running camera reads the word again at 0xFEFF.
constexpr Responder kA2VersionQuery[] = {{Space::kRegister, 0xFEFF, ResponderKind::kConstant, 0x0421}};
constexpr ModelFacts A2(ModelFacts f) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x2110;
  f.version_register = 0xFE00;
  f.version = 0x0421;
  f.width = 1920;
  f.height = 1200;
  f.stream = {.gate = 0x0100};
  f.trailer = Trailer68(180000000);
  f.responders = kA2VersionQuery;
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

// ---- Family A4: the 3840 x 2160 cooled colour camera ----

// Chip id 0x585C at 0xFF00, version word at 0xFEFF; the sensor's own registers by
// request 0x26 and bulk target 0x0134; window 0x0800 (width / 4) / 0x0900, two-byte
// samples while 0x0200 is set; 0x0100 gates the stream and 0xB200 holds it. Frame
// length 0x0500/0x0600 lines of 0x0700 ticks at 50 MHz (FPGA 0x0428 on); time stamps
// at 100 MHz. 0x6F00 tells whether a position receiver is fitted (0x9999: none); with
// one the trailer is 132 bytes, the block at 64. Second-generation cooler with heater
// and drive reading.
constexpr ModelFacts A4(ModelFacts f) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x585C;
  f.version_register = 0xFEFF;
  f.version = 0x0428;
  f.width = 3840;
  f.height = 2160;
  f.stream = {.gate = 0x0100};
  f.pacing = {.line_clock_hz = 50000000};
  f.trailer = Trailer68(100000000);
  f.gps = {.enable_register = 0x6F00, .trailer_length = 132, .block = {64, false, 60}, .twin_pid = f.twin_pid};
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

// ---- Family A6, fourth revision: the 4128 x 2808 cooled camera ----

// Chip id 0x294A at 0xFF00, version word at 0xFEFF; the sensor's own registers on bulk
// target 0x0120 (request 0x26 for single writes); a device reset (request 0x25) at
// start-up; window 0x0800 (width / 4) / 0x0900, two-byte samples while 0x0200 is set;
// 0x0100 counts triggered frames and gates the stream; frame length 0x0500/0x0600
// lines of 0x0700 ticks at 48 MHz; time stamps at 180 MHz; second-generation cooler
// with heater.
constexpr ModelFacts A6Rev4(ModelFacts f) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x294A;
  f.version_register = 0xFEFF;
  f.version = 0x0420;
  f.width = 4128;
  f.height = 2808;
  f.stream = {.gate = 0x0100};
  f.pacing = {.line_clock_hz = 48000000};
  f.trailer = Trailer68(180000000);
  f.sensor = &SecondGenerationCooler<false, true>::profile;
  return f;
}

// ---- Family A6, first board and second revision ----

// Chip id 0x294A at 0xFFFF; the sensor on the I2C bridge (request 0x26 one register at a
// time, pair tables in one bulk request); window 0xA200 / 0xA400, two-byte samples while
// 0x0200 is set; no frame counter: frames start at 0xEE00 (newer layout) or the legacy
// step 3, a legacy step 0 stops them. The version word at 0xFEFF picks the layout: from
// 0x400 the window width counts 4-pixel units and the trailer is 68 bytes, before it
// 8-pixel units and a 12-byte trailer. The monochrome board's 68-byte trailer carries
// the frame counter and time stamps at 100 MHz; what the second revision's holds is
// not known (a plain 68 bytes). First cooler generation: switch 0x2700, target 0x2600,
// fan 0xB000, heater 0x4500, thermometer 0x6000.
constexpr TrailerLayout kTrailer12{.length = 12};
constexpr VersionTrailer kA6MonoLater[] = {{0x0400, Trailer68(100000000)}};
constexpr VersionTrailer kA6Rev2Later[] = {{0x0400, {.length = 68}}};
constexpr ModelFacts A6First(ModelFacts f, uint16_t version, uint32_t width, uint32_t height,
                             const SensorProfile* cooler, std::span<const VersionTrailer> later = {}) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x294A;
  f.version_register = 0xFEFF;
  f.version = version;
  f.width = width;
  f.height = height;
  f.window_registers = kWindowA200;
  if (version < 0x0400) f.window_registers.unit = 8;
  f.trailer = kTrailer12;
  f.later_trailers = later;
  f.sensor = cooler;
  return f;
}
constexpr const SensorProfile* kA6Heater = &FirstGenerationCooler<0x2700, 0x2600, 0xB000, 0x4500, 0x6000>::profile;
// The colour board of the older layout never writes 0xEE00: its frames start with the
// start command, and it has no heater. Its widest readout is 4096 x 2160, its tallest
// 3704 x 2778.
constexpr ModelFacts A6Colour(ModelFacts f) {
  f = A6First(f, 0x0300, 4096, 2778, &FirstGenerationCooler<0x2700, 0x2600, 0xB000, kNoRegister, 0x6000>::profile);
  f.stream.start_command = true;
  return f;
}

// ---- Family A10: the 6224 x 4168 cooled camera on family A5's boards ----

// Family A5's boards (chip id 0x1291, 72 MHz line clock, 180 MHz time stamps, the first
// board's cooler and per-query version word, the fourth revision's shared map) with the
// 6224 x 4168 sensor.
constexpr ModelFacts A5FirstSized(ModelFacts f, uint32_t width, uint32_t height) {
  f = A5First(f);
  f.width = width;
  f.height = height;
  return f;
}
constexpr ModelFacts A10First(ModelFacts f) { return A5FirstSized(f, 6224, 4168); }
constexpr ModelFacts A10Rev4(ModelFacts f) { return FourthRevision(f, 0x1291, 6224, 4168, 72000000, 180000000); }

// ---- Family A9: the 5280 x 3956 cooled colour camera in five readouts ----

// 36 MHz line clock; time stamps at 100 MHz. First board: chip id 0x1258 at 0xFFFF, the
// version word at 0xFEFF, family A1's first-board cooler without a heater. Fourth
// revision: chip id 0x269A at 0xFF00, the version word at 0xFE00 (and at 0xFEFF for the
// query of the running camera), the shared map with frame memory, 5280 x 3954.
constexpr ModelFacts A9First(ModelFacts f) {
  return FirstBoard(f, 0x1258, 0x0300, 5280, 3956, 36000000, 100000000,
                    &FirstGenerationCooler<0x2700, 0x2600, 0xB000, kNoRegister, 0x6000>::profile);
}
constexpr Responder kA9VersionQuery[] = {{Space::kRegister, 0xFEFF, ResponderKind::kConstant, 0x0421}};
constexpr ModelFacts A9Rev4(ModelFacts f) {
  f = FourthRevision(f, 0x269A, 5280, 3954, 36000000, 100000000);
  f.version_register = 0xFE00;
  f.version = 0x0421;
  f.responders = kA9VersionQuery;
  return f;
}

// ---- Family A11: the 6064 x 4040 cooled colour camera on family A5's first board ----

// The first board's answers with the 6064 x 4040 sensor. Low noise halves the pixel
// clock; the frames keep the 72 MHz pacing (the time stamps stay the camera's).
constexpr ModelFacts A11(ModelFacts f) { return A5FirstSized(f, 6064, 4040); }

// ---- Family A7, third board: the 4640 x 3506 cooled camera ----

// The board's answers (facts_4640_third_board.h), with the first cooler generation:
// switch 0x2700, target 0x2600, fan 0xB000, thermometer 0x6000, no heater.
constexpr ModelFacts A7Rev3(ModelFacts f) {
  f = Board4640Third(f);
  f.sensor = &FirstGenerationCooler<0x2700, 0x2600, 0xB000, kNoRegister, 0x6000>::profile;
  return f;
}
// The first board: the same sensor and window (width in 8-pixel units at index 0, in
// 6-pixel units in the binned modes 1 and 2 of 0x2000), frame length 0x4000/0x5000 lines of 0x8000 ticks at 53.539 MHz, no version word, a
// 4-byte trailer that holds nothing decoded (its first byte the long-exposure footer).
constexpr ModelFacts A7First(ModelFacts f) {
  f = A7Rev3(f);
  f.version_register = kNoRegister;
  f.version = 0;
  f.window_registers.unit = 8;
  f.window_registers.unit_mode = 0x2000;
  f.window_registers.units_by_mode = {8, 6, 6, 8};
  f.pacing = {.line_clock_hz = 53539000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  f.later_trailers = {};
  f.responders = {};
  return f;
}
// The cooled group-B cameras of these boards (TB37, TB40 on the third, TB39 on the
// second revision, as the first board here): the third board's firmware below version
// 0x0300, whose frames end in the 20-byte trailer.
constexpr ModelFacts A7Rev3Before300(ModelFacts f) {
  f = A7Rev3(f);
  f.version = 0x0200;
  return f;
}
// The second colour variant: 4944 x 3260, chip id 0x071A at 0xFFFF and no version
// word; its 8-bit sensor registers through FPGA 0x1002 (register << 8 | data, kept as
// sensor 0x02RR); window 0xA200 (width / 8) / 0xA400 with the 12 rows sent after the
// picture; frame length 0x4000/0x5000 lines of 0x8000 ticks at 54 MHz; a 12-byte
// trailer that holds nothing decoded; the long-exposure footer register 0xE400.
constexpr Responder kA7BFooter[] = {{Space::kRegister, 0xE400, ResponderKind::kConstant, 0}};
constexpr ModelFacts A7ColourB(ModelFacts f) {
  f = A7First(f);
  f.window = SensorWindow::kAddr16Data8;
  f.chip_id = 0x071A;
  f.width = 4944;
  f.height = 3260;
  f.window_registers.rows_after = 12;
  f.pacing.line_clock_hz = 54000000;
  f.trailer = {.length = 12};
  f.responders = kA7BFooter;
  return f;
}

// ---- Family A8: the 5440 x 3648 cooled camera ----

// First board: chip id 0x230B at 0xFFFF, version word at 0xFEFF; 48 MHz line clock;
// below version 0x0300 a 20-byte trailer that holds nothing decoded, from it 68 bytes
// with time stamps at 118.8 MHz; cooler switch 0x2700, target 0x2600, fan 0xB000,
// thermometer 0x6000, no heater. Fourth revision: chip id 0x183A at 0xFF00, version
// word at 0xFE00; 49 MHz line clock; time stamps at 180 MHz.
constexpr TrailerLayout kA8Trailer20{.length = 20};
constexpr VersionTrailer kA8FirstLater[] = {{0x0300, Trailer68(118800000)}};
constexpr ModelFacts A8First(ModelFacts f) {
  f = FirstBoard(f, 0x230B, 0x0300, 5440, 3648, 48000000, 118800000,
                 &FirstGenerationCooler<0x2700, 0x2600, 0xB000, kNoRegister, 0x6000>::profile);
  f.trailer = kA8Trailer20;
  f.later_trailers = kA8FirstLater;
  return f;
}
constexpr ModelFacts A8Rev4(ModelFacts f) {
  f = FourthRevision(f, 0x183A, 5440, 3648, 49000000, 180000000);
  f.version_register = 0xFE00;
  return f;
}

// ---- Family A12: the 9568 x 6380 cooled camera on family A5's boards ----

// Family A5's board maps with the 9568 x 6380 sensor, chip id 0x1291 at 0xFFFF on both
// revisions. First revision: the version word answered at each query at 0xFEFF;
// cooler switch 0x4700, target 0x4800, fan 0xB100, heater 0x2500, thermometer 0x8800.
// Fourth revision: the version word at 0xFE00, the frame length 0x0500/0x0600 lines of
// 0x0700 ticks at 72 MHz.
constexpr ModelFacts A12First(ModelFacts f) {
  f = A5First(f);
  f.width = 9568;
  f.height = 6380;
  return f;
}
constexpr ModelFacts A12Rev4(ModelFacts f) {
  f = FourthRevision(f, 0x1291, 9568, 6380, 72000000, 180000000);
  f.chip_register = 0xFFFF;
  f.version_register = 0xFE00;
  return f;
}

constexpr ModelFacts kRows[] = {
    A1First({.key = "M124D", .pid = 0x124D, .twin_pid = 0x124E}),
    // The monochrome fourth revision tells by 0x6F00 whether a position receiver is
    // fitted (0x9999: none); with one the trailer is 132 bytes, the block at 64.
    A1Rev4({.key = "M14DF", .pid = 0x14DF, .twin_pid = 0x14E0,
            .gps = {.enable_register = 0x6F00, .trailer_length = 132, .block = {64, false, 60},
                    .twin_pid = 0x14E0}}),
    A1First({.key = "M1249", .pid = 0x1249, .twin_pid = 0x124A}),
    A1Rev4({.key = "M1465", .pid = 0x1465, .twin_pid = 0x1466}),
    A5First({.key = "M13AF", .pid = 0x13AF, .twin_pid = 0x13B0}),
    A5Rev4({.key = "M1424", .pid = 0x1424, .twin_pid = 0x1425}),
    A5First({.key = "M12BB", .pid = 0x12BB, .twin_pid = 0x12BC}),
    A5Rev4({.key = "M1426", .pid = 0x1426, .twin_pid = 0x1427}),
    A3Mono({.key = "M1245", .pid = 0x1245, .twin_pid = 0x1246}),
    A3Colour({.key = "M1241", .pid = 0x1241, .twin_pid = 0x1242}),
    A3Rev4({.key = "M1441", .pid = 0x1441, .twin_pid = 0x1442}),
    A2({.key = "M1509", .pid = 0x1509, .twin_pid = 0x150A}),
    A2({.key = "M1485", .pid = 0x1485, .twin_pid = 0x1486}),
    WithExposure(A4({.key = "M1435", .pid = 0x1435, .twin_pid = 0x1436}),
                 FamilyAExposure(0x306C, 7), 980 * 510, kHighConversionGain100),
    A6First({.key = "M12CF", .pid = 0x12CF, .twin_pid = 0x12D0}, 0x0400, 8176, 5616, kA6Heater, kA6MonoLater),
    A6Colour({.key = "M11FD", .pid = 0x11FD, .twin_pid = 0x11FE}),
    A6First({.key = "M121A", .pid = 0x121A, .twin_pid = 0x121B}, 0x0400, 4128, 2808, kA6Heater, kA6Rev2Later),
    A6Rev4({.key = "M143F", .pid = 0x143F, .twin_pid = 0x1440}),
    A6Rev4({.key = "M1433", .pid = 0x1433, .twin_pid = 0x1434}),
    // Family A7
    A7First({.key = "M106D", .pid = 0x106D, .twin_pid = 0x1076}),
    A7First({.key = "M106B", .pid = 0x106B, .twin_pid = 0x1075}),
    A7ColourB({.key = "M11E0", .pid = 0x11E0, .twin_pid = 0x11E1}),
    A7Rev3({.key = "M11F6", .pid = 0x11F6, .twin_pid = 0x11F7}),
    A7Rev3({.key = "M11EA", .pid = 0x11EA, .twin_pid = 0x11EB}),
    A7First({.key = "M11F0", .pid = 0x11F0, .twin_pid = 0x11F1}),
    A7Rev3Before300({.key = "M11F4", .pid = 0x11F4, .twin_pid = 0x11F5}),
    A7Rev3Before300({.key = "M11F2", .pid = 0x11F2, .twin_pid = 0x11F3}),
    A8First({.key = "M11D2", .pid = 0x11D2, .twin_pid = 0x11D3}),
    A8Rev4({.key = "M1445", .pid = 0x1445, .twin_pid = 0x1446}),
    A8First({.key = "M1114", .pid = 0x1114, .twin_pid = 0x1115}),
    A8Rev4({.key = "M1443", .pid = 0x1443, .twin_pid = 0x1444}),
    A12First({.key = "M12E0", .pid = 0x12E0, .twin_pid = 0x12E1}),
    A12Rev4({.key = "M146B", .pid = 0x146B, .twin_pid = 0x146C}),
    A12First({.key = "M12E2", .pid = 0x12E2, .twin_pid = 0x12E3}),
    A12Rev4({.key = "M1469", .pid = 0x1469, .twin_pid = 0x146A}),
    // Family A10
    A10First({.key = "M12BF", .pid = 0x12BF, .twin_pid = 0x12C0}),
    A10Rev4({.key = "M1428", .pid = 0x1428, .twin_pid = 0x1429}),
    A10First({.key = "M12B7", .pid = 0x12B7, .twin_pid = 0x12B8}),
    A10Rev4({.key = "M13DA", .pid = 0x13DA, .twin_pid = 0x13DB}),
    // Family A11
    A11({.key = "M12E4", .pid = 0x12E4, .twin_pid = 0x12E5}),
    // Family A9
    A9First({.key = "M1258", .pid = 0x1258, .twin_pid = 0x1259}),
    A9Rev4({.key = "M1473", .pid = 0x1473, .twin_pid = 0x1474}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledA, kRows)

}  // namespace camsim
