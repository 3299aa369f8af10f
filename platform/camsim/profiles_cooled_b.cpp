// Simulated cameras of the cooled group-B drivers, one facts row per model key
// ("SIM-<key>" on USB 3 and its twin "SIM-<key>-USB2"), written from what the cameras
// show on the wire: the chip id and the FPGA version word, the stream enable 0xEE00,
// the window and depth registers 0x0800 / 0x0900 / 0x0200, the I/O block's trigger
// engine, the 68-byte trailer and the board's cooler on the thermal model. The sensor
// sits behind the camera's window (register 0x1000 + page, value address << 8 | data).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// ---- The first board with the I/O block ----

// Chip id at 0xFF00 and the version word at 0xFE00 (the firmware byte of request 0x10
// read before it); window 0x0800 (width / 4) / 0x0900, two-byte samples while 0x0200 is
// set; the I/O block's trigger engine (0xEC00 trigger mode, 0xEC0A pulse, 0xEC03 frames
// per trigger); 68-byte trailer with time stamps at 100 MHz; the cooler on 0x4200
// (switch), 0x4300 (target), 0x4900 / 0x4A00 (fan on and off), thermometer 0x4000 and
// drive reading 0x4600, no heater.
constexpr ModelFacts FirstBoardIo(ModelFacts f, uint16_t chip, uint16_t version, uint32_t width, uint32_t height) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFF00;
  f.chip_id = chip;
  f.version_register = 0xFE00;
  f.version = version;
  f.width = width;
  f.height = height;
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  f.sensor = &SecondGenerationCooler<true, false>::profile;
  return f;
}

// ---- The later board with the I/O block ----

// As the first board, and the camera paces the frames: frame length 0x0500 / 0x0600 in
// lines of 0x0700 ticks of its 50 MHz clock; 0x0100 gates the frame output (0 holds,
// 0xFFFF runs); the cooler with a heater switched at 0x4D00.
constexpr ModelFacts LaterBoardIo(ModelFacts f, uint16_t chip, uint16_t version, uint32_t width, uint32_t height) {
  f = FirstBoardIo(f, chip, version, width, height);
  f.stream = {.gate = 0x0100};
  f.pacing = {.line_clock_hz = 50000000};
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

// ---- The later board without the I/O block ----

// Chip id at 0xFFFF and the version word at 0xFEFF; window 0xA200 (width / 4) / 0xA400,
// the frame count 0x0A00 as the stream gate (0 holds, a count or 0xFFFF releases), frame
// length 0x4000 / 0x5000 in lines of 0x8000 ticks of its 20 MHz clock; time stamps at
// 49.553 MHz; the cooler switch 0x2700, target 0x2600, fan 0xB000 (0xE000 stops it),
// thermometer 0x6000, no heater.
constexpr ModelFacts LaterBoard(ModelFacts f, uint16_t chip, uint16_t version, uint32_t width, uint32_t height) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = chip;
  f.version_register = 0xFEFF;
  f.version = version;
  f.width = width;
  f.height = height;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 20000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = Trailer68(49553000);
  f.sensor = &FirstGenerationCooler<0x2700, 0x2600, 0xB000, kNoRegister, 0x6000>::profile;
  return f;
}

// ---- The 1600 x 1100 sensor, chip id 0x432A ----

constexpr ModelFacts Sensor1600First(ModelFacts f) { return FirstBoardIo(f, 0x432A, 0x0103, 1600, 1100); }
constexpr ModelFacts Sensor1600Later(ModelFacts f) { return LaterBoardIo(f, 0x432A, 0x0103, 1600, 1100); }
constexpr ModelFacts Sensor1600LaterNoIo(ModelFacts f) { return LaterBoard(f, 0x432A, 0x0102, 1600, 1100); }

// ---- The 3200 x 2200 sensor, chip id 0x428A ----

// The later board of this sensor paces nothing itself (the sensor's HMAX and VMAX do)
// and carries the heater; from version word 0x040B on it loops the trigger (TB13's
// row), below it re-arms the sensor (TB32's).
constexpr ModelFacts Sensor3200First(ModelFacts f) { return FirstBoardIo(f, 0x428A, 0x0103, 3200, 2200); }
constexpr ModelFacts Sensor3200Later(ModelFacts f, uint16_t version) {
  f = FirstBoardIo(f, 0x428A, version, 3200, 2200);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

// ---- The 4128 x 2808 sensor, chip id 0x294A ----

// The sensor's own registers on bulk target 0x0120 (request 0x26 for single writes);
// on the later board with the I/O block the line length 0x0700 counts ticks of the
// 48 MHz I/O clock.
constexpr ModelFacts Sensor4128LaterIo(ModelFacts f) {
  f = LaterBoardIo(f, 0x294A, 0x0103, 4128, 2808);
  f.window = SensorWindow::kNone;
  f.pacing = {.line_clock_hz = 48000000};
  return f;
}

// On the later board without the I/O block the 3200 x 2200 cameras stamp their frames
// at 100.41 MHz.
constexpr ModelFacts Sensor3200LaterNoIo(ModelFacts f) {
  f = LaterBoard(f, 0x428A, 0x0102, 3200, 2200);
  f.trailer = Trailer68(100410000);
  return f;
}

// On the later board without the I/O block the sensor keeps the frame timing; the
// window 0xA200 counts 8-pixel units, the start command starts the frames and a legacy
// step 0 stops them; no frame counter. The all-pixel camera ends each frame with a
// 12-byte footer (tick count at 100 MHz, then the frame counter), the colour ones with
// nothing.
constexpr TrailerLayout kFooter4128{.length = 12, .sequence = {8, false, 4}, .timestamp = {0, false, 8},
                                    .tick_hz = 100000000};
constexpr ModelFacts Sensor4128LaterNoIo(ModelFacts f, uint32_t width, uint32_t height, TrailerLayout trailer) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x294A;
  f.version_register = 0xFEFF;
  f.version = 0x0300;
  f.width = width;
  f.height = height;
  f.window_registers = kWindowA200;
  f.window_registers.unit = 8;
  f.stream.start_command = true;
  f.trailer = trailer;
  f.sensor = &FirstGenerationCooler<0x2700, 0x2600, 0xB000, kNoRegister, 0x6000>::profile;
  return f;
}

// ---- The 5440 x 3648 sensor, chip id 0x183A ----

// Time stamps at 100.04 MHz; the later board carries the heater.
constexpr ModelFacts Sensor5440First(ModelFacts f) {
  f = FirstBoardIo(f, 0x183A, 0x0103, 5440, 3648);
  f.trailer = Trailer68(100040000);
  return f;
}
constexpr ModelFacts Sensor5440Later(ModelFacts f) {
  f = Sensor5440First(f);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

// The third revision: the later board's map (frame length 0x4000 / 0x5000 in lines of
// 0x8000 ticks at 20 MHz, 0x0A00 counting frames) from version word 0x0303 on, 68-byte
// trailer at 100 MHz; the cooler switch 0x4700, target 0x4800, fan 0xB000 and the
// thermometer 0x6100.
constexpr ModelFacts Sensor4128Rev3(ModelFacts f) {
  f = LaterBoard(f, 0x294A, 0x0303, 4128, 2808);
  f.window = SensorWindow::kNone;
  f.trailer = Trailer68(100000000);
  f.sensor = &FirstGenerationCooler<0x4700, 0x4800, 0xB000, kNoRegister, 0x6100>::profile;
  return f;
}

// ---- The 6224 x 4168 sensor, chip id 0x1291 ----

// On the later board with the I/O block the line period 0x0700 counts 72 MHz clocks;
// time stamps at 180 MHz. The version word 0x0406 is the first that times a single
// triggered frame itself.
constexpr ModelFacts Sensor6224LaterIo(ModelFacts f) {
  f = LaterBoardIo(f, 0x1291, 0x0406, 6224, 4168);
  f.pacing = {.line_clock_hz = 72000000};
  f.trailer = Trailer68(180000000);
  return f;
}

// On the later board without the I/O block the 5440 x 3648 cameras (chip id 0x230B)
// count 48 ticks a microsecond, need no stream enable (the frame count releases the
// frames) and send no trailer.
constexpr ModelFacts Sensor5440LaterNoIo(ModelFacts f) {
  f = LaterBoard(f, 0x230B, 0x0102, 5440, 3648);
  f.stream = {.enable = kNoRegister, .gate = 0x0A00};
  f.pacing.line_clock_hz = 48000000;
  f.trailer = {};
  return f;
}

// On the later board without the I/O block: frame length 0x4000 / 0x5000 in lines of
// 0x8000 clocks at 72 MHz, the frame count 0x0A00 as the stream gate; the cooler switch
// 0x4700, target 0x4800, fan 0xB100, heater 0x2500, thermometer 0x8800. The colour
// camera's time stamps count at 130 MHz, the monochrome one's at 180 MHz.
constexpr ModelFacts Sensor6224LaterNoIo(ModelFacts f, uint64_t tick_hz) {
  f = LaterBoard(f, 0x1291, 0x0100, 6224, 4168);
  f.pacing.line_clock_hz = 72000000;
  f.trailer = Trailer68(tick_hz);
  f.sensor = &FirstGenerationCooler<0x4700, 0x4800, 0xB100, 0x2500, 0x8800>::profile;
  return f;
}

// ---- The 5280 x 3956 sensor ----

// On the later board without the I/O block (chip id 0x1258): lines of 0x8000 clocks at
// 36 MHz; time stamps at 100 MHz.
constexpr ModelFacts Sensor5280LaterNoIo(ModelFacts f) {
  f = LaterBoard(f, 0x1258, 0x0100, 5280, 3956);
  f.pacing.line_clock_hz = 36000000;
  f.trailer = Trailer68(100000000);
  return f;
}
// On the later board with the I/O block (chip id 0x269A): the board's 50 MHz lines,
// the full frame two rows shorter.
constexpr ModelFacts Sensor5280LaterIo(ModelFacts f) { return LaterBoardIo(f, 0x269A, 0x0103, 5280, 3954); }

// ---- The 2992 x 3000 sensor, chip id 0x1291 ----

// On the later board with the I/O block the line period 0x0700 counts 72 MHz clocks;
// the version word 0x0501 stamps the frames at 150 MHz (up to 0x0420 at 180 MHz) and
// mirrors the monochrome camera's window.
constexpr ModelFacts Sensor2992LaterIo(ModelFacts f) {
  f = LaterBoardIo(f, 0x1291, 0x0501, 2992, 3000);
  f.pacing = {.line_clock_hz = 72000000};
  f.trailer = Trailer68(150000000);
  return f;
}

// On the later board without the I/O block as the 6224 x 4168 cameras there, the frames
// stamped at 140 MHz.
constexpr ModelFacts Sensor2992LaterNoIo(ModelFacts f) {
  f = Sensor6224LaterNoIo(f, 140000000);
  f.width = 2992;
  f.height = 3000;
  return f;
}

// ---- The 4640 x 3506 sensor, chip id 0x1200 ----

// The first board revision: the sensor's 16-bit registers behind the window as pairs
// (0x1000 + address low byte, then 0x1100 | high byte), no stream enable (the frame
// count releases the frames), the window 0xA200 in 8-pixel units at full readout (in
// 6-pixel units in the binned modes 1 and 2 of 0x2000), frame
// length 0x4000 / 0x4100 in lines of 0x4A00 clocks of 58.8929 MHz, four bytes after
// each frame.
constexpr ModelFacts Sensor4640First(ModelFacts f) {
  f = LaterBoard(f, 0x1200, 0x0100, 4632, 3506);
  f.window = SensorWindow::kPair;
  f.stream = {.enable = kNoRegister, .gate = 0x0A00};
  f.window_registers.unit = 8;
  f.window_registers.unit_mode = 0x2000;
  f.window_registers.units_by_mode = {8, 6, 6, 8};
  f.pacing = {.line_clock_hz = 58892900, .frame_length_high = 0x4000, .frame_length_low = 0x4100,
              .line_period = 0x4A00};
  f.trailer = {.length = 4};
  return f;
}

// ---- The 8256 x 5616 sensor, chip id 0x492A ----

// The sensor's own registers on bulk target 0x0120 (request 0x26 for single writes);
// the first board's full frame is 8176 wide.
constexpr ModelFacts Sensor8256First(ModelFacts f) {
  f = FirstBoardIo(f, 0x492A, 0x0103, 8176, 5616);
  f.window = SensorWindow::kNone;
  return f;
}
// On the later board without the I/O block (second firmware generation): lines of
// 0x8000 clocks at 48 MHz, time stamps at 100 MHz, the heater on 0x4700 / 0x4500.
constexpr ModelFacts Sensor8256LaterNoIo(ModelFacts f) {
  f = LaterBoard(f, 0x492A, 0x0400, 8256, 5616);
  f.window = SensorWindow::kNone;
  f.pacing.line_clock_hz = 48000000;
  f.trailer = Trailer68(100000000);
  f.sensor = &FirstGenerationCooler<0x2700, 0x2600, 0xB000, 0x4500, 0x6000>::profile;
  return f;
}
constexpr ModelFacts Sensor8256Later(ModelFacts f) {
  f = LaterBoardIo(f, 0x492A, 0x0103, 8256, 5616);
  f.window = SensorWindow::kNone;
  return f;
}

// ---- The 3840 x 2160 sensor, chip id 0x585A ----

// On the later board with the I/O block: the sensor's 16-bit registers by their own
// request (no window), frame length 0x0500 / 0x0600 in lines of 0x0700 ticks of 24 MHz.
constexpr ModelFacts Sensor3840LaterIo(ModelFacts f) {
  f = LaterBoardIo(f, 0x585A, 0x0400, 3840, 2160);
  f.window = SensorWindow::kNone;
  f.pacing = {.line_clock_hz = 24000000};
  return f;
}

// On the later board without the I/O block (chip id 0x485A): the sensor's 16-bit
// registers by their own request (no window), frame length 0x4000 / 0x5000 in lines of
// 0x8000 clocks of 34.783 MHz, time stamps at 100 MHz; the cooler switch 0x4700, target
// 0x4800, fan 0xB000, thermometer 0x6100, no heater.
constexpr ModelFacts Sensor3840LaterNoIo(ModelFacts f) {
  f = LaterBoard(f, 0x485A, 0x0002, 3840, 2160);
  f.window = SensorWindow::kNone;
  f.pacing.line_clock_hz = 34783000;
  f.trailer = Trailer68(100000000);
  f.sensor = &FirstGenerationCooler<0x4700, 0x4800, 0xB000, kNoRegister, 0x6100>::profile;
  return f;
}

// The 720 x 540 sensor (chip id 0x287A) on the first board without the I/O lines: the
// later board's identity, window and frame count; frame length 0xAE00 / 0xAC00 in lines
// of 0xAA00 clocks of 50 MHz, time stamps at 74.25 MHz; the cooler switch 0x4000, target
// 0x4600, fan 0xD200, thermometer 0x8800, no heater.
constexpr ModelFacts Sensor720FirstNoIo(ModelFacts f) {
  f = LaterBoard(f, 0x287A, 0x0100, 720, 540);
  f.pacing = {.line_clock_hz = 50000000, .frame_length_high = 0xAE00, .frame_length_low = 0xAC00,
              .line_period = 0xAA00};
  f.trailer = Trailer68(74250000);
  f.sensor = &FirstGenerationCooler<0x4000, 0x4600, 0xD200, kNoRegister, 0x8800>::profile;
  return f;
}

// The 1920 x 1200 sensor (chip id 0x2110) on the later board with the I/O block: its own
// registers on bulk target 0x0160 (request 0x26 for single writes); the camera's frame
// time 0x0500 / 0x0600 counts I/O ticks, not lines, so the frames keep the simulator's
// own pace.
constexpr ModelFacts Sensor1920LaterIo(ModelFacts f) {
  f = LaterBoardIo(f, 0x2110, 0x0103, 1920, 1200);
  f.window = SensorWindow::kNone;
  f.pacing = {};
  return f;
}

// The 720 x 540 (chip id 0x287A) and 800 x 620 (0x426A) sensors on the first board with
// the I/O block: the chip id at 0xFFFF and the version word at 0xFEFF; window 0xA200
// (width / 4) / 0xA400; the I/O block's trigger engine, the 68-byte trailer at 100 MHz;
// the cooler switch 0x4200, target 0x4600, fan 0xD200 (0xE000 stops it), thermometer
// 0x8800, no heater.
constexpr ModelFacts SensorSmallFirstIo(ModelFacts f, uint16_t chip, uint32_t width, uint32_t height) {
  f = FirstBoardIo(f, chip, 0x0103, width, height);
  f.chip_register = 0xFFFF;
  f.version_register = 0xFEFF;
  f.window_registers = kWindowA200;
  f.sensor = &FirstGenerationCooler<0x4200, 0x4600, 0xD200, kNoRegister, 0x8800>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor1600First({.key = "M147B", .pid = 0x147B, .twin_pid = 0x147C}),
    Sensor1600First({.key = "M147D", .pid = 0x147D, .twin_pid = 0x147E}),
    Sensor1600Later({.key = "M14F1", .pid = 0x14F1, .twin_pid = 0x14F2}),
    Sensor1600Later({.key = "M14F3", .pid = 0x14F3, .twin_pid = 0x14F4}),
    // The monochrome camera also sells under a second name with its own ids.
    Sensor1600LaterNoIo({.key = "M124F", .pid = 0x124F, .twin_pid = 0x1250}),
    Sensor1600LaterNoIo({.key = "M124F", .pid = 0x129F, .twin_pid = 0x12A0}),
    Sensor1600LaterNoIo({.key = "M124B", .pid = 0x124B, .twin_pid = 0x124C}),
    Sensor3200First({.key = "M13EC", .pid = 0x13EC, .twin_pid = 0x13ED}),
    Sensor3200First({.key = "M13EE", .pid = 0x13EE, .twin_pid = 0x13EF}),
    Sensor3200Later({.key = "M13E4", .pid = 0x13E4, .twin_pid = 0x13E5}, 0x040B),
    Sensor3200Later({.key = "M13E6", .pid = 0x13E6, .twin_pid = 0x13E7}, 0x0400),
    Sensor4128LaterIo({.key = "M1439", .pid = 0x1439, .twin_pid = 0x143A}),
    Sensor4128LaterIo({.key = "M143B", .pid = 0x143B, .twin_pid = 0x143C}),
    Sensor3200LaterNoIo({.key = "M1247", .pid = 0x1247, .twin_pid = 0x1248}),
    Sensor3200LaterNoIo({.key = "M1243", .pid = 0x1243, .twin_pid = 0x1244}),
    Sensor4128LaterNoIo({.key = "M12D1", .pid = 0x12D1, .twin_pid = 0x12D2}, 8184, 5616, kFooter4128),
    Sensor4128LaterNoIo({.key = "M11FF", .pid = 0x11FF, .twin_pid = 0x1200}, 4096, 2778, {}),
    Sensor4128LaterNoIo({.key = "M121C", .pid = 0x121C, .twin_pid = 0x121D}, 4128, 2808, {}),
    Sensor5440First({.key = "M13F0", .pid = 0x13F0, .twin_pid = 0x13F1}),
    Sensor5440First({.key = "M13F2", .pid = 0x13F2, .twin_pid = 0x13F3}),
    Sensor5440Later({.key = "M1422", .pid = 0x1422, .twin_pid = 0x1423}),
    Sensor5440Later({.key = "M1420", .pid = 0x1420, .twin_pid = 0x1421}),
    Sensor4128Rev3({.key = "M1318", .pid = 0x1318, .twin_pid = 0x1319}),
    Sensor6224LaterIo({.key = "M13DE", .pid = 0x13DE, .twin_pid = 0x13DF}),
    Sensor6224LaterIo({.key = "M13DC", .pid = 0x13DC, .twin_pid = 0x13DD}),
    Sensor5440LaterNoIo({.key = "M11EE", .pid = 0x11EE, .twin_pid = 0x11EF}),
    Sensor5440LaterNoIo({.key = "M1116", .pid = 0x1116, .twin_pid = 0x1117}),
    Sensor6224LaterNoIo({.key = "M12C1", .pid = 0x12C1, .twin_pid = 0x12C2}, 180000000),
    Sensor6224LaterNoIo({.key = "M12B9", .pid = 0x12B9, .twin_pid = 0x12BA}, 130000000),
    Sensor5280LaterNoIo({.key = "M125A", .pid = 0x125A, .twin_pid = 0x125B}),
    Sensor2992LaterIo({.key = "M141E", .pid = 0x141E, .twin_pid = 0x141F}),
    Sensor2992LaterIo({.key = "M141C", .pid = 0x141C, .twin_pid = 0x141D}),
    Sensor5280LaterIo({.key = "M146D", .pid = 0x146D, .twin_pid = 0x146E}),
    Sensor2992LaterNoIo({.key = "M12BD", .pid = 0x12BD, .twin_pid = 0x12BE}),
    Sensor4640First({.key = "M1064", .pid = 0x1064, .twin_pid = 0x1068}),
    Sensor4640First({.key = "M1063", .pid = 0x1063, .twin_pid = 0x1067}),
    Sensor8256First({.key = "M13FC", .pid = 0x13FC, .twin_pid = 0x13FD}),
    Sensor8256Later({.key = "M143D", .pid = 0x143D, .twin_pid = 0x143E}),
    Sensor8256LaterNoIo({.key = "M12AB", .pid = 0x12AB, .twin_pid = 0x12AC}),
    WithExposure(Sensor3840LaterIo({.key = "M1449", .pid = 0x1449, .twin_pid = 0x144A}),
                 FamilyAExposure(0x306C, 7), 1000 * 240, kHighConversionGain100),
    Sensor3840LaterNoIo({.key = "M12F6", .pid = 0x12F6, .twin_pid = 0x12F7}),
    Sensor720FirstNoIo({.key = "M1365", .pid = 0x1365, .twin_pid = 0x1366}),
    Sensor1920LaterIo({.key = "M1505", .pid = 0x1505, .twin_pid = 0x1506}),
    Sensor1920LaterIo({.key = "M1503", .pid = 0x1503, .twin_pid = 0x1504}),
    SensorSmallFirstIo({.key = "M139D", .pid = 0x139D, .twin_pid = 0x139E}, 0x287A, 720, 540),
    SensorSmallFirstIo({.key = "M139F", .pid = 0x139F, .twin_pid = 0x13A0}, 0x426A, 800, 620),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledB, kRows)

}  // namespace camsim
