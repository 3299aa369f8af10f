// The about box's texts, assembled from the branding values so that one program
// serves every brand. Qt-free; the dialog applies them to its controls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

struct AboutBranding {
  std::string app;         // program name
  std::string appdisplay;  // display name
  std::string company;
  std::string url;         // link target
  std::string display;     // link text
  std::string tel, email;
  std::string apptmr, companytmr;  // "r", "tm" or anything else (no mark)
  bool show_app_display = false;   // "showappdisplayonmainwindow"
  bool show_company = false;       // "showcompanyonmainwindow"
};

// Texts of the language table the about box uses.
struct AboutWords {
  std::string about;   // "ids_about"
  std::string rchar;   // "ids_rchar"
  std::string tmchar;  // "ids_tmchar"
};

// The mark's text: rchar for "r", tmchar for "tm", else empty.
std::string MarkText(std::string_view mark, const AboutWords& w);

// The display name when given; the program name with its mark when one name holds the
// other; else company with its mark, a blank, and program with its mark.
std::string ProductLine(const AboutBranding& b, const AboutWords& w);

// The caption; for the language "ja" the "about" text comes last.
std::string AboutCaption(const AboutBranding& b, const AboutWords& w, std::string_view language);

enum class AboutLink {
  kHidden,         // link text or target is "0"
  kTextOnly,       // no target: the button shows the link text
  kTargetAndText,  // the button opens the target and shows the link text
  kTemplateText,   // a target without link text: the button keeps its own text
};
AboutLink LinkState(const AboutBranding& b);

// The telephone and e-mail lines show only when both are given.
bool ContactLinesShown(const AboutBranding& b);

// What Ctrl+C copies: each non-empty text followed by a line end.
std::string AboutClipboardText(const std::vector<std::string>& texts);

}  // namespace kestrix
