// Simulated cameras of the group-3 drivers, one facts row per model key ("SIM-<key>"
// and its USB 2 twin "SIM-<key>-USB2"): as the group-2 rows (stream enable 0xEE00,
// frame gate 0x0100, window from 0x0800 and 0x0900, the I/O block's trigger registers,
// the 68-byte trailer), with the cooled rows' second-generation cooler on the thermal
// model.
#include "camsim/model_facts.h"

#include <array>

namespace camsim {
namespace {

constexpr const SensorProfile* kCooler = &SecondGenerationCooler<true, false>::profile;
constexpr const SensorProfile* kCoolerWithHeater = &SecondGenerationCooler<true, true>::profile;

constexpr WindowFacts kWindowPixelsByResolution{.unit = 1, .depth = kNoRegister, .binning = 0x0400};
constexpr WindowFacts kWindowBinnedPixels{.unit = 1, .half_height = 0x0D00};

// An ADC link that locks at the first read and aligns at the second.
constexpr uint16_t kLinkStates[] = {1, 3};
constexpr Responder kAdcLinkTraining[] = {{Space::kRegister, 0x1F01, ResponderKind::kSequence, 0, kLinkStates}};

constexpr TapReadout kQuadrantTaps{.quadrants = true, .taps = 4, .run = 25, .groups = 8, .passes = 2, .word = 5};

constexpr WindowFacts kWindowFoursNoDepth{.depth = kNoRegister};
constexpr WindowFacts kWindowRowsOnly{.width = kNoRegister, .depth_bits = 10};
constexpr Responder kSensorThermometer[] = {{Space::kRegister, 0x1590, ResponderKind::kConstant, 0xF5},
                                            {Space::kRegister, 0x1591, ResponderKind::kConstant, 0x0E}};

// An EEPROM whose calibration mark (0x4B, 0x4B, 0x4A at 0x48) precedes 16 bytes.
constexpr auto kCalibratedEeprom = [] {
  std::array<uint8_t, 0x5B> e{};
  e[0x48] = 0x4B, e[0x49] = 0x4B, e[0x4A] = 0x4A;
  for (uint8_t i = 0; i < 16; ++i) e[0x4B + i] = uint8_t(0xA0 + i);
  return e;
}();

// A receiver variant: 0x6F00 answers 1 (0x9999 without), a 132-byte footer with the
// block at 64.
constexpr GpsFacts Receiver(uint16_t pid, uint16_t twin) {
  return {.enable_register = 0x6F00, .trailer_length = 132, .block = {64, false, 60}, .pid = pid, .twin_pid = twin};
}

// The short-wave infrared boards with multi-region registers: the sensor identity at
// 0x1815 (low) and 0x1816 (high), the sensor thermometer at 0x1A90/0x1A91 (25.5 degC).
constexpr Responder kSensorId3E1[] = {{Space::kRegister, 0x1815, ResponderKind::kConstant, 0xE1},
                                      {Space::kRegister, 0x1816, ResponderKind::kConstant, 0x03},
                                      {Space::kRegister, 0x1A90, ResponderKind::kConstant, 0xCC},
                                      {Space::kRegister, 0x1A91, ResponderKind::kConstant, 0x00}};
constexpr Responder kSensorId7E0[] = {{Space::kRegister, 0x1815, ResponderKind::kConstant, 0xE0},
                                      {Space::kRegister, 0x1816, ResponderKind::kConstant, 0x07},
                                      {Space::kRegister, 0x1A90, ResponderKind::kConstant, 0xCC},
                                      {Space::kRegister, 0x1A91, ResponderKind::kConstant, 0x00}};
// The nine-sensor mosaic: each sensor's part number at 0x1415/0x1416 (0x3E0) behind the
// sensor select 0x1F01; the ready register 0x1A00 answers 1 from its fifth request
// (the host reads each register twice).
constexpr uint16_t kReadyAfterTwo[] = {0, 0, 0, 0, 1};
constexpr Responder kMosaicAnswers[] = {{Space::kRegister, 0x1415, ResponderKind::kConstant, 0xE0},
                                        {Space::kRegister, 0x1416, ResponderKind::kConstant, 0x03},
                                        {Space::kRegister, 0x1A00, ResponderKind::kSequence, 0, kReadyAfterTwo}};
constexpr Responder kSensorId3E0[] = {{Space::kRegister, 0x1815, ResponderKind::kConstant, 0xE0},
                                      {Space::kRegister, 0x1816, ResponderKind::kConstant, 0x03},
                                      {Space::kRegister, 0x1A90, ResponderKind::kConstant, 0xCC},
                                      {Space::kRegister, 0x1A91, ResponderKind::kConstant, 0x00}};

// The sensor identity (0x3E1 / 0x3E0) and thermometer of the overclocked short-wave
// infrared three.
constexpr Responder kOverclockedId3E1[] = {{Space::kRegister, 0x1315, ResponderKind::kConstant, 0xE1},
                                           {Space::kRegister, 0x1316, ResponderKind::kConstant, 0x03},
                                           {Space::kRegister, 0x1490, ResponderKind::kConstant, 0xCC},
                                           {Space::kRegister, 0x1491, ResponderKind::kConstant, 0x00}};
constexpr Responder kOverclockedId3E0[] = {{Space::kRegister, 0x1315, ResponderKind::kConstant, 0xE0},
                                           {Space::kRegister, 0x1316, ResponderKind::kConstant, 0x03},
                                           {Space::kRegister, 0x1490, ResponderKind::kConstant, 0xCC},
                                           {Space::kRegister, 0x1491, ResponderKind::kConstant, 0x00}};

// The camera on the older USB bridge: its 8-bit sensor registers answer in the first
// byte of a three-byte read, which the frame source's word keeps in its high byte.
constexpr Responder kBridgeSensorIdLow[] = {{Space::kSensor, 0x3108, ResponderKind::kConstant, 0x1700}};

constexpr ModelFacts kRows[] = {
    WithExposure({.key = "M15B8", .pid = 0x15B8, .twin_pid = 0x15B9, .chip_id = 0x585A, .version = 0x0400,
     .firmware = 50, .width = 3840, .height = 2160, .stream = {.gate = 0x0100}, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000), .sensor = kCooler},
                 FamilyAExposure(0x306C, 7), 1000 * 240, kHighConversionGain100),
    // Chip id at 0xFFFF; sensor registers bridged through FPGA 0x1000-0x1008; frames
    // paced by 0x0500/0x0600 lines of 0x0700 ticks at 72 MHz; the cooler with its drive
    // reading and heater; LED and tail light at 0x2000. No trigger input of an I/O
    // block: the gate 0x0100 carries the frame count.
    {.key = "M15D1", .pid = 0x15D1, .twin_pid = 0x15D2, .chip_register = 0xFFFF, .chip_id = 0x1291,
     .version = 0x0100, .width = 6064, .height = 4040, .stream = {.gate = 0x0100},
     .pacing = {.line_clock_hz = 72000000}, .trailer = Trailer68(180000000), .sensor = kCoolerWithHeater},
    // The 4096 x 4096 pair: the camera times the exposure and streams from the start
    // command at its full window (the 2 x 2 readout while the resolution register
    // 0x0400 is 1), or once a window is applied (0x1F03 = 1); width in pixels at 0x0800;
    // the I/O block's trigger; the receiver variants (own ids, with a USB 2 twin)
    // answer 0x6F00 and send 132 bytes.
    // 0x0200 holds the sample bits (8, 12, 16), which the frame source cannot tell
    // apart: frames are 8-bit.
    {.key = "M14FD", .pid = 0x14FD, .twin_pid = 0x14FE, .chip_id = 0x4040, .version = 0x0100, .width = 4096,
     .height = 4096, .stream = {.enable = 0x1F03, .start_command = true}, .window_registers = kWindowPixelsByResolution,
     .trigger = kIoBlockTrigger, .trailer = Trailer68(100000000), .gps = Receiver(0x159A, 0x159B), .sensor = kCoolerWithHeater},
    {.key = "M159E", .pid = 0x159E, .twin_pid = 0x159F, .chip_id = 0x4040, .version = 0x0100, .width = 4096,
     .height = 4096, .stream = {.enable = 0x1F03, .start_command = true}, .window_registers = kWindowPixelsByResolution,
     .trigger = kIoBlockTrigger, .trailer = Trailer68(100000000), .gps = Receiver(0x15A0, 0x15A1), .sensor = kCoolerWithHeater},
    // Sensor registers bridged through 0x1000 + page; frames paced by 0x0500/0x0600
    // lines of 0x0700 ticks at 72 MHz; the version word at 0xFEFF, read on demand;
    // the long-exposure, sequencer and exposure-timer registers taken as written.
    {.key = "M1529", .pid = 0x1529, .twin_pid = 0x152A, .chip_id = 0x1291, .version_register = 0xFEFF,
     .version = 0x0105, .width = 6224, .height = 4168, .stream = {.gate = 0x0100}, .trigger = kIoBlockTrigger,
     .pacing = {.line_clock_hz = 72000000}, .trailer = Trailer68(180000000), .sensor = kCooler},
    // As M1529 with the chip id at 0xFFFF and the version word at 0xFE00.
    {.key = "M152D", .pid = 0x152D, .twin_pid = 0x152E, .chip_register = 0xFFFF, .chip_id = 0x1291,
     .version = 0x0103, .width = 9568, .height = 6380, .stream = {.gate = 0x0100}, .trigger = kIoBlockTrigger,
     .pacing = {.line_clock_hz = 72000000}, .trailer = Trailer68(180000000), .sensor = kCoolerWithHeater},
    // The short-wave infrared boards with multi-region registers (2048 x 1536 and
    // 2560 x 2048): board byte by request 0x10, the version word at 0xFEFF (0xFE00 on
    // M1533); the crop window at 0xA200 (units of 4 pixels) and 0xA400, two-byte
    // samples while 0x0200 is set; the stream starts with 0xEE00 = 1; the I/O block's
    // trigger; the footer counter at 100 MHz or at the 74.25 MHz sensor clock.
    {.key = "M155E", .pid = 0x155E, .twin_pid = 0x155F, .chip_register = 0xFFFF, .chip_id = 0x992A,
     .version_register = 0xFEFF, .version = 0x0101, .firmware = 0x10, .width = 2048, .height = 1536,
     .window_registers = kWindowA200, .trigger = kIoBlockTrigger, .trailer = Trailer68(100000000),
     .responders = kSensorId3E1},
    {.key = "M1531", .pid = 0x1531, .twin_pid = 0x1532, .chip_register = 0xFFFF, .chip_id = 0x992A,
     .version_register = 0xFEFF, .version = 0x0101, .firmware = 0x10, .width = 2560, .height = 2048,
     .window_registers = kWindowA200, .trigger = kIoBlockTrigger, .trailer = Trailer68(74250000),
     .responders = kSensorId7E0},
    {.key = "M1533", .pid = 0x1533, .twin_pid = 0x1534, .chip_id = 0x992B, .version = 0x0101, .firmware = 0x10,
     .width = 2560, .height = 2048, .window_registers = kWindowA200, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(74250000), .responders = kSensorId3E0},
    // 1920 x 1080 on the older USB bridge, USB 2 only: bridge registers by request 0x51,
    // the sensor's id 0xCB17 at its registers 0x3107/0x3108 (read at the sensor start),
    // the sensor streaming once 0x0100 = 1 (the CMOS register request); no window
    // registers, no trailer, no trigger input, a last packet that may come short.
    {.key = "M1564", .pid = 0x1564, .usb3 = false, .base = SensorBase::kC2630, .sensor_space = Space::kSensor,
     .chip_source = ChipIdSource::kSensor, .chip_register = 0x3107, .chip_id = 0xCB00,
     .version_register = kNoRegister, .width = 1920, .height = 1080, .stream = {.enable = 0x0100},
     .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister},
     .responders = kBridgeSensorIdLow},
    // The nine-sensor mosaic, 7680 x 6144: the camera sends the nine 2560 x 2048 sensor
    // images one after another, each line by line (the frame source sends the frame's
    // bytes in its own order; a test streams a 2560-wide image to see the sensors). No
    // window registers: the window is the whole mosaic. 0x0200 holds the
    // sample bits (8 or 12), which the frame source cannot tell apart: frames are
    // 8-bit. A receiver variant answers 0x6F00 and sends 132 bytes (the same ids).
    {.key = "M15BE", .pid = 0x15BE, .twin_pid = 0x15BF, .chip_register = 0xFFFF, .chip_id = 0x992A,
     .version_register = 0xFEFF, .version = 0x0101, .firmware = 0x10, .width = 7680, .height = 6144,
     .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister},
     .trigger = kIoBlockTrigger, .trailer = Trailer68(100000000), .gps = Receiver(0, 0),
     .responders = kMosaicAnswers, .sensor = kCoolerWithHeater},
    // The 2048 x 2048 camera with a trained ADC link: 0x1F01 reports the link locked (1),
    // then aligned (3), after a training start 0x1F02 = 1. Width in pixels at 0x0800;
    // the 2 x 2 readout (0x0D00 = 1) is given twice the lines it sends. Calibration
    // bytes in the EEPROM after their mark at 0x48.
    {.key = "M1527", .pid = 0x1527, .twin_pid = 0x1528, .chip_id = 0x1200, .version = 0x0100, .width = 2048,
     .height = 2048, .window_registers = kWindowBinnedPixels, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000), .responders = kAdcLinkTraining, .sensor = kCoolerWithHeater,
     .eeprom = kCalibratedEeprom},
    // The 8900 x 9120 camera: chip id at 0xFFFF, request 0x10 and the version word at
    // 0xFEFF; sensor registers bridged through 0x1000 + page; width in fours at 0x0800.
    // 0x0200 holds the sample bits (8, 16), which the frame source cannot tell apart:
    // frames are 8-bit. The sensor's thermometer reads 0x1590/0x1591 = 0xF5/0x0E
    // (-33.375 degrees). The receiver variant answers 0x6F00 under the same ids.
    {.key = "M15CA", .pid = 0x15CA, .twin_pid = 0x15CB, .chip_register = 0xFFFF, .chip_id = 0x1081,
     .version_register = 0xFEFF, .version = 0x0100, .firmware = 50, .width = 8900, .height = 9120,
     .window_registers = kWindowFoursNoDepth, .trigger = kIoBlockTrigger, .trailer = Trailer68(100000000),
     .gps = Receiver(0, 0), .responders = kSensorThermometer, .sensor = kCoolerWithHeater},
    // The 27200 x 20480 quadrant-readout camera: the window crops rows only (0x0900 the
    // height), every line is sent whole; 0x0200 = 1 two-byte samples of 10 bits. Its four
    // quadrant streams of half-lines, each 8-bit half-line from four taps in 25-pixel runs
    // over two passes of its eight groups, in reversed 5-byte words.
    {.key = "M15B6", .pid = 0x15B6, .twin_pid = 0x15B7, .chip_id = 0xB01A, .version = 0x0100, .firmware = 50,
     .width = 27200, .height = 20480, .window_registers = kWindowRowsOnly, .trigger = kIoBlockTrigger,
     .taps = kQuadrantTaps, .trailer = Trailer68(100000000), .sensor = kCoolerWithHeater},
    // The small short-wave infrared five: chip id 0x331B at 0xFF00, the version word at
    // 0xFE00; the window in pixels at 0x0800/0x0900, two-byte samples while 0x0200 is
    // set, of 14 significant bits (the library scales them so). Packed 12-bit is told by
    // two registers (0x0200 = 1 with 0x1F02 = 1), which the frame source cannot combine:
    // it streams two-byte samples there. The I/O block's trigger; the cooler with its
    // drive reading.
    {.key = "M15C8", .pid = 0x15C8, .twin_pid = 0x15C9, .chip_id = 0x331B, .version = 0x0100, .width = 640,
     .height = 512, .window_registers = {.unit = 1, .depth_bits = 14}, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000), .sensor = kCooler},
    {.key = "M15AA", .pid = 0x15AA, .twin_pid = 0x15AB, .chip_id = 0x331B, .version = 0x0100, .width = 320,
     .height = 256, .window_registers = {.unit = 1, .depth_bits = 14}, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000), .sensor = kCooler},
    {.key = "M15A6", .pid = 0x15A6, .twin_pid = 0x15A7, .chip_id = 0x331B, .version = 0x0100, .width = 1280,
     .height = 1024, .window_registers = {.unit = 1, .depth_bits = 14}, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000), .sensor = kCooler},
    {.key = "M155A", .pid = 0x155A, .twin_pid = 0x155B, .chip_id = 0x331B, .version = 0x0100, .width = 640,
     .height = 512, .window_registers = {.unit = 1, .depth_bits = 14}, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000), .sensor = kCooler},
    {.key = "M15CC", .pid = 0x15CC, .twin_pid = 0x15CD, .chip_id = 0x331B, .version = 0x0100, .width = 640,
     .height = 512, .window_registers = {.unit = 1, .depth_bits = 14}, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000), .sensor = kCooler},
    // The overclocked short-wave infrared three: chip id 0x992B at 0xFF00, the feature
    // byte and version 0x0101 (so the start reads the sensor identity at 0x1315/0x1316);
    // the window in units of 4 pixels at 0x0800, two-byte samples while 0x0200 is set,
    // packed 12-bit while 0xEF00 = 1; the sensor thermometer at 0x1490/0x1491 (25.5 deg C);
    // the footer counts at 110 MHz (120 on M1548, whose cooler is on the thermal model).
    {.key = "M1562", .pid = 0x1562, .twin_pid = 0x1563, .chip_id = 0x992B, .version = 0x0101, .firmware = 0x10,
     .width = 2048, .height = 1536, .window_registers = {.packed = 0xEF00}, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(110000000), .responders = kOverclockedId3E1},
    {.key = "M1548", .pid = 0x1548, .twin_pid = 0x1549, .chip_id = 0x992B, .version = 0x0101, .firmware = 0x10,
     .width = 2560, .height = 2048, .trigger = kIoBlockTrigger, .trailer = Trailer68(120000000),
     .responders = kOverclockedId3E0, .sensor = kCooler},
    {.key = "M1535", .pid = 0x1535, .twin_pid = 0x1536, .chip_id = 0x992B, .version = 0x0101, .firmware = 0x10,
     .width = 2560, .height = 2048, .trigger = kIoBlockTrigger, .trailer = Trailer68(110000000),
     .responders = kOverclockedId3E0},
};

}  // namespace

CAMSIM_FACTS_FOLDER(Group3, kRows)

}  // namespace camsim
