#include "models/common/group_b_frame_rows.h"

#include "models/common/frame_row_tables.h"
#include "models/common/open_1200.h"
#include "models/common/open_forms.h"

namespace ostrel::models::cooled_b {
namespace {

constexpr UsbConstants kUsb = UsbConstantsOf(SensorBase::kSonyCmos);

// Open forms A-G. The version word comes from 0xFE00 after a chip id at 0xFF00, from
// 0xFEFF after one at 0xFFFF; every form polls for 2000 ms unless named otherwise.
constexpr OpenTailStep kRevisionVersionFf00[] = {{.op = OpenTailOp::kRevisionByte},
                                                 {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenTailStep kRevisionVersionFfff[] = {{.op = OpenTailOp::kRevisionByte},
                                                 {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenTailStep kVersionFf00[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenTailStep kVersionFfff[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
constexpr OpenTailStep kModeWrite[] = {
    {.op = OpenTailOp::kWrite, .reg = 0x0400, .value = 1, .pause_ms = 100}};

constexpr OpenForm kOpenAFf00{.chip_reg = 0xFF00, .tail = kRevisionVersionFf00};
constexpr OpenForm kOpenAFfff{.chip_reg = 0xFFFF, .tail = kRevisionVersionFfff};
constexpr OpenForm kOpenBFf00{.chip_reg = 0xFF00, .mismatch_pause_ms = 30, .tail = kVersionFf00};
constexpr OpenForm kOpenBFfff{.chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .tail = kVersionFfff};
constexpr OpenForm kOpenCFf00{.chip_reg = 0xFF00, .tail = kVersionFf00};
constexpr OpenForm kOpenCFfff{.chip_reg = 0xFFFF, .tail = kVersionFfff};
constexpr OpenForm kOpenD{.chip_reg = 0xFFFF, .mismatch_pause_ms = 30, .result = OpenResult::kZero};
constexpr OpenForm kOpenE{.chip_reg = 0xFFFF, .result = OpenResult::kZero};
constexpr OpenForm kOpenF{.chip_reg = 0xFFFF,
                          .mismatch_pause_ms = 30,
                          .give_up = GiveUp::kMoreThan,
                          .mismatch_line = false,
                          .timeout_line = TimeoutLine::kShort,
                          .tail = kModeWrite,
                          .result = OpenResult::kZero};
constexpr OpenForm kOpenG3000{.chip_reg = 0xFFFF,
                              .first_wait_ms = 0,
                              .interval_ms = 30,
                              .limit_ms = 3000,
                              .result = OpenResult::kZero};
constexpr OpenForm kOpenG3000Version{.chip_reg = 0xFFFF,
                                     .first_wait_ms = 0,
                                     .interval_ms = 30,
                                     .limit_ms = 3000,
                                     .tail = kVersionFfff};

constexpr VersionedTrailer kTrailer100[] = {{0, TrailerFromEnd(68, 100.0)}};
constexpr VersionedTrailer kTrailer100_04[] = {{0, TrailerFromEnd(68, 100.04)}};
constexpr VersionedTrailer kTrailer100_41[] = {{0, TrailerFromEnd(68, 100.41)}};
constexpr VersionedTrailer kTrailer130[] = {{0, TrailerFromEnd(68, 130.0)}};
constexpr VersionedTrailer kTrailer140[] = {{0, TrailerFromEnd(68, 140.0)}};
constexpr VersionedTrailer kTrailer180[] = {{0, TrailerFromEnd(68, 180.0)}};
constexpr VersionedTrailer kTrailer49_553[] = {{0, TrailerFromEnd(68, 49.553)}};
constexpr VersionedTrailer kTrailer74_25[] = {{0, TrailerFromEnd(68, 74.25)}};
// 180 up to version word 1056 (0x0420), 150 from 1057 on.
constexpr VersionedTrailer kTrailer180Or150[] = {{0, TrailerFromEnd(68, 180.0)},
                                                 {0x0421, TrailerFromEnd(68, 150.0)}};
constexpr TrailerForm Integer100() {
  TrailerForm form = TrailerFromEnd(68, 100.0);
  form.integer_quotient = true;
  return form;
}
constexpr VersionedTrailer kTrailer100Integer[] = {{0, Integer100()}};

// The I/O clock and the stop sequence belong to each sensor family's driver; "own" frame
// reads (shorter trailers or none) are told there too.
// clang-format off
constexpr FrameRow kRows[] = {
    {.label = "TB01", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x287A, .open = &kOpenAFfff, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB02", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x426A, .open = &kOpenAFfff, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB03", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x432A, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB04", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x432A, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillIspIfActive},
    {.label = "TB05", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x428A, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB06", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x428A, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillIsp},
    {.label = "TB07", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x183A, .open = &kOpenAFf00, .trailer = kTrailer100_04,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB08", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x183A, .open = &kOpenAFf00, .trailer = kTrailer100_04,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillModeIsp},
    {.label = "TB09", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x492A, .open = &kOpenAFf00, .trailer = kTrailer100, .still_reads = 2,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB10", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x432A, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB11", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x2110, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartCombined, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB12", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x2110, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartCombined, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB13", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x428A, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB14", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x1291, .open = &kOpenBFf00, .trailer = kTrailer180Or150,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB15", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x1291, .open = &kOpenBFf00, .trailer = kTrailer180Or150,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB16", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x294A, .open = &kOpenCFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB17", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x1291, .open = &kOpenBFf00, .trailer = kTrailer180,
     .start_form = kStartCombined, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB18", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x1291, .open = &kOpenBFf00, .trailer = kTrailer180,
     .start_form = kStartCombined, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB19", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x492A, .open = &kOpenCFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB20", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = uncooled_b::kChipId485A, .open = &uncooled_b::kOpenUsb485A, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB21", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x585A, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB22", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x1291, .open = &kOpenD, .trailer = kTrailer140,
     .start_form = kStartCombined, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB23", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x294A, .open = &kOpenE, .own_frame_read = true,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB24", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x294A, .open = &kOpenCFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB25", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x294A, .open = &kOpenCFfff, .own_frame_read = true,
     .start_form = kStartRewrite, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB26", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x1291, .open = &kOpenF, .trailer = kTrailer180,
     .start_form = kStartCombined, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB27", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x1291, .open = &kOpenD, .trailer = kTrailer130,
     .start_form = kStartCombined, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB28", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x432A, .open = &kOpenBFfff, .trailer = kTrailer49_553,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB29", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x432A, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB30", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x432A, .open = &kOpenBFfff, .trailer = kTrailer49_553,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB31", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x428A, .open = &kOpenD, .trailer = kTrailer100_41,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB32", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x428A, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB33", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x428A, .open = &kOpenD, .trailer = kTrailer100_41,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB34", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x294A, .open = &kOpenE, .own_frame_read = true,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB35", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x294A, .open = &kOpenE, .own_frame_read = true,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB36", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x1200, .open = &uncooled_a::kOpenUsb1200TwoSeconds, .own_frame_read = true,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB37", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x1200, .open = &kOpenG3000, .own_frame_read = true,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB38", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x1200, .open = &uncooled_a::kOpenUsb1200TwoSeconds, .own_frame_read = true,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB39", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x1200, .open = &kOpenG3000, .own_frame_read = true,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB40", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x1200, .open = &kOpenG3000Version, .own_frame_read = true,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB41", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = uncooled_b::kChipId230B, .open = &uncooled_b::kOpenUsb230B, .own_frame_read = true,
     .start_form = kStartCombined, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB42", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x183A, .open = &kOpenAFf00, .trailer = kTrailer100_04,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB43", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = uncooled_b::kChipId230B, .open = &uncooled_b::kOpenUsb230B, .own_frame_read = true,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB44", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x183A, .open = &kOpenAFf00, .trailer = kTrailer100_04,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB45", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x1258, .open = &kOpenD, .trailer = kTrailer100Integer,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB46", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kIoUsb,
     .usb = kUsb, .chip_id = 0x269A, .open = &kOpenAFf00, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm, .still_form = kStillMode},
    {.label = "TB47", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x492A, .open = &kOpenCFfff, .trailer = kTrailer100,
     .start_form = kStartStandard, .stop_form = kOwnForm},
    {.label = "TB48", .subsystem = 31, .base = SensorBase::kSonyCmos, .io = IoMixin::kNone,
     .usb = kUsb, .chip_id = 0x287A, .open = &kOpenAFfff, .trailer = kTrailer74_25,
     .start_form = kStartStandard, .stop_form = kOwnForm},
};
// clang-format on

}  // namespace

std::span<const FrameRow> FrameRows() {
  return kRows;
}

const FrameRow* FrameRowOf(std::string_view label) {
  for (const FrameRow& row : FrameRows()) {
    if (row.label == label) return &row;
  }
  return nullptr;
}

}  // namespace ostrel::models::cooled_b

namespace ostrel {

const FrameRowTable kCooledBFrameRows{
    .folder = "cooled_b", .rows = &models::cooled_b::FrameRows, .refs = nullptr};

}  // namespace ostrel
