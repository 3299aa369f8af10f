// The network camera part's values by name against the command channel on the
// virtual clock: what each write sends or stores, what each read answers, and texts
// that never pass the caller's room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/log/global_options.h"
#include "network/testing/device_part_harness.h"

namespace ostrel {
namespace {

// The device part's bench: the part, its connection and the camera's answers.
using namespace testing;  // NOLINT

// The Win32 "more data" error carried as an HRESULT. Bit 31 is set, so the cast makes it negative
// and it counts as a failure like the E_ codes.
constexpr HRESULT kMoreData = int32_t(0x800700EAu);

class NamedValues : public DevicePart {
 protected:
  // These are the values the reads are checked against. The date has six digits and must come back
  // as "20240115", with the century put in front. The revision is 0, so its read, which answers
  // the number itself, looks like plain success until a test builds a part with 3.
  NamedValues() {
    DiscoveryRecord d = Description();
    d.revision = 0;
    d.pdate = "240115";
    d.fwver = "1.2.3";
    d.fpgaver = "7";
    d.name = "bench camera";
    d.ip = "127.0.0.2";
    d.mac = {2, 0x4E, 0x43, 0, 1, 0x23};
    d.eepromsize = 8192;
    Build(d);
  }
};

TEST_F(NamedValues, WritesSendTheirParaOrStoreTheirSetting) {
  struct Case {
    const char* name;
    const void* data;
    int32_t value;
    HRESULT result;
    uint32_t para;     // 0: nothing sent
    uint32_t val0;     // of a plain put
    // A nonzero payload also turns off the val0 comparison, since the bytes after the para are
    // then text and not a value word.
    size_t payload;    // bytes of a data put
  };
  // Six characters: in the rows below a value of -1 or 0 stands for the whole text, 3 for its
  // first three characters.
  static const char kText[] = "NC4K-X";
  static const uint8_t kVendor[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const Case cases[] = {
      {"heartbeattimeout", nullptr, 1, 0, 60, 1, 0},
      {"reloadflash", nullptr, 9, 0, 80, 0, 0},
      {"name", kText, -1, 0, 2, 0, 6},
      {"name", kText, 0, 0, 2, 0, 6},
      {"oem", kText, 3, 0, 58, 0, 3},
      {"productdate", kText, -1, 0, 59, 0, 6},
      {"oem", nullptr, 3, E_INVALIDARG, 0, 0, 0},
      {"vendor", kVendor, 8, 0, 70, 0x04030201, 0},
      {"vendor", kVendor, 5, E_INVALIDARG, 0, 0, 0},
      {"vendor", kVendor, 20, E_INVALIDARG, 0, 0, 0},
      {"vendor", nullptr, 4, E_POINTER, 0, 0, 0},
      {"mac", kVendor, 5, E_INVALIDARG, 0, 0, 0},
      {"mac", nullptr, 6, E_POINTER, 0, 0, 0},
      {"ip", kVendor, 48, E_INVALIDARG, 0, 0, 0},
      {"gvsplost", nullptr, 100, 0, 0, 0, 0},  // no stream: nothing stored
      {"macx", kVendor, 6, E_NOTIMPL, 0, 0, 0},
      {"ma", kVendor, 6, E_NOTIMPL, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Puts add up over the loop, so the count taken before the write marks where this row's own
    // puts begin.
    const size_t before = PutsSent().size();
    EXPECT_EQ(Run([&] { return part_->WriteNamedValue(c.name, c.data, c.value); }), c.result) << c.name;
    const std::vector<Sent> sent = PutsSent(before);
    if (c.para == 0) {
      EXPECT_TRUE(sent.empty()) << c.name;
      continue;
    }
    // ASSERT and not EXPECT, because sent[0] is read next and would not exist if nothing was sent.
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].para(), c.para) << c.name;
    if (c.payload == 0) {
      EXPECT_EQ(sent[0].val0(), c.val0) << c.name;
    }
  }
}

TEST_F(NamedValues, TheWaitPercentIsTheParts) {
  // The write only stores a number in the part, so it is called without Run. 150 is kept as it
  // stands, not cut to 100.
  EXPECT_EQ(part_->WriteNamedValue("gvspwaitpercent", nullptr, 150), 0);
  EXPECT_EQ(part_->wait_percent_override_.load(), 150);
  EXPECT_TRUE(PutsSent().empty());
  uint8_t out[kNamedValueOutSize];
  EXPECT_EQ(part_->ReadNamedValue("gvspwaitpercent", out, 0), E_INVALIDARG) << "not readable";
}

TEST_F(NamedValues, TheCommandTimeOutReadsTheLibraryOption) {
  // The option is global to the process, so it must be put back for the tests that follow. An
  // ASSERT before the last line could leave 30 in place.
  const uint16_t saved = g_options.gvcp_timeout;
  g_options.gvcp_timeout = 30;
  EXPECT_EQ(Run([&] { return part_->WriteNamedValue("gvcptimeout", nullptr, 60); }), 0);
  uint32_t out[kNamedValueOutSize / 4] = {};
  EXPECT_EQ(part_->ReadNamedValue("gvcptimeout", out, 0), 0);
  EXPECT_EQ(out[0], 30u) << "the library-wide option, not the connection's";
  g_options.gvcp_timeout = saved;
}

TEST_F(NamedValues, ReadsAnswerTheDescriptionAndNeverPassTheRoom) {
  struct Case {
    const char* name;
    // Room in bytes. With 0 no bound is given and the buffer must hold kNamedValueOutSize. A text
    // needs its terminator too: "20240115" fits in 9 bytes but is refused in 8.
    int32_t size;
    HRESULT result;
    const char* text;  // expected text, when the read succeeds with one
  } cases[] = {
      {"productiondate", 0, 0, "20240115"},
      {"productiondate", 8, kMoreData, nullptr},
      {"productiondate", 9, 0, "20240115"},
      {"fwversion", 0, 0, "1.2.3"},
      {"fwversion", 5, kMoreData, nullptr},
      {"fpgaversion", 2, 0, "7"},
      {"name", 0, 0, "bench camera"},
      {"name", 4, kMoreData, nullptr},
      {"ip", 0, 0, "127.0.0.2"},
      {"mcuversion", 0, E_NOTIMPL, nullptr},
      {"revision", 0, 0, nullptr},
      {"nosuch", 0, E_NOTIMPL, nullptr},
  };
  for (const Case& c : cases) {
    char out[kNamedValueOutSize];
    // The fill shows whether a refused read touched the buffer: its first byte must still be 'x'.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(part_->ReadNamedValue(c.name, out, c.size), c.result) << c.name << " " << c.size;
    if (c.text != nullptr) {
      EXPECT_STREQ(out, c.text) << c.name;
    }
    if (c.result == kMoreData) {
      EXPECT_EQ(out[0], 'x') << c.name << ": nothing written";
    }
  }
  uint8_t mac[kNamedValueOutSize] = {};
  // Binary values need no terminator, so six bytes are enough, and a successful read answers the
  // byte count. Five are refused whole, not filled in part.
  EXPECT_EQ(part_->ReadNamedValue("mac", mac, 5), kMoreData);
  EXPECT_EQ(part_->ReadNamedValue("mac", mac, 0), 6);
  EXPECT_EQ(mac[5], 0x23);
  uint32_t word[kNamedValueOutSize / 4] = {};
  EXPECT_EQ(part_->ReadNamedValue("eepromsize", word, 0), 4);
  EXPECT_EQ(word[0], 8192u);
  // The date is a camera's own: one of another length is no date.
  DiscoveryRecord d = description_;
  // Seven digits, one short of the full form. The read must fail instead of answering a damaged
  // date.
  d.pdate = "2024011";
  d.revision = 3;
  Build(d);
  char out[kNamedValueOutSize];
  EXPECT_EQ(part_->ReadNamedValue("productiondate", out, 0), E_UNEXPECTED);
  EXPECT_EQ(part_->ReadNamedValue("revision", out, 0), 3) << "the result is the revision";
}

TEST_F(NamedValues, StatisticsAndStreamValuesWithoutAStream) {
  uint8_t out[kNamedValueOutSize];
  // Filled with a nonzero byte so that the zeros checked below must have been written by the read
  // itself.
  std::memset(out, 0xEE, sizeof out);
  EXPECT_EQ(part_->ReadNamedValue("stat", out, 0), 40);
  for (size_t i = 0; i < 40; ++i) EXPECT_EQ(out[i], 0) << i;
  EXPECT_EQ(part_->ReadNamedValue("gvsplost", out, 0), E_UNEXPECTED) << "no stream engine";
  EXPECT_EQ(part_->ReadNamedValue("tamrivex", out, 0), E_UNEXPECTED);
  EXPECT_EQ(part_->ReadNamedValue("gigepapi", out, 0), E_UNEXPECTED);
  EXPECT_EQ(part_->ReadNamedValue("hostip", out, 0), E_NOTIMPL) << "no adapter";
}

TEST_F(NamedValues, CameraBlocksCopyWhatFitsAndAnswerTheirLength) {
  // Eight bytes come before the content and 1280 bytes of content follow, so both reads below find
  // their data from offset 8 on.
  get_answer_ = Bytes(1288, 0);
  get_answer_[8] = 40;  // a named text's length byte, then the text
  for (size_t i = 0; i < 40; ++i) get_answer_[9 + i] = uint8_t('a' + i % 26);
  uint8_t out[kNamedValueOutSize];
  std::memset(out, 0, sizeof out);
  // The result is the camera's full length, 40, though only 10 bytes were copied. A caller sees
  // the cut by a result larger than its room.
  EXPECT_EQ(Run([&] { return part_->ReadNamedValue("~oem", out, 10); }), 40);
  EXPECT_EQ(out[9], 'j');
  EXPECT_EQ(out[10], 0) << "no more than the room";
  // Unlike the reads from the description, a room of 0 is refused here and not taken as the full
  // buffer.
  EXPECT_EQ(part_->ReadNamedValue("~oem", out, 0), E_INVALIDARG);
  EXPECT_EQ(part_->ReadNamedValue("~oem", nullptr, 10), E_INVALIDARG);

  // The firmware image is longer than the part's value buffer: a caller's room of its
  // length takes all of it, one byte less cuts the last.
  for (size_t i = 0; i < 1280; ++i) get_answer_[8 + i] = uint8_t(i * 7 + 1);
  // One byte more than the image, as a guard behind the room handed over.
  std::vector<uint8_t> image(1281, 0xEE);
  EXPECT_EQ(Run([&] { return part_->ReadNamedValue("enum", image.data(), 1280); }), 1280);
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 1280, get_answer_.begin() + 8));
  EXPECT_EQ(image[1280], 0xEE) << "nothing past the room";
  std::fill(image.begin(), image.end(), 0xEE);
  // The cut read still answers 1280. Byte 1278 is the last one copied; the image's own byte 1279
  // is 0xFA, so a 0xEE left there proves that it was not written.
  EXPECT_EQ(Run([&] { return part_->ReadNamedValue("enum", image.data(), 1279); }), 1280);
  EXPECT_EQ(image[1278], get_answer_[8 + 1278]);
  EXPECT_EQ(image[1279], 0xEE);
}

}  // namespace
}  // namespace ostrel
