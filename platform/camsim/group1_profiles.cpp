#include "camsim/group1_profiles.h"

#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Family A: FPGA registers by request 0x0B/0x0A, the sensor on I2C; USB 3 with a USB 2
// twin on endpoint 1. Chip id at 0xFF00 (0xFFFF on A5), version word at 0xFEFF (0xFE00
// on A6). Every start ends with the stream enable 0xEE00 = 1, which starts the stream
// afresh (a pause an earlier session left ends there); the rows with a trigger input hold
// and release the frames by the trigger count 0x0100, which the camera counts down: 0
// holds them, n lets n go (a software trigger), 0xFFFF streams (video mode). The host
// programs the window (width / 4 at 0x0800, height at 0x0900; A5: 0xA200, 0xA400) and
// two-byte samples (0x0200); the rows with a plain line timing are paced by the frame
// length (0x0500/0x0600) times the line period (0x0700) at their line clock (A5 and A6
// stretch their lines: the fixed period).
constexpr StreamFacts kByTriggerCount{.enable = 0xEE00, .gate = 0x0100, .gate_counts = true};

// A1, A4 and A7-A9 count the exposure back from the frame's end (FamilyAExposure), the
// gain at 0x3070 (A4 0x306C, A9 0x3090 with one high bit). Their references are the
// lines and line period their start programs at 10 ms: A7 a long exposure (1179 lines
// less the shutter line 16) of 205 ticks, A1 1111 of 450, A4 980 of 510, A8 1428 of 520,
// A9 1022 of 235; and the gain code of 100 %, which A1, A4, A7 and A8 start at the high
// conversion gain (1.67 times: code 14). A2, A3, A5 and A6 time their exposure otherwise.
constexpr ExposureForm kExposure3070 = FamilyAExposure(0x3070, 7);

// The cooled rows: the second cooler generation with the cooler value at 0x4600.
constexpr const SensorProfile* kCooled = &SecondGenerationCooler<true, false>::profile;

// A5 and A6: the 60-byte trailer, tick count at 48 and counter at 56.
constexpr TrailerLayout Trailer60() {
  TrailerLayout t;
  t.length = 60;
  t.sequence = {56, false, 4};
  t.timestamp = {48, false, 8};
  t.tick_hz = 102860000;
  return t;
}

// A4 tells by 0x6F00 whether a position receiver is fitted; with one the trailer grows
// to 132 bytes, whose block (bytes 64 on) stays empty: a receiver without a fix.
constexpr GpsFacts kA4Receiver{.enable_register = 0x6F00, .trailer_length = 132};

// The generic CMOS rows: USB 2 on endpoint 2 (events on 3), the sensor behind the FPGA
// window; the FPGA read by request 0x0C (chip id at 0xFFFF, version at 0xFEFF); no
// trailer, frames counted by FPGA register 0x0A00 (0 holds them, n lets n go, 0xFFFF
// streams: trigger mode holds it at 0 and each trigger writes its count), the window in FPGA registers 0xA200
// (width / 4) and 0xA400. C2 also answers its on-chip temperature: low byte at 0x821E
// (second byte of the answer), high word at 0x821F; raw 700 is 33.5 degrees.
constexpr ModelFacts GenericCmos(ModelFacts f) {
  f.usb3 = false;
  f.frame_endpoint = 0x82;
  f.event_endpoint = 0x83;
  f.window = SensorWindow::kAddr16Data8;
  f.chip_source = ChipIdSource::kFpgaIdentity;
  f.chip_register = 0xFFFF;
  f.version_space = Space::kFpga;
  f.version_register = 0xFEFF;
  f.stream = {.space = Space::kFpga, .enable = kNoRegister, .gate = 0x0A00, .gate_counts = true};
  f.window_registers = {.space = Space::kFpga, .width = 0xA200, .height = 0xA400, .depth = kNoRegister};
  return f;
}
// Their start programs 100 % gain (code 0) and C1 10 ms as 201 lines (1320 less the
// shutter line 1119) of 1340 ticks, C2 its 1 ms as 53 lines of 1400.
constexpr Responder kTemperatureC2[] = {{Space::kFpga, 0x821E, ResponderKind::kConstant, 0x00BC},
                                        {Space::kFpga, 0x821F, ResponderKind::kConstant, 0x0002}};

// The A8 sensor's thermometer (0x1F09, -45 to 130 degrees over the full scale) reads
// a room's 25.0 degrees: at 0 an uncooled camera showed -45.0.
constexpr Responder kSensorAtRoomTemperature[] = {{Space::kRegister, 0x1F09, ResponderKind::kConstant, 26215}};

constexpr ModelFacts kRows[] = {
    {.key = "M15D3", .pid = 0x15D3, .twin_pid = 0x15D4, .chip_id = 0x676C, .version_register = 0xFEFF,
     .version = 0x0410, .width = 3536, .height = 3536, .stream = kByTriggerCount,
     .pacing = {.line_clock_hz = 50000000}, .exposure = kExposure3070, .reference_exposure_ticks = 1111 * 450,
     .reference_gain_code = kHighConversionGain100,
     .trailer = Trailer68(180000000)},
    {.key = "M12A9", .pid = 0x12A9, .twin_pid = 0x12AA, .chip_id = 0x294A, .version_register = 0xFEFF,
     .version = 0x0410, .width = 8256, .height = 5616, .stream = kByTriggerCount,
     .pacing = {.line_clock_hz = 48000000}, .trailer = Trailer68(180000000), .sensor = kCooled},
    {.key = "M15CE", .pid = 0x15CE, .twin_pid = 0x15CF, .chip_id = 0x428A, .version_register = 0xFEFF,
     .version = 1056, .width = 3200, .height = 2200, .stream = kByTriggerCount,
     .pacing = {.line_clock_hz = 50000000}, .trailer = Trailer68(100410000), .sensor = kCooled},
    {.key = "M157C", .pid = 0x157C, .twin_pid = 0x157D, .chip_id = 0x585C, .version_register = 0xFEFF,
     .version = 1064, .width = 3840, .height = 2160, .stream = kByTriggerCount,
     .pacing = {.line_clock_hz = 50000000}, .exposure = FamilyAExposure(0x306C, 7),
     .reference_exposure_ticks = 980 * 510, .reference_gain_code = kHighConversionGain100,
     .trailer = Trailer68(100000000), .gps = kA4Receiver,
     .sensor = kCooled},
    {.key = "M15BA", .pid = 0x15BA, .twin_pid = 0x15BB, .chip_register = 0xFFFF, .chip_id = 0x585C,
     .version_register = 0xFEFF, .version = 0x0102, .firmware = 56, .width = 3840, .height = 2160,
     .window_registers = kWindowA200, .trailer = Trailer60()},
    {.key = "M1556", .pid = 0x1556, .twin_pid = 0x1557, .chip_id = 0x283D, .version = 0x0103, .firmware = 55,
     .width = 5440, .height = 3648, .trailer = Trailer60()},
    {.key = "M15B2", .pid = 0x15B2, .twin_pid = 0x15B3, .chip_id = 0x662C, .version_register = 0xFEFF,
     .version = 0x0410, .width = 1920, .height = 1080, .stream = kByTriggerCount,
     .pacing = {.line_clock_hz = 24000000}, .exposure = kExposure3070,
     .reference_exposure_ticks = (1179 - 16) * 205, .reference_gain_code = kHighConversionGain100,
     .trailer = Trailer68(180000000)},
    {.key = "M1558", .pid = 0x1558, .twin_pid = 0x1559, .chip_id = 0x664C, .version_register = 0xFEFF,
     .version = 0x0410, .width = 2688, .height = 1520, .stream = kByTriggerCount,
     .pacing = {.line_clock_hz = 74250000}, .exposure = kExposure3070, .reference_exposure_ticks = 1428 * 520,
     .reference_gain_code = kHighConversionGain100,
     .trailer = Trailer68(180000000), .responders = kSensorAtRoomTemperature},
    {.key = "M157E", .pid = 0x157E, .twin_pid = 0x157F, .chip_id = 0x715C, .version_register = 0xFEFF,
     .version = 0x0410, .width = 3840, .height = 2160, .stream = kByTriggerCount,
     .pacing = {.line_clock_hz = 24007900}, .exposure = FamilyAExposure(0x3090, 1),
     .reference_exposure_ticks = 1022 * 235, .trailer = Trailer68(180000000)},
    GenericCmos({.key = "M15D0", .pid = 0x15D0, .chip_id = 0x174A, .version = 0x0101, .width = 1920, .height = 1200,
                 .exposure = GenericCmosExposure(0x029A, 2), .reference_exposure_ticks = 201 * 1340}),
    GenericCmos({.key = "M1541", .pid = 0x1541, .chip_id = 0x287A, .version = 0x0100, .width = 720, .height = 544,
                 .exposure = GenericCmosExposure(0x028D, 3), .reference_exposure_ticks = 53 * 1400,
                 .responders = kTemperatureC2}),
};

}  // namespace

std::span<const Profile> Group1Profiles() { return FactsProfiles<kRows>::profiles; }
CAMSIM_FACTS_FOLDER(Group1, kRows)

}  // namespace camsim
