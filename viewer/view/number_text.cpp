/*
 * Reads a dialog number through one shared template that trims the text, parses it with from_chars
 * and returns null or an error identifier.
 */
#include "view/number_text.h"

#include <charconv>
#include <string>
#include <type_traits>

namespace kestrix {

namespace {

template <typename T>
const char* Read(const QString& text, T& value) {
  const std::string utf8 = text.trimmed().toStdString();
  const char* first = utf8.data();
  const char* last = first + utf8.size();
  // from_chars takes no leading plus, so "+5" is passed on as "5".
  if (first != last && *first == '+') ++first;
  std::from_chars_result r;
  if constexpr (std::is_integral_v<T>)
    r = std::from_chars(first, last, value, 10);
  else
    r = std::from_chars(first, last, value, std::chars_format::general);
  // Tested before the range, so twenty nines followed by an x count as bad input.
  if (r.ec == std::errc::invalid_argument || r.ptr != last || first == last) return "ids_inputv";
  if (r.ec == std::errc::result_out_of_range) return "ids_outofrange";
  return nullptr;
}

}  // namespace

const char* ReadWholeNumber(const QString& text, double& value) { return Read(text, value); }
const char* ReadWholeNumber(const QString& text, long long& value) { return Read(text, value); }

}  // namespace kestrix
