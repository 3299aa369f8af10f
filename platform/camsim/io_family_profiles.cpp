/*
 * Builds the profiles of the I/O family from one table of rows. Each row passes through IoRow,
 * which fills in the shared facts, and some then through WithExposure; FactsProfiles turns the
 * table into a USB 3 profile and a USB 2 twin per row. Two hand-made variants are copied from
 * generated profiles and put after them. Everything is computed at compile time and kept in static
 * storage, because rows and profiles hold spans and pointers into these constants. The variants
 * find their base by position, so the order of the rows matters.
 */
#include "camsim/io_family_profiles.h"

#include <array>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

using R = ResponderKind;

// Temperature registers of the members that read one, from the board temperature.
// The cooled members' thermal model answers theirs.
constexpr Responder kTempBoard[] = {{Space::kRegister, 0x1389, R::kTemperatureBoardHigh, uint32_t(-3)},
                                    {Space::kRegister, 0x1388, R::kTemperatureBoardLow, uint32_t(-3)}};
// The row keeps a span to this array, so it has to be a named constant, not a temporary in the
// row.
constexpr Responder kTempChip128A[] = {{Space::kRegister, 0x128A, R::kTemperatureChipLow},
                                       {Space::kRegister, 0x128B, R::kTemperatureChipHigh}};
constexpr Responder kTempChip111E[] = {{Space::kRegister, 0x111E, R::kTemperatureChipLow},
                                       {Space::kRegister, 0x111F, R::kTemperatureChipHigh}};
constexpr Responder kTempPortOne[] = {{Space::kRegister, 0x1454, R::kTemperaturePortOne}};
constexpr Responder kTempPortTwo[] = {{Space::kRegister, 0x1294, R::kTemperaturePortTwo}};

// M155C's EEPROM: the HDR block 'K','K','J' at 72 with 256, 32, 64 (big-endian) and the
// temperature block 'X','L','H' at 81 with an offset of -3 degrees.
constexpr std::array<uint8_t, 96> MakeEeprom() {
  // Bytes outside the two blocks stay 0.
  std::array<uint8_t, 96> e{};
  // Fourteen bytes: 0x0100, 0x0020 and 0x0040 are the 256, 32 and 64, and 0xFFFD is -3 as a signed
  // 16-bit value.
  const uint8_t hdr[] = {'K', 'K', 'J', 0x01, 0x00, 0x00, 0x20, 0x00, 0x40, 'X', 'L', 'H', 0xFF, 0xFD};
  // Fills bytes 72 to 85, which puts the second tag at 72 + 9 = 81. The elements are single bytes,
  // so sizeof is also their count.
  for (size_t i = 0; i < sizeof(hdr); ++i) e[72 + i] = hdr[i];
  return e;
}
constexpr std::array<uint8_t, 96> kEepromM155C = MakeEeprom();

// M152F and M15BC: the second cooler generation with its heater switch.
constexpr const SensorProfile& kCooler = SecondGenerationCooler<false, true>::profile;

// Gated members start with the stream enable or by opening the gate 0x0100.
constexpr StreamFacts kGated{.gate = 0x0100};
// M153D and M1453 are in trigger mode also while their sensor board's register 0x0B
// (port 0x1002 = 0x0B01) is set.
constexpr TriggerFacts kPortTrigger = [] {
  // Starting from the I/O block's registers keeps the indicator set, and by that IoRow knows to
  // leave this trigger alone.
  TriggerFacts t = kIoBlockTrigger;
  t.port = 0x1002;
  t.port_trigger_address = 0x0B;
  return t;
}();

// What every member shares: USB 3 with a USB 2 twin on endpoint 1, the chip id at
// 0xFF00, the identity word 0x12345678 at 0xF700/0xF500, the 68-byte trailer with
// its 100 MHz time stamp, the I/O block's trigger registers.
constexpr ModelFacts IoRow(ModelFacts f) {
  // FactsResponders splits the word: 0x1234 is answered at 0xF700 and 0x5678 at 0xF500.
  f.board_variant = 0x12345678;
  // Replaces whatever trailer the row gave.
  f.trailer = Trailer68(100000000);
  // Only a row without a trigger of its own gets the plain I/O block; without this test M153D and
  // M1453 would lose their port trigger.
  if (f.trigger.indicator == kNoRegister) f.trigger = kIoBlockTrigger;
  return f;
}

// Row i yields profiles 2i (USB 3) and 2i + 1 (twin), and code below picks rows by index, so a row
// inserted before M153D shifts those picks. The reference exposures are lines times ticks per line
// and come to about 10 ms at the row's line clock: 1017 * 236 = 240012 ticks at 24007900 Hz, or
// 1428 * 520 = 742560 at 74250000 Hz. Rows without a line clock keep the fixed period.
constexpr ModelFacts kRows[] = {
    WithExposure(IoRow({.key = "M15B4", .pid = 0x15B4, .twin_pid = 0x15B5, .chip_id = 0x715C,
           .version_register = 0xFEFF,
           .version = 0x0102, .firmware = 60, .width = 3840, .height = 2160, .stream = kGated,
           .pacing = {.line_clock_hz = 24007900}}), FamilyAExposure(0x3090, 1), 1017 * 236),
    IoRow({.key = "M155C", .pid = 0x155C, .twin_pid = 0x155D, .chip_id = 0x9701, .version = 0x0103, .firmware = 40,
           .width = 1280, .height = 1024, .stream = kGated, .responders = kTempBoard, .eeprom = kEepromM155C}),
    IoRow({.key = "M10C6", .pid = 0x10C6, .twin_pid = 0x10D3, .chip_id = 0x432A, .version = 0x0104, .firmware = 56,
           .width = 1616, .height = 1240, .responders = kTempChip128A}),
    IoRow({.key = "M157A", .pid = 0x157A, .twin_pid = 0x157B, .chip_id = 0x900A, .version = 0x0105, .firmware = 30,
           .width = 2048, .height = 1536, .responders = kTempPortOne}),
    IoRow({.key = "M1570", .pid = 0x1570, .twin_pid = 0x1571, .chip_id = 0x541A, .version = 0x0106, .firmware = 57,
           .width = 4496, .height = 4496, .responders = kTempPortTwo}),
    IoRow({.key = "M158C", .pid = 0x158C, .twin_pid = 0x158D, .chip_id = 0x230B, .version = 0x0107, .firmware = 20,
           .width = 1280, .height = 960, .stream = {.gate = 0x0A00}, .window_registers = kWindowA200}),
    IoRow({.key = "M1552", .pid = 0x1552, .twin_pid = 0x1553, .chip_id = 0x432A, .version = 0x0108, .firmware = 58,
           .width = 1616, .height = 1240, .window_registers = {.rgb = 0x1F01}, .responders = kTempChip128A}),
    IoRow({.key = "M1554", .pid = 0x1554, .twin_pid = 0x1555, .chip_id = 0x428A, .version = 0x0109, .firmware = 45,
           .width = 1936, .height = 1464, .responders = kTempChip128A}),
    IoRow({.key = "M150B", .pid = 0x150B, .twin_pid = 0x150C, .chip_id = 0x428A, .version = 0x010A, .firmware = 59,
           .width = 1920, .height = 1464, .window_registers = {.rgb = 0x1F01}, .responders = kTempChip128A}),
    IoRow({.key = "M1576", .pid = 0x1576, .twin_pid = 0x1577, .chip_id = 0x900A, .version = 0x010B, .firmware = 35,
           .width = 2048, .height = 1536, .responders = kTempPortOne}),
    WithExposure(IoRow({.key = "M1582", .pid = 0x1582, .twin_pid = 0x1583, .chip_id = 0x664A, .version = 0x010C,
           .firmware = 61, .width = 2688, .height = 1520, .stream = kGated, .pacing = {.line_clock_hz = 74250000}}),
                 FamilyAExposure(0x3070, 7), 1428 * 520, kHighConversionGain100),
    // M153D switches RAW12PACK by 0x0C00.
    IoRow({.key = "M153D", .pid = 0x153D, .twin_pid = 0x153E, .chip_id = 0x304A, .version = 0x0164, .firmware = 50,
           .width = 2448, .height = 2048, .window_registers = {.packed = 0x0C00}, .trigger = kPortTrigger,
           .responders = kTempChip111E}),
    // M1453's full readout mode (0x0400 = 2) reads two lines per window line.
    IoRow({.key = "M1453", .pid = 0x1453, .twin_pid = 0x1454, .chip_id = 0x304A, .version = 0x0500, .firmware = 62,
           .width = 2448, .height = 4096, .window_registers = {.double_height = 0x0400, .double_height_value = 2},
           .trigger = kPortTrigger, .responders = kTempChip111E}),
    IoRow({.key = "M1572", .pid = 0x1572, .twin_pid = 0x1573, .chip_id = 0x546A, .version = 0x010D, .firmware = 25,
           .width = 2832, .height = 2832, .responders = kTempPortTwo}),
    WithExposure(IoRow({.key = "M1580", .pid = 0x1580, .twin_pid = 0x1581, .chip_id = 0x678A, .version = 0x010E,
           .firmware = 63, .width = 3840, .height = 2160, .stream = kGated, .pacing = {.line_clock_hz = 74250000}}),
                 FamilyAExposure(0x3070, 7), 964 * 770, kHighConversionGain100),
    WithExposure(IoRow({.key = "M15C0", .pid = 0x15C0, .twin_pid = 0x15C1, .chip_id = 0x585A, .version = 0x010F,
           .firmware = 41, .width = 3840, .height = 2160, .stream = kGated, .pacing = {.line_clock_hz = 24000000}}),
                 FamilyAExposure(0x306C, 7), 1000 * 240, kHighConversionGain100),
    IoRow({.key = "M153B", .pid = 0x153B, .twin_pid = 0x153C, .chip_id = 0x676C, .version = 0x0110, .firmware = 64,
           .width = 7072, .height = 3536, .stream = kGated, .pacing = {.line_clock_hz = 74250000}}),
    WithExposure(IoRow({.key = "M1578", .pid = 0x1578, .twin_pid = 0x1579, .chip_id = 0x676C, .version = 0x0111,
           .firmware = 42, .width = 3536, .height = 3536, .stream = kGated, .pacing = {.line_clock_hz = 74250000}}),
                 FamilyAExposure(0x3070, 7), 1092 * 680),
    IoRow({.key = "M1574", .pid = 0x1574, .twin_pid = 0x1575, .chip_id = 0x541A, .version = 0x0112, .firmware = 65,
           .width = 4496, .height = 4496, .responders = kTempPortTwo}),
    IoRow({.key = "M152F", .pid = 0x152F, .twin_pid = 0x1530, .chip_id = 0x9701, .version = 0x0113, .firmware = 43,
           .width = 1280, .height = 1024, .stream = kGated, .sensor = &kCooler}),
    WithExposure(IoRow({.key = "M15BC", .pid = 0x15BC, .twin_pid = 0x15BD, .chip_id = 0x585A, .version = 0x0114,
           .firmware = 66, .width = 3840, .height = 2160, .stream = kGated, .pacing = {.line_clock_hz = 24000000},
           .sensor = &kCooler}), FamilyAExposure(0x306C, 7), 1000 * 240, kHighConversionGain100),
};

using Generated = FactsProfiles<kRows>;
// 21 rows times 2. The count also fixes where the hand-made variants go (42 and 43) and the array
// size of 44, so these change together when a row is added.
static_assert(Generated::kCount == 42, "every member has its USB 2 twin");

// M153D on firmware older than the new-firmware mark.
constexpr ModelFacts kOldFirmware = [] {
  // Index 11 is M153D, counted from 0.
  ModelFacts f = kRows[11];
  // One below the 0x0164 of the regular row.
  f.version = 0x0163;
  return f;
}();
// A named constant because the old-firmware profile holds a view into its items. The set is built
// anew from the changed row, so the chip id, board variant and temperature answers stay as they
// were and only the version word differs.
constexpr ResponderSet kOldFirmwareAnswers = FactsResponders(kOldFirmware);

// Generated profiles first, in generator order, then the two variants.
constexpr std::array<Profile, 44> kProfiles = [] {
  std::array<Profile, 44> a{};
  for (size_t i = 0; i < Generated::kCount; ++i) a[i] = Generated::profiles[i];
  // Profile 2 is M155C on USB 3 (row 1 times 2).
  Profile no_hdr = Generated::profiles[2];
  no_hdr.model = "SIM-M155C-NOHDR";
  // An empty span takes away the whole image, not just the two blocks.
  no_hdr.eeprom_image = {};
  // Profile 22 is M153D on USB 3 (row 11 times 2). The copy keeps its product id and still points
  // at the generated frame, which fits because this row's frame does not depend on the version.
  Profile old_fw = Generated::profiles[22];
  old_fw.model = "SIM-M153D-OLDFW";
  old_fw.responders = kOldFirmwareAnswers.view();
  a[42] = no_hdr;
  a[43] = old_fw;
  return a;
}();

}  // namespace

std::span<const Profile> IoFamilyProfiles() { return kProfiles; }
// Written out instead of using CAMSIM_FACTS_FOLDER, which would hand out just the 42 generated
// profiles and drop the two variants. There are therefore more profiles than the rows alone
// account for.
FactsFolder IoFamilyFacts() { return {kRows, kProfiles}; }

}  // namespace camsim
