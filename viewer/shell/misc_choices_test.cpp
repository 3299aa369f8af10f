// Language and OpenCL radios of the miscellaneous page against stored names.
#include <gtest/gtest.h>

#include "misc_choices.h"
#include "pixwork/pixwork.h"
#include "xlate.h"

namespace kestrix {
namespace {

// Four tables and the null end. Because "fr" is dropped, "hans" becomes the third choice although
// it is the fourth row.
const XlateLanguage kLanguages[] = {
    {"de", "German", "Deutsch", 1},
    {"en", "English", "", 1},
    {"fr", "French", "Français", 0},  // present but refused: not offered
    {"hans", "Chinese (Simplified)", "简体中文", 1},
    {nullptr, nullptr, nullptr, 0},
};

TEST(MiscChoices, LanguageRadios) {
  const auto langs = AvailableLanguages(kLanguages);
  ASSERT_EQ(langs.size(), 3u);
  EXPECT_EQ(langs[0].label, "German (Deutsch)");
  EXPECT_EQ(langs[1].label, "English");
  EXPECT_EQ(langs[2].code, "hans");

  struct Case {
    const char* stored;
    int radio;
    const char* saved;  // what saving that radio stores
  };
  const Case cases[] = {
      {"auto", 0, "auto"}, {"de", 1, "de"}, {"hans", 3, "hans"},
      {"fr", 0, "auto"},   // refused table: back to the default
      {"xx", 0, "auto"},   // unknown name
      {"", 0, "auto"},     {"Auto", 0, "auto"}, {"DE", 0, "auto"},  // exact match only
  };
  // Goes both ways: stored name to radio, then that radio to the name a save would write, so a
  // name that is not offered comes back as "auto".
  for (const Case& c : cases) {
    const int radio = LanguageRadioIndex(langs, c.stored);
    EXPECT_EQ(radio, c.radio) << c.stored;
    EXPECT_EQ(LanguageNameForRadio(langs, radio), c.saved) << c.stored;
  }
  // A radio past the end (9 with three languages) and a null list both fall back without reading
  // an element.
  EXPECT_EQ(LanguageNameForRadio(langs, 9), "auto");
  EXPECT_TRUE(AvailableLanguages(nullptr).empty());
}

TEST(MiscChoices, OpenclRadiosAndSetting) {
  const PXOP_OCLDEVICE list[] = {{"cpu-a", "0/0"}, {"gpu-b", "1/0"}, {nullptr, nullptr}};
  const auto devices = OpenclDevices(list);
  ASSERT_EQ(devices.size(), 2u);

  struct Case {
    bool inUse;
    const char* stored;
    int radio;
  };
  // With "1/0" stored, switched-off use still gives radio 0. While in use, an empty or unmatched
  // identifier shows the first device.
  const Case cases[] = {
      {false, "1/0", 0}, {true, "1/0", 2}, {true, "0/0", 1}, {true, "", 1}, {true, "9/9", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenclRadioIndex(devices, c.inUse, c.stored), c.radio) << c.stored;
  // Without devices radio 0 is the answer even while in use.
  EXPECT_EQ(OpenclRadioIndex({}, true, "0/0"), 0);

  const OpenclSetting no = OpenclSettingForRadio(devices, 0);
  EXPECT_EQ(no.opencl, 0);
  EXPECT_FALSE(no.device.has_value());  // "no" leaves the stored device alone
  const OpenclSetting second = OpenclSettingForRadio(devices, 2);
  EXPECT_EQ(second.opencl, 1);
  EXPECT_EQ(second.device, "1/0");
  // Radio 3 is one past the two devices, so it counts as "no".
  EXPECT_EQ(OpenclSettingForRadio(devices, 3).opencl, 0);
}

}  // namespace
}  // namespace kestrix
