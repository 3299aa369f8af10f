/*
 * Checks the about box's text rules without a dialog, through tables whose rows each pair branding
 * values with the expected result. The rows cover the points where one rule gives way to the next,
 * such as a display name over the two names.
 */
#include "about_texts.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

// In the order about, rchar, tmchar. The two marks differ, so a swap of "r" and "tm" shows in the
// product line.
const AboutWords kWords{"About", "(R)", "(TM)"};

TEST(AboutTexts, ProductLine) {
  struct Case {
    const char* what;
    AboutBranding b;
    const char* line;
  };
  const auto with = [](std::string app, std::string company, std::string apptmr,
                       std::string companytmr, std::string display = {}) {
    AboutBranding b;
    b.app = std::move(app);
    b.company = std::move(company);
    b.apptmr = std::move(apptmr);
    b.companytmr = std::move(companytmr);
    b.appdisplay = std::move(display);
    return b;
  };
  // When one name holds the other, the company's mark goes with the company: "View" within
  // "Halvane View Ltd" has no mark of its own and stays bare despite the company's "r". Marks and
  // names compare by exact case, so "R" gives no mark, and "kestrix" and "Kestrix" count as two
  // different names.
  const Case kCases[] = {
      {"display name given", with("Kestrix", "Halvane", "r", "tm", "Scope Suite"), "Scope Suite"},
      {"equal names: once, program's mark", with("Halvane", "Halvane", "tm", "r"), "Halvane(TM)"},
      {"company within program", with("Halvane View", "Halvane", "r", "tm"), "Halvane View(R)"},
      {"program within company", with("View", "Halvane View Ltd", "", "r"), "View"},
      {"both marks", with("Kestrix", "Halvane", "r", "tm"), "Halvane(TM) Kestrix(R)"},
      {"other mark texts are none", with("Kestrix", "Halvane", "R", "x"), "Halvane Kestrix"},
      {"case-sensitive containment", with("kestrix", "Kestrix", "", ""), "Kestrix kestrix"},
  };
  for (const Case& c : kCases) EXPECT_EQ(ProductLine(c.b, kWords), c.line) << c.what;
}

TEST(AboutTexts, CaptionAndItsJapaneseOrder) {
  struct Case {
    bool show_display, show_company;
    std::string display;
    const char* en;
    const char* ja;
  };
  // A display name needs both its flag and a text. The second row has the flag but no text and the
  // third the text but no flag, and both fall through to company and program.
  const Case kCases[] = {
      {true, true, "Scope Suite", "About Scope Suite", "Scope Suite About"},
      {true, true, "", "About Halvane Kestrix", "Halvane Kestrix About"},
      {false, true, "Scope Suite", "About Halvane Kestrix", "Halvane Kestrix About"},
      {false, false, "Scope Suite", "About Kestrix", "Kestrix About"},
  };
  for (const Case& c : kCases) {
    AboutBranding b;
    b.app = "Kestrix";
    b.company = "Halvane";
    b.appdisplay = c.display;
    b.show_app_display = c.show_display;
    b.show_company = c.show_company;
    EXPECT_EQ(AboutCaption(b, kWords, "en"), c.en);
    EXPECT_EQ(AboutCaption(b, kWords, "ja"), c.ja);
  }
}

TEST(AboutTexts, LinkAndContactLines) {
  struct Case {
    std::string url, display, tel, email;
    AboutLink link;
    bool contact;
  };
  // The link state and the contact lines do not affect each other: the first row hides the link
  // and still shows the contacts. The third and fourth rows give one contact each, which is not
  // enough.
  const Case kCases[] = {
      {"0", "Our site", "1", "a@b", AboutLink::kHidden, true},
      {"https://x.test", "0", "", "", AboutLink::kHidden, false},
      {"", "Our site", "1", "", AboutLink::kTextOnly, false},
      {"https://x.test", "Our site", "", "a@b", AboutLink::kTargetAndText, false},
      {"https://x.test", "", "1", "a@b", AboutLink::kTemplateText, true},
  };
  for (const Case& c : kCases) {
    AboutBranding b;
    b.url = c.url;
    b.display = c.display;
    b.tel = c.tel;
    b.email = c.email;
    EXPECT_EQ(LinkState(b), c.link) << c.url << " / " << c.display;
    EXPECT_EQ(ContactLinesShown(b), c.contact) << c.tel << " / " << c.email;
  }
}

TEST(AboutTexts, CopyLeavesEmptyTextsOut) {
  // Five texts with one empty give four lines, and the last one ends with a line end too.
  EXPECT_EQ(AboutClipboardText({"Kestrix", "", "Version: x86-64, 4.12", "Built: Dec 17 2026", "site"}),
            "Kestrix\nVersion: x86-64, 4.12\nBuilt: Dec 17 2026\nsite\n");
  EXPECT_EQ(AboutClipboardText({"", ""}), "");
}

}  // namespace
}  // namespace kestrix
