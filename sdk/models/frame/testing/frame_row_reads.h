// One raw frame read by a model's frame row through the frame's reader, from a camera
// in memory that ends whatever it sends with a frame counter and a tick count placed
// where the caller says (distances from the end of the bytes sent).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "models/frame/frame_row.h"

namespace ostrel::testing {

struct EndFields {
  uint32_t counter_from_end = 20;  // the u32 frame counter starts this many bytes before the end
  uint32_t counter = 0;
  uint32_t stamp_from_end = 12;  // the u64 tick count likewise
  uint64_t stamp = 0;
};

struct RowRead {
  int32_t result = 0;
  uint64_t bytes_asked = 0;  // of the last read; 0: the reader asked the camera for nothing
  int reads = 0;
  PlbFrame request;  // as the reader left it (its data pointer no longer valid)
};

// `request` comes in with the caller's format, region, still flag and preset trailer
// length; its info starts with a marker sequence number so that an untouched one shows.
inline RowRead ReadRowFrame(const FrameRow& row, uint16_t version, uint32_t width, uint32_t height,
                            const EndFields& fields, PlbFrame request = {}) {
  std::vector<uint8_t> buffer(size_t(width) * height * 3 + 8192);
  request.data = buffer.data();
  FrameReadPlan plan = FrameReadPlanOf(row, version);
  plan.capacity = buffer.size();
  RowRead out;
  const RawRead camera = [&](uint8_t* data, uint32_t bytes, uint32_t) {
    out.bytes_asked = bytes;
    ++out.reads;
    std::fill(data, data + bytes, uint8_t(0));
    const auto put = [&](uint32_t from_end, uint64_t value, int size) {
      if (from_end < uint32_t(size) || from_end > bytes) return;
      for (int i = 0; i < size; ++i) data[bytes - from_end + i] = uint8_t(value >> (8 * i));
    };
    put(fields.counter_from_end, fields.counter, 4);
    put(fields.stamp_from_end, fields.stamp, 8);
    return int32_t(1);
  };
  out.result = ReadRawFrameWith(camera, request, width, height, plan);
  out.request = request;
  out.request.data = nullptr;
  return out;
}

// A read case with what it should come to. The request starts with marker values of
// sequence number and time stamp, which a read that decodes nothing leaves.
inline constexpr uint32_t kMarkSeq = 77;
inline constexpr uint64_t kMarkStamp = 5;

struct ReadCase {
  const char* what;
  const char* label;
  uint16_t version = 0;
  EndFields fields{};
  uint8_t format = 0;
  uint8_t still = 0;
  uint32_t width = 64;  // 64 x 4 at 8 bits: 256 payload bytes
  uint32_t height = 4;
  uint32_t preset = 0;  // the request's trailer length before the read
  // Expected.
  uint64_t bytes = 0;
  uint32_t trailer_length = 0;
  bool decoded = false;
  uint32_t seq = kMarkSeq;
  uint64_t stamp = kMarkStamp;
  int reads = 1;
};

inline const FrameRow& RowLabelled(std::span<const FrameRow> rows, std::string_view label) {
  const auto it =
      std::find_if(rows.begin(), rows.end(), [&](const FrameRow& r) { return r.label == label; });
  if (it == rows.end()) throw std::out_of_range(std::string(label) + " is not in the table");
  return *it;
}

inline void ExpectRead(std::span<const FrameRow> rows, const ReadCase& c) {
  SCOPED_TRACE(std::string(c.label) + ": " + c.what);
  PlbFrame request;
  request.pixel_format = c.format;
  request.still = c.still;
  request.trailer_length = c.preset;
  request.info.seq = kMarkSeq;
  request.info.timestamp = kMarkStamp;
  const RowRead read =
      ReadRowFrame(RowLabelled(rows, c.label), c.version, c.width, c.height, c.fields, request);
  EXPECT_EQ(read.result, 1);
  EXPECT_EQ(read.bytes_asked, c.bytes);
  EXPECT_EQ(read.reads, c.reads);
  EXPECT_EQ(read.request.trailer_length, c.trailer_length);
  EXPECT_EQ(read.request.info.flag & 0x3u, c.decoded ? 0x3u : 0u);
  EXPECT_EQ(read.request.info.seq, c.seq);
  EXPECT_EQ(read.request.info.timestamp, c.stamp);
}

}  // namespace ostrel::testing
