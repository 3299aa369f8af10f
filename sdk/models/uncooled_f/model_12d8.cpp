/*
 * Builds, at compile time, the constant row that describes camera 12D8 to the shared 13f6 code.
 * The register map comes first because both the start steps and the row are made from it. The open
 * form likewise gives the row its chip id and its open pointer, and the I/O row is an adjusted
 * copy of the shared one. RowCPid12D8 hands out the finished row, so nothing is computed or
 * allocated at run time.
 */
#include "models/uncooled_f/model_12d8.h"

#include "models/common/open_forms.h"
#include "models/common/service_aliases.h"

namespace ostrel::models::uncooled_f {

namespace {

using uncooled_e::FpgaMap13f6;

// Feeds both the start steps and the row's map, so an address changed here moves in both together.
// The braced groups are filled by position: frame_end is deliberately not in ascending order, so
// don't sort it.
constexpr FpgaMap13f6 kMap12d8{.clear = 0x2000,
                               .generation = 0x0A00,
                               .vmax_high = 0x4000,
                               .vmax_low = 0x5000,
                               .ticks_high = 0xEC05,
                               .ticks_low = 0xEC06,
                               .hmax = 0x8000,
                               .output = {0xA200, 0xA400, 0xA600, 0xA800},
                               .crop = {2, 2},
                               .packing = {0x5C00, 0x5E00},
                               .timing = uncooled_e::Timing13f6::kFrameFloor,
                               .frame_end = {0xEC24, 0xEC26, 0xEC25}};
// Must stay below the map, whose value it needs as a constant expression.
constexpr auto kStart12d8 = uncooled_e::StartSteps13f6(kMap12d8);

// The chip-id poll at 0xFFFF, the capability byte (request 0x10), the version word at
// 0xFEFF, whose read answers the open.
constexpr uncooled_d::ServiceOpen kOpen12d8{0x464A, uncooled_b::kOpenUsb485A};
// The 68-byte trailer: the counter at 48, the tick count at 56 at 103.846 MHz.
constexpr VersionedTrailer kTrailer12d8[] = {{0, TrailerFromEnd(68, 103.846)}};

// The capability word of GetCaps00000001: 0x1 over the USB base's bits.
constexpr uint32_t kCaps12d8 = 0x1;

// Copies the shared I/O row and changes only count_pulse, so other edits to kIoLine13f6 also reach
// this camera.
constexpr uncooled_a::IoLineRow kIoLine12d8 = [] {
  uncooled_a::IoLineRow io = uncooled_e::kIoLine13f6;
  io.count_pulse = uncooled_a::PulseForm::kRegisterByRegister;
  return io;
}();

// Designated initialisers must keep the order in which the struct declares its members; a swapped
// pair doesn't compile. The open pointer refers into kOpen12d8, which therefore has to keep static
// storage.
constexpr uncooled_e::Row13f6 kRow12d8{.frame = {.label = "CPid12D8",
                                                 .subsystem = 40,
                                                 .pids = {0x12D8, 0x12D9},
                                                 .base = SensorBase::kSonyCmos,
                                                 .io = IoMixin::kIoUsb,
                                                 .io_clock = uncooled_e::kClock13f6,
                                                 .usb = UsbConstantsOf(SensorBase::kSonyCmos),
                                                 .chip_id = kOpen12d8.chip_id,
                                                 .open = &kOpen12d8.form,
                                                 .trailer = kTrailer12d8,
                                                 .start_form = kOwnForm,
                                                 .stop_form = kOwnForm,
                                                 .caps = kCaps12d8},
                                       .map = kMap12d8,
                                       .blank_lines = 96,
                                       .usb3_base = {350, 672},
                                       .usb2_base = {4200, 8400},
                                       .start = kStart12d8,
                                       .io = kIoLine12d8,
                                       .frame_memory = false,
                                       .sequencer = false,
                                       .transfer = 0xEC28,
                                       .usb3_transfer = {100, 1500},
                                       .usb2_transfer = {13000, 31000}};

}  // namespace

// Every call returns the same constant object, valid for the whole program; a variant has to copy
// it before changing a field.
const uncooled_e::Row13f6& RowCPid12D8() { return kRow12d8; }

}  // namespace ostrel::models::uncooled_f
