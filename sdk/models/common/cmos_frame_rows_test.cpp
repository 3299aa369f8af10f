// The frame table's read forms through the frame's reader: bytes asked for, trailer
// length kept, reads per still frame, and counter and time stamp at each model's clock,
// by FPGA version. Expected values are worked out by hand.
#include "models/common/cmos_frame_rows.h"

#include <gtest/gtest.h>

#include "models/common/stop_still_forms.h"
#include "models/frame/testing/frame_row_reads.h"

namespace ostrel::models::cmos_a {
namespace {

using ostrel::testing::ReadCase;

TEST(CmosAFrameRows, EachModelReadsAndDecodesItsFramesAsTheTableSays) {
  const ReadCase cases[] = {
      {.what = "width x height only, whatever the format",
       .label = "CModel1239",
       .format = 4,
       .bytes = 256},
      {.what = "index 10 (12 bits) takes 2 bytes a pixel, nothing decoded",
       .label = "CModel149B",
       .fields = {20, 1, 12, 100'000},
       .format = 10,
       .bytes = 512},
      {.what = "68 bytes at 103.846",
       .label = "CPid1288",
       .fields = {20, 2, 12, 103'850},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 2,
       .stamp = 1000},
      {.what = "68 bytes at 100.0",
       .label = "CPid148B",
       .fields = {20, 2, 12, 100'000},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 2,
       .stamp = 1000},
      {.what = "68 bytes at 104.727",
       .label = "CPid1293",
       .fields = {20, 2, 12, 104'730},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 2,
       .stamp = 1000},
      {.what = "103.846 below FPGA 0x0700",
       .label = "CPid128A",
       .version = 0x06FF,
       .fields = {20, 3, 12, 103'850},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 3,
       .stamp = 1000},
      {.what = "100.0 from FPGA 0x0700",
       .label = "CPid128A",
       .version = 0x0700,
       .fields = {20, 3, 12, 100'000},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 3,
       .stamp = 1000},
      {.what = "the time-stamp clock 102.094 before FPGA 0x0500",
       .label = "CPid12A5",
       .version = 0x04FF,
       .fields = {20, 4, 12, 102'100},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 4,
       .stamp = 1000},
      {.what = "the time-stamp clock 100.0 from FPGA 0x0500",
       .label = "CPid12A5",
       .version = 0x0500,
       .fields = {20, 4, 12, 100'000},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 4,
       .stamp = 1000},
      {.what = "a live frame is one read",
       .label = "CPid1227",
       .fields = {20, 5, 12, 102'100},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 5,
       .stamp = 1000},
      {.what = "a still frame costs two reads",
       .label = "CPid1227",
       .fields = {20, 5, 12, 102'100},
       .still = 1,
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 5,
       .stamp = 1000,
       .reads = 2},
      {.what = "60 bytes at 100.0",
       .label = "CModel1501",
       .fields = {20, 6, 12, 100'000},
       .bytes = 256 + 60,
       .trailer_length = 60,
       .decoded = true,
       .seq = 6,
       .stamp = 1000},
      {.what = "20 bytes more at 99.0, the request's length kept",
       .label = "CPid122B",
       .fields = {20, 7, 12, 99'000},
       .bytes = 256 + 20,
       .decoded = true,
       .seq = 7,
       .stamp = 1000},
      {.what = "20 bytes more at 100.0",
       .label = "CPid122D",
       .fields = {20, 7, 12, 100'000},
       .bytes = 256 + 20,
       .decoded = true,
       .seq = 7,
       .stamp = 1000},
  };
  for (const ReadCase& c : cases) ostrel::testing::ExpectRead(FrameRows(), c);
}

// The stop and still forms a row names are the CMOS frame's lists of those numbers: the
// stop lists' lengths are those of each model's stop sequence.
TEST(CmosAFrameRows, TheStepFormsARowNamesAreThoseForms) {
  const struct {
    const char* label;
    size_t stop_steps;
  } cases[] = {
      {"CModel1239", 0},  // the C2630 models stop with nothing
      {"CPid128A", 2},   {"CPid122F", 1},   {"CPid122D", 4}, {"CModel128C", 3},
      {"CModel1108", 4}, {"CModel132A", 4}, {"CPid154C", 2}, {"CModel14FF", 3},
  };
  for (const auto& c : cases) {
    const FrameRow& row = ostrel::testing::RowLabelled(FrameRows(), c.label);
    EXPECT_EQ(StopForm(row.stop_form).steps.size(), c.stop_steps) << c.label;
  }
  for (const FrameRow& row : FrameRows()) {
    if (row.stop_form != 0) {
      EXPECT_FALSE(StopForm(row.stop_form).steps.empty()) << row.label;
    }
    if (row.still_form != 0) {
      EXPECT_FALSE(StillForm(row.still_form).steps.empty()) << row.label;
    }
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_a
