// The user's language as a table code, from the locale variables (the process
// itself stays in the C locale, so nothing here needs a generated locale).
#pragma once

#include <string>

namespace xlate {

// The first non-empty of LC_ALL, LC_MESSAGES and LANG (null counts as empty) gives
// the language: "de_DE.UTF-8" -> "de". Chinese maps to "hans" (simplified: zh, zh_CN,
// zh_SG, script Hans) or "hant" (traditional: zh_TW, zh_HK, zh_MO, script Hant).
// "C", "POSIX" or nothing usable gives "".
std::string user_language_code(const char* lc_all, const char* lc_messages, const char* lang);

// The same from the process environment.
std::string user_language_code_from_environment();

}  // namespace xlate
