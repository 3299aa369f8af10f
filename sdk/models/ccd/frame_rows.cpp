#include "models/ccd/frame_rows.h"

#include "models/common/frame_row_tables.h"

namespace ostrel::models::ccd {
namespace {

// The CUsb arguments by base: frame endpoint 2 (CCcd) or 1 (CSonyCcd), four transfers in
// flight, new-device byte 0.
constexpr UsbConstants kCcdUsb = UsbConstantsOf(SensorBase::kCcd);
constexpr UsbConstants kSonyCcdUsb = UsbConstantsOf(SensorBase::kSonyCcd);

// CCcd opens check no identity: they differ in the USB open's two options, and the dual
// rows read the AFE form byte by request 0x10 (its failure leaves 0, the legacy form).
constexpr OpenTailStep kAfeFormByte[] = {{.op = OpenTailOp::kRevisionByte}};
constexpr OpenForm kOpenLegacy{
    .legacy_init = true, .select_alternate = false, .source = ChipSource::kNone};
constexpr OpenForm kOpenBoth{
    .legacy_init = true, .select_alternate = true, .source = ChipSource::kNone};
constexpr OpenForm kOpenPlain{
    .legacy_init = false, .select_alternate = false, .source = ChipSource::kNone};
constexpr OpenForm kOpenDual{.legacy_init = true,
                             .select_alternate = true,
                             .source = ChipSource::kNone,
                             .tail = kAfeFormByte,
                             .result = OpenResult::kZero};

// CSonyCcd opens: the 32-bit identity register 0xFFFF read at once with 30 ms after a
// mismatch, or after 100 ms each round; the I/O-line model polls 0xFF00 and reads its
// status byte and version word.
constexpr OpenForm kOpenSonyCcdA{.source = ChipSource::kRegister32,
                                 .chip_reg = 0xFFFF,
                                 .first_wait_ms = 0,
                                 .interval_ms = 0,
                                 .mismatch_pause_ms = 30,
                                 .result = OpenResult::kZero};
constexpr OpenForm kOpenSonyCcdB{
    .source = ChipSource::kRegister32, .chip_reg = 0xFFFF, .result = OpenResult::kZero};
constexpr OpenTailStep kStatusVersion[] = {{.op = OpenTailOp::kRevisionByte},
                                           {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpenSonyCcdC{.chip_reg = 0xFF00, .tail = kStatusVersion};

// CSonyCcd frames carry 4 bytes after the pixels that nothing reads; the I/O-line model
// has the 68-byte trailer with its fields counted back from the end.
constexpr VersionedTrailer kFourExtraBytes[] = {
    {0, {.length = 0, .decodes = false, .extra_bytes = 4}}};
constexpr VersionedTrailer kTrailer68[] = {{0, TrailerFromEnd(68, 100.0)}};

// CCcd frames have no trailer: most rows read width x height bytes, the rest a fixed
// length, a block count or a field layout of their own.
// clang-format off
constexpr FrameRow kRows[] = {
    {.label = "CcdA01", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfePacked},
    {.label = "CcdA02", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopReleaseAfePacked},
    {.label = "CcdA03", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopReleaseAfePacked},
    {.label = "CcdA04", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopReleaseAfePacked},
    {.label = "CcdA05", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopReleaseAfePacked},
    {.label = "CcdA06", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopReleaseAfePacked},
    {.label = "CcdA07", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopReleaseAfePacked},
    {.label = "CcdA08", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopReleaseAfePacked},
    {.label = "CcdA09", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopFpga10AfePacked},
    {.label = "CcdA10", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopFpga13AfePacked},
    {.label = "CcdA11", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA12", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfePacked},
    {.label = "CcdA13", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfePacked},
    {.label = "CcdA14", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfePacked},
    {.label = "CcdA15", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfePacked},
    {.label = "CcdA16", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenBoth, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA17", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenPlain, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfePacked},
    {.label = "CcdA18", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenDual, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA19", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfePacked},
    {.label = "CcdA20", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenBoth, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA21", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenDual, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA22", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenBoth, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA23", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenBoth, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA24", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenDual, .own_frame_read = true, .start_form = kStartCcdGivenIndex,
     .stop_form = kStopAfe, .still_form = kStillTwoResolution},
    {.label = "CcdA25", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenBoth, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA26", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenBoth, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA27", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenDual, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA28", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfePacked},
    {.label = "CcdA29", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenBoth, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA30", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenDual, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA31", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfePacked},
    {.label = "CcdA32", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenDual, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfe},
    {.label = "CcdA33", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .plain_read = true, .start_form = kStartCcdIndex0,
     .stop_form = kStopAfePacked},
    {.label = "CcdA34", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenDual, .own_frame_read = true, .start_form = kStartCcdGivenIndex,
     .stop_form = kStopAfe},
    {.label = "CcdA35", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true,
     .start_form = kStartCcdGivenIndex, .stop_form = kStopAfePacked},
    {.label = "CcdA36", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenDual, .own_frame_read = true, .start_form = kStartCcdGivenIndex,
     .stop_form = kStopAfe},
    {.label = "CcdA37", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true,
     .start_form = kStartCcdGivenIndex, .stop_form = kStopAfePacked},
    {.label = "CcdA38", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenDual, .own_frame_read = true, .start_form = kStartCcdGivenIndex,
     .stop_form = kStopAfe},
    {.label = "CcdA39", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true,
     .start_form = kStartCcdGivenIndex, .stop_form = kStopAfePacked},
    {.label = "CcdA40", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true,
     .start_form = kStartCcdGivenIndex, .stop_form = kStopAfePacked,
     .still_form = kStillGainAsExposure},
    {.label = "CcdA41", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenDual, .own_frame_read = true, .start_form = kStartCcdGivenIndex,
     .stop_form = kStopAfe, .still_form = kStillTwoResolution},
    {.label = "CcdA42", .subsystem = 43, .base = SensorBase::kCcd, .io = IoMixin::kNone,
     .usb = kCcdUsb, .open = &kOpenLegacy, .own_frame_read = true,
     .start_form = kStartCcdGivenIndex, .stop_form = kStopAfePacked,
     .still_form = kStillGainAsExposure},
    {.label = "CcdB01", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB02", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB03", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kIoUsb,
     .usb = kSonyCcdUsb, .chip_id = 0x695A, .open = &kOpenSonyCcdC, .trailer = kTrailer68,
     .start_form = kStartSonyCcd, .stop_form = kOwnForm},
    {.label = "CcdB04", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdB, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB05", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdB, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB06", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdB, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB07", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdB, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB08", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopResetRelease},
    {.label = "CcdB09", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopResetRelease},
    {.label = "CcdB10", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB11", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB12", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB13", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kIo,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB14", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB15", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB16", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB17", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB18", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB19", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB20", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB21", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB22", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
    {.label = "CcdB23", .subsystem = 43, .base = SensorBase::kSonyCcd, .io = IoMixin::kNone,
     .usb = kSonyCcdUsb, .chip_id = 0x9928, .open = &kOpenSonyCcdA, .trailer = kFourExtraBytes,
     .start_form = kStartSonyCcd, .stop_form = kStopRelease},
};
// clang-format on

}  // namespace

std::span<const FrameRow> FrameRows() {
  return kRows;
}

}  // namespace ostrel::models::ccd

namespace ostrel {

const FrameRowTable kCcdFrameRows{
    .folder = "ccd", .rows = &models::ccd::FrameRows, .refs = nullptr};

}  // namespace ostrel
