/*
 * Works out how many bytes one frame request takes, has the caller's read function fetch them, and
 * turns the trailer behind the pixels into frame info. ReadRawFrameWith drives this: RawFrameBytes
 * sizes the request or refuses it, the read fills the caller's buffer, and DecodeTrailer fills the
 * request's info. Sizing and decoding both go through TrailerFits, so a form whose fields reach
 * outside the bytes read is turned away at either step. Nothing is kept between calls; request,
 * plan and trailer tables belong to the caller.
 */
#include "models/frame/raw_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/plbase/frame_trailer.h"
#include "base/plbase/pixel_formats.h"

namespace ostrel {

uint32_t FrameWaitLimitMs(bool trigger_mode, uint32_t exposure_bound_us, const FrameWait& wait) {
  if (trigger_mode) return wait.trigger_ms;
  // The sum is made in 64 bits and capped, so a huge allowance ends at kWaitForever instead of
  // wrapping to a short wait. The division drops part milliseconds: 999 us with an allowance of
  // 3000 ms waits 3000 ms.
  return uint32_t(std::min<uint64_t>(uint64_t(exposure_bound_us / 1000) + wait.after_exposure_ms, kWaitForever));
}

uint64_t PixelBytes(uint8_t pixel_format, uint64_t pixels, Packed12 packed12) {
  // Most models send packed samples unpadded, 1.5 bytes a pixel rounded down; the
  // others pad them to 16 bytes before the trailer.
  if (packed12 == Packed12::kDown) return FrameBytesOf(pixel_format, pixels, 0);
  return PaddedFrameBytesOf(pixel_format, pixels, 0);
}

const TrailerForm* TrailerFor(std::span<const VersionedTrailer> forms, uint16_t version) {
  // Searching from the back finds the last row reached, which is the right one only while the rows
  // ascend by from_version. With rows at 0, 0x0300 and 0x1000, version 0x0FFF takes the 0x0300
  // row. The pointer returned leads into the caller's table, so the table must outlive a plan that
  // holds it.
  for (auto row = forms.rbegin(); row != forms.rend(); ++row) {
    if (version >= row->from_version) return &row->form;
  }
  return nullptr;
}

uint32_t LargestTrailer(std::span<const VersionedTrailer> forms) {
  uint64_t largest = 0;
  for (const VersionedTrailer& row : forms) {
    largest = std::max(largest, uint64_t(row.form.length) + row.form.extra_bytes);
  }
  return uint32_t(std::min<uint64_t>(largest, 0xFFFFFFFFu));
}

FrameReadPlan TrailerPlan(std::span<const VersionedTrailer> forms, uint16_t version, uint8_t overclock) {
  FrameReadPlan plan;
  plan.trailer = TrailerFor(forms, version);
  plan.overclock = overclock;
  // The bound is taken over the whole table, not just the row chosen for this version.
  plan.preset_limit = LargestTrailer(forms);
  return plan;
}

namespace {

// The first double a 64-bit count cannot hold.
constexpr double kTwoTo64 = 18446744073709551616.0;

// Where a field of `size` bytes starts in `bytes_read` bytes, or nothing when any of it
// lies outside them (or, counted from the trailer's start, before the trailer).
std::optional<uint64_t> TrailerFieldAt(FieldFrom from, uint64_t at, uint64_t size, uint64_t bytes_read,
                                uint64_t trailer_at) {
  // Tested first because the unsigned subtractions below would wrap otherwise.
  if (trailer_at > bytes_read) return std::nullopt;
  if (from == FieldFrom::kBytesEnd) {
    // Here `at` is the distance from the end back to the field's first byte, so it must be at
    // least the field's size. With 1068 bytes read and the trailer at 1000, a 4-byte field at 20
    // starts at 1048.
    if (at < size || at > bytes_read - trailer_at) return std::nullopt;
    return bytes_read - at;
  }
  // Subtracting step by step, rather than adding at + size, keeps a huge offset from wrapping past
  // the check. An 8-byte field at 61 of a 68-byte trailer finds 7 bytes left and is refused.
  if (at > bytes_read - trailer_at || size > bytes_read - trailer_at - at) return std::nullopt;
  return trailer_at + at;
}

bool TrailerDivisorUsable(const TrailerForm& form) {
  const auto usable = [&](double d) {
    // An integer quotient divides by the divisor's whole part, which must be a count.
    return form.integer_quotient ? d >= 1.0 && d < kTwoTo64 : d > 0.0;
  };
  // An overclock divisor of 0 means the form has none; any other value has to pass the same test
  // as the main divisor.
  return usable(form.divisor) && (form.overclock_divisor == 0 || usable(form.overclock_divisor));
}

uint64_t TrailerWord(const uint8_t* p, uint32_t size) {
  uint64_t v = 0;
  // Built byte by byte as little-endian, so neither the host's byte order nor the field's
  // alignment matters. The size may be at most 8.
  for (uint32_t i = 0; i < size; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

}  // namespace

int64_t TrailerMean(int64_t sum, uint32_t first, uint32_t second) {
  const uint64_t product = uint64_t(first) * second;
  // The answer -1 covers a zero product and one that would turn negative in the signed cast below.
  if (product == 0 || product > uint64_t(INT64_MAX)) return -1;
  return sum / int64_t(product);
}

bool TrailerFits(const TrailerForm& form, uint64_t bytes_read, uint64_t trailer_at) {
  if (!form.decodes) return trailer_at <= bytes_read;
  if (!TrailerDivisorUsable(form)) return false;
  const auto fits = [&](FieldFrom from, uint64_t at, uint64_t size) {
    return TrailerFieldAt(from, at, size, bytes_read, trailer_at).has_value();
  };
  if (!fits(form.from, form.counter_at, 4) || !fits(form.from, form.stamp_at, 8)) return false;
  // Offset 0 means the form has no such words, and extra32_at alone decides for the pair.
  if (form.extra32_at != 0 && (!fits(form.from, form.extra32_at, 4) || !fits(form.from, form.extra64_at, 8))) {
    return false;
  }
  if (form.gps_at != 0 && !fits(FieldFrom::kTrailerStart, form.gps_at, kGpsBlockSize)) return false;
  if (const TrailerStatistics* s = form.statistics) {
    const std::pair<uint32_t, uint32_t> fields[] = {{s->a_at, 4},         {s->b_at, 4},         {s->c_at, 2},
                                                    {s->d_at, 2},         {s->e_at, 4},         {s->sum_at, 8},
                                                    {s->factor_at[0], 4}, {s->factor_at[1], 4}};
    for (const auto& [at, size] : fields) {
      if (!fits(FieldFrom::kTrailerStart, at, size)) return false;
    }
  }
  // Byte 0 is a real position for this flag, so its absence is written as a negative number.
  return form.flag200_byte < 0 || fits(FieldFrom::kTrailerStart, uint64_t(form.flag200_byte), 1);
}

uint64_t TicksToMicroseconds(uint64_t ticks, const TrailerForm& form, uint8_t overclock) {
  const double divisor = overclock != 0 && form.overclock_divisor > 0 ? form.overclock_divisor : form.divisor;
  if (form.integer_quotient) {
    // Converting a double outside the 64-bit range is undefined, and a whole part of 0 would
    // divide by zero.
    if (!(divisor >= 1.0 && divisor < kTwoTo64)) return 0;
    return ticks / uint64_t(divisor);
  }
  if (!(divisor > 0.0)) return 0;
  // The counter converts as unsigned (a top bit set is a large count, not a negative
  // one); a quotient past 64 bits saturates rather than wrapping.
  const double us = double(ticks) / divisor;
  return us >= kTwoTo64 ? UINT64_MAX : uint64_t(us);
}

bool DecodeTrailer(const TrailerForm& form, std::span<const uint8_t> read, uint64_t trailer_at, uint8_t overclock,
                   PlbFrameInfo& info) {
  // This comes before the first write to `info`, and it is what lets the lambda below dereference
  // the field position without testing it.
  if (!form.decodes || !TrailerFits(form, read.size(), trailer_at)) return false;
  const auto field = [&](uint64_t at, uint32_t size, FieldFrom from) {
    return TrailerWord(read.data() + *TrailerFieldAt(from, at, size, read.size(), trailer_at), size);
  };
  info.seq = uint32_t(field(form.counter_at, 4, form.from));
  info.timestamp = TicksToMicroseconds(field(form.stamp_at, 8, form.from), form, overclock);
  // Bits are added, not assigned, so marks set earlier, such as the still flag, survive.
  info.flag |= 0x1 | 0x2;
  if (form.extra32_at != 0) {
    info.luminance = uint32_t(field(form.extra32_at, 4, form.from));
    info.focus_value = field(form.extra64_at, 8, form.from);
    info.flag |= kFrameInfoFocus;
  }
  if (form.gps_at != 0 && ParseGpsInfo(info.gps, read.data() + trailer_at + form.gps_at)) info.flag |= kFrameInfoGps;
  if (const TrailerStatistics* s = form.statistics) {
    const auto word = [&](uint32_t at, uint32_t size) { return field(at, size, FieldFrom::kTrailerStart); };
    info.value_a = uint32_t(word(s->a_at, 4));
    info.expo_time = uint32_t(word(s->b_at, 4));
    info.expo_gain = uint16_t(word(s->c_at, 2));
    info.value_d = uint16_t(word(s->d_at, 2));
    info.value_e = uint32_t(word(s->e_at, 4));
    info.mean = TrailerMean(int64_t(word(s->sum_at, 8)), uint32_t(word(s->factor_at[0], 4)),
                            uint32_t(word(s->factor_at[1], 4)));
    // value_e and mean are filled as well but get no bit in this line.
    info.flag |= kFrameInfoValueA | kFrameInfoExpoTime | kFrameInfoExpoGain | kFrameInfoValueD;
  }
  if (form.flag200_byte >= 0 && read[trailer_at + uint64_t(form.flag200_byte)] != 0) info.flag |= 0x200;
  return true;
}

void RotateSamples12(uint8_t* data, uint64_t samples) {
  for (uint64_t i = 0; i < samples; ++i) {
    uint16_t v;
    std::memcpy(&v, data + 2 * i, 2);
    // A sample of 0x0ABC becomes 0xABC0. The copies in and out avoid any demand on the alignment
    // of `data`.
    v = uint16_t((v << 4) | (v >> 12));
    std::memcpy(data + 2 * i, &v, 2);
  }
}

std::optional<RawFrameSize> RawFrameBytes(const PlbFrame& frame, uint32_t width, uint32_t height,
                                          const FrameReadPlan& plan) {
  if (plan.plain) {
    const uint64_t bytes = uint64_t(width) * height;
    if (bytes == 0) return std::nullopt;
    return RawFrameSize{bytes, bytes, bytes};
  }
  uint64_t w = width, h = height;
  // The camera sends the aligned window the sensor was given (the effective region),
  // not the region asked for; a region that does not lie in the frame is a stale or
  // damaged request, never read.
  if (frame.use_effective != 0) {
    const RoiRect& r = frame.effective;
    // The signs are tested before the casts, so a negative edge cannot pass as a large unsigned
    // one.
    if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top || uint32_t(r.right) > width ||
        uint32_t(r.bottom) > height) {
      return std::nullopt;
    }
    w = uint64_t(r.right - r.left);
    h = uint64_t(r.bottom - r.top);
  }
  const TrailerForm* form = plan.trailer;
  const uint64_t rows = h + (form != nullptr ? form->extra_rows : 0);
  // Past 2^40 pixels no count is a frame (a read carries 32 bits of length); the bound
  // keeps the byte arithmetic below from wrapping.
  if (w == 0 || h == 0 || rows > (uint64_t{1} << 40) / w) return std::nullopt;
  RawFrameSize size;
  size.pixel_bytes = PixelBytes(frame.pixel_format, w * h, plan.packed12);
  // Added rows have the counted region's width. For 100 x 50 at 8 bits with 20 added rows,
  // pixel_bytes is 5000 and trailer_at 7000; a 4-byte trailer then makes 7004 bytes.
  size.trailer_at = PixelBytes(frame.pixel_format, w * rows, plan.packed12);
  size.bytes = size.trailer_at;
  if (form != nullptr) {
    if (form->preset) {
      if (frame.trailer_length > plan.preset_limit) return std::nullopt;
      // The request's own length lies between the pixels and the form's bytes: 1000 pixel bytes
      // and a preset of 68 put the trailer at 1068.
      size.trailer_at += frame.trailer_length;
    }
    size.bytes = size.trailer_at + form->length + form->extra_bytes;
    if (!TrailerFits(*form, size.bytes, size.trailer_at)) return std::nullopt;
  }
  return size;
}

int32_t ReadRawFrameWith(const RawRead& read, PlbFrame& frame, uint32_t width, uint32_t height,
                         const FrameReadPlan& plan) {
  // Sizing has to precede the update of trailer_length below, since a preset form counts the
  // length the request came with.
  const std::optional<RawFrameSize> size = RawFrameBytes(frame, width, height, plan);
  if (!size || size->bytes > 0xFFFFFFFFu || (plan.capacity != 0 && size->bytes > plan.capacity) ||
      (frame.capacity != 0 && size->bytes > frame.capacity) || frame.data == nullptr) {
    return -1;
  }
  // Set whatever the read answers, so the pipeline finds the trailer of the bytes read.
  if (plan.trailer == nullptr) {
    frame.trailer_length = 0;
  } else if (plan.trailer->stored) {
    frame.trailer_length = plan.trailer->length;
  }
  // A plan with still_reads 0 still reads once.
  const int reads = frame.still != 0 ? std::max<int>(plan.still_reads, 1) : 1;
  int32_t result = 0;
  for (int i = 0; i < reads; ++i) {
    result = read(frame.data, uint32_t(size->bytes), plan.wait_ms);
    if (result <= 0) return result;
    if (result != 1) continue;
    // Only the image part is turned; the trailer bytes behind it must stay as sent for the
    // decoding that follows.
    if (plan.rotate12 && IsDeepFormat(frame.pixel_format)) RotateSamples12(frame.data, size->pixel_bytes / 2);
    if (plan.trailer != nullptr) {
      // The answer is not used: a frame whose form does not decode is still delivered as a frame.
      DecodeTrailer(*plan.trailer, {frame.data, size_t(size->bytes)}, size->trailer_at, plan.overclock, frame.info);
    }
  }
  return result;
}

}  // namespace ostrel
