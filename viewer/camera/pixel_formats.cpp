/*
 * Holds a table of pixel formats and a second list that ties model flag bits to its rows. Lookups
 * by number index the table directly, while the flag queries walk the list up to its zero flag and
 * ignore bits it does not name. A compile-time check keeps the two in step.
 */
#include "pixel_formats.h"

namespace kestrix::camera {

namespace {

// Each row's number must equal its index, because FindPixelFormat uses the number as the index.
constexpr PixelFormatInfo kFormats[kPixelFormatCount] = {
    {0, "RAW8", 8, 8, true, false, 0x80000000ull},
    {1, "RAW10", 10, 10, true, false, 0x1000ull},
    {2, "RAW12", 12, 12, true, false, 0x2000ull},
    {3, "RAW14", 14, 14, true, false, 0x4000ull},
    {4, "RAW16", 16, 16, true, false, 0x8000ull},
    {5, "YUV411", 8, 12, false, false, 0x8000000ull},
    {6, "VUYY", 8, 16, false, false, 0x10000000ull},
    {7, "YUV444", 8, 24, false, false, 0x20000000ull},
    {8, "RGB888", 8, 24, false, false, 0x40000000ull},
    {9, "GMCY8", 8, 8, false, false, 0x100000000ull},
    {10, "GMCY12", 12, 12, false, false, 0x200000000ull},
    {11, "UYVY", 8, 12, false, false, 0x400000000ull},
    {12, "RAW12PACK", 12, 12, true, false, 0x20000000000000ull},
    {13, "RAW11", 11, 11, true, false, 0x80000000000000ull},
    {14, "HDR8HL", 16, 16, true, true, 0},
    {15, "HDR10HL", 16, 16, true, true, 0},
    {16, "HDR11HL", 16, 16, true, true, 0},
    {17, "HDR12HL", 16, 16, true, true, 0},
    {18, "HDR14HL", 16, 16, true, true, 0},
};

struct Announcement {
  uint64_t flag;
  int format;
};

// The order the formats are offered in, ended by the count of formats.
constexpr Announcement kAnnouncements[] = {
    {0x80000000ull, 0},        {0x1000ull, 1},       {0x80000000000000ull, 13}, {0x2000ull, 2},
    {0x20000000000000ull, 12}, {0x4000ull, 3},       {0x8000ull, 4},            {0x8000000ull, 5},
    {0x10000000ull, 6},        {0x20000000ull, 7},   {0x40000000ull, 8},        {0x100000000ull, 9},
    {0x200000000ull, 10},      {0x400000000ull, 11}, {0, kPixelFormatCount},
};

// The zero test comes first for a reason: the end entry's format is 19, one past the last row.
constexpr bool AnnouncementsMatchTheTable() {
  for (const Announcement& a : kAnnouncements)
    if (a.flag != 0 && kFormats[a.format].announcingFlag != a.flag) return false;
  return true;
}
static_assert(AnnouncementsMatchTheTable(), "each announcing flag names its own format");

}  // namespace

std::span<const PixelFormatInfo> PixelFormats() { return kFormats; }

const PixelFormatInfo* FindPixelFormat(int number) {
  return number >= 0 && number < kPixelFormatCount ? &kFormats[number] : nullptr;
}

// Gives the depth, not the label bits: format 5 answers 8 although its label says 12.
int PixelFormatDepth(int number) {
  const PixelFormatInfo* info = FindPixelFormat(number);
  return info != nullptr ? info->depth : 8;
}

// For example, 0x80000000 and 0x1000 set together give 2. HDR rows have no flag and are not
// counted.
int CountAnnouncedFormats(uint64_t flags) {
  int count = 0;
  for (const Announcement* a = kAnnouncements; a->flag != 0; ++a)
    if (flags & a->flag) ++count;
  return count;
}

// True when no listed flag is set, so a caller that needs at least one format must also check the
// count. RAW8 with RGB888 gives false.
bool AllAnnouncedFormatsRaw(uint64_t flags) {
  for (const Announcement* a = kAnnouncements; a->flag != 0; ++a)
    if ((flags & a->flag) && !kFormats[a->format].raw) return false;
  return true;
}

}  // namespace kestrix::camera
