/*
 * Saves small pictures with known metadata and checks the keywords that an independent reader
 * finds in the files. Capture supplies the values, a MetadataStore decides which of them are
 * enabled, and SaveAll writes one file per metadata, has it verified and returns the headers in
 * the order of its input. The fixture fixes the time zone, because the expected UTC dates depend
 * on it. The last test checks the text functions without any file.
 */
#include "imaging/fits_keywords.h"

#include "imaging/dib_fixtures.h"
#include "imaging/fits_files.h"
#include "imaging/fits_oracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kestrix {
namespace {

using namespace fits_test;

// Each capture value passes the writer's tests for zero and empty, so what reaches the file
// depends on the flag and the store. Only the pointer to the store is kept, so the store must
// outlive the result.
FitsMetadata Capture(const MetadataStore* store) {
  FitsMetadata m;
  m.writeMetadata = true;
  m.exposure = 0.25;
  m.gain = 300;
  m.model = "Model X";
  m.xPixelSize = 2.4f;
  m.yPixelSize = 2.4f;
  m.binning = 2;
  m.dateObs = "2026-12-16T09:05:03";
  m.date = "2026-12-16T09:05:04";
  m.object = "M42";
  m.ccdTemp = "-10.5";
  m.setTemp = "-20 C";
  m.imageType = "Light";
  m.timestamp = 123456789;
  m.sequence = 7;
  m.store = store;
  return m;
}

// Saves one small picture per metadata and reads all headers back with astropy.
std::vector<Oracle> SaveAll(const std::string& folder, const std::vector<FitsMetadata>& metas) {
  const std::string dir = Folder(folder);
  const Dib picture = fixtures::Rgb24Filled(8, 8, 1, 2, 3);
  std::vector<std::string> paths;
  for (size_t i = 0; i < metas.size(); ++i) {
    paths.push_back(dir + "/k" + std::to_string(i) + ".fits");
    EXPECT_EQ(SaveFitsImage(paths.back(), picture, {}, false, &metas[i]), 0);
  }
  ExpectVerified(paths);
  const auto read = ReadWithAstropy(paths);
  std::vector<Oracle> out;
  // at() throws if the reader printed no line for a file, which fails the test here instead of
  // comparing against an empty header.
  for (const auto& p : paths) out.push_back(read.at(p));
  return out;
}

class FitsKeywords : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    oldTz_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
  }
  void TearDown() override {
    // An unset TZ means the system's zone while an empty one means UTC, so a flag, not an empty
    // string, tells the two apart.
    if (hadTz_) {
      ::setenv("TZ", oldTz_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string oldTz_;
  bool hadTz_ = false;
};

TEST_F(FitsKeywords, WhatTheStoreEnablesIsWritten) {
  MetadataStore standard(Edition::kStandard);
  standard.BuildFieldTable();
  MetadataStore astro(Edition::kAstronomy);
  astro.BuildFieldTable();
  astro.SetFieldValue("latitude", "45.5S");
  astro.SetFieldValue("longitude", "abc");
  // The literal is split because "\xBCc" would be read as one longer hexadecimal escape.
  astro.SetFieldValue("observer", "Gl\xC3\xBC" "ck");
  astro.SetFieldValue("comment", "a comment");
  astro.SetFieldValue("focal", "800mm");
  // At 203 characters this is past the 68 of a single card, so it takes the path that continues
  // over several.
  astro.SetFieldValue("description", std::string(200, 'd') + "end");
  astro.SetFieldEnabled("creator", false);
  // The lower-case name is expected back as FOCUS, and the value as 12, since reading stops at the
  // first letter.
  ASSERT_TRUE(astro.AddFitsKeyword("focus", "12abc", "int", true));
  ASSERT_TRUE(astro.AddFitsKeyword("OFF", "1", "int", false));
  ASSERT_TRUE(astro.AddFitsKeyword("SITE", "dome 2", "str", true));

  // The same store as the third picture's, so only the flag accounts for the missing keywords.
  FitsMetadata none = Capture(&astro);
  none.writeMetadata = false;
  const auto o = SaveAll("fits_keywords", {none, Capture(&standard), Capture(&astro)});

  // writeMetadata false: none of the observation keywords.
  for (const char* key : {"DATE-OBS", "EXPTIME", "GAIN", "INSTRUME", "PROGRAM", "TIMESTAM"}) {
    EXPECT_EQ(o[0].Key(key), "<none>") << key;
  }
  // Standard edition defaults: capture keywords of its fields, no frame keywords.
  EXPECT_EQ(o[1].Key("INSTRUME"), "Model X");
  EXPECT_EQ(o[1].Key("TIMESTAM"), "<none>");
  EXPECT_EQ(o[1].Key("SEQUENCE"), "<none>");
  // Astronomy edition: everything.
  const Oracle& a = o[2];
  EXPECT_EQ(a.Key("TIMESTAM"), "123456789");
  EXPECT_EQ(a.Key("SEQUENCE"), "7");
  EXPECT_EQ(a.Key("XBINNING"), "2");
  EXPECT_EQ(a.Key("YBINNING"), "2");
  EXPECT_EQ(a.Key("GAIN"), "300");
  EXPECT_EQ(a.Key("CCD-TEMP"), "-10.5");
  EXPECT_EQ(a.Key("SET-TEMP"), "-20.0");
  EXPECT_EQ(a.Key("EXPTIME"), "0.25");
  EXPECT_EQ(a.Key("LATITUDE"), "-45.5");
  EXPECT_EQ(a.Key("LONGITUD"), "<none>");
  EXPECT_EQ(a.Key("FOCALLEN"), "800.0");
  EXPECT_EQ(a.Key("FOCUS"), "12");
  EXPECT_EQ(a.Key("OFF"), "<none>");
  EXPECT_EQ(a.Key("SITE"), "dome 2");
  EXPECT_EQ(a.Key("OBSERVER"), "Gl?ck");
  EXPECT_EQ(a.Key("NOTES"), std::string(200, 'd') + "end");
  EXPECT_EQ(a.Key("CREATOR"), "<none>");
  EXPECT_EQ(a.Key("PROGRAM"), "Kestrix V4.12.27893.20250304");
  EXPECT_EQ(a.Key("SWCREATE"), "Kestrix V4.12.27893.20250304");
  // The text is looked for in the raw line as an element of a list, since Key only finds values
  // that directly follow a name.
  EXPECT_NE(a.line.find(", \"a comment\", "), std::string::npos) << a.line;
  EXPECT_EQ(a.Key("COMMENT"), "<none>");
  // Local capture time (Berlin, winter: UTC+1) written as UTC.
  EXPECT_EQ(a.Key("DATE-OBS"), "2026-12-16T08:05:03");
  EXPECT_EQ(a.Key("DATE"), "2026-12-16T08:05:04");
}

TEST(FitsKeywordTexts, CreatorAndHeaderTexts) {
  EXPECT_EQ(CreatorText({}), "Kestrix V4.12.27893.20250304");
  EXPECT_EQ(CreatorText({"Nightdeck", "5.1"}), "Nightdeck V5.1.27893.20250304");
  // Five question-mark candidates shrink to three: the two-byte letter, the three-byte sign and
  // the tab give one each.
  EXPECT_EQ(FitsHeaderText("Gl\xC3\xBC" "ck \xE2\x82\xAC\t1"), "Gl?ck ??1");
  EXPECT_EQ(LocalTimeToUtc("not a time"), "not a time");
}

}  // namespace
}  // namespace kestrix
