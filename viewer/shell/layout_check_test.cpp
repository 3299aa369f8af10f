/*
 * Runs CheckSavedLayout on an in-memory profile for each reason to keep or drop a layout, then
 * runs it again to prove that the first call left a profile the next start accepts.
 */
#include "layout_check.h"

#include <gtest/gtest.h>

#include "profile_store.h"

namespace kestrix {
namespace {

// A null language leaves the entry absent, which differs from storing an empty one.
MemoryProfileStore Saved(int version, int reset, const char* language) {
  MemoryProfileStore p;
  p.WriteProfileInt("Ui", "UiVersion", version);
  p.WriteProfileInt("Ui", "ResetLayout", reset);
  if (language) p.WriteProfileString("Ui", "UiLangName", language);
  return p;
}

// The cases spell the values out: 23 is kLayoutVersion and 305419896 is kResetLayoutRequest in
// decimal.
TEST(LayoutCheck, Cases) {
  struct Case {
    const char* name;
    int version;
    int reset;
    const char* stored_language;
    bool current;
  } cases[] = {
      {"same everything", 23, 0, "de", true},
      {"no language stored counts as the current one", 23, 0, nullptr, true},
      {"older layout", 22, 0, "de", false},
      {"reset requested", 23, 305419896, "de", false},
      {"other language", 23, 0, "en", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryProfileStore p = Saved(c.version, c.reset, c.stored_language);
    EXPECT_EQ(CheckSavedLayout(p, "de"), c.current);
    // The reset request is consumed; afterwards version and language are this start's.
    EXPECT_EQ(p.GetProfileInt("Ui", "ResetLayout", -1), c.reset == 305419896 ? 0 : c.reset);
    EXPECT_EQ(p.GetProfileInt("Ui", "UiVersion", 0), 23);
    // A passing check writes nothing, so a language that was absent stays absent and the default
    // "?" comes back.
    EXPECT_EQ(p.GetProfileString("Ui", "UiLangName", "?"), c.current && !c.stored_language ? "?" : "de");
    EXPECT_TRUE(CheckSavedLayout(p, "de")) << "the next start keeps the layout";
  }
}

}  // namespace
}  // namespace kestrix
