/*
 * Checks the metadata store against an in-memory profile, and the coordinate parser against a
 * table of texts. Store tests get their store from Built, because the constructor leaves the field
 * table empty. They then save and search the stored text, or load a handwritten one, with Utf16
 * and StoredAscii converting between ASCII and stored bytes.
 */
#include "imaging/metadata_store.h"

#include "imaging/coordinate_parse.h"
#include "profile_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrix {
namespace {

// Gives each character a zero high byte, as little-endian UTF-16 does for ASCII: "A" becomes 41
// 00.
std::vector<uint8_t> Utf16(const std::string& ascii) {
  std::vector<uint8_t> out;
  for (char c : ascii) out.insert(out.end(), {uint8_t(c), 0});
  return out;
}

std::string StoredAscii(const MemoryProfileStore& profile, const char* value) {
  std::string out;
  const auto bytes = profile.GetProfileBinary("Metadata", value);
  if (!bytes) return "<none>";
  for (size_t i = 0; i + 1 < bytes->size(); i += 2) out += char((*bytes)[i]);
  return out;
}

MetadataStore Built(Edition edition) {
  MetadataStore store(edition);
  store.BuildFieldTable();
  return store;
}

TEST(MetadataStore, ValuesWithSeparatorsRoundTripEscaped) {
  MetadataStore store = Built(Edition::kStandard);
  store.SetFieldValue("description", "a;b=c$d and $1 \xC3\xBC");
  store.SetFieldValue("model", "ignored: automatic");
  MemoryProfileStore profile;
  store.SaveFields(profile);
  const std::string text = StoredAscii(profile, "save");
  // The dollar sign is escaped too, so a literal $1 is stored as $11 and can't be read back as a
  // lone dollar. The searched text ends before the ü, since StoredAscii keeps only low bytes.
  EXPECT_NE(text.find("description=val=a$2b$3c$1d and $11 "), std::string::npos) << text;
  // An automatic field writes only its "en" entry.
  EXPECT_NE(text.find("model=en=1;"), std::string::npos);
  EXPECT_EQ(text.find("model=val="), std::string::npos);

  MetadataStore loaded = Built(Edition::kStandard);
  loaded.LoadFields(profile);
  EXPECT_EQ(loaded.FindField("description").value, "a;b=c$d and $1 \xC3\xBC");
  EXPECT_TRUE(loaded.FindField("model").automatic());
}

TEST(MetadataStore, EditionsStoreTheirFields) {
  struct Case {
    Edition edition;
    size_t stored;
    bool timestampOn;
  };
  for (const Case& c : {Case{Edition::kStandard, 13, false}, Case{Edition::kAstronomy, 61, true}}) {
    MetadataStore store = Built(c.edition);
    ASSERT_EQ(store.fields().size(), 61u);
    MemoryProfileStore profile;
    store.SaveFields(profile);
    const std::string text = StoredAscii(profile, "save");
    size_t entries = 0;
    // Finds one match per stored field: an equals sign inside a value is stored as $3, so values
    // can't add matches.
    for (size_t at = 0; (at = text.find("=en=", at)) != std::string::npos; ++at) ++entries;
    EXPECT_EQ(entries, c.stored);
    EXPECT_EQ(store.Enabled("timestamp"), c.timestampOn);
    EXPECT_EQ(text.find("creator=") != std::string::npos, c.edition == Edition::kAstronomy);
  }
  EXPECT_FALSE(Built(Edition::kStandard).Enabled("no-such-key"));
}

TEST(MetadataStore, LoadingIgnoresWhatItCannotUse) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // 15 characters make 30 bytes and the extra one makes 31; the whole value is then ignored, so
  // observer stays empty.
  std::vector<uint8_t> odd = Utf16("observer=val=x;");
  odd.push_back('x');
  const Case cases[] = {{"odd length", odd}, {"empty", {}}};
  for (const Case& c : cases) {
    MemoryProfileStore profile;
    profile.WriteProfileBinary("Metadata", "save", c.bytes);
    MetadataStore store = Built(Edition::kStandard);
    store.LoadFields(profile);
    EXPECT_EQ(store.FindField("observer").value, "") << c.name;
  }
  MemoryProfileStore profile;
  // The later Observer entry must not replace Ann, because keys are matched with case. The equals
  // sign in a=b is not escaped, so that entry splits into four pieces instead of three.
  profile.WriteProfileBinary("Metadata", "save",
                             Utf16("observer=val=Ann;model=val=forced;timestamp=en=1;copyright=en=0;bad=val=1;"
                                   "comment=val=a=b;Observer=val=case;"));
  MetadataStore store = Built(Edition::kStandard);
  store.LoadFields(profile);
  EXPECT_EQ(store.FindField("observer").value, "Ann");
  EXPECT_TRUE(store.FindField("model").automatic());
  EXPECT_TRUE(store.Enabled("timestamp"));
  EXPECT_FALSE(store.Enabled("copyright"));
  EXPECT_EQ(store.FindField("comment").value, "");  // four pieces: ignored
}

TEST(MetadataStore, KeywordsLoadWithoutDuplicatesClashesOrBadNames) {
  MemoryProfileStore profile;
  // Each entry is name, on flag, type and value. The second SITE is a duplicate, GAIN clashes with
  // a field's FITS keyword, BAD_NAME has an underscore and TOOLONGNAME has 11 characters where 8
  // are allowed. The unknown type weird becomes str, while 12abc is kept although its type is int.
  profile.WriteProfileBinary(
      "Metadata", "save2",
      Utf16("SITE=1=str=La Palma$2 dome;SITE=1=int=2;GAIN=1=int=3;FOCUS=0=int=12abc;BAD_NAME=1=str=x;"
            "TOOLONGNAME=1=str=x;Q=1=weird=v;"));
  MetadataStore store = Built(Edition::kAstronomy);
  store.LoadFitsKeywords(profile);
  ASSERT_EQ(store.keywords().size(), 3u);
  EXPECT_EQ(store.keywords()[0].name, "SITE");
  EXPECT_EQ(store.keywords()[0].value, "La Palma; dome");
  EXPECT_EQ(store.keywords()[1].name, "FOCUS");
  EXPECT_FALSE(store.keywords()[1].en);
  EXPECT_EQ(store.keywords()[2].type, "str");

  MemoryProfileStore saved;
  store.SaveFitsKeywords(saved);
  EXPECT_EQ(StoredAscii(saved, "save2"), "SITE=1=str=La Palma$2 dome;FOCUS=0=int=12abc;Q=1=str=v;");
}

TEST(MetadataStore, AddingKeywordsStopsAtTheRowLimit) {
  MetadataStore store = Built(Edition::kAstronomy);
  EXPECT_FALSE(store.AddFitsKeyword("", "v", "str", true));
  EXPECT_FALSE(store.AddFitsKeyword("OBJECT", "v", "str", true));
  // K0 to K253 fill all 254 places, so the new name K999 can only be refused for the limit.
  for (size_t i = 0; i < kMaxFitsKeywords; ++i) ASSERT_TRUE(store.AddFitsKeyword("K" + std::to_string(i), "v", "str", true));
  EXPECT_FALSE(store.AddFitsKeyword("K999", "v", "str", true));
  EXPECT_EQ(store.keywords().size(), 254u);
  // Indexes count from 1: 0 and 255 change nothing, and 2 empties keywords()[1].
  store.SetKeywordValue(0, "x");
  store.SetKeywordValue(255, "x");
  store.SetKeywordValue(2, std::nullopt);
  EXPECT_EQ(store.keywords()[1].value, "");
  EXPECT_EQ(store.keywords()[0].value, "v");
}

TEST(CoordinateParse, Texts) {
  struct Case {
    const char* text;
    Axis axis;
    bool ok;
    double value;
  };
  // A trailing E is a hemisphere, but e3 is an exponent. W10.30.00 is 10 + 30/60 = 10.5, negated
  // for west; a minus and an S together stay negative. Literals are split after \xBA because the
  // digits that follow would otherwise join the hex escape.
  const Case cases[] = {
      {"12.5", Axis::Latitude, true, 12.5},
      {"12.5S", Axis::Latitude, true, -12.5},
      {"12.5s", Axis::Latitude, true, -12.5},
      {"12.5W", Axis::Latitude, false, 0},
      {"1E", Axis::Longitude, true, 1},
      {"1E", Axis::Latitude, false, 0},
      {"1e3", Axis::Longitude, true, 1000},
      {"W10.30.00", Axis::Longitude, true, -10.5},
      {"N45\xC2\xBA" "30'00\"", Axis::Latitude, true, 45.5},
      {"S45\xC2\xBA" "30.00'", Axis::Latitude, true, -45.5},
      {"45.30.00N", Axis::Latitude, true, 45.5},
      {"45\xC2\xBA" "30'00\"S", Axis::Latitude, true, -45.5},
      {"-10.30.00", Axis::Longitude, true, -10.5},
      {"10.30.00", Axis::Longitude, true, 10.5},
      {"-12.5S", Axis::Latitude, true, -12.5},
      {"", Axis::Latitude, false, 0},
      {"abc", Axis::Latitude, false, 0},
      {"12.5SS", Axis::Latitude, false, 0},
      {"N", Axis::Latitude, false, 0},
      {"12,5", Axis::Latitude, false, 0},
      {"nan", Axis::Latitude, false, 0},
      {"infN", Axis::Latitude, false, 0},
      {"1e999", Axis::Longitude, false, 0},
  };
  for (const Case& c : cases) {
    // No case expects 99, so a parse that reports success without writing its result fails the
    // comparison.
    double v = 99;
    EXPECT_EQ(ParseCoordinate(c.text, v, c.axis), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace kestrix
