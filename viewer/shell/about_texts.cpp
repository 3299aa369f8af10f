/*
 * Turns one brand's values and a language's words into the about box's product line, caption, link
 * state and copied text, through functions that keep no state and so can be called in any order.
 */
#include "about_texts.h"

namespace kestrix {

std::string MarkText(std::string_view mark, const AboutWords& w) {
  if (mark == "r") return w.rchar;
  if (mark == "tm") return w.tmchar;
  return {};
}

std::string ProductLine(const AboutBranding& b, const AboutWords& w) {
  if (!b.appdisplay.empty()) return b.appdisplay;
  const std::string app = b.app + MarkText(b.apptmr, w);
  // An empty company is found at position 0 of every name, so without a company the line is the
  // program name and its mark, with no leading blank.
  if (b.app.find(b.company) != std::string::npos || b.company.find(b.app) != std::string::npos) {
    return app;
  }
  return b.company + MarkText(b.companytmr, w) + " " + app;
}

std::string AboutCaption(const AboutBranding& b, const AboutWords& w, std::string_view language) {
  const bool ja = language == "ja";
  const auto join = [&](const std::string& name) {
    return ja ? name + " " + w.about : w.about + " " + name;
  };
  if (b.show_app_display && !b.appdisplay.empty()) return join(b.appdisplay);
  if (b.show_company) return join(b.company + " " + b.app);
  return join(b.app);
}

AboutLink LinkState(const AboutBranding& b) {
  // Tested before the empty checks: "0" is not empty, so it would otherwise pass as a real target
  // or link text.
  if (b.display == "0" || b.url == "0") return AboutLink::kHidden;
  if (b.url.empty()) return AboutLink::kTextOnly;
  return b.display.empty() ? AboutLink::kTemplateText : AboutLink::kTargetAndText;
}

bool ContactLinesShown(const AboutBranding& b) { return !b.tel.empty() && !b.email.empty(); }

std::string AboutClipboardText(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) {
    if (!t.empty()) out += t + "\n";
  }
  return out;
}

}  // namespace kestrix
