/*
 * Holds one constant row per driver class of cooled groups C and D: chip id, open form, trailer
 * layout by firmware version, and the start, stop and still form numbers. The pieces build on one
 * another in order: tail steps go into open forms, trailer forms into version lists, and the rows
 * refer to both. The rows are constexpr, so reading them needs no lock and no set-up call. Callers
 * get them as one span, singly by label, or through the table entry at the end. A member that a
 * row leaves out keeps FrameRow's default, as stop_form does for CCooledC18 and CCooledD07.
 */
#include "models/common/group_c_frame_rows.h"

#include "models/common/frame_row_tables.h"

namespace ostrel::models::cooled_c {
namespace {

// Shared by every row below, which is right only because each of them also names kSonyCmos as its
// base. Nothing ties the two members together, so a row with another base needs its own constants
// here.
constexpr UsbConstants kUsb = UsbConstantsOf(SensorBase::kSonyCmos);

// Open forms: a chip id at 0xFF00 is followed by the version word from 0xFE00, one at
// 0xFFFF by the version word from 0xFEFF; the feature forms read request 0x10 first.
constexpr OpenTailStep kVersionFf00[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenTailStep kVersionFfff[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
// The request 0x10 read is a step of its own in the tail, so a class gains or loses it by naming
// another open form; the chip id register and the version register stay the same.
constexpr OpenTailStep kFeatureVersionFf00[] = {{.op = OpenTailOp::kRevisionByte},
                                                {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenTailStep kFeatureVersionFfff[] = {{.op = OpenTailOp::kRevisionByte},
                                                {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
// The write of 0 to 0x3900 sits between the two reads, and only CCooledC19 opens this way.
// CCooledC22 has the same chip id, 0x990B, but uses the feature form without the write, so the
// chip id alone cannot select the tail.
constexpr OpenTailStep kFeatureWriteVersionFf00[] = {
    {.op = OpenTailOp::kRevisionByte},
    {.op = OpenTailOp::kWrite, .reg = 0x3900, .value = 0},
    {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};

// The rows store the address of these forms, so the forms must stay at namespace scope, where they
// live as long as the program. Timing members not named here keep OpenForm's defaults; changing a
// default therefore changes the polling of every form that leaves it out.
constexpr OpenForm kOpenFf00{.chip_reg = 0xFF00, .tail = kVersionFf00};
// The chip register and the version register in the tail have to be changed as a pair. The same
// chip id can be found at either place: 0x492A is read from 0xFFFF for CCooledC26 and from 0xFF00
// for CCooledC27.
constexpr OpenForm kOpenFfff{.chip_reg = 0xFFFF, .tail = kVersionFfff};
constexpr OpenForm kOpenFeatureFf00{.chip_reg = 0xFF00, .tail = kFeatureVersionFf00};
constexpr OpenForm kOpenFeatureFfff{.chip_reg = 0xFFFF, .tail = kFeatureVersionFfff};
// Kept apart from kOpenFeatureFf00 so that the extra register write reaches no other class.
constexpr OpenForm kOpenFeatureC19{.chip_reg = 0xFF00, .tail = kFeatureWriteVersionFf00};
// The slow poll: 30 ms after each mismatch, then the 100 ms interval (130 ms a round).
constexpr OpenForm kOpenSlowFf00{.chip_reg = 0xFF00, .mismatch_pause_ms = 30, .tail = kVersionFf00};
// The only form that sets its own first wait, interval and limit: no wait before the first read,
// then 30 ms between reads. A limit of 3000 ms leaves room for about 100 reads at most.
constexpr OpenForm kOpenC25{.chip_reg = 0xFFFF,
                            .first_wait_ms = 0,
                            .interval_ms = 30,
                            .limit_ms = 3000,
                            .tail = kVersionFfff};

// The standard trailer with the overclock divisor or the flag-0x200 byte some models add.
constexpr TrailerForm Trailer68(double divisor, double overclock_divisor = 0,
                                int32_t flag200_byte = -1) {
  // All 68-byte trailers start from the same layout, so a list below states only what differs: the
  // divisor and, for some, the two members set next. Being constexpr, the function can fill the
  // constant lists.
  TrailerForm form = TrailerFromEnd(68, divisor);
  form.overclock_divisor = overclock_divisor;
  // The default is -1 rather than 0 because 0 is a value in use: the later entry of kTrailerC19
  // passes it. A list that gives only divisors therefore leaves this member at -1.
  form.flag200_byte = flag200_byte;
  return form;
}

// Each entry pairs a firmware version with the trailer form used from that version on. A list with
// the single version 0 means that the form does not depend on the firmware. Every list here starts
// at 0, so that even the oldest version word finds an entry.
constexpr VersionedTrailer kTrailer100[] = {{0, Trailer68(100.0)}};
// Not to be merged with kTrailer100: dividing by 100.0 instead of 100.04 makes each result 0.04 %
// too large. CCooledC12 and CCooledC13 use it.
constexpr VersionedTrailer kTrailer100_04[] = {{0, Trailer68(100.04)}};
constexpr VersionedTrailer kTrailer104_727[] = {{0, Trailer68(104.727)}};
constexpr VersionedTrailer kTrailer144[] = {{0, Trailer68(144.0)}};
constexpr VersionedTrailer kTrailer150[] = {{0, Trailer68(150.0)}};
constexpr VersionedTrailer kTrailer180[] = {{0, Trailer68(180.0)}};
// The divisor cannot be worked out from a row's io_clock. CCooledD03 and CCooledD10 both have an
// io_clock of 25.0 and chip id 0x1200, yet the first divides by 50.0 and the second by 100.0. Both
// values have to be set for each class.
constexpr VersionedTrailer kTrailer50[] = {{0, Trailer68(50.0)}};
constexpr VersionedTrailer kTrailer74_25[] = {{0, Trailer68(74.25)}};
// Here the firmware decides: version 0x0400 gets the divisor 180.0 and version 0x0500 gets 150.0.
// The entries are in ascending order of version, which a new entry should keep. CCooledC15 and
// CCooledC16 have the same chip id as the users of this list but stay at 180.0 for every version.
constexpr VersionedTrailer kTrailer180Or150[] = {{0, Trailer68(180.0)}, {0x0421, Trailer68(150.0)}};
// The second number is the divisor under overclock, 1.55 times the ordinary one: 74.25 x 1.55 =
// 115.0875. CCooledC28 has the same ordinary divisor but no overclock one, and so uses
// kTrailer74_25.
constexpr VersionedTrailer kTrailerOverclock115[] = {{0, Trailer68(74.25, 115.0875)}};
// Here the overclock factor is 1.66: 74.25 x 1.66 = 123.255.
constexpr VersionedTrailer kTrailerOverclock123[] = {{0, Trailer68(74.25, 123.255)}};
// The 0 in the middle only fills the overclock place so that the third argument can be given; this
// class has no overclock divisor.
constexpr VersionedTrailer kTrailerC18[] = {{0, Trailer68(100.0, 0, 24)}};
// The divisor is the same on both sides of 0x0A00. What changes is the flag-0x200 byte: -1 before
// that version, 0 from it on.
constexpr VersionedTrailer kTrailerC19[] = {{0, Trailer68(100.0)},
                                            {0x0A00, Trailer68(100.0, 0, 0)}};
// From 0x0307 on, the ordinary divisor becomes 100.0 and the overclock divisor falls back to 0, so
// the later entry replaces the earlier one whole; nothing is carried over from it.
constexpr VersionedTrailer kTrailerC20[] = {{0, Trailer68(74.25, 115.0875)},
                                            {0x0307, Trailer68(100.0)}};
// Older firmware sends a 20-byte trailer that carries no counter or time stamp.
constexpr VersionedTrailer kTrailerC25[] = {{0, {.length = 20, .decodes = false}},
                                            {0x0300, Trailer68(118.8)}};

// Group D (subsystem 33) shares this scaffold and its table. Capability constants and
// frame memory are each model's own.
// clang-format off
constexpr FrameRow kRows[] = {
    {.label = "CCooledC01", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 48.0, .usb = kUsb, .chip_id = 0x1605, .open = &kOpenFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = 1, .still_form = 1},
    {.label = "CCooledC02", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x432A, .open = &kOpenFeatureFf00,
     .trailer = kTrailer100, .start_form = kStartStandard, .stop_form = 2},
    {.label = "CCooledC03", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x432A, .open = &kOpenFeatureFf00,
     .trailer = kTrailer100, .start_form = kStartStandard, .stop_form = 2},
    {.label = "CCooledC04", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 27.0, .usb = kUsb, .chip_id = 0x2110, .open = &kOpenFeatureFf00,
     .trailer = kTrailer100, .start_form = kStartCombined, .stop_form = 17, .still_form = 2},
    {.label = "CCooledC05", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 27.0, .usb = kUsb, .chip_id = 0x2110, .open = &kOpenFeatureFf00,
     .trailer = kTrailer100, .start_form = kStartCombined, .stop_form = 17, .still_form = 2},
    {.label = "CCooledC06", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x428A, .open = &kOpenFeatureFf00,
     .trailer = kTrailer100, .start_form = kStartStandard, .stop_form = 2, .still_form = 3},
    {.label = "CCooledC07", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x428A, .open = &kOpenFeatureFf00,
     .trailer = kTrailer100, .start_form = kStartStandard, .stop_form = 2, .still_form = 3},
    {.label = "CCooledC08", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x1291, .open = &kOpenSlowFf00,
     .trailer = kTrailer180Or150, .start_form = kStartStandard, .stop_form = 8, .still_form = 4},
    {.label = "CCooledC09", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x1291, .open = &kOpenSlowFf00,
     .trailer = kTrailer180Or150, .start_form = kStartStandard, .stop_form = 8, .still_form = 4},
    {.label = "CCooledC10", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 48.0, .usb = kUsb, .chip_id = 0x294A, .open = &kOpenFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = 9, .still_form = 5},
    {.label = "CCooledC11", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 48.0, .usb = kUsb, .chip_id = 0x294A, .open = &kOpenFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = 9, .still_form = 5},
    {.label = "CCooledC12", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 49.005, .usb = kUsb, .chip_id = 0x183A, .open = &kOpenFeatureFf00,
     .trailer = kTrailer100_04, .start_form = kStartStandard, .stop_form = 5, .still_form = 6},
    {.label = "CCooledC13", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 49.005, .usb = kUsb, .chip_id = 0x183A, .open = &kOpenFeatureFf00,
     .trailer = kTrailer100_04, .start_form = kStartStandard, .stop_form = 5, .still_form = 6},
    {.label = "CCooledC14", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x269A, .open = &kOpenFeatureFf00,
     .trailer = kTrailer100, .start_form = kStartStandard, .stop_form = 5, .still_form = 7},
    {.label = "CCooledC15", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x1291, .open = &kOpenSlowFf00,
     .trailer = kTrailer180, .start_form = kStartStandard, .stop_form = 10, .still_form = 8},
    {.label = "CCooledC16", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x1291, .open = &kOpenSlowFf00,
     .trailer = kTrailer180, .start_form = kStartCombined, .stop_form = 10, .still_form = 9},
    {.label = "CCooledC17", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x990A, .open = &kOpenFeatureFfff,
     .trailer = kTrailerOverclock115, .start_form = kStartStandard, .stop_form = 3},
    {.label = "CCooledC18", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 42.0, .usb = kUsb, .chip_id = 0x331B, .open = &kOpenFf00, .trailer = kTrailerC18,
     .packed12 = Packed12::kUp16, .start_form = kStartInline, .caps = 0x3211A163},
    {.label = "CCooledC19", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x990B, .open = &kOpenFeatureC19,
     .trailer = kTrailerC19, .start_form = kStartStandard, .stop_form = 13},
    {.label = "CCooledC20", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x990A, .open = &kOpenFeatureFfff,
     .trailer = kTrailerC20, .start_form = kStartStandard, .stop_form = 3},
    {.label = "CCooledC21", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x990A, .open = &kOpenFeatureFfff,
     .trailer = kTrailerOverclock115, .start_form = kStartStandard, .stop_form = 3},
    {.label = "CCooledC22", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x990B, .open = &kOpenFeatureFf00,
     .trailer = kTrailerOverclock123, .start_form = kStartStandard, .stop_form = 13},
    {.label = "CCooledC23", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 34.783, .usb = kUsb, .chip_id = 0x485A, .open = &kOpenFeatureFfff,
     .trailer = kTrailer100, .start_form = kStartStandard, .stop_form = 14, .still_form = 11},
    {.label = "CCooledC24", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 24.0, .usb = kUsb, .chip_id = 0x585A, .open = &kOpenFeatureFf00,
     .trailer = kTrailer100, .start_form = kStartStandard, .stop_form = 14, .still_form = 12},
    {.label = "CCooledC25", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x1200, .open = &kOpenC25, .trailer = kTrailerC25,
     .start_form = kStartStandard, .stop_form = 18},
    {.label = "CCooledC26", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 20.0, .usb = kUsb, .chip_id = 0x492A, .open = &kOpenFfff, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = 15},
    {.label = "CCooledC27", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x492A, .open = &kOpenFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = 15, .still_form = 13},
    {.label = "CCooledC28", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x990A, .open = &kOpenFeatureFfff, .trailer = kTrailer74_25,
     .start_form = kStartStandard, .stop_form = 4},
    {.label = "CCooledC29", .subsystem = 32, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x990A, .open = &kOpenFeatureFfff,
     .trailer = kTrailerOverclock115, .start_form = kStartStandard, .stop_form = 3},
    {.label = "CCooledD01", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x1200, .open = &kOpenFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = 11, .still_form = 10},
    {.label = "CCooledD02", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x1200, .open = &kOpenFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = 12},
    {.label = "CCooledD03", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 25.0, .usb = kUsb, .chip_id = 0x1200, .open = &kOpenFf00, .trailer = kTrailer50,
     .start_form = kStartStandard, .stop_form = 12},
    {.label = "CCooledD04", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 72.0, .usb = kUsb, .chip_id = 0x1291, .open = &kOpenFeatureFf00,
     .trailer = kTrailer144, .start_form = kStartStandard, .stop_form = 6, .still_form = 14},
    {.label = "CCooledD05", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 72.0, .usb = kUsb, .chip_id = 0x1291, .open = &kOpenFeatureFf00,
     .trailer = kTrailer144, .start_form = kStartStandard, .stop_form = 6, .still_form = 14},
    {.label = "CCooledD06", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 72.0, .usb = kUsb, .chip_id = 0x1291, .open = &kOpenFeatureFf00,
     .trailer = kTrailer144, .start_form = kStartStandard, .stop_form = 6, .still_form = 14},
    {.label = "CCooledD07", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x1200, .open = &kOpenFf00, .trailer = kTrailer100,
     .start_form = kStartStandard},
    {.label = "CCooledD08", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x1200, .open = &kOpenFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = 11},
    {.label = "CCooledD09", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 50.0, .usb = kUsb, .chip_id = 0x1200, .open = &kOpenFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = 16},
    {.label = "CCooledD10", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 25.0, .usb = kUsb, .chip_id = 0x1200, .open = &kOpenFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = 16},
    {.label = "CCooledD11", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 72.0, .usb = kUsb, .chip_id = 0x1291, .open = &kOpenFfff, .trailer = kTrailer150,
     .start_form = kStartStandard, .stop_form = 7, .still_form = 15},
    {.label = "CCooledD12", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 72.0, .usb = kUsb, .chip_id = 0x1291, .open = &kOpenFeatureFfff,
     .trailer = kTrailer100, .start_form = kStartCombined, .stop_form = 7, .still_form = 15},
    {.label = "CCooledD13", .subsystem = 33, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .io_clock = 72.0, .usb = kUsb, .chip_id = 0x1291, .open = &kOpenFeatureFfff,
     .trailer = kTrailer104_727, .start_form = kStartCombined, .stop_form = 7, .still_form = 15},
};
// clang-format on

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run and the caller
// frees nothing. It covers the group-D rows as well; a caller that wants one group has to look at
// `subsystem`, 32 for C and 33 for D.
std::span<const FrameRow> FrameRows() {
  return kRows;
}

// Takes the full class label, compared exactly and with case: "CCooledC08" finds its row, while
// "C08", "ccooledc08" and an empty label answer nullptr. Callers must test for that before they
// use the result.
const FrameRow* FrameRowOf(std::string_view label) {
  // The loop variable has to be a reference: its address is returned, and with a copy that address
  // would be dead as soon as the loop moved on. The scan goes through 42 rows at most.
  for (const FrameRow& row : kRows) {
    // The first match wins, so a second row with the same label would never be found here,
    // although FrameRows would still list it.
    if (row.label == label) return &row;
  }
  return nullptr;
}

}  // namespace ostrel::models::cooled_c

namespace ostrel {

// Stands outside cooled_c, in the namespace ostrel. It stores the address of FrameRows rather than
// a span, so the rows are fetched only when someone calls through it. One entry serves both
// groups: the group-D rows too are listed under the folder "cooled_c". `refs` is null, so code
// that walks such tables has to test it before calling.
const FrameRowTable kCooledCFrameRows{
    .folder = "cooled_c", .rows = &models::cooled_c::FrameRows, .refs = nullptr};

}  // namespace ostrel
