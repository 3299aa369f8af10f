// The device preset file: its identifier and JSON text against an independent writer,
// the parser's refusals (structure, keys, types, numbers that would change on the way
// in), names through UTF-8, and the file routines.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "device_preset_file.h"
#include "camera_preset_files.h"

namespace kestrix::camera {
namespace {

// The identifier as the file format gives it, byte by byte.
const uint8_t kId[16] = {0xa5, 0x6f, 0x92, 0xe3, 0xba, 0x93, 0x73, 0x48,
                         0xb3, 0xe3, 0xd9, 0x35, 0xd5, 0x7e, 0x26, 0xe5};

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One preset object as JSON text pairs, in sorted key order, written out by hand.
Pairs ObjectPairs(const std::string& nameJson, int base, const std::string& hue) {
  // The offsets follow the keys' alphabetical order and must agree with those in PresetOf, or the
  // image comparison fails. With base 100, "gamma" is 112 in both.
  auto n = [base](int k) { return std::to_string(base + k); };
  // The codec and res values are fixed at -2147483648 because PresetOf leaves those two members at
  // their default.
  return {{"aexpo", n(1)},        {"aexpotarget", n(2)}, {"again", n(3)},    {"bps", n(4)},
          {"brightness", n(5)},   {"chrome", n(6)},      {"codec", "-2147483648"},
          {"contrast", n(7)},     {"denoise", n(8)},     {"expotime", n(9)}, {"fliphorz", n(10)},
          {"flipvert", n(11)},    {"gamma", n(12)},      {"hue", hue},       {"hz", n(13)},
          {"light_adjustment", n(14)}, {"name", nameJson}, {"negative", n(15)},
          {"res", "-2147483648"}, {"saturation", n(16)}, {"sharpness", n(17)}, {"wbblue", n(18)},
          {"wbgreen", n(19)},     {"wbmode", n(20)},     {"wbred", n(21)}};
}

// The file as the JSON library's text with an indent of 4 lays it out.
std::vector<uint8_t> FileOf(const std::vector<Pairs>& objects) {
  std::string text;
  // The library writes an empty array as "[]" even with an indent, with no line break between the
  // brackets.
  if (objects.empty()) {
    text = "[]";
  } else {
    text = "[\n";
    for (size_t o = 0; o < objects.size(); ++o) {
      text += "    {\n";
      for (size_t k = 0; k < objects[o].size(); ++k) {
        // Eight spaces are two levels of indent, one for the array and one for the object.
        text += "        \"" + objects[o][k].first + "\": " + objects[o][k].second;
        // A comma follows every pair but the last; the same rule separates the objects below.
        text += k + 1 < objects[o].size() ? ",\n" : "\n";
      }
      text += o + 1 < objects.size() ? "    },\n" : "    }\n";
    }
    text += "]";
  }
  std::vector<uint8_t> bytes(std::begin(kId), std::end(kId));
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// Puts the valid identifier before any text, so a refusal in these cases comes from the JSON part
// and not from the identifier.
std::vector<uint8_t> FileOfText(const std::string& json) {
  std::vector<uint8_t> bytes(std::begin(kId), std::end(kId));
  bytes.insert(bytes.end(), json.begin(), json.end());
  return bytes;
}

// Gives nearly every member its own value, so two members swapped in the field table would show up
// as a difference. Codec and res keep the default that stands for no answer.
DevicePreset PresetOf(const QString& name, int base, int32_t hue) {
  DevicePreset p;
  p.name = name;
  p.aexpo = base + 1;
  p.aexpotarget = base + 2;
  p.again = base + 3;
  p.bps = base + 4;
  p.brightness = base + 5;
  p.chrome = base + 6;
  p.contrast = base + 7;
  p.denoise = base + 8;
  p.expotime = base + 9;
  p.fliphorz = base + 10;
  p.flipvert = base + 11;
  p.gamma = base + 12;
  p.hue = hue;
  p.hz = base + 13;
  p.light_adjustment = base + 14;
  p.negative = base + 15;
  p.saturation = base + 16;
  p.sharpness = base + 17;
  p.wbblue = base + 18;
  p.wbgreen = base + 19;
  p.wbmode = base + 20;
  p.wbred = base + 21;
  return p;
}

// A list with known content, built anew on each call: tests pass one copy to the parser and
// compare it with another to see whether a refusal touched it.
std::vector<DevicePreset> Sentinel() { return {PresetOf(QStringLiteral("keep"), 500, 5)}; }

// The expected bytes are put together without the JSON library, so a mistake shared by the
// formatter and the parser can't hide. The parser is then given those bytes and not the
// formatter's own output.
TEST(DevicePresetFile, ImageMatchesTheIndependentWriter) {
  const std::vector<DevicePreset> list = {PresetOf(QStringLiteral("Day"), 0, 40),
                                          PresetOf(QStringLiteral("Night"), 100, kDeviceValueNone)};
  const std::vector<uint8_t> want = FileOf({ObjectPairs("\"Day\"", 0, "40"),
                                            ObjectPairs("\"Night\"", 100, "-2147483648")});
  EXPECT_EQ(FormatDevicePresets(list), want);
  // An empty list still gives a full image of 18 bytes: the identifier and "[]". That is above the
  // parser's lower limit, so it can be read back.
  EXPECT_EQ(FormatDevicePresets({}), FileOf({}));

  std::vector<DevicePreset> back;
  ASSERT_EQ(ParseDevicePresets(want, back), 0);
  EXPECT_EQ(back, list);
  // The value for no answer is also the lowest 32-bit integer, and it must come through the range
  // check unchanged.
  EXPECT_EQ(back[1].hue, int32_t(0x80000000u));
}

TEST(DevicePresetFile, NonAsciiNamesPassThroughUtf8) {
  // Covers UTF-8 sequences of two, three and four bytes; the last is a surrogate pair in a QString
  // and must not be split into two characters.
  const QString name = QString::fromUtf8("Pr\xc3\xa4parat \xe9\xa1\x95\xe5\xbe\xae \xf0\x9f\x94\xac");
  const std::vector<uint8_t> image = FormatDevicePresets(std::vector<DevicePreset>{PresetOf(name, 0, 1)});
  const std::string text(image.begin() + 16, image.end());
  EXPECT_NE(text.find("\"name\": \"Pr\xc3\xa4parat \xe9\xa1\x95\xe5\xbe\xae \xf0\x9f\x94\xac\""), std::string::npos);
  std::vector<DevicePreset> back;
  ASSERT_EQ(ParseDevicePresets(image, back), 0);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].name, name);
}

// Starts from a filled list to show that parsing replaces the content and doesn't append to it.
// White space around and inside the brackets is accepted.
TEST(DevicePresetFile, AnEmptyArrayIsAnEmptyList) {
  std::vector<DevicePreset> list = Sentinel();
  EXPECT_EQ(ParseDevicePresets(FileOfText("[]"), list), 0);
  EXPECT_TRUE(list.empty());
  list = Sentinel();
  EXPECT_EQ(ParseDevicePresets(FileOfText(" \n[ ]\n"), list), 0);
  EXPECT_TRUE(list.empty());
}

// Tries each number as one field of an otherwise valid preset, so the answer depends on that text
// alone. A float passes if it is whole and in range: 2.0 is taken as 2, while 1.5 and 1e10 are
// refused. The limits are tested on both sides, 2147483647 against 2147483648.
TEST(DevicePresetFile, NumbersAreTakenOnlyWhenTheyFitExactly) {
  struct Case {
    const char* number;
    bool taken;
    // Compared only when the number is taken; the refused rows carry a 0 that is not looked at.
    int32_t value;
  };
  const Case cases[] = {
      {"-2147483648", true, int32_t(0x80000000u)},
      {"2147483647", true, 2147483647},
      {"2.0", true, 2},
      {"1.5", false, 0},
      {"1e10", false, 0},
      {"-3e9", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"18446744073709551615", false, 0},
      {"\"7\"", false, 0},
      {"true", false, 0},
      {"null", false, 0},
      {"[1]", false, 0},
  };
  for (const Case& c : cases) {
    Pairs pairs = ObjectPairs("\"p\"", 0, "1");
    for (auto& [key, value] : pairs) {
      if (key == "gamma") value = c.number;
    }
    std::vector<DevicePreset> list = Sentinel();
    const int32_t answer = ParseDevicePresets(FileOf({pairs}), list);
    if (c.taken) {
      ASSERT_EQ(answer, 0) << c.number;
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].gamma, c.value) << c.number;
    } else {
      EXPECT_EQ(answer, ostrel::kPresetBadFormat) << c.number;
      // A refusal must leave the old list whole, not emptied or partly filled.
      EXPECT_EQ(list, Sentinel()) << c.number;
    }
  }
}

TEST(DevicePresetFile, MalformedFilesAreRefusedAndKeepTheList) {
  // Drops one key from a complete object, so the missing key is the only thing wrong with it.
  auto without = [](const std::string& key) {
    Pairs pairs = ObjectPairs("\"p\"", 0, "1");
    std::erase_if(pairs, [&key](const auto& pair) { return pair.first == key; });
    return pairs;
  };
  Pairs numberName = ObjectPairs("7", 0, "1");
  std::vector<uint8_t> wrongId = FileOf({ObjectPairs("\"p\"", 0, "1")});
  // Flips a single bit of the sixth byte, 0x93 to 0x92; the JSON behind it stays valid, so only
  // the identifier can cause the refusal.
  wrongId[5] ^= 1;
  std::vector<uint8_t> trailing = FileOf({});
  trailing.push_back('x');
  const std::vector<uint8_t> idOnly(std::begin(kId), std::end(kId));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // In the first row a good preset comes before the incomplete one, which shows that one bad
  // element refuses the whole file.
  const Case cases[] = {
      {"no res", FileOf({ObjectPairs("\"a\"", 0, "1"), without("res")})},
      {"no name", FileOf({without("name")})},
      {"name not text", FileOf({numberName})},
      {"wrong identifier", wrongId},
      {"identifier only", idOnly},
      {"fewer bytes than the identifier", std::vector<uint8_t>(idOnly.begin(), idOnly.begin() + 9)},
      {"text after the array", trailing},
      {"an object, not an array", FileOfText("{}")},
      {"an element not an object", FileOfText("[1]")},
      {"broken JSON", FileOfText("[{\"name\": ")},
      {"invalid UTF-8", FileOfText("[\"\xff\"]")},
  };
  for (const Case& c : cases) {
    std::vector<DevicePreset> list = Sentinel();
    EXPECT_EQ(ParseDevicePresets(c.bytes, list), ostrel::kPresetBadFormat) << c.what;
    EXPECT_EQ(list, Sentinel()) << c.what;
  }
}

TEST(DevicePresetFile, FilesReadAndWriteWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Cam.hpst"));
  const std::vector<DevicePreset> list = {PresetOf(QStringLiteral("A"), 3, kDeviceValueNone)};
  ASSERT_EQ(WriteDevicePresetFile(path, list), 0);
  std::vector<DevicePreset> back;
  ASSERT_EQ(ReadDevicePresetFile(path, back), 0);
  EXPECT_EQ(back, list);

  // The QFile is destroyed when the lambda returns, which flushes and closes it, so the bytes are
  // on disk before the cases are read.
  auto put = [&dir](const char* name, const std::vector<uint8_t>& bytes) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return file.fileName();
  };
  struct Case {
    const char* what;
    QString path;
    int32_t want;
  };
  // Separates the two codes: a file that opens but is too short is a bad format, while a missing
  // path or a folder can't be opened at all.
  const Case cases[] = {
      {"16 bytes", put("id.hpst", std::vector<uint8_t>(std::begin(kId), std::end(kId))), ostrel::kPresetBadFormat},
      {"empty", put("empty.hpst", {}), ostrel::kPresetBadFormat},
      {"missing", dir.filePath(QStringLiteral("none.hpst")), kPresetCannotOpen},
      {"a folder", dir.path(), kPresetCannotOpen},
  };
  for (const Case& c : cases) {
    std::vector<DevicePreset> kept = Sentinel();
    EXPECT_EQ(ReadDevicePresetFile(c.path, kept), c.want) << c.what;
    EXPECT_EQ(kept, Sentinel()) << c.what;
  }
  // The parent folder doesn't exist, so the write must fail with a code; it neither creates the
  // folder nor throws.
  EXPECT_EQ(WriteDevicePresetFile(dir.filePath(QStringLiteral("no/folder/x.hpst")), list), kPresetCannotOpen);
}

TEST(DevicePresetFile, FileNameFollowsTheDeviceNameInsideTheFolder) {
  struct Case {
    const char* device;
    const char* file;  // empty: refused
  };
  // "Cam.hps" shows that a near match isn't taken for the extension, and "Cam.HPST" keeps its
  // capitals. Each forbidden character gives one underscore, so seven of them give seven.
  const Case cases[] = {
      {"Cam", "Cam.hpst"},
      {"Cam.", "Cam.hpst"},
      {"Cam.HPST", "Cam.HPST"},
      {"Cam.hpst", "Cam.hpst"},
      {"Cam.hps", "Cam.hps.hpst"},
      {"../x", ".._x.hpst"},
      {"a\\b/c", "a_b_c.hpst"},
      {"<>:\"|?*", "_______.hpst"},
      {"..", ""},
      {".", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // A refused name comes back as a null QString, which Qt treats as equal to an empty one, so
    // the "" rows match it.
    EXPECT_EQ(DevicePresetFileName(QString::fromUtf8(c.device)), QString::fromUtf8(c.file)) << c.device;
  }
}

}  // namespace
}  // namespace kestrix::camera
