// The anatomy table's frame-read forms through the frame's reader: bytes asked for,
// trailer length kept, counter and time stamp where and at the clock each form has
// them. Expected values are worked out by hand.
#include "models/common/uncooled_c_frame_rows.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "models/frame/testing/frame_row_reads.h"
#include "models/common/uncooled_c_stop_still_forms.h"

namespace ostrel::models::uncooled_c {
namespace {

using ostrel::testing::ReadCase;

// The fields read as counter offset, counter, stamp offset, stamp: {20, 5, 12, 100'000} puts 5 at
// byte 20 and 100000 at byte 12, which clock 100 turns into 1000. For F2, 103340 / 103.33 is about
// 1000.1 and gives 1000, where clock 100 would give 1033. The forms that decode nothing still get
// a counter and a stamp planted, and their cases leave the decoded members at their defaults.
TEST(UncooledCFrameRows, EachFrameReadFormReadsAndDecodesAsTheTableSays) {
  // The stamp with its top bit set is 9223372036854775908; a hundredth of it is
  // 92233720368547759.08, and as doubles of that size lie 16 apart, the expected value is the
  // nearest one. For packed 12 bits, 21 pixels are 252 bits or 31.5 bytes, which F1 cuts to 31 and
  // F5 raises to 32. F6 asks for its preset 8 plus 12 more bytes but keeps 8 as the trailer
  // length.
  const ReadCase cases[] = {
      {.what = "F1: 68 bytes, clock 100",
       .label = "CModel150F",
       .version = 0,
       .fields = {20, 5, 12, 100'000},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 5,
       .stamp = 1000},
      {.what = "F1 on the next group's table rows",
       .label = "CPid14F9",
       .version = 0,
       .fields = {20, 5, 12, 100'000},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 5,
       .stamp = 1000},
      {.what = "a time stamp with its top bit set converts as unsigned",
       .label = "CModel150F",
       .version = 0,
       .fields = {20, 5, 12, 0x8000'0000'0000'0064},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 5,
       .stamp = 92'233'720'368'547'760},
      {.what = "F2: clock 103.33",
       .label = "CModel14E5",
       .version = 0,
       .fields = {20, 6, 12, 103'340},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 6,
       .stamp = 1000},
      {.what = "F3 on an FPGA older than 0x0300: 60 bytes, counter last, 96.002",
       .label = "CModel14D5",
       .version = 0x02FF,
       .fields = {4, 7, 12, 96'002},
       .bytes = 256 + 60,
       .trailer_length = 60,
       .decoded = true,
       .seq = 7,
       .stamp = 1000},
      {.what = "F3 from 0x0300: as F1",
       .label = "CModel14D5",
       .version = 0x0300,
       .fields = {20, 7, 12, 100'000},
       .bytes = 256 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 7,
       .stamp = 1000},
      {.what = "F4: 60 bytes whatever the version",
       .label = "CModel1266",
       .version = 0x0300,
       .fields = {4, 8, 12, 96'002},
       .bytes = 256 + 60,
       .trailer_length = 60,
       .decoded = true,
       .seq = 8,
       .stamp = 1000},
      {.what = "F1 rounds packed 12 bits down: 21 pixels, 31 bytes",
       .label = "CModel150F",
       .version = 0,
       .fields = {20, 1, 12, 100'000},
       .format = 12,
       .width = 7,
       .height = 3,
       .bytes = 31 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 1,
       .stamp = 1000},
      {.what = "F5 rounds packed 12 bits up to 16: 21 pixels, 32 bytes",
       .label = "CModel1522",
       .version = 0,
       .fields = {20, 1, 12, 100'000},
       .format = 12,
       .width = 7,
       .height = 3,
       .bytes = 32 + 68,
       .trailer_length = 68,
       .decoded = true,
       .seq = 1,
       .stamp = 1000},
      {.what = "F6: the preset length plus 12, counter last, 96.002",
       .label = "CModel1264",
       .version = 0,
       .fields = {4, 9, 12, 96'002},
       .preset = 8,
       .bytes = 256 + 8 + 12,
       .trailer_length = 8,
       .decoded = true,
       .seq = 9,
       .stamp = 1000},
      {.what = "F7 (+4): nothing decoded",
       .label = "CModel10C1",
       .version = 0,
       .fields = {4, 9, 12, 96'002},
       .preset = 4,
       .bytes = 256 + 4 + 4,
       .trailer_length = 4},
      {.what = "F7 (+12): nothing decoded",
       .label = "CModel1596",
       .version = 0,
       .fields = {4, 9, 12, 96'002},
       .bytes = 256 + 12,
       .trailer_length = 0},
      {.what = "F8: 52 bytes, nothing decoded",
       .label = "CModel120D",
       .version = 0,
       .fields = {20, 9, 12, 100'000},
       .bytes = 256 + 52,
       .trailer_length = 52},
  };
  for (const ReadCase& c : cases) ostrel::testing::ExpectRead(FrameRows(), c);
}

// The stop form a row names is the folder's list of that number: the lists' lengths
// are those of the forms (S1 a write and a pause, S2 the write alone, ...).
TEST(UncooledCFrameRows, TheStopFormARowNamesIsThatForm) {
  const struct {
    const char* label;
    // A pause counts as a step, so a write followed by a wait is 2 and a lone write is 1.
    size_t steps;
  } cases[] = {
      {"CModel150F", 2}, {"CModel14D5", 1}, {"CModel1457", 2}, {"CPid1337", 2}, {"CPid14DD", 1}};
  for (const auto& c : cases) {
    const FrameRow& row = ostrel::testing::RowLabelled(FrameRows(), c.label);
    EXPECT_EQ(StopForm(row.stop_form).steps.size(), c.steps) << c.label;
  }
  // Sweeps the whole table, so a new row is checked without a case of its own. Forms 0 and
  // kOwnForm name no list here and are passed over; for a number past 11 StopForm returns an empty
  // list, so a row naming 12 would fail.
  for (const FrameRow& row : FrameRows()) {
    if (row.stop_form != 0 && row.stop_form != kOwnForm) {
      EXPECT_FALSE(StopForm(row.stop_form).steps.empty())
          << row.label << " names stop form " << int(row.stop_form);
    }
  }
}

// Covers both lookups: FrameRowOf answers null for an unknown label, while RequireFrameRow throws,
// and for a known label both give the same row, compared by address.
TEST(UncooledCFrameRows, ARowIsFoundByItsClassName) {
  const FrameRow* row = FrameRowOf("CModel1511");
  // This has to stop the test, because the next lines dereference the row.
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->chip_id, 0x425A);
  EXPECT_EQ(row->pids[0], 0x1511);
  EXPECT_EQ(FrameRowOf("CPid12A3")->subsystem, 38);
  EXPECT_EQ(FrameRowOf("CModel0000"), nullptr);
  // A driver's row must be there: a missing one throws, naming the class.
  EXPECT_EQ(&RequireFrameRow("CModel1511"), row);
  // The exception is caught by hand because its text is checked too; another exception type would
  // escape the handler and fail the test.
  try {
    (void)RequireFrameRow("CModel0000");
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    // The message must contain the label asked for, so that a failed construction says which row
    // is absent.
    EXPECT_NE(std::string(e.what()).find("CModel0000"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
