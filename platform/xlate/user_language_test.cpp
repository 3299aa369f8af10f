/*
 * Runs user_language_code on literal values in place of the real environment, so the results do
 * not depend on the machine's locale settings.
 */
#include "user_language.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
  const char* expected;
};

TEST(UserLanguage, TakesTheLanguageOfTheFirstSetVariable) {
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "de"},
      {"", "", "ja_JP.eucJP", "ja"},
      {nullptr, nullptr, "pl_PL", "pl"},
      {nullptr, nullptr, "fr", "fr"},
      {nullptr, nullptr, "sr_RS@latin", "sr"},
      {"sv_SE.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8", "sv"},  // LC_ALL wins
      {"", "de_DE.UTF-8", "ja_JP.UTF-8", "de"},             // then LC_MESSAGES
      {"", nullptr, "EN_us.UTF-8", "en"},                    // case folded
  };
  for (const auto& c : cases)
    EXPECT_EQ(xlate::user_language_code(c.lc_all, c.lc_messages, c.lang), c.expected) << c.lang;
}

TEST(UserLanguage, ChineseBecomesSimplifiedOrTraditional) {
  // "zh_MO.Big5" needs the encoding cut off before the variant is chosen, and "zh-TW" shows that
  // '-' separates like '_'. The plain "zh" row covers a locale with no territory at all.
  const std::pair<const char*, const char*> cases[] = {
      {"zh_CN.UTF-8", "hans"}, {"zh_SG", "hans"},       {"zh", "hans"},
      {"zh_Hans_CN", "hans"},  {"zh_TW.UTF-8", "hant"}, {"zh_HK", "hant"},
      {"zh_MO.Big5", "hant"},  {"zh_Hant_TW", "hant"},  {"zh-TW", "hant"},
  };
  for (const auto& [lang, expected] : cases)
    EXPECT_EQ(xlate::user_language_code(nullptr, nullptr, lang), expected) << lang;
}

TEST(UserLanguage, NothingUsableGivesNoCode) {
  // In the "C" row LANG names a language but must not be consulted, since LC_ALL is set. "12_34"
  // fails because its language part is not letters, and "_DE" because that part is empty.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, ""},  {"", "", "", ""},           {"C", nullptr, "de_DE", ""},
      {nullptr, nullptr, "POSIX", ""},  {nullptr, nullptr, "C.UTF-8", ""},
      {nullptr, nullptr, "12_34", ""},  {nullptr, nullptr, "_DE", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xlate::user_language_code(c.lc_all, c.lc_messages, c.lang), c.expected)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lang ? c.lang : "-");
}

}  // namespace
