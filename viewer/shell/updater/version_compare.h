// Version texts of the program and of published setups: four dotted decimal numbers
// (major, minor, build, build date), compared component by component, and the
// patterns a published update setup names the installed versions it applies to.
#pragma once

#include <string_view>

namespace kestrix::updater {

// True when version `a` is older than `b`. Components are compared by their leading
// decimal value; when one text runs out, the remaining texts decide in character
// order, so equal versions are not older and "1.2" is older than "1.2.0".
bool version_less(std::string_view a, std::string_view b);

// True when `text` matches `pattern`, where "?" stands for any one character and "*"
// for any run of characters.
bool version_match(std::string_view pattern, std::string_view text);

}  // namespace kestrix::updater
