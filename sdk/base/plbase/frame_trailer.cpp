#include "base/plbase/frame_trailer.h"

#include <ctime>

#include "base/plbase/byte_fields.h"
#include "base/plbase/pixel_formats.h"

namespace ostrel {

namespace {

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

uint64_t BlockTime(const uint8_t* t) {
  int64_t year = 2000 + 10 * t[0] + t[1];
  // Months outside the calendar carry into the year, as the C library's conversion does.
  int64_t month0 = 10 * t[2] + t[3] - 1;
  year += month0 >= 0 ? month0 / 12 : (month0 - 11) / 12;
  month0 = ((month0 % 12) + 12) % 12;
  const int64_t day = 10 * t[4] + t[5];
  const int64_t seconds =
      DaysFromCivil(year, month0 + 1, 1) * 86400 + (day - 1) * 86400 + t[6] * 3600 + t[7] * 60 + t[8];
  const uint64_t ms = GetLe16(t + 9), us = GetLe16(t + 11), ns = GetLe16(t + 13);
  return ((uint64_t(seconds) * 1000 + ms) * 1000 + us) * 1000 + ns;
}

bool AllDigits(const uint8_t* d, int n) {
  for (int i = 0; i < n; ++i)
    if (d[i] > 9) return false;
  return true;
}

int32_t Digits(const uint8_t* d, int n) {
  int32_t v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + d[i];
  return v;
}

// Degrees and seven minute digits in millionths of a degree.
int32_t Coordinate(const uint8_t* degrees, int degree_digits, const uint8_t* minutes) {
  return Digits(degrees, degree_digits) * 1000000 + Digits(minutes, 7) / 6;
}

}  // namespace

int32_t ParseGpsAltitude(const uint8_t* d) {
  if (d[0] == ',' && d[1] == 'M' && d[2] == ',') return d[3] * 1000 + d[5] * 100;
  if (d[0] == 'M' && d[1] == ',' && d[2] == '-') return -(d[3] * 1000 + d[5] * 100);
  if (d[0] == 'M' && d[1] == ',') return d[2] * 10000 + d[3] * 1000 + d[5] * 100;
  if (d[0] == ',' && d[1] == '-') return -(d[2] * 10000 + d[3] * 1000 + d[5] * 100);
  const int32_t a = 100 * d[1] + 10 * d[2] + d[3];
  if (d[0] == ',') return (10 * a + d[5]) * 100;
  if (d[0] == '-') return -(10 * a + d[5]) * 100;
  return (10000 * d[0] + 10 * a + d[5]) * 100;
}

bool ParseGpsInfo(GpsPosition& out, const uint8_t* block) {
  if (block[53] == 0) return false;
  out.utc_start = BlockTime(block);
  out.utc_end = BlockTime(block + 15);
  if (block[30] == 21 && block[31] == 21) return true;
  // Coordinates are digit values 0..9; anything else is damaged device data, which
  // would also overflow the degree arithmetic: keep the times, report no position.
  if (!AllDigits(block + 32, 10) || !AllDigits(block + 43, 9)) return true;
  out.longitude = Coordinate(block + 32, 3, block + 35) * (block[42] == 'W' ? -1 : 1);
  out.latitude = Coordinate(block + 43, 2, block + 45) * (block[52] == 'S' ? -1 : 1);
  out.altitude = ParseGpsAltitude(block + 54);
  out.satellites = uint16_t(10 * block[30] + block[31]);
  return true;
}

bool TimestampToDateTime(uint64_t nanoseconds, DateTimeParts& out) {
  const uint64_t seconds = nanoseconds / 1000000000u;
  const uint32_t rest = uint32_t(nanoseconds % 1000000000u);
  const time_t t = time_t(seconds);
  if (t < 0) return false;
  struct tm parts {};
  if (gmtime_r(&t, &parts) == nullptr) return false;
  out.year = uint16_t(parts.tm_year + 1900);
  out.month = uint16_t(parts.tm_mon + 1);
  out.day = uint16_t(parts.tm_mday);
  out.hour = uint16_t(parts.tm_hour);
  out.minute = uint16_t(parts.tm_min);
  out.second = uint16_t(parts.tm_sec);
  out.millisecond = uint16_t(rest / 1000000);
  out.microsecond = uint16_t(rest / 1000 % 1000);
  out.nanosecond = uint16_t(rest % 1000);
  return true;
}

uint64_t FrameBytesOf(uint8_t pixel_format, uint64_t pixels, uint32_t trailer_length) {
  uint64_t bytes = pixels;
  if (pixel_format == kFormatRaw12Pack) {
    bytes = pixels * 3 / 2;
  } else if (pixel_format == kFormatYuv444 || pixel_format == kFormatRgb888) {
    bytes = pixels * 3;
  } else if (IsDeepFormat(pixel_format)) {
    bytes = pixels * 2;
  }
  return bytes + trailer_length;
}

uint64_t PaddedFrameBytesOf(uint8_t pixel_format, uint64_t pixels, uint32_t trailer_length) {
  // The trailer lies behind the padding, which is where the unpacker takes it from.
  if (pixel_format == kFormatRaw12Pack) return ((pixels * 3 / 2 + 15) & ~uint64_t{15}) + trailer_length;
  return FrameBytesOf(pixel_format, pixels, trailer_length);
}

}  // namespace ostrel
