/*
 * Supplies the constant data that makes one driver class serve 21 members. Small constexpr helpers
 * build register triples, triples form tables, and tables are joined with waits, single writes and
 * named bodies into a start-up sequence per member. Exposure rules, bandwidth rows and window
 * forms are built the same way, mostly with one entry per resolution index. kIoRows ties these
 * pieces together, and its rows hold views of the tables, so the order inside a table or sequence
 * is the order in which the hardware is meant to see it. Nothing here touches a device;
 * D2StartupTable merely hands out one of two tables.
 */
#include "models/common/io_family_rows.h"

namespace ostrel {

namespace {

// Triples and steps keep their source in one byte, so the enum is narrowed here. The same byte
// names where a value comes from in a write, and which table to take in HOr.
constexpr uint8_t From(Src src) { return uint8_t(src); }
// The helpers default `tested` to false, which means kKeep. A sequence has to mark each step whose
// failure is to end it with kReturn.
constexpr OnFail Tested(bool tested) { return tested ? OnFail::kReturn : OnFail::kKeep; }

// A source other than kConst does not make the literal redundant: kP3D12 passes 0x0E00 together
// with kNewFirmware. Keep both when editing such a row.
constexpr IoTriple F(uint16_t reg, uint16_t value, Src src = Src::kConst) { return {kTargetFpga, reg, value, From(src)}; }
// Same shape as F with the sensor as target, so one table can mix FPGA and sensor writes in a
// fixed order, as the readout mode tables do.
constexpr IoTriple S(uint16_t reg, uint16_t value, Src src = Src::kConst) { return {kTargetSensor34, reg, value, From(src)}; }
// The wait marker fills both target and register, and the milliseconds take the value's place.
// This form belongs to tables sent through H; tables sent through L mark a wait with register
// 0xFFFF instead.
constexpr IoTriple Delay(uint16_t ms) { return {kTargetWait, kTargetWait, ms}; }
// A host pair (register, value); 0xFFFF waits value ms.
constexpr IoTriple P(uint16_t reg, uint16_t value, Src src = Src::kConst) { return {0, reg, value, From(src)}; }

// The time goes into `value`; the other fields keep their defaults, the failure rule included.
constexpr Step Wait(uint16_t ms) { return {.kind = StepKind::kWait, .value = ms}; }
// `src` stands before `tested`, so a constant write that is to be tested must spell out
// Src::kConst, as in W(0x1002, 1, Src::kConst, true). A bare `true` in third place does not
// compile.
constexpr Step W(uint16_t reg, uint16_t value, Src src = Src::kConst, bool tested = false) {
  return {.kind = StepKind::kWrite, .reg = reg, .value = value, .src = From(src), .fail = Tested(tested)};
}
// One sensor register as a step of its own, used where a sequence needs it between tables or
// waits. It takes no source, so the value is always the literal.
constexpr Step Sx(uint16_t reg, uint16_t value, bool tested = false) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = Tested(tested)};
}
// `rows` is stated apart from the span and counts waits too: kTp goes out with 5 for four writes
// and one delay. Change the count together with the table.
constexpr Step H(std::span<const IoTriple> table, uint16_t rows, bool tested = false) {
  return {.kind = StepKind::kTriples, .table = table, .fail = Tested(tested), .rows = rows};
}
// `table`, or `alt` when `pick` answers non-zero.
constexpr Step HOr(std::span<const IoTriple> table, Src pick, std::span<const IoTriple> alt, uint16_t rows,
                   bool tested = false) {
  // Here `src` chooses a table and supplies no value. Both tables share the one `rows`, so they
  // must have the same length. D2, for example, names kD2Init first and gets kD2InitLn when
  // kLowNoise is non-zero.
  return {.kind = StepKind::kTriples, .src = From(pick), .table = table, .fail = Tested(tested), .rows = rows, .alt = alt};
}
// For tables built with P. The step kind decides how waits are marked, so a table must not move
// between H and L without rewriting its entries.
constexpr Step L(std::span<const IoTriple> table, uint16_t rows, bool tested = false) {
  return {.kind = StepKind::kHostPairs, .table = table, .fail = Tested(tested), .rows = rows};
}
// The body's number travels in `id`; register, value and table stay at their defaults because the
// body reads none of them from here.
constexpr Step Op(StepOp op, bool tested = false) {
  return {.kind = StepKind::kBody, .fail = Tested(tested), .id = uint16_t(op)};
}
// Borrows `reg` and `value` for two ISP arguments: Isp(4, 2) stores reg 4 and value 2 under the id
// kIsp. They are not a register write, so the id must be looked at first.
constexpr Step Isp(uint16_t bayer, uint16_t demosaic, bool tested = false) {
  return {.kind = StepKind::kBody, .reg = bayer, .value = demosaic, .fail = Tested(tested), .id = uint16_t(StepOp::kIsp)};
}
// In each sequence that has it, this comes after StepOp::kTriggerTail.
constexpr Step Flush() { return {.kind = StepKind::kDdrFlush}; }
// Stands last in each sequence that uses it, since it concerns the result of the whole run; steps
// added later belong in front of it.
constexpr Step Result0() { return {.kind = StepKind::kResult0}; }

// ---- Register tables ------------------------------------------------------------------
// INCOMPLETE: the sensor and sensor-board tables below hold only their documented
// first rows; the remaining rows are settings of each camera not known here. `rows`
// of the step that sends a table records its full length on the camera.

constexpr IoTriple kT1a[] = {S(0x3002, 0x01), S(0x3003, 0x01), S(0x3030, 0x00), F(0x0C00, 0)};  // complete
constexpr IoTriple kT1b[] = {S(0x3008, 0x54), S(0x3009, 0x00), S(0x300A, 0x3B)};
constexpr IoTriple kT1c[] = {S(0x32D4, 0x21), S(0x32EC, 0xA1), S(0x344C, 0x2B)};
// D2's initialisation table: FPGA 0x1000.. in order; the low-noise form differs at 0x1002.
constexpr IoTriple kD2InitLn[] = {F(0x1000, 0x0010), F(0x1001, 0x00B0), F(0x1002, 0x000A), F(0x1003, 0x00FF),
                                  F(0x1004, 0x0007)};
// Entry for entry the same addresses as kD2InitLn, with 0x000E in place of 0x000A at 0x1002. D2
// and D20 both send one of the pair under a single row count, so a row added here must be added
// there too.
constexpr IoTriple kD2Init[] = {F(0x1000, 0x0010), F(0x1001, 0x00B0), F(0x1002, 0x000E), F(0x1003, 0x00FF),
                                F(0x1004, 0x0007)};
// Each write is followed by 150 ms, 600 ms in all, and 0x11D5 is written twice with different
// values. The pairs therefore cannot be merged or reordered.
constexpr IoTriple kT2a[] = {P(0x11D5, 0x001F), P(0xFFFF, 150), P(0x11D7, 0x0020), P(0xFFFF, 150),
                             P(0x11D5, 0x009F), P(0xFFFF, 150), P(0x11C2, 0x000F), P(0xFFFF, 150)};  // complete
// T2b: 18 pairs; the last opens the stream gate.
constexpr IoTriple kT2b[] = {P(0x11CC, 1), P(0x11CD, 4), P(0x11CE, 6), P(0x11CF, 30), P(0x11D0, 14),
                             P(0x11D1, 0), P(0x11D2, 7), P(0x11D3, 3), P(0x0100, 0xFFFF)};
// Many words go to the one address 0x1002. This is a list of writes and not a register map:
// dropping "duplicates" by address would leave the last word alone.
constexpr IoTriple kT3a[] = {F(0x1002, 0x0555), F(0x1002, 0x1081), F(0x1002, 0x110E), F(0x1002, 0x1220),
                             F(0x1002, 0x1307)};
// Shared by D3, D7, D8 and D9, which send it straight after their long first table. The closing 10
// ms holds back the depth and port table that follows.
constexpr IoTriple kTp[] = {F(0x1004, 0x2050), F(0x1004, 0x2116), F(0x1004, 0x2450), F(0x1004, 0x2516), Delay(10)};  // complete
// Starts with 0x3401 and ends with 0x3400 on the same address. The mode tables of D8 and D9 have
// the same frame around their words, so the closing word has to stay last.
constexpr IoTriple kT3c[] = {F(0x1002, 0x3401), F(0x1002, 0x3C09), F(0x1002, 0xE206), F(0x1002, 0xE304),
                             F(0x1002, 0x3400)};  // complete
// Used by D3 and D7. It differs from kP2Raw12 in three words: 0x0402, 0x4402 and 0x4503 here
// against 0x0401, 0x4401 and 0x4501 there.
constexpr IoTriple kP1Raw12[] = {F(0x0200, 0, Src::kFormatRaw12), F(0x1002, 0xDC00), F(0x1007, 0x0208), F(0x1006, 0x3CC0),
                                 F(0x1004, 0x0402), F(0x1006, 0x4402), F(0x1006, 0x4503), F(0x1004, 0x2693),
                                 F(0x1007, 0xC010), F(0x1007, 0xC100), F(0x1007, 0x1001), F(0xEC32, 1)};  // complete
// Equal to kP2Raw12 except for the source of the first row: D8 sends kDepth to 0x0200, D9 sends
// kFormatRaw12. A change to the port words normally concerns both.
constexpr IoTriple kP2Depth[] = {F(0x0200, 0, Src::kDepth), F(0x1002, 0xDC00), F(0x1007, 0x0208), F(0x1006, 0x3CC0),
                                 F(0x1004, 0x0401), F(0x1006, 0x4401), F(0x1006, 0x4501), F(0x1004, 0x2693),
                                 F(0x1007, 0xC010), F(0x1007, 0xC100), F(0x1007, 0x1001), F(0xEC32, 1)};  // complete
constexpr IoTriple kP2Raw12[] = {F(0x0200, 0, Src::kFormatRaw12), F(0x1002, 0xDC00), F(0x1007, 0x0208), F(0x1006, 0x3CC0),
                                 F(0x1004, 0x0401), F(0x1006, 0x4401), F(0x1006, 0x4501), F(0x1004, 0x2693),
                                 F(0x1007, 0xC010), F(0x1007, 0xC100), F(0x1007, 0x1001), F(0xEC32, 1)};  // complete
// Writes 0, waits 25 ms, then writes 0x0C00 to the same address, so the pause between the two is
// part of the step. D3 and D8 finish with it.
constexpr IoTriple kEndD3[] = {P(0x1002, 0x0000), P(0xFFFF, 25), P(0x1002, 0x0C00)};
// kEndD3 with one write in front that tells the FPGA whether the format is RGB888. D7 and D9 use
// it, and it comes before the 0x1002 pair so that the setting is in place by then.
constexpr IoTriple kEndD7[] = {P(0x1F01, 0, Src::kFormatRgb888), P(0x1002, 0x0000), P(0xFFFF, 25), P(0x1002, 0x0C00)};
// Shared by D4 and D10, as is kT4b; an edit here changes the start-up of both.
constexpr IoTriple kT4a[] = {F(0x1002, 0x142B), F(0x1002, 0x15D3), F(0x1002, 0x16B0), F(0x1002, 0x1702), F(0x1002, 0x1808)};
constexpr IoTriple kT4b[] = {F(0x1004, 0x0011), F(0x1004, 0xB63A), F(0x1005, 0x1239), F(0x1006, 0x3001), F(0x1006, 0xD478)};
constexpr IoTriple kT4c[] = {F(0x1002, 0x0600), F(0x1002, 0xDC00), F(0x1004, 0x0011), F(0x1004, 0x0402), F(0x1004, 0x3D00)};
// Leaves 25 ms between 0x0000 and 0x1000 on 0x1002 and writes 0xEC32 and 0xEE00 only afterwards.
// Both sequences that use it place it after the readout mode, so the mode is set before these last
// writes.
constexpr IoTriple kT4d[] = {F(0x1002, 0x0000), Delay(25), F(0x1002, 0x1000), F(0xEC32, 1), F(0xEE00, 1)};  // complete
// Shared by D5 and D19, together with kT5b, kT5c and kT5d.
constexpr IoTriple kT5a[] = {F(0x1002, 0x14F0), F(0x1002, 0x15D2), F(0x1002, 0x1680), F(0x1002, 0x1817), F(0x1002, 0x1903)};
constexpr IoTriple kT5b[] = {F(0x1002, 0x04A8), F(0x1002, 0x0502), F(0x1002, 0x3C01), F(0x1004, 0x3350), F(0x1004, 0xAC4B)};
constexpr IoTriple kT5c[] = {F(0x1002, 0xDC00), F(0x1004, 0x0015), F(0x1004, 0x0402), F(0x1004, 0x2B06), F(0x1004, 0x3C19)};
// The writes of kT4d with 10 ms in place of 25 ms. The two are kept apart because the pause
// belongs to the member.
constexpr IoTriple kT5d[] = {F(0x1002, 0x0000), Delay(10), F(0x1002, 0x1000), F(0xEC32, 1), F(0xEE00, 1)};  // complete
// Three different words to one address, 0x1002, in this order. D6 sends 0x0300 to it once more at
// the end of its sequence.
constexpr IoTriple kD6Ports[] = {P(0x1002, 0x0201), P(0x1002, 0x0001), P(0x1002, 0x0301)};  // complete
constexpr IoTriple kT6a[] = {P(0x1002, 0x5C2C), P(0x1002, 0x5D10), P(0x1002, 0x5E2C), P(0x1002, 0x5F10), P(0xFFFF, 10)};  // complete
constexpr IoTriple kT6b[] = {P(0x1002, 0x0F00), P(0x1002, 0x122C), P(0x1002, 0x1301), P(0x1002, 0x1608),
                             P(0x1002, 0x1DC2), P(0x1002, 0x7002), P(0x1002, 0x7101), P(0x1002, 0x9E22)};
// Comes after the readout mode and ends with 0x0000. D6 then waits 30 ms before its next write to
// 0x1002.
constexpr IoTriple kT6c[] = {P(0x1002, 0x0740), P(0x1002, 0x44E1), P(0x1002, 0x5467), P(0x1002, 0x0A00),
                             P(0x1002, 0x0B00), P(0x1002, 0x0000)};  // complete
// D8 and D9 share this table but state 85 and 87 rows, so the count is a matter of the step and
// cannot be read off the table.
constexpr IoTriple kT8a[] = {F(0x1002, 0x1081), F(0x1002, 0x110E), F(0x1002, 0x1220)};
// D10's counterpart of kT4c. Its step states 10 rows where D4's states 12, so one cannot simply
// stand in for the other.
constexpr IoTriple kT10c[] = {F(0x1002, 0x0600), F(0x1002, 0xDC00), F(0x1004, 0x0011), F(0x1004, 0x0402), F(0x1004, 0x3D00)};
// D11, D15, D17 and D18 send this after setting 0x3002 and 0x3000 to 1; the 10 ms then precedes
// the long sensor table.
constexpr IoTriple kTs[] = {S(0x3014, 0x00), S(0x3015, 0x03), Delay(10)};  // complete
constexpr IoTriple kT11[] = {S(0x304C, 0x43), S(0x3148, 0x00), S(0x3412, 0x01), S(0x3492, 0x08), S(0x3930, 0x01)};
// Sets 0x3000 to 1, changes the registers, puts 0x3000 back to 0 and waits 20 ms. kE2 and kE3 keep
// the same frame; a register added outside it would be written with 0x3000 in the other state.
constexpr IoTriple kE1[] = {S(0x3000, 1), S(0x3020, 0), S(0x3021, 0), S(0x30DC, 0), S(0x30DD, 0), S(0x3000, 0), Delay(20)};  // complete
// 0x3030 takes the same source that makes D17 choose between kT18 and kT17. The register and the
// long table thus follow one condition and have to be changed together.
constexpr IoTriple kE2[] = {S(0x3000, 1), S(0x3020, 1), S(0x30DC, 0), S(0x30DD, 0x41),
                            S(0x3030, 0, Src::kHdr12OrIndex0x2), S(0x3000, 0), Delay(20)};  // complete
// D18's form of kE2. It has no table to choose, so 0x3030 is a constant 0, and 0x30DC and 0x30DD
// carry 0x10 and 0 in place of 0 and 0x41.
constexpr IoTriple kE3[] = {S(0x3000, 1), S(0x3020, 1), S(0x30DC, 0x10), S(0x30DD, 0), S(0x3030, 0), S(0x3000, 0), Delay(20)};  // complete
// Shared by D12 and D13, with kT12b behind it; the two members part at the kP3 tables.
constexpr IoTriple kT12a[] = {F(0x1002, 0x01C0), F(0x100F, 0x026E), F(0x100F, 0x04E3), F(0x1010, 0x049D), F(0x100F, 0x0500)};
constexpr IoTriple kT12b[] = {F(0x1002, 0x8916), F(0x1002, 0x8A00), F(0x1002, 0x8B16), F(0x1002, 0x8C00), Delay(10)};  // complete
// One word depends on the firmware through kNewFirmware, which is why this is not the table of
// D13. D13 sends a constant 0x0E01 there, and 0x5400 where this one has 0x5426.
constexpr IoTriple kP3D12[] = {F(0x0200, 0, Src::kFormatNotRaw8), F(0x1002, 0x0510), F(0x1002, 0x0B00), F(0x1002, 0x0D00),
                               F(0x1002, 0x0C01), F(0x1002, 0x1601), F(0x1002, 0x0E00, Src::kNewFirmware), F(0x1002, 0x1900),
                               F(0x1002, 0x1B00), F(0x1002, 0x1C10), F(0x1002, 0x9E0A), F(0x1002, 0xA008),
                               F(0x1004, 0x5426), F(0x1004, 0x5500), F(0x1004, 0x1208), F(0x1002, 0x36C0),
                               F(0x1002, 0xAF0E), F(0xEC32, 1)};  // complete
constexpr IoTriple kP3D13[] = {F(0x0200, 0, Src::kFormatNotRaw8), F(0x1002, 0x0510), F(0x1002, 0x0B00), F(0x1002, 0x0D00),
                               F(0x1002, 0x0C01), F(0x1002, 0x1601), F(0x1002, 0x0E01), F(0x1002, 0x1900),
                               F(0x1002, 0x1B00), F(0x1002, 0x1C10), F(0x1002, 0x9E0A), F(0x1002, 0xA008),
                               F(0x1004, 0x5400), F(0x1004, 0x5500), F(0x1004, 0x1208), F(0x1002, 0x36C0),
                               F(0x1002, 0xAF0E), F(0xEC32, 1)};  // complete
constexpr IoTriple kT14a[] = {F(0x1002, 0x14F0), F(0x1002, 0x15D2), F(0x1002, 0x1680), F(0x1002, 0x1818), F(0x1002, 0x1903)};
constexpr IoTriple kT14b[] = {F(0x1002, 0x04A8), F(0x1002, 0x0502), F(0x1002, 0x3C02), F(0x1002, 0xD028), F(0x1002, 0xD10B)};
constexpr IoTriple kT14c[] = {F(0x1002, 0xDC00), F(0x1003, 0x0000), F(0x1004, 0x0402), F(0x1004, 0x2B06), F(0x1004, 0x3D00)};
// kT5d without its last write to 0xEE00.
constexpr IoTriple kEndD14[] = {F(0x1002, 0x0000), Delay(10), F(0x1002, 0x1000), F(0xEC32, 1)};  // complete
constexpr IoTriple kT15[] = {S(0x3460, 0x22), S(0x3A02, 0x7A), S(0x3A10, 0xEC), S(0x3A12, 0x71), S(0x3A14, 0xDE)};
// Writes 0 to the stream gate 0x0100 and sets the depth, with 10 ms on either side, before any
// sensor write. The gate is opened again near the end of kStartD16.
constexpr IoTriple kD16Head[] = {Delay(10), F(0x0400, 0), F(0x0100, 0), F(0x0200, 0, Src::kDepth), Delay(10)};  // complete
// The same five entries as kD16Head in host-pair form, because D21 sends them through L. Keep the
// two in step.
constexpr IoTriple kD21Head[] = {P(0xFFFF, 10), P(0x0400, 0), P(0x0100, 0), P(0x0200, 0, Src::kDepth), P(0xFFFF, 10)};  // complete
// D16 and D21 send this between setting 0x3000 to 1 and the readout mode.
constexpr IoTriple kMode43[] = {S(0x3014, 4), S(0x3015, 3)};  // complete
constexpr IoTriple kT16[] = {S(0x3460, 0x21), S(0x3478, 0xA1), S(0x347C, 0x01), S(0x3480, 0x01), S(0x3A52, 0x14)};
// The last write clears the 0x3000 that the sequence set to 1 near its start, so everything
// between ran with it set. kEndD21 differs in 0x30DC alone, 0x0F against 0.
constexpr IoTriple kEndD16[] = {S(0x3020, 1), S(0x30DC, 0), S(0x30DD, 0), S(0x3000, 0)};  // complete
constexpr IoTriple kEndD21[] = {S(0x3020, 1), S(0x30DC, 0x0F), S(0x30DD, 0), S(0x3000, 0)};  // complete
// Taken by D17 when kHdr12OrIndex0x2 is non-zero. In the other case D17 uses kT18, the table D18
// always sends.
constexpr IoTriple kT17[] = {S(0x3015, 0x03), S(0x301A, 0x08), S(0x3028, 0xC8), S(0x3029, 0x03)};
constexpr IoTriple kT18[] = {S(0x3028, 0x64), S(0x3029, 0x0F), S(0x302A, 0x00), S(0x302C, 0x74), S(0x302D, 0x02)};
// D20's counterpart of kT2a: 0x00BF in place of 0x001F at the start, waits of 100 ms, and none
// after the last write, so 300 ms in all.
constexpr IoTriple kT20a[] = {P(0x11D5, 0x00BF), P(0xFFFF, 100), P(0x11D7, 0x0020), P(0xFFFF, 100),
                              P(0x11D5, 0x009F), P(0xFFFF, 100), P(0x11C2, 0x000F)};  // complete
// 0xFFFF has two meanings here. As a register it waits, so P(0xFFFF, 3) is 3 ms; as a value it is
// written, so P(0x0100, 0xFFFF) opens the stream gate.
constexpr IoTriple kT20b[] = {P(0xFFFF, 3), P(0x1000, 0x0010), P(0xFFFF, 10), P(0x1F04, 1), P(0x0100, 0xFFFF),
                              P(0xEE00, 1), P(0x1C00, 0), P(0x1B00, 1)};  // complete

// ---- Start-up sequences ------------------------------------------------------------------
constexpr Step kStartD1[] = {Wait(50), W(0x0100, 0), Sx(0x3000, 1), W(0x0200, 0, Src::kDepth, true), H(kT1a, 4, true),
                             H(kT1b, 16), H(kT1c, 117), Op(StepOp::kMode), Sx(0x3000, 0), Wait(10),
                             W(0x0100, 0xFFFF, Src::kVideoOnly), W(0xEE00, 1)};
// The window, the bulk registers and the gain and noise settings come before kT2b, since the last
// pair of kT2b opens the stream gate. The trigger is armed after that. The waits of kT2a alone
// take 600 ms.
constexpr Step kStartD2[] = {W(0x0400, 0, Src::kIndex, true), HOr(kD2Init, Src::kLowNoise, kD2InitLn, 512, true),
                             L(kT2a, 8, true), W(0x0200, 0, Src::kDepth), Op(StepOp::kWindow), Op(StepOp::kRegBulk),
                             W(0x0C00, 0, Src::kConversionGain), Wait(5), W(0x0F00, 0, Src::kLowNoise), L(kT2b, 18, true),
                             Op(StepOp::kTriggerArmD2), Result0()};
// Sets the window directly with kWindow instead of kMode, as D2 and D7 also do; the rows of all
// three have kNoModes. kP1Raw12 and what follows are not tested, so a failure there does not end
// the run.
constexpr Step kStartD3[] = {H(kT3a, 97, true), H(kTp, 5, true), H(kP1Raw12, 12), H(kT3c, 5), Op(StepOp::kWindow), L(kEndD3, 3)};
// Tables first, then the readout mode, then kT4d. The trigger tail and the DDR flush come after
// kT4d, when the last port writes are done.
constexpr Step kStartD4[] = {W(0x1002, 1, Src::kConst, true), W(0x0200, 0, Src::kDepth, true), H(kT4a, 45, true),
                             H(kT4b, 314, true), H(kT4c, 12, true), Op(StepOp::kMode), H(kT4d, 5, true),
                             Op(StepOp::kTriggerTail, true), Flush(), Result0()};
// D4's order with tables of its own and a 10 ms wait in front.
constexpr Step kStartD5[] = {Wait(10), W(0x1002, 1, Src::kConst, true), W(0x0200, 0, Src::kDepth, true), H(kT5a, 19, true),
                             H(kT5b, 317, true), H(kT5c, 15, true), Op(StepOp::kMode), H(kT5d, 5, true),
                             Op(StepOp::kTriggerTail, true), Flush(), Result0()};
// Readout mode and depth sit between the tables kT6b and kT6c. 0xEE00 is written last, after a
// tested Isp step, so a failure in Isp leaves it unwritten.
constexpr Step kStartD6[] = {L(kD6Ports, 3), L(kT6a, 5, true), L(kT6b, 36, true), W(0x0C00, 0), W(0x0200, 0, Src::kDepth),
                             Op(StepOp::kMode), L(kT6c, 6, true), Wait(30), W(0x1002, 0x0300), Isp(1, 4, true), W(0xEE00, 1)};
// D3's sequence with a tested end table that also carries the RGB888 flag, followed by an ISP
// step. A change to the common part belongs in both.
constexpr Step kStartD7[] = {H(kT3a, 97, true), H(kTp, 5, true), H(kP1Raw12, 12), H(kT3c, 5), Op(StepOp::kWindow),
                             L(kEndD7, 4, true), Isp(4, 1)};
// Built like kStartD3, but this member has readout modes, so kMode replaces kWindow and kT3c is
// not sent.
constexpr Step kStartD8[] = {H(kT8a, 85, true), H(kTp, 5, true), H(kP2Depth, 12), Op(StepOp::kMode), L(kEndD3, 3)};
constexpr Step kStartD9[] = {H(kT8a, 87, true), H(kTp, 5, true), H(kP2Raw12, 12), Op(StepOp::kMode), L(kEndD7, 4, true),
                             Isp(4, 2)};
// D4's sequence with three differences: kT10c replaces kT4c, the black level goes to the ports
// before the readout mode, and an ISP step stands where D4 has Result0.
constexpr Step kStartD10[] = {W(0x1002, 1, Src::kConst, true), W(0x0200, 0, Src::kDepth, true), H(kT4a, 45, true),
                              H(kT4b, 314, true), H(kT10c, 10, true), Op(StepOp::kBlackLevelPorts), Op(StepOp::kMode),
                              H(kT4d, 5, true), Op(StepOp::kTriggerTail, true), Flush(), Isp(4, 1)};
// 0x3002 and 0x3000 are set to 1 first and kE1 returns 0x3000 to 0 only after the mode. 0xEE00
// comes last and is reached only when the tested steps before it succeed.
constexpr Step kStartD11[] = {Wait(10), Sx(0x3002, 1), Sx(0x3000, 1), H(kTs, 3, true), H(kT11, 138, true), W(0x0C00, 0),
                              W(0x0200, 0, Src::kDepth), Op(StepOp::kMode), H(kE1, 7, true), Isp(4, 2, true), W(0xEE00, 1)};
// After the mode, the format-dependent write goes to 0x0C00, then 0x1002 gets 0, a 25 ms pause and
// 0x0A00. The settings must be complete before that last pair.
constexpr Step kStartD12[] = {W(0x1002, 1), H(kT12a, 186, true), H(kT12b, 5, true), H(kP3D12, 18, true), Op(StepOp::kMode),
                              W(0x1002, 0x2100), W(0x1004, 1), W(0x0C00, 0, Src::kFormatRaw12Pack), W(0x1002, 0), Wait(25),
                              W(0x1002, 0x0A00), Isp(4, 0)};
// The two kIndex0Only writes carry the 0x2101 and 65 that kModeD13Index0 also holds. The HDR
// writes in between use the same two addresses, so the index 0 pair has to stay behind them. The
// stored HDR settings are applied after the closing 0x0A00.
constexpr Step kStartD13[] = {W(0x1002, 1), H(kT12a, 186, true), H(kT12b, 5, true), H(kP3D13, 18, true), Op(StepOp::kMode),
                              W(0x1002, 0x2100, Src::kHdr12), W(0x1004, 1, Src::kHdr12x64),
                              W(0x0C00, 0, Src::kHdr12x2), W(0x1002, 0x2101, Src::kIndex0Only),
                              W(0x1004, 65, Src::kIndex0Only), W(0x1002, 0), Wait(25), W(0x1002, 0x0A00),
                              Op(StepOp::kStoredHdr), Isp(4, 2)};
// Ends after the port writes with an ISP step; unlike D5 it has neither a trigger tail nor a
// flush.
constexpr Step kStartD14[] = {W(0x1002, 1, Src::kConst, true), W(0x0200, 0, Src::kDepth, true), H(kT14a, 19, true),
                              H(kT14b, 139, true), H(kT14c, 11, true), Op(StepOp::kMode), H(kEndD14, 4, true), Isp(4, 1)};
// D11's sequence with another long table and the black level written to the sensor after kE1, that
// is, once 0x3000 is back at 0 and the 20 ms have passed.
constexpr Step kStartD15[] = {Wait(10), Sx(0x3002, 1), Sx(0x3000, 1), H(kTs, 3, true), H(kT15, 322, true), W(0x0C00, 0),
                              W(0x0200, 0, Src::kDepth), Op(StepOp::kMode), H(kE1, 7, true), Op(StepOp::kBlackLevelSensor),
                              Isp(4, 2, true), W(0xEE00, 1)};
// The gate 0x0100 is closed by kD16Head and opened only after kEndD16 has cleared 0x3000 and 20 ms
// have passed. In contrast to D11, 0x3002 is set near the end and not at the start.
constexpr Step kStartD16[] = {H(kD16Head, 5), Sx(0x3000, 1, true), H(kMode43, 2, true), Op(StepOp::kMode), H(kT16, 216, true),
                              H(kEndD16, 4), Wait(20), Sx(0x3002, 1, true), W(0x0100, 0xFFFF), W(0xEE00, 1),
                              W(0x0100, 0xFFFF), W(0x1F0B, 300), Isp(4, 2)};
// D17 picks T18 or T17 by format and index (kH with src kHdr12 selects the second table).
constexpr Step kStartD17[] = {Wait(10), Sx(0x3002, 1), Sx(0x3000, 1), H(kTs, 3, true),
                              HOr(kT18, Src::kHdr12OrIndex0x2, kT17, 143, true), W(0x0C00, 0, Src::kHdr12x2),
                              W(0x0200, 0, Src::kDepth), Op(StepOp::kMode), H(kE2, 7, true), Isp(4, 2, true),
                              Op(StepOp::kStoredHdr), W(0xEE00, 1)};
// D17's sequence with its choices removed: always kT18, a constant 0 at 0x0C00, and no stored HDR
// step.
constexpr Step kStartD18[] = {Wait(10), Sx(0x3002, 1), Sx(0x3000, 1), H(kTs, 3, true), H(kT18, 143, true), W(0x0C00, 0),
                              W(0x0200, 0, Src::kDepth), Op(StepOp::kMode), H(kE3, 7, true), Isp(4, 2, true), W(0xEE00, 1)};
// D5's sequence with an ISP step between kT5d and the trigger tail.
constexpr Step kStartD19[] = {Wait(10), W(0x1002, 1, Src::kConst, true), W(0x0200, 0, Src::kDepth, true), H(kT5a, 19, true),
                              H(kT5b, 317, true), H(kT5c, 15, true), Op(StepOp::kMode), H(kT5d, 5, true), Isp(4, 1),
                              Op(StepOp::kTriggerTail, true), Flush(), Result0()};
// Similar steps to D2 in another order: depth, conversion gain and low noise come before the
// initialisation table. kT20b opens the gate itself, after the readout mode.
constexpr Step kStartD20[] = {W(0x0200, 0, Src::kDepth), W(0x0C00, 0, Src::kConversionGain), Wait(5),
                              W(0x0F00, 0, Src::kLowNoise), HOr(kD2Init, Src::kLowNoise, kD2InitLn, 512, true),
                              L(kT20a, 7, true), Op(StepOp::kMode), L(kT20b, 8, true), Result0()};
// Close to kStartD16, but the head and kEndD21 are tested, the gate is opened once, and there is
// no ISP step at the end.
constexpr Step kStartD21[] = {L(kD21Head, 5, true), Sx(0x3000, 1, true), H(kMode43, 2, true), Op(StepOp::kMode),
                              H(kT16, 216, true), H(kEndD21, 4, true), Wait(20), Sx(0x3002, 1, true), W(0x0100, 0xFFFF),
                              W(0xEE00, 1)};

// ---- Readout modes (documented rows; INCOMPLETE where a block only begins here) ----------
constexpr IoTriple kModeD1Index0[] = {F(0x0400, 0), S(0x301C, 4), S(0x3020, 0), S(0x3021, 0), S(0x3022, 0), S(0x3031, 1),
                                      S(0x3032, 1), S(0x3701, 3), S(0x4001, 3), S(0x30D9, 6), S(0x30DA, 2)};  // complete
// Serves index 1 and index 2 in D1's row, so it cannot hold anything specific to one of them.
constexpr IoTriple kModeD1Other[] = {F(0x0400, 1), S(0x301C, 0), S(0x3020, 0), S(0x3021, 0), S(0x3022, 1), S(0x3031, 0),
                                     S(0x3032, 1), S(0x3701, 3), S(0x4001, 3), S(0x30D9, 6), S(0x30DA, 2)};  // complete
constexpr IoTriple kModeD4Index1[] = {F(0x1002, 0x3C08), F(0x1002, 0xD008), F(0x1002, 0xD104), F(0x0400, 1)};
// Used for index 0 and index 2, and D10 shares both this table and kModeD4Index1.
constexpr IoTriple kModeD4Other[] = {F(0x1002, 0x3C00), F(0x1002, 0xD010), F(0x1002, 0xD108), F(0x0400, 0)};
constexpr IoTriple kModeD5Index0[] = {F(0x1002, 0x3C01), F(0x1002, 0xD0A0), F(0x1002, 0xD115), F(0x1002, 0xD2A0), F(0x1002, 0xD311)};
constexpr IoTriple kModeD5Bin[] = {F(0x1002, 0x3C11), F(0x1002, 0xD0D0), F(0x1002, 0xD108), F(0x1002, 0xD2D0)};
// The skipping counterpart of kModeD5Bin; the first word differs, 0x3C09 against 0x3C11. D5's row
// lists it in the second set of modes, whose index 0 is still kModeD5Index0.
constexpr IoTriple kModeD5Skip[] = {F(0x1002, 0x3C09), F(0x1002, 0xD0D0), F(0x1002, 0xD108), F(0x1002, 0xD2D0)};
// Holds the words of kModeD5Skip, yet D19 lists it among its ordinary modes, since that row has no
// second set.
constexpr IoTriple kModeD19Binned[] = {F(0x1002, 0x3C09), F(0x1002, 0xD0D0), F(0x1002, 0xD108), F(0x1002, 0xD2D0)};
// Host pairs, unlike the mode tables of the other members, in line with D6's kD6Pairs window.
constexpr IoTriple kModeD6Index0[] = {P(0x0400, 0), P(0x1002, 0x0501), P(0x1002, 0x0600), P(0x1002, 0x0740), P(0x1002, 0x0911),
                                      P(0x2000, 0), P(0x4000, 0), P(0x5000, 1000)};  // complete
constexpr IoTriple kModeD6Other[] = {P(0x0400, 1), P(0x1002, 0x0501), P(0x1002, 0x0633), P(0x1002, 0x0700), P(0x1002, 0x0911),
                                     P(0x2000, 1), P(0x4000, 0), P(0x5000, 1000)};  // complete
// Index 1 when binning. kModeD8Skip1 replaces it when skipping and differs in the words 0x3C11,
// 0x3041 and 0x0024; the other indices of D8 use kModeD9Other in both sets.
constexpr IoTriple kModeD8Bin1[] = {F(0x1002, 0x3401), F(0x1002, 0x3C02), F(0x1004, 0x3031), F(0x1004, 0x002C),
                                    F(0x1002, 0xE310), F(0x1002, 0xE30C), F(0x1002, 0x3400), F(0x0400, 1)};  // complete
constexpr IoTriple kModeD8Skip1[] = {F(0x1002, 0x3401), F(0x1002, 0x3C11), F(0x1004, 0x3041), F(0x1004, 0x0024),
                                     F(0x1002, 0xE310), F(0x1002, 0xE30C), F(0x1002, 0x3400), F(0x0400, 1)};  // complete
constexpr IoTriple kModeD9Index1[] = {F(0x1002, 0x3401), F(0x1002, 0x3C11), F(0x1002, 0xE210), F(0x1002, 0xE30C),
                                      F(0x1002, 0x3400), F(0x0400, 1)};  // complete
// Also serves indices 0 and 2 of D8, so changing it for D9 changes D8 as well.
constexpr IoTriple kModeD9Other[] = {F(0x1002, 0x3401), F(0x1002, 0x3C00), F(0x1002, 0xE208), F(0x1002, 0xE308),
                                     F(0x1002, 0x3400), F(0x0400, 0)};  // complete
constexpr IoTriple kModeD11Index0[] = {F(0x0400, 0), S(0x3015, 3), S(0x3018, 4), S(0x301B, 0)};
constexpr IoTriple kModeD11Other[] = {F(0x0400, 1), S(0x3015, 3), S(0x3018, 4), S(0x301B, 1)};
// D13 uses this table for its index 2 and kModeD12Other for its index 1, because its own index 0
// comes in front of D12's two modes.
constexpr IoTriple kModeD12Index1[] = {F(0x0400, 1), F(0x1005, 0x0000), F(0x1002, 0x0D11)};  // complete
constexpr IoTriple kModeD12Other[] = {F(0x0400, 0), F(0x1005, 0x0003), F(0x1002, 0x0D00)};  // complete
// 0x0400 is not simply the index: D13 writes 2 for index 0, then 0 for index 1 through
// kModeD12Other and 1 for index 2 through kModeD12Index1.
constexpr IoTriple kModeD13Index0[] = {F(0x1002, 0x2101), F(0x1004, 65), F(0x0400, 2), F(0x1005, 0x0003), F(0x1002, 0x0D00)};  // complete
constexpr IoTriple kModeD14Index1[] = {F(0x0400, 1)};
constexpr IoTriple kModeD14Other[] = {F(0x0400, 0)};
constexpr IoTriple kModeD15Index0[] = {F(0x0400, 0), S(0x3018, 4), S(0x301A, 0), S(0x301B, 0)};
constexpr IoTriple kModeD15Other[] = {F(0x0400, 1), S(0x3018, 4), S(0x301A, 0), S(0x301B, 1)};
// The FPGA's 0x0400 is written after the sensor registers here and in the D21 tables, whereas D11,
// D15, D17 and D18 write it first.
constexpr IoTriple kModeD16Index0[] = {S(0x3018, 0x14), S(0x301B, 0), S(0x3022, 2), S(0x3023, 1), S(0x3040, 3), F(0x0400, 0)};
constexpr IoTriple kModeD16Index1[] = {S(0x3018, 0x10), S(0x301B, 1), S(0x3022, 2), S(0x3023, 1), S(0x3040, 3), F(0x0400, 1)};
constexpr IoTriple kModeD17Index0[] = {F(0x0400, 0), S(0x3040, 3), S(0x3018, 4), S(0x301B, 0), S(0x3022, 1), S(0x3023, 1),
                                       S(0x30A4, 0xAA), S(0x30A6, 0x0F), S(0x355A, 0x10)};  // complete
// The same sensor values as kModeD17Index1, and kModeD18Other matches kModeD17Index2. D17 has one
// more mode in front, so 0x0400 is one higher there.
constexpr IoTriple kModeD18Index0[] = {F(0x0400, 0), S(0x3040, 3), S(0x3018, 4), S(0x301B, 0), S(0x3022, 1), S(0x3023, 1)};
constexpr IoTriple kModeD18Other[] = {F(0x0400, 1), S(0x3018, 0), S(0x301B, 1), S(0x3022, 0), S(0x3023, 1), S(0x3040, 3)};
constexpr IoTriple kModeD17Index1[] = {F(0x0400, 1), S(0x3040, 3), S(0x3018, 4), S(0x301B, 0), S(0x3022, 1), S(0x3023, 1)};
constexpr IoTriple kModeD17Index2[] = {F(0x0400, 2), S(0x3018, 0), S(0x301B, 1), S(0x3022, 0), S(0x3023, 1), S(0x3040, 3)};
// Differs from kModeD21Index1 in four places: 0x3018, 0x301B, 0x30D5 and 0x0400. The remaining
// rows should be kept equal.
constexpr IoTriple kModeD21Index0[] = {S(0x3018, 0x14), S(0x301B, 0), S(0x3022, 2), S(0x3023, 1), S(0x3040, 3), S(0x30A4, 0xA0),
                                       S(0x30A6, 0x0F), S(0x30D5, 4), S(0x3930, 0x0C), S(0x3931, 1), S(0x3A4C, 0x39),
                                       S(0x3A4D, 1), S(0x3A4E, 0x14), S(0x3A50, 0x48), S(0x3A51, 1), S(0x3E10, 0x10),
                                       S(0x4231, 8), S(0x493C, 0x23), S(0x4940, 0x23), F(0x0400, 0)};  // complete
constexpr IoTriple kModeD21Index1[] = {S(0x3018, 0x10), S(0x301B, 1), S(0x3022, 2), S(0x3023, 1), S(0x3040, 3), S(0x30A4, 0xA0),
                                       S(0x30A6, 0x0F), S(0x30D5, 2), S(0x3930, 0x0C), S(0x3931, 1), S(0x3A4C, 0x39),
                                       S(0x3A4D, 1), S(0x3A4E, 0x14), S(0x3A50, 0x48), S(0x3A51, 1), S(0x3E10, 0x10),
                                       S(0x4231, 8), S(0x493C, 0x23), S(0x4940, 0x23), F(0x0400, 1)};  // complete

// ---- Exposure rules ------------------------------------------------------------------
constexpr uint32_t kCap24 = 0xFFFFFF;
// The full range of a uint32_t, so a rule with this cap sets no limit narrower than the type.
constexpr uint32_t kCap32 = 0xFFFFFFFF;
// For values that do not depend on the resolution index: Same(8) is {8, 8, 8}.
constexpr ByIndex Same(uint32_t v) { return {v, v, v}; }

// In each rule with a clock the numerator is the clock in MHz times ten million: 24.0079 gives
// 240079000. The two are separate literals, so change both together.
constexpr ExposureRule kExpoD1 = {.scheme = ExposureScheme::kDirect, .clock_mhz = 24.0079, .numerator = 240079000,
                                  .margin = Same(8), .long_add = Same(8), .long_cap = kCap32, .lines_from_ticks = false};
// Shared by D11, D15 and D18. D17 needs its own rule only for hdr_divisor.
constexpr ExposureRule kExpo7425Direct = {.scheme = ExposureScheme::kDirect, .clock_mhz = 74.25, .numerator = 742500000,
                                          .margin = Same(6), .long_add = Same(6), .long_cap = kCap32, .lines_from_ticks = false};
constexpr ExposureRule kExpoD17 = {.scheme = ExposureScheme::kDirect, .clock_mhz = 74.25, .numerator = 742500000,
                                   .margin = Same(6), .long_add = Same(6), .long_cap = kCap32, .lines_from_ticks = false,
                                   .hdr_divisor = true};
// D16 and D21 agree in everything but the readout value, and both have lines_from_ticks set,
// unlike the other kDirect rules.
constexpr ExposureRule kExpoD16 = {.scheme = ExposureScheme::kDirect, .clock_mhz = 24, .numerator = 240000000,
                                   .margin = Same(6), .long_add = Same(6), .long_cap = kCap32, .lines_from_ticks = true,
                                   .readout = ReadoutValue::kD16};
constexpr ExposureRule kExpoD21 = {.scheme = ExposureScheme::kDirect, .clock_mhz = 24, .numerator = 240000000,
                                   .margin = Same(6), .long_add = Same(6), .long_cap = kCap32, .lines_from_ticks = true,
                                   .readout = ReadoutValue::kLine2175};
constexpr ExposureRule kExpoD6 = {.scheme = ExposureScheme::kBank0101, .clock_mhz = 24.609, .numerator = 246090000,
                                  .margin = Same(8), .long_add = Same(8), .long_cap = kCap32, .lines_from_ticks = false};
// For D2 and D20. Clock and numerator are 0, so this rule must not reach a formula that divides by
// the clock.
constexpr ExposureRule kExpoTiming = {.scheme = ExposureScheme::kTiming, .clock_mhz = 0, .numerator = 0, .margin = Same(2),
                                      .long_add = Same(2), .long_cap = 0x0FFFFFFF, .lines_from_ticks = true};
constexpr ExposureRule kExpoD3 = {.scheme = ExposureScheme::kPorts, .clock_mhz = 74.0371, .numerator = 740371000,
                                  .margin = Same(12), .long_add = Same(12), .long_cap = kCap24, .lines_from_ticks = false,
                                  .offset = 5, .readout_add = 100, .strobe = StrobeStep::kAfterList, .strobe_clock = 74.0371};
// Used by D8 and D9. At index 1 the margin rises to 16 while long_add stays at 12, so the two
// arrays are not interchangeable. The fixed readout of 792 is likewise set for index 1 alone.
constexpr ExposureRule kExpoD8 = {.scheme = ExposureScheme::kPorts, .clock_mhz = 74.25, .numerator = 742500000,
                                  .margin = {12, 16, 12}, .long_add = Same(12), .long_cap = kCap24, .lines_from_ticks = false,
                                  .offset = 5, .readout_add = 60, .readout_fixed = {0, 792, 0},
                                  .strobe = StrobeStep::kAfterList, .strobe_clock = 74.25};
// D4 and D10 use 0xF801 and 0xF800 as the hold words. No strobe clock is given, because the strobe
// goes through the I/O writers here.
constexpr ExposureRule kExpoD4 = {.scheme = ExposureScheme::kPorts, .clock_mhz = 74.25, .numerator = 742500000,
                                  .margin = {48, 51, 48}, .long_add = {48, 51, 48}, .long_cap = kCap24,
                                  .lines_from_ticks = false, .offset = 2, .trigger_k = {13, 17, 13}, .trigger_add = 1.55,
                                  .readout_from_width = true, .readout_add = 170, .readout_fixed = {0, 978, 0},
                                  .hold_on = 0xF801, .hold_off = 0xF800, .strobe = StrobeStep::kIoWriters};
// Used by D5 and D19. The strobe is placed inside the register list, where D3, D8, D12 and D14 put
// it after the list.
constexpr ExposureRule kExpoD5 = {.scheme = ExposureScheme::kPorts, .clock_mhz = 74.25, .numerator = 742500000,
                                  .margin = {10, 14, 14}, .long_add = {10, 14, 14}, .long_cap = kCap24,
                                  .lines_from_ticks = false, .offset = 3, .trigger_k = {2, 4, 4}, .trigger_add = 2.46,
                                  .readout_from_width = true, .readout_add = 165, .readout_fixed = {0, 2350, 2350},
                                  .readout_high = 0xEC24, .strobe = StrobeStep::kInsideList, .strobe_clock = 74.25};
constexpr ExposureRule kExpoD14 = {.scheme = ExposureScheme::kPorts, .clock_mhz = 74.25, .numerator = 742500000,
                                   .margin = {28, 40, 40}, .long_add = {28, 40, 40}, .long_cap = kCap24,
                                   .lines_from_ticks = false, .offset = 3, .trigger_k = {4, 6, 6}, .trigger_add = 2.53,
                                   .readout_add = 170, .readout_fixed = {0, 1631, 0}, .expo_high = 0xEC06,
                                   .expo_low = 0xEC10, .strobe = StrobeStep::kAfterList, .strobe_clock = 74.25};
// Exposure and strobe have different clocks here, 74.25 and 74.0371 MHz. They must not be folded
// into one value.
constexpr ExposureRule kExpoD12 = {.scheme = ExposureScheme::kPortsWide, .clock_mhz = 74.25, .numerator = 742500000,
                                   .margin = Same(15), .long_add = Same(15), .long_cap = kCap24, .lines_from_ticks = false,
                                   .offset = 14, .readout_from_min_frame = true, .strobe = StrobeStep::kAfterList,
                                   .strobe_clock = 74.0371};

// ---- Bandwidth rows ----------------------------------------------------------------------
constexpr MinFrame H_(uint32_t add, uint32_t mul = 1, uint32_t div = 1) { return {0, mul, div, add}; }
// A non-zero first member gives the frame length outright, whatever the height; H_ leaves it 0 and
// works from height, factor and addend.
constexpr MinFrame Fixed(uint32_t v) { return {v, 1, 1, 0}; }
// Takes the form by value and adds a separate length for skipping, so the ordinary one stays as it
// was: Skipping(H_(100), 2340) keeps height + 100 when not skipping.
constexpr MinFrame Skipping(MinFrame m, uint32_t lines) {
  m.skipping = lines;
  return m;
}

// Index 0 at 2160 lines gives 2160 * 1 / 1 + 90 = 2250, which is also the minimum frame length in
// D1's row. Index 1 states the same 2250 as a fixed value.
constexpr BandwidthRow kBandD1 = {LineWrite::kReg0700, {H_(90), Fixed(2250), H_(90)}, {235, 450}, {150, 150}, {4500, 2350}};
constexpr BandwidthRow kBandD3 = {LineWrite::kBankHold, {H_(64), H_(64), H_(64)}, {650, 650}, {650, 650}, {3200, 3200},
                                  BaseLineRule::kRaw12};
// Differs from kBandD3 in the base line rule alone, since D7 also has to consider RGB.
constexpr BandwidthRow kBandD7 = {LineWrite::kBankHold, {H_(64), H_(64), H_(64)}, {650, 650}, {650, 650}, {3200, 3200},
                                  BaseLineRule::kRaw12Rgb};
// Index 0 at 1536 lines gives 1536 + 176 = 1712, the starting value in the rows of D4 and D10.
constexpr BandwidthRow kBandD4 = {LineWrite::kBankHold, {H_(176), Fixed(944), H_(176)}, {812, 812}, {620, 620}, {4244, 1928}};
// Index 2 doubles the height first: 1000 lines give 1000 * 2 + 100 = 2100. When skipping, both
// reduced modes take 2340 instead.
constexpr BandwidthRow kBandD5 = {LineWrite::kBankHold, {H_(120), Skipping(H_(100), 2340), Skipping(H_(100, 2), 2340)}, {914, 1828}, {492, 894},
                                  {10124, 4982}, BaseLineRule::kDeep, true};
constexpr BandwidthRow kBandD6 = {LineWrite::kReg8000, {H_(40), H_(60), H_(40)}, {408, 408}, {360, 360}, {4080, 3600}};
constexpr BandwidthRow kBandD8 = {LineWrite::kBankHold, {H_(60), Skipping(H_(80), 796), H_(60)}, {401, 716}, {220, 354}, {4256, 2078}};
constexpr BandwidthRow kBandD9 = {LineWrite::kBankHold, {H_(64), Fixed(796), H_(64)}, {401, 716}, {220, 354}, {4256, 2078},
                                  BaseLineRule::kRaw12Rgb};
constexpr BandwidthRow kBandD11 = {LineWrite::kReg0700, {H_(100), H_(180, 2), H_(100)}, {520, 1040}, {375, 750}, {10400, 7500}};
constexpr BandwidthRow kBandD15 = {LineWrite::kReg0700, {H_(100), H_(180, 2), H_(100)}, {770, 1360}, {500, 660}, {6600, 5000}};
// The line length pairs are left empty; the base line comes from the rule kD12, and for D13 from
// kD13.
constexpr BandwidthRow kBandD12 = {LineWrite::kBank0801, {H_(76), H_(76), H_(76)}, {}, {}, {}, BaseLineRule::kD12};
// Index 0 halves the height: 4096 / 2 + 76 = 2124. Without the division it would be 4172 and no
// longer match the row's minimum frame length.
constexpr BandwidthRow kBandD13 = {LineWrite::kBank0801, {H_(76, 1, 2), H_(76), H_(76)}, {}, {}, {}, BaseLineRule::kD13};
constexpr BandwidthRow kBandD14 = {LineWrite::kBankHold, {H_(170), H_(170), H_(170)}, {600, 1092}, {416, 510}, {6142, 2888}};
// Shared by D16 and D21, so a change made for one also reaches the other.
constexpr BandwidthRow kBandD16 = {LineWrite::kReg0700, {H_(90), Fixed(2250), H_(90)}, {240, 480}, {179, 179}, {2700, 1342},
                                   BaseLineRule::kDeep, false, true};
// Index 1 at 3536 lines gives 3536 + 404 = 3940, and index 2 states that length as a fixed value.
// D18 holds the same pair at its indices 0 and 1.
constexpr BandwidthRow kBandD17 = {LineWrite::kReg0700, {H_(404), H_(404), Fixed(3940)}, {680, 1360}, {286, 350}, {6800, 2860},
                                   BaseLineRule::kDeep, false, false, true, true};
constexpr BandwidthRow kBandD18 = {LineWrite::kReg0700, {H_(404), Fixed(3940), H_(404)}, {680, 1360}, {286, 350}, {6800, 2860}};
// For D2 and D20, whose exposure uses the kTiming scheme.
constexpr BandwidthRow kNoBand = {};

// ---- Windows ---------------------------------------------------------------------------
constexpr WindowForm Const(WindowLayout layout, uint16_t a, uint16_t b, uint16_t mw = 0, uint16_t mh = 0, uint16_t y = 0x0F) {
  // Starts from the default form, so a_from_x and b_from_y stay off and A and B are just the
  // constants given, independent of the region.
  WindowForm w;
  w.layout = layout;
  w.mw = mw;
  w.mh = mh;
  w.y_mask = y;
  w.a_add = a;
  w.b_add = b;
  return w;
}
// A = (x + xadd) / 4 + a, B = y + b.
constexpr WindowForm Crop(WindowLayout layout, uint16_t xadd, uint16_t a, uint16_t b) {
  // With D1's index 1, Crop(kFpgaOnly, 4, 0, 20), a region at x = 8, y = 10 gives A = (8 + 4) / 4
  // + 0 = 3 and B = 10 + 20 = 30.
  WindowForm w;
  w.layout = layout;
  w.a_from_x = true;
  w.a_xadd = xadd;
  w.a_add = a;
  w.b_from_y = true;
  w.b_add = b;
  return w;
}
constexpr WindowForm ScaledP8(uint8_t scale, uint16_t a, uint16_t b) {
  // D5's reduced modes share 16, 40 and the mask 0x1F; only the scale and the two addends differ
  // between them.
  WindowForm w = Const(WindowLayout::kP8, a, b, 16, 40, 0x1F);
  w.scale = scale;
  return w;
}
// A follows the crop formula, but x is fixed at 0 and B is the constant 67.
constexpr WindowForm D14Index0() {
  WindowForm w = Crop(WindowLayout::kP8, 0, 2, 67);
  // Undoes what Crop switched on, so 67 is used as it stands and y is not added to it.
  w.b_from_y = false;
  w.mh = 120;
  w.x_fixed0 = true;
  // 0x0B30 is 2864, that is 32 more than the 2832 pixels of D14's window. It is a literal and does
  // not follow a change of the row's width.
  w.width_word = 0x0B30;
  w.height_round8 = true;
  return w;
}
// Like D14Index0, but with the wider mask 0x1F and without rounding the height to 8.
constexpr WindowForm D19Index0() {
  WindowForm w = Crop(WindowLayout::kP8, 0, 2, 75);
  w.b_from_y = false;
  w.mh = 80;
  w.y_mask = 0x1F;
  w.x_fixed0 = true;
  // 0x11A0 is 4512, 16 more than the row's width of 4496; change the two together.
  w.width_word = 0x11A0;
  return w;
}
constexpr WindowForm D13Index0() {
  WindowForm w = Const(WindowLayout::kP5, 2, 8, 16, 8);
  // D13's index 0 has a window of 4096 lines. The halving here goes with the division by 2 in
  // kBandD13, so window and frame length agree.
  w.half_height = true;
  return w;
}
// Fills the places of indices for which a row gives no window, and index 0 of D5's skipping set.
constexpr WindowForm kNone = {};
constexpr WindowForm kD2Rows = {WindowLayout::kD2Rows};
constexpr WindowForm kD6 = {WindowLayout::kD6Pairs};

// Three empty spans, so looking up any of the three indices still yields a valid table with
// nothing to send.
constexpr std::array<std::span<const IoTriple>, 3> kNoModes = {};

}  // namespace

// Rows D1 .. D21. The trailing fields: initial line length, window, minimum frame
// length; region rounding; windows by index (and with skipping); after-window step;
// frame ring; stream gate; readout modes; start-up; FirstPush; trigger switch.
const std::array<IoFamilyRow, 21> kIoRows = {{
    {"D1", 0x715C, 100, false, 0xFEFF, false, false, false, 74.25, 0x30000803, false, false, FormatVariant::kF1,
     StopVariant::kQ1, 0, kExpoD1, GainForm::kD1, 240079000, 0xFFFFFFFE, false, kBandD1, 1000, 3840, 2160, 2250,
     4, 304, 372, true, {Const(WindowLayout::kSensorD1, 4, 42), Crop(WindowLayout::kFpgaOnly, 4, 0, 20), kNone}, {},
     AfterWindow::kSpeed, RingForm::kE, 0x0100, {kModeD1Index0, kModeD1Other, kModeD1Other}, kNoModes, false, kStartD1,
     FirstPushForm::kGate, TriggerSwitch::kMode1},
    {"D2", 0x9701, 10, true, 0xFE00, true, false, false, 50.0, 0x30004003, false, false, FormatVariant::kF2,
     StopVariant::kQ2, 0, kExpoTiming, GainForm::kD2, 500000000, 65529, false, kNoBand, 1600, 1280, 1024, 1100,
     4, 128, 32, false, {kD2Rows, kD2Rows, kD2Rows}, {}, AfterWindow::kD2, RingForm::kB, 0x0100, kNoModes, kNoModes, false,
     kStartD2, FirstPushForm::kBase, TriggerSwitch::kD2},
    {"D3", 0x432A, 100, true, 0xFE00, false, false, false, 50.0, 0x30000043, false, false, FormatVariant::kF5,
     StopVariant::kQ3, 74.0371, kExpoD3, GainForm::kBank3401, 740371000, 0xFFFFFE, true, kBandD3, 640, 1616, 1240, 1304,
     4, 256, 32, false, {Const(WindowLayout::kP8, 1, 16, 16, 8), kNone, kNone}, {}, AfterWindow::kRingFlush, RingForm::kA, 0,
     kNoModes, kNoModes, false, kStartD3, FirstPushForm::kPulse, TriggerSwitch::kD3},
    {"D4", 0x900A, 100, false, 0xFE00, false, false, false, 50.0, 0x30000043, false, false, FormatVariant::kF4,
     StopVariant::kQ3, 0, kExpoD4, GainForm::kBankF801, 742500000, 0xFFFFFE, true, kBandD4, 812, 2048, 1536, 1712,
     8, 256, 32, false, {Const(WindowLayout::kP8, 4, 48, 32, 16), Crop(WindowLayout::kCrop, 0, 2, 24), kNone}, {},
     AfterWindow::kRingBandFlush, RingForm::kA, 0, {kModeD4Other, kModeD4Index1, kModeD4Other}, kNoModes, false, kStartD4,
     FirstPushForm::kBase, TriggerSwitch::kD4},
    {"D5", 0x541A, 100, false, 0xFE00, false, false, false, 50.0, 0x30080043, false, false, FormatVariant::kF4,
     StopVariant::kQ3, 0, kExpoD5, GainForm::kBank3401, 742500000, 0xFFFFFE, true, kBandD5, 914, 4496, 4496, 4616,
     8, 256, 32, false, {Const(WindowLayout::kP8, 2, 91, 16, 80, 0x1F), ScaledP8(1, 2, 46), ScaledP8(2, 0, 20)},
     {kNone, Crop(WindowLayout::kCrop5, 0, 2, 46), Crop(WindowLayout::kCrop5, 0, 0, 20)}, AfterWindow::kRingBandFlush,
     RingForm::kD, 0, {kModeD5Index0, kModeD5Bin, kModeD5Bin}, {kModeD5Index0, kModeD5Skip, kModeD5Skip}, false, kStartD5,
     FirstPushForm::kBase, TriggerSwitch::kD5},
    {"D6", 0x230B, 100, true, 0xFE00, false, false, false, 24.609, 0x30000803, false, false, FormatVariant::kF6,
     StopVariant::kQ4, 0, kExpoD6, GainForm::kD6, 246090000, 0xFFFFFFFE, false, kBandD6, 1008, 1280, 960, 1000,
     4, 320, 32, false, {kD6, kD6, kNone}, {}, AfterWindow::kRingBandApply, RingForm::kE, 0x0A00,
     {kModeD6Index0, kModeD6Other, kModeD6Other}, kNoModes, true, kStartD6, FirstPushForm::kGate, TriggerSwitch::kD6},
    {"D7", 0x432A, 100, true, 0xFE00, false, false, false, 50.0, 0x30000043, false, false, FormatVariant::kF7,
     StopVariant::kQ3, 74.0371, kExpoD3, GainForm::kBank3401, 740371000, 0xFFFFFE, true, kBandD7, 640, 1616, 1240, 1304,
     4, 256, 32, false, {Const(WindowLayout::kP8, 1, 16, 16, 8), kNone, kNone}, {}, AfterWindow::kRingFlush, RingForm::kC, 0,
     kNoModes, kNoModes, false, kStartD7, FirstPushForm::kPulse, TriggerSwitch::kD3},
    {"D8", 0x428A, 100, true, 0xFE00, false, false, false, 50.0, 0x30000043, false, false, FormatVariant::kF5,
     StopVariant::kQ3, 74.25, kExpoD8, GainForm::kBank3401, 742500000, 0xFFFFFE, true, kBandD8, 401, 1936, 1464, 1524,
     4, 256, 32, false, {Const(WindowLayout::kP8, 1, 22, 16, 8), Const(WindowLayout::kP8, 2, 17, 16, 8), Crop(WindowLayout::kCrop5, 0, 2, 14)},
     {Const(WindowLayout::kP8, 1, 22, 16, 8), Crop(WindowLayout::kCrop5, 0, 2, 14), Crop(WindowLayout::kCrop5, 0, 2, 14)},
     AfterWindow::kRingFlush, RingForm::kA, 0, {kModeD9Other, kModeD8Bin1, kModeD9Other}, {kModeD9Other, kModeD8Skip1, kModeD9Other},
     false, kStartD8, FirstPushForm::kPulse, TriggerSwitch::kD3},
    {"D9", 0x428A, 100, true, 0xFE00, false, false, false, 50.0, 0x30000043, false, false, FormatVariant::kF7,
     StopVariant::kQ3, 74.25, kExpoD8, GainForm::kBank3401, 742500000, 0xFFFFFE, true, kBandD9, 401, 1920, 1464, 1524,
     4, 256, 32, false, {Const(WindowLayout::kP8, 2, 24, 16, 8), Crop(WindowLayout::kCrop5, 0, 2, 16), Crop(WindowLayout::kCrop5, 0, 2, 16)},
     {}, AfterWindow::kRingFlush, RingForm::kC, 0, {kModeD9Other, kModeD9Index1, kModeD9Other}, kNoModes, false, kStartD9,
     FirstPushForm::kPulse, TriggerSwitch::kD3},
    {"D10", 0x900A, 100, false, 0xFE00, false, false, false, 50.0, 0x30000043, false, false, FormatVariant::kF4,
     StopVariant::kQ3, 0, kExpoD4, GainForm::kBankF801, 742500000, 0xFFFFFE, true, kBandD4, 812, 2048, 1536, 1712,
     8, 256, 32, false, {Const(WindowLayout::kP8, 2, 48, 32, 16), Crop(WindowLayout::kCrop, 0, 1, 23), kNone}, {},
     AfterWindow::kRingBandFlush, RingForm::kA, 0, {kModeD4Other, kModeD4Index1, kModeD4Other}, kNoModes, false, kStartD10,
     FirstPushForm::kBase, TriggerSwitch::kD4},
    {"D11", 0x664A, 100, true, 0xFE00, false, false, false, 74.25, 0x30000803, false, false, FormatVariant::kF6,
     StopVariant::kQ5, 0, kExpo7425Direct, GainForm::kCg167, 742500000, 0xFFFFFFFE, false, kBandD11, 1000, 2688, 1520, 2250,
     4, 320, 32, false, {Const(WindowLayout::kSensorS, 6, 22), Const(WindowLayout::kSensorS2, 2, 10), kNone}, {},
     AfterWindow::kRingBandApply, RingForm::kE, 0x0100, {kModeD11Index0, kModeD11Other, kModeD11Other}, kNoModes, false,
     kStartD11, FirstPushForm::kGate, TriggerSwitch::kMode1},
    {"D12", 0x304A, 100, true, 0xFE00, false, false, true, 50.0, 0x30000043, false, false, FormatVariant::kF8,
     StopVariant::kQ3, 74.0371, kExpoD12, GainForm::kD12, 742500000, 0xFFFFFE, true, kBandD12, 498, 2448, 2048, 2124,
     4, 32, 32, false, {Const(WindowLayout::kP5, 2, 13, 16, 8), Crop(WindowLayout::kFpgaOnly, 0, 0, 9), Const(WindowLayout::kP5, 2, 13, 16, 8)},
     {}, AfterWindow::kFlush, RingForm::kNone, 0, {kModeD12Other, kModeD12Index1, kModeD12Other}, kNoModes, false, kStartD12,
     FirstPushForm::kPulse, TriggerSwitch::kD12},
    {"D13", 0x304A, 100, true, 0xFE00, false, false, false, 50.0, 0x30004043, true, true, FormatVariant::kF9,
     StopVariant::kQ3, 74.0371, kExpoD12, GainForm::kD13, 742500000, 0xFFFFFE, true, kBandD13, 498, 2448, 4096, 2124,
     4, 32, 32, false, {D13Index0(), Const(WindowLayout::kP5, 2, 8, 16, 8), Crop(WindowLayout::kFpgaOnly, 4, 0, 8)}, {},
     AfterWindow::kFlush, RingForm::kNone, 0, {kModeD13Index0, kModeD12Other, kModeD12Index1}, kNoModes, false, kStartD13,
     FirstPushForm::kPulse, TriggerSwitch::kD13},
    {"D14", 0x546A, 100, true, 0xFE00, false, false, false, 50.0, 0x30000043, false, false, FormatVariant::kF5,
     StopVariant::kQ3, 74.25, kExpoD14, GainForm::kBank3401, 742500000, 0xFFFFFE, true, kBandD14, 546, 2832, 2832, 3018,
     4, 256, 32, false, {D14Index0(), Crop(WindowLayout::kCrop5, 0, 3, 42), Crop(WindowLayout::kCrop5, 0, 3, 42)}, {},
     AfterWindow::kRingFlush, RingForm::kB, 0, {kModeD14Other, kModeD14Index1, kModeD14Other}, kNoModes, false, kStartD14,
     FirstPushForm::kPulse, TriggerSwitch::kD5},
    {"D15", 0x678A, 100, true, 0xFE00, false, false, false, 74.25, 0x30000803, false, false, FormatVariant::kF6,
     StopVariant::kQ5, 0, kExpo7425Direct, GainForm::kAlways167, 742500000, 0xFFFFFFFE, false, kBandD15, 1000, 3840, 2160, 2250,
     4, 304, 32, true, {Const(WindowLayout::kSensorS, 10, 38), Const(WindowLayout::kSensorS2, 4, 18), kNone}, {},
     AfterWindow::kRingBandApply, RingForm::kE, 0x0100, {kModeD15Index0, kModeD15Other, kModeD15Other}, kNoModes, false,
     kStartD15, FirstPushForm::kGate, TriggerSwitch::kMode1},
    {"D16", 0x585A, 100, true, 0xFE00, false, true, false, 24.0, 0x30000803, false, false, FormatVariant::kF5,
     StopVariant::kQ6, 0, kExpoD16, GainForm::kCgNotLow, 240000000, 0xFFFFFFFE, false, kBandD16, 240, 3840, 2160, 2250,
     4, 304, 372, true, {Const(WindowLayout::kSensorS, 8, 21), Crop(WindowLayout::kFpgaOnly, 4, 0, 11), kNone}, {},
     AfterWindow::kRing, RingForm::kB, 0x0100, {kModeD16Index0, kModeD16Index1, {}}, kNoModes, false, kStartD16,
     FirstPushForm::kGateExposure, TriggerSwitch::kMode1},
    {"D17", 0x676C, 100, true, 0xFE00, false, false, false, 74.25, 0x30004803, true, false, FormatVariant::kF10,
     StopVariant::kQ5, 0, kExpoD17, GainForm::kD17, 742500000, 0xFFFFFFFE, false, kBandD17, 1000, 7072, 3536, 2250,
     4, 320, 372, false, {Const(WindowLayout::kSensorSHalf, 4, 24), Const(WindowLayout::kSensorS, 4, 24), Crop(WindowLayout::kFpgaOnly, 4, 0, 12)},
     {}, AfterWindow::kRingBandApply, RingForm::kE, 0x0100, {kModeD17Index0, kModeD17Index1, kModeD17Index2}, kNoModes, false,
     kStartD17, FirstPushForm::kGate, TriggerSwitch::kMode1},
    {"D18", 0x676C, 100, true, 0xFE00, false, false, false, 74.25, 0x30000803, false, false, FormatVariant::kF6,
     StopVariant::kQ5, 0, kExpo7425Direct, GainForm::kPlain3070, 742500000, 0xFFFFFFFE, false, kBandD18, 1000, 3536, 3536, 2250,
     4, 320, 372, false, {Const(WindowLayout::kSensorS, 4, 24), Crop(WindowLayout::kFpgaOnly, 4, 0, 12), kNone}, {},
     AfterWindow::kRingBandApply, RingForm::kE, 0x0100, {kModeD18Index0, kModeD18Other, kModeD18Other}, kNoModes, false,
     kStartD18, FirstPushForm::kGate, TriggerSwitch::kMode1},
    {"D19", 0x541A, 100, false, 0xFE00, false, false, false, 50.0, 0x30080043, false, false, FormatVariant::kF4,
     StopVariant::kQ3, 0, kExpoD5, GainForm::kBank3401, 742500000, 0xFFFFFE, true, kBandD5, 914, 4496, 4496, 4616,
     8, 256, 32, false, {D19Index0(), Crop(WindowLayout::kCrop5, 0, 2, 46), Crop(WindowLayout::kCrop5, 0, 3, 20)}, {},
     AfterWindow::kRingBandFlush, RingForm::kD, 0, {kModeD5Index0, kModeD19Binned, kModeD19Binned}, kNoModes, false, kStartD19,
     FirstPushForm::kBase, TriggerSwitch::kD5},
    {"D20", 0x9701, 100, false, 0xFE00, false, false, false, 48.0, 0x30000803, false, false, FormatVariant::kF2,
     StopVariant::kQ2, 0, kExpoTiming, GainForm::kD2, 0, 0, false, kNoBand, 1600, 1280, 1024, 1024,
     4, 128, 32, false, {kD2Rows, kD2Rows, kD2Rows}, {}, AfterWindow::kD20, RingForm::kD, 0x0100, kNoModes, kNoModes, false,
     kStartD20, FirstPushForm::kD20, TriggerSwitch::kD20},
    {"D21", 0x585A, 100, true, 0xFE00, false, false, false, 24.0, 0x30000803, false, false, FormatVariant::kF3,
     StopVariant::kQ6, 0, kExpoD21, GainForm::kCgNotLow, 240000000, 0xFFFFFFFE, false, kBandD16, 240, 3840, 2160, 2250,
     4, 304, 372, true, {Const(WindowLayout::kSensorS, 8, 19), Crop(WindowLayout::kFpgaOnly, 4, 0, 9), kNone}, {},
     AfterWindow::kRing, RingForm::kD, 0x0100, {kModeD21Index0, kModeD21Index1, {}}, kNoModes, false, kStartD21,
     FirstPushForm::kGateExposure, TriggerSwitch::kMode1},
}};

// The returned span views a table with static storage, so it stays valid and the caller must not
// free it. Building it works only while IoTriple and ListTriple are the same type, because a span
// does not convert between different element types. The choice mirrors the HOr step in D2's
// start-up.
std::span<const ListTriple> D2StartupTable(bool low_noise) {
  return low_noise ? std::span<const ListTriple>(kD2InitLn) : std::span<const ListTriple>(kD2Init);
}

}  // namespace ostrel
