/*
 * Runs one USB camera model: it starts the sensor from a register table built at compile time,
 * reads frames and puts their pixels in order, and sets exposure, trigger, region, sequencer and
 * cooling. StartCamera replays the table and then opens the gate at 0x1F16, which the exposure and
 * trigger code closes and reopens around its own writes. For a frame, ReadFrame calls
 * PreparePlacement before the transfer; OnGrabPacket then places each block through m_layout and
 * m_placement and untangles finished 8-bit half-lines. ReadFrame last cuts the columns of the
 * region out of the full lines.
 */
#include "models/group3/cm2910_driver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "catalogue/model_pixel_format.h"
#include "models/frame/open_form.h"
#include "models/frame/usb_constants.h"
#include "models/common/cooler.h"
#include "models/group3/bridged_driver.h"
#include "models/common/register_pairs.h"
#include "win/clock.h"

namespace ostrel::models::group3 {

namespace {

constexpr uint8_t kSoftwareSource2910 = 5;
constexpr double kIoClock2910 = 50.0;
constexpr uint32_t kHalf8 = kCm2910Width / 2;  // bytes of an 8-bit half-line

// ---- The 32-bit register start-up -------------------------------------------------------

constexpr size_t kStartOps = 441;  // 425 plain writes, 6 waits, 9 copies, the trim merge

// Appends operations in call order. Used in constant evaluation, an index past kStartOps is a
// compile error, so one operation too many cannot slip through.
struct StartBuilder {
  std::array<Reg32Op, kStartOps> ops{};
  size_t n = 0;
  constexpr void W(uint16_t reg, uint32_t value) { ops[n++] = {Reg32Op::kWrite, reg, value}; }
  constexpr void Wait(uint32_t ms) { ops[n++] = {Reg32Op::kWait, 0, ms}; }
  // A copy keeps its source in the register field and its target in the value field;
  // InitSensorRegs32 relies on that order.
  constexpr void Copy(uint16_t from, uint16_t to) { ops[n++] = {Reg32Op::kCopy, from, to}; }
  constexpr void Merge() { ops[n++] = {Reg32Op::kMergeTrim, 0x306C, 0}; }
};

// The timing block written at six bases: offset and value.
constexpr uint16_t kTimingOffsets[] = {
    0x00, 0x04, 0x08, 0x0C, 0x10, 0x14, 0x18, 0x1C, 0x20, 0x24, 0x28, 0x2C, 0x30, 0x34, 0x38, 0x3C, 0x40,
    0x44, 0x48, 0x4C, 0x50, 0x54, 0x58, 0x5C, 0x60, 0x64, 0x68, 0x6C, 0x70, 0x74, 0x78, 0x7C, 0x80, 0x84,
    0x88, 0x8C, 0x90, 0x94, 0x98, 0x9C, 0xA0, 0xA4, 0xA8, 0xAC, 0xB0, 0xB4, 0xD4, 0xD8, 0xDC, 0x130};
// Paired with kTimingOffsets by index. The third pair puts 3750000 at offset 0x08, the register
// SetExpoTimeInternal later rewrites; at 125 counts per microsecond that is 30000 us.
constexpr uint32_t kTimingValues[] = {
    1200, 1200, 3750000, 498,  900,  250,  240,  150,  820,  250, 125,  224,  220,  900,  820,  556,  8,
    10000000, 23712, 168754247, 556, 10000000, 111, 1153, 1153, 3032, 1073, 1073, 2129, 260, 250, 250, 2129, 250,
    250,  1306, 128,  1025, 2904, 945,  2001, 480, 594,  2473, 514,  1570, 15,   60,   15,   150};
static_assert(std::size(kTimingOffsets) == 50 && std::size(kTimingValues) == 50);
// SetExpoTimeInternal walks this list too, so a base added here changes the exposure writes as
// well as the start-up table and its count.
constexpr uint16_t kTimingBases[] = {0x0600, 0x0C00, 0x0800, 0x0A00, 0x0E00, 0x1000};
constexpr uint16_t kLaterBases[] = {0x0800, 0x0A00, 0x0E00, 0x1000};

// The order of the calls is the order on the wire, and several registers are written more than
// once, so lines cannot be sorted or merged by register.
constexpr std::array<Reg32Op, kStartOps> kStart2910 = [] {
  StartBuilder b;
  // Reset and clock set-up.
  b.W(0x3018, 0), b.W(0x3050, 0x0046281E), b.W(0x3054, 0x0046281E), b.W(0x1200, 0xFFFFFFFF), b.W(0x1204, 0);
  b.W(0x1200, 0), b.W(0x1220, 0x41D1);
  for (uint32_t v : {0x01000000u, 0x1u, 0x10u, 0x100u, 0x1000u, 0x10000u, 0x100000u}) b.W(0x1218, v);
  b.W(0x1210, 0xF);
  // The link's lanes.
  b.W(0x7004, 0), b.W(0x70E0, 0), b.W(0x70E4, 0), b.W(0x70E4, 3), b.W(0x70F0, 9);
  b.W(0x70E0, 1), b.W(0x70E0, 3), b.W(0x70E0, 7), b.W(0x7004, 1);
  b.W(0x7114, 1), b.W(0x7114, 0), b.W(0x7118, 0x00010000), b.W(0x7114, 2), b.W(0x7118, 0x00010044);
  b.W(0x7114, 0), b.W(0x7118, 0x44), b.W(0x7114, 0), b.W(0x7118, 0), b.W(0x7118, 0x2E), b.W(0x7114, 2);
  b.W(0x7114, 0);
  // Power-up with its settling waits.
  b.W(0x30B4, 0x2100000B), b.W(0x3000, 3), b.W(0x3004, 0xFFFFFFFF), b.W(0x3008, 0x0007FFFF);
  b.W(0x300C, 0xFFFFFFFF), b.W(0x3010, 0x7FF), b.W(0x3084, 100000), b.W(0x3080, 1), b.W(0x30B4, 0x2100000F);
  // Waits are in milliseconds and block the calling thread when the table is replayed.
  b.W(0x3038, 0xFFFFFFFF), b.W(0x3080, 2), b.Wait(1000), b.W(0x3080, 8), b.Wait(1000);
  b.W(0x3058, 0x00800910), b.W(0x305C, 0x00800910), b.W(0x1234, 1), b.W(0x30B4, 0x2106000F);
  b.W(0x3050, 0x00462901), b.W(0x3050, 0x0046281F), b.Wait(100), b.W(0x3080, 4), b.W(0x30B4, 0x2106001F);
  b.W(0x3054, 0x00462901), b.W(0x3054, 0x0046281F), b.Wait(100), b.W(0x3080, 0x10), b.Wait(2000);
  b.W(0x30B4, 0x2106003F), b.W(0x3080, 0x20), b.W(0x30B4, 0x2106043F), b.W(0x306C, 0x000101F7);
  b.W(0x3088, 0x000607E8), b.W(0x3080, 0x40);
  // The sensor's own calibration copied into its working registers.
  b.Copy(0x308C, 0x3014), b.Copy(0x3090, 0x301C), b.Copy(0x3094, 0x3020), b.Copy(0x3098, 0x3024);
  b.Copy(0x309C, 0x3028), b.Copy(0x30A0, 0x302C), b.Copy(0x30A4, 0x3030), b.Copy(0x30A8, 0x3034);
  b.Copy(0x30AC, 0x304C), b.Merge();
  // Fixed values.
  b.W(0x3018, 1), b.W(0x3014, 7), b.W(0x301C, 0x1FFFF43F), b.W(0x3020, 0x1F3DF81E), b.W(0x3024, 0x3FFFF7D0);
  b.W(0x3028, 0x3FFD0FFF), b.W(0x302C, 0x3F82081F), b.W(0x3030, 0x3F7D0FFF), b.W(0x3034, 0x30C);
  b.W(0x304C, 0x3FF), b.W(0x306C, 0x00011FF7);
  // The six timing blocks.
  for (uint16_t base : kTimingBases) {
    // Two entries depend on the block. Offset 0x44 is 10000000 except at base 0x0C00, where it is
    // 10011863; offset 0x130 is 150 at 0x0600 and 0x0C00 and 28 at the other four.
    for (size_t i = 0; i < std::size(kTimingOffsets); ++i) {
      uint32_t v = kTimingValues[i];
      if (base == 0x0C00 && kTimingOffsets[i] == 0x44) v = 10011863;
      if (base != 0x0600 && base != 0x0C00 && kTimingOffsets[i] == 0x130) v = 28;
      b.W(uint16_t(base + kTimingOffsets[i]), v);
    }
  }
  // Readout training of the four later blocks.
  b.W(0x30B8, 0x10);
  // Offset 0xE0 is set to 1 in the four later blocks for the training and returned to 0 after the
  // 5000 ms wait.
  for (uint16_t base : kLaterBases) b.W(uint16_t(base + 0xE0), 1);
  for (uint16_t reg : {0x0204, 0x0304, 0x0404, 0x0504}) b.W(reg, 0);
  b.W(0x0930, 28), b.W(0x30B4, 0x2106047F), b.W(0x306C, 0x000105F7);
  // Temporary values for the training. In these four blocks offset 0x2C goes from the table's 224
  // to 174 here and ends at 263.
  for (uint16_t base : kLaterBases) b.W(uint16_t(base + 0x2C), 174), b.W(uint16_t(base + 0x30), 170), b.W(uint16_t(base + 0xA4), 430);
  b.W(0x70E8, 1);
  for (uint32_t v : {0x210EC47Fu, 0x210EE47Fu, 0x210EF47Fu, 0x210EFC7Fu, 0x210FFC7Fu, 0x2106047Fu, 0x210FFFFFu})
    b.W(0x30B4, v);
  b.Wait(5000);
  b.W(0x30B4, 0x2106047F);
  for (uint16_t base : kLaterBases) b.W(uint16_t(base + 0xE0), 0);
  // These are the values the later blocks keep. Changing offsets 0x2C, 0x30 or 0xA4 in
  // kTimingValues therefore has a lasting effect on bases 0x0600 and 0x0C00 only.
  for (uint16_t base : kLaterBases) b.W(uint16_t(base + 0x2C), 263), b.W(uint16_t(base + 0x30), 259), b.W(uint16_t(base + 0xA4), 515);
  // A throw reached in constant evaluation stops the build, so adding or removing an operation
  // means changing kStartOps and the totals asserted below.
  if (b.n != kStartOps) throw "start-up table miscounted";
  return b.ops;
}();

constexpr size_t CountOps(Reg32Op::Kind kind) {
  size_t n = 0;
  for (const Reg32Op& op : kStart2910) n += op.kind == kind ? 1 : 0;
  return n;
}
constexpr uint32_t WaitMs() {
  uint32_t ms = 0;
  for (const Reg32Op& op : kStart2910) ms += op.kind == Reg32Op::kWait ? op.value : 0;
  return ms;
}
// Writes: plain ones, one per copy and the merge; reads: one per copy, two for the merge.
static_assert(CountOps(Reg32Op::kWrite) + CountOps(Reg32Op::kCopy) + CountOps(Reg32Op::kMergeTrim) == 435);
// Nine copies read once each and the merge reads both its source and its target: 9 + 2 = 11.
static_assert(CountOps(Reg32Op::kCopy) + 2 * CountOps(Reg32Op::kMergeTrim) == 11);
static_assert(WaitMs() == 9200);

constexpr OpenTailStep kOpenTail2910[] = {{.op = OpenTailOp::kRevisionByte}, {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
constexpr OpenForm kOpen2910{.chip_reg = 0xFF00, .tail = kOpenTail2910};
constexpr VersionedTrailer kFooter2910[] = {{0, {.length = kCm2910Footer}}};
constexpr UsbConstants kUsb2910 = UsbConstantsOf(SensorBase::kSonyCmos);
constexpr FrameWait kWait{.trigger_ms = 19999, .after_exposure_ms = 23000};

// ---- Quadrant placement ----------------------------------------------------------------

enum QuadrantValue { kLines, kHalf, kUpper };

// Maps the n-th half-line to arrive to its byte offset in the finished frame. All left halves come
// first, then all right halves; within each, the upper rows run downwards and the lower rows run
// from the bottom up. With 4 lines and upper = 2 the rows come as 0, 1, 3, 2; piece 6 is a right
// half with k = 2, so row 3, at 7 x half.
uint64_t QuadrantOffset(const PlacementLayout& layout, uint64_t n) {
  const uint64_t lines = layout.values[kLines];
  const uint64_t half = layout.values[kHalf];
  const uint64_t upper = layout.values[kUpper];
  // Past the pixels: the footer and anything after it follow them.
  if (n >= 2 * lines) return 2 * lines * half + (n - 2 * lines) * half;
  const bool right = n >= lines;
  const uint64_t k = right ? n - lines : n;
  const uint64_t line = k < upper ? k : lines - 1 - (k - upper);
  return line * 2 * half + (right ? half : 0);
}

// One 8-bit half-line into `out`, the plain form: 5-byte words reversed, then each
// block of 100 bytes gathered from the four taps' 25-byte runs, pixel by pixel.
void UntangleHalfPlain(const uint8_t* in, uint8_t* out) {
  // The input is four taps of 3400 bytes. Each tap has two parts of 1700 (j), each part four
  // segments of 425 (k), each segment 17 runs of 25 (n). For j = 1, k = 2, n = 3 the run starts at
  // 1700 + 850 + 75 = 2625 of each tap and fills output bytes 8800 to 8899. Output is written
  // before all input is read, so the two buffers must not overlap.
  constexpr uint32_t kTap = 3400, kJ = 1700, kK = 425, kRun = 25;
  for (uint32_t k = 0; k < 4; ++k) {
    for (uint32_t j = 0; j < 2; ++j) {
      for (uint32_t n = 0; n < 17; ++n) {
        uint8_t* dst = out + ((j + 2 * k) * 17 + n) * 100;
        const uint8_t* run = in + j * kJ + k * kK + n * kRun;
        for (uint32_t w = 0; w < 5; ++w) {
          for (uint32_t q = 0; q < 5; ++q) {
            // Reverses each 5-byte word: for w = 1 and q = 0, byte 9 of the run goes to group 5 of
            // the output.
            const uint32_t from = 5 * w + 4 - q;
            uint8_t* d = dst + 4 * (5 * w + q);
            d[0] = run[from];
            d[1] = run[kTap + from];
            d[2] = run[2 * kTap + from];
            d[3] = run[3 * kTap + from];
          }
        }
      }
    }
  }
}

// The same in two passes that move whole words: the four taps interleaved byte by byte
// into `tmp` (segment m of 425 bytes of each tap makes bytes m x 1700 on), then the 4-byte
// pixels of every 5-pixel word reversed into `out`; the right half also mirrored (units in
// reverse order, bytes swapped). `out` may be `in`: the first pass reads all of it.
void UntangleHalfWide(const uint8_t* in, uint8_t* out, uint8_t* tmp, bool mirror) {
  constexpr uint32_t kTap = 3400, kSeg = 425;
  // Entry m is j x 1700 + k x 425 with m = j + 2k, the same map the plain form computes: m = 5
  // gives j = 1, k = 2 and 2550.
  constexpr uint32_t kSegOffset[8] = {0, 1700, 425, 2125, 850, 2550, 1275, 2975};
  for (uint32_t m = 0; m < 8; ++m) {
    const uint8_t* a = in + kSegOffset[m];
    const uint8_t* b = a + kTap;
    const uint8_t* c = b + kTap;
    const uint8_t* d = c + kTap;
    uint8_t* dst = tmp + m * 1700;
    uint32_t x = 0;
#if defined(__SSE2__)
    // Takes 16 bytes of each tap at a time. A segment of 425 is 26 such steps and 9 bytes over.
    for (; x + 16 <= kSeg; x += 16) {
      const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
      const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
      const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x));
      const __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      // Pairing bytes a with b and c with d, then pairing the 16-bit results, gives a0 b0 c0 d0 a1
      // b1 and so on, the order the byte loop below writes.
      const __m128i ab_lo = _mm_unpacklo_epi8(va, vb), ab_hi = _mm_unpackhi_epi8(va, vb);
      const __m128i cd_lo = _mm_unpacklo_epi8(vc, vd), cd_hi = _mm_unpackhi_epi8(vc, vd);
      __m128i* o = reinterpret_cast<__m128i*>(dst + 4 * x);
      _mm_storeu_si128(o, _mm_unpacklo_epi16(ab_lo, cd_lo));
      _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(ab_lo, cd_lo));
      _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(ab_hi, cd_hi));
      _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(ab_hi, cd_hi));
    }
#endif
    // Finishes the 9 bytes left by the vector loop, or does all 425 where SSE2 is not available.
    for (; x < kSeg; ++x) {
      dst[4 * x] = a[x], dst[4 * x + 1] = b[x], dst[4 * x + 2] = c[x], dst[4 * x + 3] = d[x];
    }
  }
  // Five units as two 8-byte words and one 4-byte unit: (v0 v1) (v2 v3) v4.
  constexpr uint32_t kUnits = kCm2910Width / 2 / 4;
  // The copies through memcpy allow unaligned addresses, which occur because the groups are 20
  // bytes apart.
  const auto load64 = [](const uint8_t* p) { uint64_t v; std::memcpy(&v, p, 8); return v; };
  const auto load32 = [](const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; };
  const auto store64 = [](uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); };
  const auto store32 = [](uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); };
  // The masks assume a little-endian machine, where the first 4-byte unit of a loaded word is its
  // low half.
  constexpr uint64_t kHigh = 0xFFFFFFFF00000000ull;
  // This pass reads only from tmp, which is why out may be the original input. The unit count must
  // be a multiple of 5, or the last group would run past the half-line.
  for (uint32_t u = 0; u < kUnits; u += 5) {
    const uint8_t* src = tmp + 4 * u;
    const uint64_t a = load64(src), b = load64(src + 8);
    const uint32_t c = load32(src + 16);
    if (!mirror) {
      // v4 v3 | v2 v1 | v0
      uint8_t* dst = out + 4 * u;
      // c supplies v4 in the low half and b supplies v3 in the high half, so memory receives v4
      // and then v3.
      store64(dst, c | (b & kHigh));
      store64(dst + 8, (b & ~kHigh) | (a & kHigh));
      store32(dst + 16, uint32_t(a));
    } else {
      // Units u..u+4 land reversed at kUnits - 5 - u on: swap(v0) swap(v1) | swap(v2) swap(v3) | swap(v4).
      uint8_t* dst = out + 4 * (kUnits - 5 - u);
      // A full byte swap also exchanges the two units; the rotation by 32 bits puts them back,
      // leaving swap(v0) before swap(v1). Together with the descending target this gives the
      // unmirrored half-line reversed byte for byte.
      const auto swapped = [](uint64_t v) {
        const uint64_t r = __builtin_bswap64(v);
        return r >> 32 | r << 32;
      };
      store64(dst, swapped(a));
      store64(dst + 8, swapped(b));
      store32(dst + 16, __builtin_bswap32(c));
    }
  }
}

}  // namespace

const Cm2910Row kCM2910 = {.frame = {.label = "CM2910",
                                     .subsystem = 29,
                                     .pids = {0x15B6, 0x15B7},
                                     .base = SensorBase::kSonyCmos,
                                     .io = IoMixin::kIoUsb,
                                     .io_clock = kIoClock2910,
                                     .usb = kUsb2910,
                                     .chip_id = 0xB01A,
                                     .open = &kOpen2910,
                                     .trailer = kFooter2910,
                                     .own_frame_read = true,
                                     .stop_form = kOwnForm,
                                     .caps = 0x30000003}};

// ---- Readout geometry ------------------------------------------------------------------

PlacementLayout Cm2910Layout(uint32_t lines, uint32_t line_bytes) {
  PlacementLayout l;
  l.piece_bytes = line_bytes / 2;
  l.piece_offset = &QuadrantOffset;
  l.values[kLines] = lines;
  l.values[kHalf] = line_bytes / 2;
  // With an odd number of lines the upper part has the extra one: 5 lines give 3 above and 2
  // below.
  l.values[kUpper] = (uint64_t(lines) + 1) / 2;
  return l;
}

// Works in place and needs kHalf8 bytes of scratch. The tap map fits the full sensor width only,
// so a line of another width is left as it is.
void Cm2910ReorderLine(uint8_t* line, uint32_t width, uint8_t* scratch) {
  if (width != kCm2910Width) return;
  // Each half goes to the scratch interleaved and comes back with its words reversed.
  UntangleHalfWide(line, line, scratch, false);
  UntangleHalfWide(line + kHalf8, line + kHalf8, scratch, true);
}

bool Cm2910PlaceBlock(GrabPlan& plan, uint32_t index, const PlacementLayout& layout, PlacementState& state,
                      uint64_t capacity, uint8_t* scratch) {
  // Taken before PlaceBlock moves state.piece on; the difference afterwards is the set of
  // half-lines that this block finished. One that spans two blocks is thus untangled once, after
  // its last byte is in.
  const uint64_t before = state.piece;
  if (!PlaceBlock(plan, index, layout, state, capacity)) return false;
  // 8-bit half-lines this block completed are re-ordered while they are in the cache.
  if (layout.piece_bytes != kHalf8 || layout.piece_offset != &QuadrantOffset) return true;
  const uint64_t lines = layout.values[kLines];
  // Stopping at 2 x lines keeps the footer, whose pieces follow the pixels, out of the
  // re-ordering.
  for (uint64_t n = before; n < state.piece && n < 2 * lines; ++n) {
    uint8_t* half = plan.destination + QuadrantOffset(layout, n);
    // Pieces from index lines on are right halves, and these are mirrored.
    UntangleHalfWide(half, half, scratch, n >= lines);
  }
  return true;
}

// Gives the same result as Cm2910ReorderLine by the byte-wise route, going through the scratch
// because UntangleHalfPlain cannot work in place.
void Cm2910ReorderLinePlain(uint8_t* line, uint32_t width, uint8_t* scratch) {
  if (width != kCm2910Width) return;
  UntangleHalfPlain(line, scratch);
  std::memcpy(line, scratch, kHalf8);
  uint8_t* right = line + kHalf8;
  UntangleHalfPlain(right, scratch);
  std::reverse_copy(scratch, scratch + kHalf8, right);
}

void Cm2910ReorderLines(uint8_t* band, uint32_t lines, uint32_t width, uint8_t* scratch) {
  for (uint32_t y = 0; y < lines; ++y) Cm2910ReorderLine(band + uint64_t(y) * width, width, scratch);
}

// ---- Arithmetic ----------------------------------------------------------------------

Cm2910Exposure Cm2910ExposureOf(uint32_t time_us) {
  // Products are formed in 64 bits and clamped, so a long exposure stops at the register's limit
  // and does not wrap. The sensor count reaches that limit from 34359739 us on, and io_ticks,
  // derived from the clamped count, stops with it.
  const auto saturate = [](uint64_t v) { return uint32_t(std::min<uint64_t>(v, 0xFFFFFFFFu)); };
  Cm2910Exposure e;
  // For 10000 us the timer is 500000 + 51000020 = 51500020, the sensor count 1250000 and io_ticks
  // 1250000 / 27, cut to 46296.
  e.timer = saturate(uint64_t(time_us) * 50 + 51000020);
  e.sensor = saturate(uint64_t(time_us) * 125);
  e.io_ticks = uint32_t(double(e.sensor) / 27.0);
  return e;
}

uint32_t Cm2910SequencerTicks(uint32_t time_us) {
  // Keeps the unsigned subtraction below from wrapping. Times up to 5 us give 0 ticks, and 105 us
  // gives 100 x 50 = 5000.
  if (time_us < 5) return 0;
  return uint32_t(std::min<uint64_t>(uint64_t(double(time_us - 5) * kIoClock2910), 0xFFFFFFFFu));
}

std::span<const Reg32Op> Cm2910StartUp() {
  return kStart2910;
}

// ---- Driver --------------------------------------------------------------------------

Cm2910Driver::Cm2910Driver(const Cm2910Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : group2::SonyUsbDriver<Cm2910Driver>(row.frame, model, config, path, kSoftwareSource2910),
      PlUsb<Cm2910Driver>(model, config),
      m_half_line(kCm2910ReorderScratch) {
  // Both bases and the m_half_line scratch exist by now, so the object can be given to PlBase as
  // its sensor. The scratch is allocated once and reused for each block.
  PlBase::m_sensor = this;
}

Cm2910Driver::~Cm2910Driver() = default;

FrameReadPlan Cm2910Driver::FrameRead() {
  FrameReadPlan plan = FrameReadPlanOf(m_frame, m_version);
  plan.wait_ms = FrameWaitLimitMs(Trigger(), m_expo_max, kWait);
  // ReadFrame refuses a frame larger than this; a capacity of zero means no limit there.
  plan.capacity = Cam::m_model->framesize;
  return plan;
}

// ---- Sensor registers ------------------------------------------------------------------

void Cm2910Driver::WriteSensor32(uint16_t reg, uint32_t value) {
  (void)WriteRegister(this, 0x1001, reg);
  (void)WriteRegister(this, 0x1002, uint16_t(value >> 16));
  (void)WriteRegister(this, 0x1003, uint16_t(value & 0xFFFF));
}

// The address must go to 0x1004 before the two data halves are read from 0x1101 and 0x1102. Halves
// 0x0046 and 0x281E give 0x0046281E.
uint32_t Cm2910Driver::ReadSensor32(uint16_t reg) {
  uint16_t high = 0, low = 0;
  (void)WriteRegister(this, 0x1004, reg);
  (void)ReadRegister(this, 0x1101, &high);
  (void)ReadRegister(this, 0x1102, &low);
  return uint32_t(high) << 16 | low;
}

// Replays the start-up table in order on the calling thread. Copies and the merge read the sensor
// at their place in the sequence, so their values are not known at compile time.
void Cm2910Driver::InitSensorRegs32() {
  for (const Reg32Op& op : kStart2910) {
    switch (op.kind) {
      case Reg32Op::kWrite: WriteSensor32(op.reg, op.value); break;
      case Reg32Op::kWait: win::SleepMs(op.value); break;
      case Reg32Op::kCopy: WriteSensor32(uint16_t(op.value), ReadSensor32(op.reg)); break;
      case Reg32Op::kMergeTrim: {
        // The trim bits of 0x30B0 into bits 9-13 of the register's low half.
        const uint32_t q = ReadSensor32(0x30B0) & 0xFFFF;
        const uint32_t v = ReadSensor32(op.reg);
        // The mask 0xC1FF clears bits 9 to 13 and keeps the rest of the low half. With v =
        // 0x000101F7 and q = 0x15 the result is 0x00012BF7.
        WriteSensor32(op.reg, (v & 0xFFFF0000u) | (v & 0xC1FF) | ((q & 0x1F) << 9));
        break;
      }
    }
  }
}

// ---- Start, stop -----------------------------------------------------------------------

HRESULT Cm2910Driver::StartCamera(uint8_t resolution) {
  InitPipeLineStep1(resolution);
  m_resolution_link = m_resolution;
  InitSensorRegs32();
  // The depth is the first checked write; a failure returns before the timer and the gate are
  // touched.
  const HRESULT hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  if (FAILED(hr)) return hr;
  // The timer has a fixed part even for zero exposure: 51000020, sent as the halves 778 and 13012.
  const Cm2910Exposure idle = Cm2910ExposureOf(0);
  (void)WriteRegister(this, 0x1F14, 50000);
  (void)WriteRegister(this, 0x1F19, uint16_t(idle.timer >> 16));
  (void)WriteRegister(this, 0x1F1A, uint16_t(idle.timer & 0xFFFF));
  // The gate at 0x1F16 is written 0 and then 1 with pauses between, so it opens from a closed
  // state whatever it held before.
  win::SleepMs(10);
  (void)WriteRegister(this, 0x1F16, 0);
  win::SleepMs(10);
  (void)WriteRegister(this, 0x1F16, 1);
  (void)WriteRegister(this, 0x0400, m_resolution);
  return WriteRegister(this, 0xEE00, 1);
}

HRESULT Cm2910Driver::StopCamera() {
  // Closes the gate StartCamera opened. The pause follows even a failed write, and the result of
  // the write is returned.
  const HRESULT hr = WriteRegister(this, 0x1F16, 0);
  win::SleepMs(10);
  return hr;
}

// ---- Frame read ------------------------------------------------------------------------

void Cm2910Driver::PreparePlacement(uint32_t lines, uint32_t line_bytes) {
  // Must run before the first block of each frame: it sets the layout for this row count and depth
  // and returns the placement to its beginning.
  m_layout = Cm2910Layout(lines, line_bytes);
  m_placement.Reset();
}

bool Cm2910Driver::OnGrabPacket(GrabPlan& plan, uint32_t index) {
  // Blocks of a frame share one scratch buffer and one placement state, so they have to be handled
  // one at a time and in order.
  return Cm2910PlaceBlock(plan, index, m_layout, m_placement, plan.frame_size, m_half_line.data());
}

int32_t Cm2910Driver::ReadFrame(PlbFrame& frame, uint32_t width, uint32_t height, win::Event* stop) {
  const FrameReadPlan plan = FrameRead();
  // Without an effective region the whole width x height from the origin is read.
  const RoiRect region = frame.use_effective != 0 ? frame.effective : RoiRect{0, 0, int32_t(width), int32_t(height)};
  // No buffer, an empty or reversed region, or one reaching outside the sensor is refused with -1
  // before the device is asked for data.
  if (frame.data == nullptr || region.left < 0 || region.top < 0 || region.right <= region.left ||
      region.bottom <= region.top || uint32_t(region.right) > kCm2910Width || uint32_t(region.bottom) > kCm2910Height)
    return -1;
  // Whole lines of the window's rows come; the request counts the region's columns.
  const uint64_t sample = PixelBytes(frame.pixel_format, 1, plan.packed12);
  const uint32_t rows = uint32_t(region.bottom - region.top);
  const uint64_t line_bytes = uint64_t(kCm2910Width) * sample;
  const uint64_t whole = line_bytes * rows + kCm2910Footer;
  // Sizes are 64-bit up to here, so the narrowing casts below cannot lose bits once this check has
  // passed.
  if (sample > 2 || whole > 0xFFFFFFFFu || (plan.capacity != 0 && whole > plan.capacity)) return -1;
  PreparePlacement(rows, uint32_t(line_bytes));
  const uint64_t cut = uint64_t(region.right - region.left) * sample;
  const uint64_t left = uint64_t(region.left) * sample;
  // The buffer and size arguments are ignored: the transfer fills frame.data with full-width
  // lines, which needs more room than the region that remains at the end.
  const RawRead read = [&](uint8_t* /*buffer*/, uint32_t /*bytes*/, uint32_t wait_ms) {
    const int32_t got = PlbUsbReadFrame(*this, frame, uint32_t(whole), wait_ms, stop);
    if (got != 1) return got;
    // The half-lines are in order now (deep samples come without the taps' order).
    if (cut != line_bytes) {
      // Packs the rows to the front of the same buffer, in ascending order. Row y ends at (y + 1)
      // x cut, which is never beyond the start of the next full line, so rows still to be moved
      // are not overwritten.
      for (uint64_t y = 0; y < rows; ++y) std::memmove(frame.data + y * cut, frame.data + y * line_bytes + left, cut);
    }
    // Has to follow the row loop, since the footer's new place may lie on rows that were still to
    // be moved. For a full-width region source and target are the same.
    std::memmove(frame.data + cut * rows, frame.data + line_bytes * rows, kCm2910Footer);
    return got;
  };
  return ReadRawFrameWith(read, frame, width, height, plan);
}

// ---- Exposure, depth -------------------------------------------------------------------

HRESULT Cm2910Driver::SetExpoTimeInternal(uint32_t time) {
  // The gate is closed while the timer and the sensor's exposure registers change, so new and old
  // values are not in use together with it open.
  const Cm2910Exposure e = Cm2910ExposureOf(time);
  (void)WriteRegister(this, 0x1F16, 0);
  win::SleepMs(10);
  (void)WriteRegister(this, 0x1F19, uint16_t(e.timer >> 16));
  (void)WriteRegister(this, 0x1F1A, uint16_t(e.timer & 0xFFFF));
  // All six timing blocks hold their own exposure count at offset 0x08. The pauses in this loop
  // add up to 60 ms per exposure change.
  for (uint16_t base : kTimingBases) {
    WriteSensor32(uint16_t(base + 0x08), e.sensor);
    win::SleepMs(10);
  }
  // The tick count goes out as two 16-bit halves: 30000 us gives 138888 ticks, sent as 2 and 7816.
  HwList l;
  (void)Send(l.Fpga(0xEC05, e.io_ticks >> 16).Fpga(0xEC06, e.io_ticks & 0xFFFF));
  // In trigger mode the gate stays closed here; only free-running video reopens it.
  if (!Trigger()) {
    (void)WriteRegister(this, 0x1F16, 1);
    win::SleepMs(10);
  }
  return S_OK;
}

// The argument is unused: the depth comes from PlbIsHighDepth(), so the pixel format must be set
// before this call. Register 0xB200 is held at 1 around the stream reset and the depth change.
void Cm2910Driver::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0xB200, 1);
  win::SleepMs(1);
  (void)StreamReset(*this);
  win::SleepMs(1);
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);  // the base's: nothing on this model
  (void)WriteRegister(this, 0xB200, 0);
}

// ---- Trigger ---------------------------------------------------------------------------

HRESULT Cm2910Driver::Pulse() {
  // The leading 0 makes the step to 1 a real change whatever the register held, and the last 0
  // readies it for the next pulse.
  HwList l;
  return Send(l.Fpga(0xEC0A, 0).Fpga(0xEC0A, 1).Fpga(0xEC0A, 0));
}

// Halts the stream, switches, flushes and resumes it. m_trigger_mode must already hold the new
// mode, because the argument is not used.
void Cm2910Driver::SetTriggerMode(uint8_t /*previous*/) {
  (void)bLegacyInit(0);
  win::SleepMs(10);
  const uint8_t mode = m_trigger_mode.load(std::memory_order_relaxed);
  (void)WriteRegister(this, 0x1F16, mode == 0 ? 1 : 0);
  win::SleepMs(10);
  (void)WriteRegister(this, 0xEC00, mode == 0 ? 0 : 1);
  // Back in video the registers 0xEC29 and 0xEC50 are cleared and the exposure is sent again,
  // which also reopens the gate.
  if (mode == 0) {
    (void)WriteRegister(this, 0xEC29, 0);
    (void)WriteRegister(this, 0xEC50, 0);
    (void)CallExpoProcBoth();
  } else if (mode == 1) {
    (void)SetTriggerSource(kSoftwareSource2910);
  } else {
    (void)WriteRegister(this, 0xEC29, m_mixed_trigger.load(std::memory_order_relaxed) != 0 ? 1 : 0);
  }
  (void)DdrFlush();
  (void)bLegacyInit(3);
  win::SleepMs(10);
}

HRESULT Cm2910Driver::SoftwareTrigger(uint16_t count) {
  // Count 0xFFFF leaves 0xEC00 at 0, whereas count 0 sets it to 0 and then back to 1, so
  // triggering stays armed.
  if (count == 0xFFFF) {
    (void)WriteRegister(this, 0x1F16, GateValue());
    win::SleepMs(10);
    return WriteRegister(this, 0xEC00, 0);
  }
  if (count == 0) {
    // Halt, close and reopen the trigger gate, flush; the stream resumes on every way out.
    HRESULT hr = bLegacyInit(0);
    if (FAILED(hr)) return hr;
    win::SleepMs(10);
    (void)WriteRegister(this, 0x1F16, GateValue());
    win::SleepMs(10);
    hr = WriteRegister(this, 0xEC00, 0);
    // The reopening is tried only if the closing write succeeded; the resume below runs in both
    // cases.
    if (SUCCEEDED(hr)) {
      win::SleepMs(1);
      (void)WriteRegister(this, 0x1F16, GateValue());
      win::SleepMs(10);
      hr = WriteRegister(this, 0xEC00, 1);
    }
    if (SUCCEEDED(hr)) {
      win::SleepMs(1);
      (void)DdrFlush();
    }
    const HRESULT resumed = bLegacyInit(3);
    win::SleepMs(10);
    // The earlier error wins; a failed resume is reported only when the steps before it succeeded.
    return FAILED(hr) ? hr : FAILED(resumed) ? resumed : S_OK;
  }
  const HRESULT hr = SetBurstCount(count);
  if (FAILED(hr)) return hr;
  // The burst count is set before the pulse that uses it. With another trigger source and no mixed
  // mode just the count is set, and no pulse is sent.
  if (m_trigger_source == kSoftwareSource2910 || m_mixed_trigger.load(std::memory_order_relaxed) != 0) (void)Pulse();
  return S_OK;
}

// ---- Region ----------------------------------------------------------------------------

RoiRect Cm2910Driver::AlignRoi(const RoiRect& rect) {
  return AlignRoiGrown(rect, int32_t(kCm2910Width), int32_t(kCm2910Height), 256, 32);
}

void Cm2910Driver::WriteRoiRegisters(const RoiRect& rect) {
  RoiRect r = rect;
  // An all-zero rectangle stands for the whole sensor.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(kCm2910Width), int32_t(kCm2910Height)};
  // Only the height and the top row go to the camera below. Lines always arrive at full width, and
  // ReadFrame cuts the columns.
  m_window_width = uint32_t(r.right - r.left) & 0xFFFF;
  m_window_height = uint32_t(r.bottom - r.top) & 0xFFFF;
  HwList l;
  (void)SendRegisterPairs(*this, l.Fpga(0x0900, m_window_height).Fpga(0x0B00, uint32_t(r.top)));
  (void)DdrFlush();
  (void)SetBandwidth(m_bandwidth, true);  // the base's: nothing on this model
}

// ---- Sequencer, real time ----------------------------------------------------------------

HRESULT Cm2910Driver::SetSequencerMode(uint8_t mode) {
  const HRESULT hr = WriteRegister(this, 0xEC50, mode);
  if (FAILED(hr)) return hr;
  // Leaving the sequencer sends the normal exposure again.
  if (mode == 0) (void)CallExpoProcBoth();
  return S_OK;
}

HRESULT Cm2910Driver::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t ticks = Cm2910SequencerTicks(time);
  HwList l;
  // The step number goes first, then the ticks in two halves: 10000 us is 9995 x 50 = 499750
  // ticks, sent as 7 and 40998.
  return SendRegisterPairs(*this, l.Fpga(0xEC52, step).Fpga(0xEC44, ticks >> 16).Fpga(0xEC46, ticks & 0xFFFF));
}

HRESULT Cm2910Driver::SetSequencerGain(uint32_t /*step*/, uint32_t /*gain*/) {
  return S_OK;  // the sequencer steps the exposure only
}

HRESULT Cm2910Driver::SetRealtime(uint8_t mode) {
  // The value is inverted: turning real time on writes 0, and turning it off restores
  // m_frame_count.
  return WriteRegister(this, 0xB600, mode != 0 ? 0 : m_frame_count);
}

// ---- Cooling ---------------------------------------------------------------------------

HRESULT Cm2910Driver::SetHeat(int32_t level) {
  // The qualification is needed: inside the class the plain name would find this member and not
  // the shared cooler function.
  return ostrel::SetHeat(Port(), level);
}

HRESULT Cm2910Driver::SetTecEnable(int32_t on) {
  // m_cooler_on is the state shared by the cooler switch, the fan and both readings; heat and
  // target do without it.
  return SetTec(Port(), m_cooler_on, on != 0);
}

HRESULT Cm2910Driver::SetTECTarget(int16_t target) {
  win::SleepMs(20);  // two settling waits: this one and the cooler body's
  return SetTecTarget(Port(), target);
}

HRESULT Cm2910Driver::SetFanSpeed(int32_t speed) {
  return SetFan(Port(), m_cooler_on, speed);
}

HRESULT Cm2910Driver::GetTemperature(int16_t* temperature) {
  // Checked before the device is read, so a null pointer causes no USB traffic.
  if (temperature == nullptr) return E_POINTER;
  return ReadCoolerTemperature(Port(), m_cooler_on, temperature);
}

int32_t Cm2910Driver::GetTecVoltage() {
  return ReadCoolerValue(Port(), m_cooler_on, cooler_reg::kCoolerValue);
}

}  // namespace ostrel::models::group3
