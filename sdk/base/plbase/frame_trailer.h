// Frame-side arithmetic of the pipeline base: the byte count of one raw transfer and
// the satellite-position block some cameras append to a frame.
//
// Position block (60 bytes; digits stored as values 0..9, markers as ASCII):
//   0 start time (year tens, units, month tens, units, day tens, units, hour, minute,
//     second, then u16 ms, us, ns), 15 end time, 30 satellites (tens, units; 21 21 =
//     no fix), 32 longitude degrees (3 digits), 35 minutes (7 digits, 2 + 5
//     decimals), 42 'W' or east, 43 latitude degrees (2), 45 minutes (7), 52 'S' or
//     north, 53 present (0 = absent), 54 altitude field (6 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

inline constexpr size_t kGpsBlockSize = 60;

// The decoded block as the frame information keeps it.
struct GpsPosition {
  uint64_t utc_start = 0;  // nanoseconds since 1970-01-01 UTC
  uint64_t utc_end = 0;
  int32_t longitude = 0;   // millionths of a degree, east positive
  int32_t latitude = 0;    // north positive
  int32_t altitude = 0;    // millimetres
  uint16_t satellites = 0;
};

// False when the block is absent; with no fix, or coordinate digits that are not
// digits, only the two times are set.
bool ParseGpsInfo(GpsPosition& out, const uint8_t* block);
// Millimetres of the six-byte altitude field.
int32_t ParseGpsAltitude(const uint8_t* field);

struct DateTimeParts {
  uint16_t year, month, day, hour, minute, second, millisecond, microsecond, nanosecond;
};
// False when the time cannot be converted.
bool TimestampToDateTime(uint64_t nanoseconds, DateTimeParts& out);

// Bytes of one raw frame of `pixels` pixels in `pixel_format` plus the trailer: packed
// 12-bit samples take pixels x 3 / 2 bytes, rounded down.
uint64_t FrameBytesOf(uint8_t pixel_format, uint64_t pixels, uint32_t trailer_length);
// As FrameBytesOf, with packed 12-bit samples padded to a multiple of 16 bytes before the
// trailer, as the devices that pad them send a frame: the room a read of one needs.
uint64_t PaddedFrameBytesOf(uint8_t pixel_format, uint64_t pixels, uint32_t trailer_length);

}  // namespace ostrel
