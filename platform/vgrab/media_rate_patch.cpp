/*
 * Changes the frame rate stated in an open AVI or MP4 file by overwriting header fields in place,
 * so no byte moves and no picture data is touched. For AVI it searches the start of the file for
 * the header tags and writes the new rate there. For MP4 it walks the tree of boxes down to the
 * first video track, reads the small header boxes whole, edits their big-endian fields and writes
 * them back at the same size. Both routines return false when the expected structure is not found
 * or a read or write fails.
 */
#include "media_rate_patch.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

namespace vgrab {
namespace {

// Succeeds only if all n bytes are read: short reads continue, an interrupted call is repeated,
// and the end of the file counts as failure. pread leaves the descriptor's file position alone.
bool ReadAt(int fd, int64_t at, void* to, size_t n) {
  auto* p = static_cast<uint8_t*>(to);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, n, off_t(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
    at += got;
  }
  return true;
}

// The counterpart of ReadAt: a short write carries on with the rest.
bool WriteAt(int fd, int64_t at, const void* from, size_t n) {
  const auto* p = static_cast<const uint8_t*>(from);
  while (n > 0) {
    const ssize_t put = ::pwrite(fd, p, n, off_t(at));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= size_t(put);
    at += put;
  }
  return true;
}

// AVI fields are little-endian, MP4 fields big-endian, hence the two sets of helpers.
void PutLe32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

// The bytes 00 00 03 E8 give 1000; the same loop reads 4-byte and 8-byte fields.
uint64_t GetBe(const uint8_t* at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | at[i];
  return v;
}

void PutBe(uint8_t* at, int bytes, uint64_t v) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) at[i] = uint8_t(v);
}

// One box of an MP4 file: where its payload starts and ends.
struct Box {
  // The fifth byte stays zero and ends the four-character type as a string.
  char type[5] = {};
  // Both are offsets from the start of the file, and end is exclusive.
  int64_t payload = 0, end = 0;
};

// The boxes directly inside [from, to).
std::vector<Box> Children(int fd, int64_t from, int64_t to) {
  std::vector<Box> out;
  for (int64_t at = from; at + 8 <= to;) {
    uint8_t h[16];
    // A box that cannot be read or has an impossible size ends the walk; the boxes found before it
    // are still returned.
    if (!ReadAt(fd, at, h, 8)) break;
    Box b;
    std::memcpy(b.type, h + 4, 4);
    uint64_t size = GetBe(h, 4);
    int64_t header = 8;
    // A size of 1 means the real size follows the type as 64 bits, which makes the header 16 bytes
    // long.
    if (size == 1) {
      if (at + 16 > to || !ReadAt(fd, at + 8, h + 8, 8)) break;
      size = GetBe(h + 8, 8);
      header = 16;
    } else if (size == 0) {
      // A size of 0 means the box runs to the end of the enclosing range.
      size = uint64_t(to - at);
    }
    // A size below the header's would keep the walk from moving past the box, and one beyond the
    // range would reach into data that is not the parent's.
    if (size < uint64_t(header) || size > uint64_t(to - at)) break;
    b.payload = at + header;
    b.end = at + int64_t(size);
    out.push_back(b);
    at = b.end;
  }
  return out;
}

// Returns the first match as a pointer into the vector, so the vector must outlive it unchanged.
const Box* Find(const std::vector<Box>& boxes, const char* type) {
  for (const Box& b : boxes)
    if (std::memcmp(b.type, type, 4) == 0) return &b;
  return nullptr;
}

// A full box's payload read whole (they are small: headers and time tables).
bool Payload(int fd, const Box& b, std::vector<uint8_t>& out, size_t minimum) {
  const int64_t n = b.end - b.payload;
  // The upper limit of 16 MiB keeps a wrong size field from causing a huge allocation.
  if (n < int64_t(minimum) || n > (int64_t(1) << 24)) return false;
  out.resize(size_t(n));
  return ReadAt(fd, b.payload, out.data(), out.size());
}

// Field offsets of the time scale and duration in mvhd and mdhd, by version.
struct TimeFields {
  size_t scale, duration;
  int duration_bytes;
};
// Version 1 stores the two dates ahead of the scale in 8 bytes each instead of 4, which moves the
// scale from offset 12 to 20, and widens the duration to 8 bytes.
TimeFields TimesOf(uint8_t version) { return version == 1 ? TimeFields{20, 24, 8} : TimeFields{12, 16, 4}; }

uint64_t Scaled(uint64_t v, double factor) { return uint64_t(std::llround(double(v) * factor)); }

}  // namespace

// The rate is num / den frames a second. AVI states it twice, as microseconds a frame in the main
// header and as a fraction in the video stream's header, and both are set.
bool RewriteAviRate(int fd, int64_t end, int32_t num, int32_t den) {
  if (num <= 0 || den <= 0) return false;
  // The header list sits at the start; the muxer reserves a few kilobytes for it.
  std::vector<uint8_t> head(size_t(std::min<int64_t>(end, 65536)));
  if (head.size() < 12 || !ReadAt(fd, 0, head.data(), head.size())) return false;
  if (std::memcmp(head.data(), "RIFF", 4) != 0 || std::memcmp(head.data() + 8, "AVI ", 4) != 0) return false;
  // A plain search for the tag's bytes, not a walk through the chunks.
  const auto find = [&head](const char* tag, size_t from) -> size_t {
    for (size_t i = from; i + 4 <= head.size(); ++i)
      if (std::memcmp(head.data() + i, tag, 4) == 0) return i;
    return SIZE_MAX;
  };
  const size_t avih = find("avih", 12);
  if (avih == SIZE_MAX || avih + 8 + 4 > head.size()) return false;
  uint8_t field[4];
  // The first field after the tag and size is the frame time: 30000 / 1001 gives 33367
  // microseconds.
  PutLe32(field, uint32_t(std::llround(1e6 * double(den) / double(num))));
  if (!WriteAt(fd, int64_t(avih + 8), field, 4)) return false;
  for (size_t strh = find("strh", avih); strh != SIZE_MAX; strh = find("strh", strh + 4)) {
    // Makes sure the stream header is there up to the end of its scale and rate fields.
    if (strh + 8 + 28 > head.size()) return false;
    if (std::memcmp(head.data() + strh + 8, "vids", 4) != 0) continue;
    uint8_t rate[8];
    // The file stores the scale first and then the rate, and rate / scale is frames a second, so
    // den goes before num.
    PutLe32(rate, uint32_t(den));
    PutLe32(rate + 4, uint32_t(num));
    return WriteAt(fd, int64_t(strh + 8 + 20), rate, 8);
  }
  return false;
}

// Keeps each frame's duration in ticks and changes how many ticks make a second. With 512 ticks a
// frame and a scale of 15360 (30 a second), asking for 25 sets the scale to 12800. The factor is
// then 15360 / 12800 = 1.2, so a movie duration of 10000 becomes 12000.
bool RewriteMp4Rate(int fd, int64_t end, double fps) {
  // Written as a negation so that NaN is refused too.
  if (!(fps > 0) || !std::isfinite(fps)) return false;
  const std::vector<Box> top = Children(fd, 0, end);
  const Box* moov = Find(top, "moov");
  if (moov == nullptr) return false;
  const std::vector<Box> in_moov = Children(fd, moov->payload, moov->end);
  const Box* mvhd = Find(in_moov, "mvhd");
  const Box* video = nullptr;
  std::vector<Box> in_trak, in_mdia;
  for (const Box& b : in_moov) {
    if (std::memcmp(b.type, "trak", 4) != 0) continue;
    std::vector<Box> t = Children(fd, b.payload, b.end);
    const Box* mdia = Find(t, "mdia");
    if (mdia == nullptr) continue;
    std::vector<Box> m = Children(fd, mdia->payload, mdia->end);
    const Box* hdlr = Find(m, "hdlr");
    std::vector<uint8_t> h;
    // The handler type follows 8 bytes of version, flags and a reserved field; it tells the video
    // track from sound and others.
    if (hdlr == nullptr || !Payload(fd, *hdlr, h, 12) || std::memcmp(h.data() + 8, "vide", 4) != 0) continue;
    video = &b;
    in_trak = std::move(t);
    in_mdia = std::move(m);
    break;
  }
  if (mvhd == nullptr || video == nullptr) return false;
  const Box* tkhd = Find(in_trak, "tkhd");
  const Box* mdhd = Find(in_mdia, "mdhd");
  const Box* minf = Find(in_mdia, "minf");
  if (tkhd == nullptr || mdhd == nullptr || minf == nullptr) return false;
  const std::vector<Box> in_minf = Children(fd, minf->payload, minf->end);
  const Box* stbl = Find(in_minf, "stbl");
  if (stbl == nullptr) return false;
  const std::vector<Box> in_stbl = Children(fd, stbl->payload, stbl->end);
  const Box* stts = Find(in_stbl, "stts");

  std::vector<uint8_t> mv, tk, md, st;
  if (stts == nullptr || !Payload(fd, *mvhd, mv, 32) || !Payload(fd, *tkhd, tk, 32) || !Payload(fd, *mdhd, md, 24) ||
      !Payload(fd, *stts, st, 8))
    return false;
  // The commonest frame duration in the track's units.
  const uint64_t entries = GetBe(st.data() + 4, 4);
  // The entry count comes from the file, so it is checked against the bytes really read before the
  // loop uses it.
  if (entries == 0 || st.size() < 8 + entries * 8) return false;
  uint64_t best_count = 0, delta = 0;
  for (uint64_t i = 0; i < entries; ++i) {
    const uint64_t count = GetBe(st.data() + 8 + 8 * i, 4);
    // The table is run-length coded as count and duration. The longest run decides, so an odd
    // first or last frame does not set the rate: runs of 1 x 600 and 298 x 512 give 512. On a tie
    // the earlier run stays.
    if (count > best_count) best_count = count, delta = GetBe(st.data() + 12 + 8 * i, 4);
  }
  const TimeFields mdt = TimesOf(md[0]);
  const uint64_t old_scale = GetBe(md.data() + mdt.scale, 4);
  const uint64_t new_scale = uint64_t(std::llround(fps * double(delta)));
  // Checked before the first write; the scale field has only 32 bits.
  if (delta == 0 || old_scale == 0 || new_scale == 0 || new_scale > UINT32_MAX) return false;
  // Durations in the movie's units shrink or grow with the track's.
  const double factor = double(old_scale) / double(new_scale);
  // The track's own duration in mdhd is left as it is: it counts ticks, and their length changes
  // with the scale.
  PutBe(md.data() + mdt.scale, 4, new_scale);
  const TimeFields mvt = TimesOf(mv[0]);
  PutBe(mv.data() + mvt.duration, mvt.duration_bytes, Scaled(GetBe(mv.data() + mvt.duration, mvt.duration_bytes), factor));
  // The track header has no scale of its own; its duration is in the movie's units and follows the
  // dates, the track number and a reserved field.
  const size_t tk_duration = tk[0] == 1 ? 28 : 20;
  const int tk_bytes = tk[0] == 1 ? 8 : 4;
  PutBe(tk.data() + tk_duration, tk_bytes, Scaled(GetBe(tk.data() + tk_duration, tk_bytes), factor));
  if (!WriteAt(fd, mdhd->payload, md.data(), md.size()) || !WriteAt(fd, mvhd->payload, mv.data(), mv.size()) ||
      !WriteAt(fd, tkhd->payload, tk.data(), tk.size()))
    return false;
  // The edit list is optional; without one the work is done.
  if (const Box* edts = Find(in_trak, "edts")) {
    const std::vector<Box> in_edts = Children(fd, edts->payload, edts->end);
    if (const Box* elst = Find(in_edts, "elst")) {
      std::vector<uint8_t> el;
      if (!Payload(fd, *elst, el, 8)) return false;
      const bool wide = el[0] == 1;
      // An entry is a duration, a media time and a 4-byte rate: 4 + 4 + 4 bytes, or 8 + 8 + 4 in
      // version 1.
      const size_t step = wide ? 20 : 12;
      const uint64_t n = GetBe(el.data() + 4, 4);
      if (el.size() < 8 + n * step) return false;
      // Segment durations are in the movie's units; media times stay in the track's.
      for (uint64_t i = 0; i < n; ++i) {
        uint8_t* at = el.data() + 8 + i * step;
        PutBe(at, wide ? 8 : 4, Scaled(GetBe(at, wide ? 8 : 4), factor));
      }
      if (!WriteAt(fd, elst->payload, el.data(), el.size())) return false;
    }
  }
  return true;
}

}  // namespace vgrab
