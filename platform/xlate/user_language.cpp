/*
 * Reduces a locale name to a table code by plain string handling: user_language_code picks one
 * variable's value and cuts out its language, and chinese_variant settles the script for "zh".
 */
#include "user_language.h"

#include <cstdlib>
#include <string_view>

namespace xlate {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_alpha(std::string_view s) {
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return !s.empty();
}

// The listed part must be the whole rest or be followed by '_', so "Hant_TW" matches as "hant_tw".
// The empty rest of a plain "zh" falls through to "hans".
std::string chinese_variant(std::string_view rest) {
  // rest: what follows "zh_" before the encoding, e.g. "TW", "Hant_TW", "CN".
  const std::string r = lower(rest);
  for (std::string_view hant : {"hant", "tw", "hk", "mo"})
    if (r == hant || r.starts_with(std::string(hant) + "_")) return "hant";
  return "hans";
}

}  // namespace

std::string user_language_code(const char* lc_all, const char* lc_messages, const char* lang) {
  std::string_view value;
  for (const char* v : {lc_all, lc_messages, lang}) {
    // The first non-empty value decides even if it proves unusable: LC_ALL "C" with LANG "de_DE"
    // gives "".
    if (v != nullptr && *v != '\0') {
      value = v;
      break;
    }
  }
  // language[_territory][.codeset][@modifier]
  const std::string_view locale = value.substr(0, value.find_first_of(".@"));
  // Without a separator sep is npos, and substr then keeps the whole locale, as for "fr".
  const size_t sep = locale.find_first_of("_-");
  const std::string_view language = locale.substr(0, sep);
  if (!is_alpha(language) || language.size() < 2 || language.size() > 3) return "";  // "C", "POSIX"
  const std::string code = lower(language);
  if (code == "zh") return chinese_variant(sep == std::string_view::npos ? "" : locale.substr(sep + 1));
  return code;
}

std::string user_language_code_from_environment() {
  return user_language_code(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace xlate
