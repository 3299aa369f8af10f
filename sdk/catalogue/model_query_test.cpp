#include "catalogue/model_query.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string_view>

namespace ostrel {
namespace {

ModelRecord Fixture() {
  ModelRecord r;
  r.cls = "M1453";
  r.defres = 2;
  r.defpixelformat = 3;
  r.deftec = 7;        // any non-zero byte reads as 1
  r.defskip = 0;
  r.defhighfullwell = 5;  // read as it stands
  r.defectnum = 9;
  r.deftectarget = -150;
  r.deffanspeed = 4;
  r.defHdrK = 1616;
  r.gainmin = 100;
  r.gainmax = 100;
  r.colormatrix = {1.5, -0.25, 0, 0, 1, 0, 0, 0, 1};
  r.wbgain = {456, 256, 493};
  r.triggertimeout = {102, 4000, 8000};
  return r;
}

TEST(QueryModelCapability, AnswersRecordFields) {
  const ModelRecord r = Fixture();
  struct Case {
    const char* key;
    int32_t expected;
  };
  const Case cases[] = {
      {"defres", 2},         {"defpixelformat", 3},  {"deftec", 1},
      {"defskip", 0},        {"defhighfullwell", 5}, {"defectnum", 9},
      {"deftectarget", -150}, {"deffanspeed", 4},    {"defHdrK", 1616},
      {"issupportgain", 0},  {"supportbandwidth", 1}, {"nosupportbandwidth", 0},
  };
  for (const Case& c : cases) {
    int32_t value = -9999;
    EXPECT_EQ(QueryModelCapability(r, c.key, &value), S_OK) << c.key;
    EXPECT_EQ(value, c.expected) << c.key;
  }
}

TEST(QueryModelCapability, GainAndBandwidthFollowTheRecord) {
  ModelRecord r = Fixture();
  r.gainmax = 101;
  r.info.flag = kFlagNoBandwidth;
  int32_t value = 0;
  ASSERT_EQ(QueryModelCapability(r, "issupportgain", &value), S_OK);
  EXPECT_EQ(value, 1);
  ASSERT_EQ(QueryModelCapability(r, "supportbandwidth", &value), S_OK);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(QueryModelCapability(r, "nosupportbandwidth", &value), S_OK);
  EXPECT_EQ(value, 1);
}

TEST(QueryModelCapability, UnknownKeyNullKeyAndNullResult) {
  const ModelRecord r = Fixture();
  int32_t value = 0;
  EXPECT_EQ(QueryModelCapability(r, "defres2", &value), E_INVALIDARG);
  EXPECT_EQ(QueryModelCapability(r, "DEFRES", &value), E_INVALIDARG);
  EXPECT_EQ(QueryModelCapability(r, nullptr, &value), E_INVALIDARG);
  EXPECT_EQ(QueryModelCapability(r, "defres", nullptr), E_POINTER);
}

TEST(GetModelValueByName, AnswersNarrowNameMatrixGainsAndTimeouts) {
  const ModelRecord r = Fixture();
  char cls[16];
  ASSERT_EQ(GetModelValueByName(r, "cls", cls, sizeof cls), S_OK);
  EXPECT_STREQ(cls, "M1453");

  std::array<double, 9> matrix{};
  ASSERT_EQ(GetModelValueByName(r, "colormatrix", matrix.data(), sizeof matrix), S_OK);
  EXPECT_EQ(matrix, r.colormatrix);

  std::array<uint32_t, 3> gains{};
  ASSERT_EQ(GetModelValueByName(r, "wbgain", gains.data(), sizeof gains), S_OK);
  EXPECT_EQ(gains, (std::array<uint32_t, 3>{456, 256, 493}));

  std::array<uint32_t, 3> timeouts{};
  ASSERT_EQ(GetModelValueByName(r, "triggertimeout", timeouts.data(), sizeof timeouts), S_OK);
  EXPECT_EQ(timeouts, (std::array<uint32_t, 3>{102, 4000, 8000}));
}

TEST(GetModelValueByName, ErrorsLeaveTheBufferAlone) {
  const ModelRecord r = Fixture();
  char small[5];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(GetModelValueByName(r, "cls", nullptr, 64), E_POINTER);
  EXPECT_EQ(GetModelValueByName(r, "colormatrix", nullptr, 72), E_POINTER);
  EXPECT_EQ(GetModelValueByName(r, "nosuchkey", small, sizeof small), E_INVALIDARG);
  EXPECT_EQ(GetModelValueByName(r, nullptr, small, sizeof small), E_INVALIDARG);
  // "M1453" needs six bytes with its terminator.
  EXPECT_EQ(GetModelValueByName(r, "cls", small, sizeof small),
            HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string_view(small, sizeof small), "xxxxx");
}

}  // namespace
}  // namespace ostrel
