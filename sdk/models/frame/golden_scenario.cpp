#include "models/frame/golden_scenario.h"

#include <charconv>
#include <sstream>
#include <utility>

#include "win/hresult.h"

namespace ostrel::testing {
namespace {

struct NamedResult {
  std::string_view name;
  HRESULT value;
};

constexpr NamedResult kResults[] = {
    {"S_OK", S_OK},           {"S_FALSE", S_FALSE},           {"E_NOTIMPL", E_NOTIMPL},
    {"E_POINTER", E_POINTER}, {"E_FAIL", E_FAIL},             {"E_UNEXPECTED", E_UNEXPECTED},
    {"E_INVALIDARG", E_INVALIDARG}, {"E_ACCESSDENIED", E_ACCESSDENIED}, {"E_GEN_FAILURE", E_GEN_FAILURE},
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  for (size_t i = 0; i < s.size();) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

std::optional<int64_t> Integer(std::string_view word) {
  bool negative = false;
  if (!word.empty() && word.front() == '-') {
    negative = true;
    word.remove_prefix(1);
  }
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size() || value > uint64_t(INT64_MAX)) {
    return std::nullopt;
  }
  return negative ? -int64_t(value) : int64_t(value);
}

}  // namespace

std::optional<int32_t> GoldenResultNamed(std::string_view name) {
  for (const NamedResult& r : kResults) {
    if (r.name == name) return r.value;
  }
  return std::nullopt;
}

std::optional<std::vector<GoldenScenario>> ParseGoldenScenarios(std::string_view text, const std::string& path,
                                                                std::string& error) {
  std::vector<GoldenScenario> scenarios;
  int number = 0;
  const auto fail = [&](const std::string& what) {
    error = path + ":" + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  std::istringstream in{std::string(text)};
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    std::optional<std::string> section;
    if (const size_t bar = line.find('|'); bar != std::string_view::npos) {
      const std::string_view title = Trim(line.substr(bar + 1));
      if (title.empty()) return fail("a '|' with no section title after it");
      section = std::string(title);
      line = Trim(line.substr(0, bar));
    }
    const std::vector<std::string_view> words = Words(line);
    if (!words.empty() && words.front() == "record") {
      if (section) return fail("a record line holds no section");
      if (words.size() != 5) return fail("a record names <trace> <catalogue record> <simulated model> <binding>");
      const std::optional<int64_t> record = Integer(words[2]);
      if (!record || *record < 0) return fail("catalogue record \"" + std::string(words[2]) + "\" is no index");
      if (scenarios.empty() || !scenarios.back().steps.empty()) scenarios.emplace_back();
      scenarios.back().records.push_back({std::string(words[1]), size_t(*record), std::string(words[3]), std::string(words[4])});
      continue;
    }
    GoldenStep step;
    step.line = number;
    step.section = std::move(section);
    for (size_t i = 0; i < words.size(); ++i) {
      if (i == 0) {
        if (Integer(words[0]) || words[0] == "==") return fail("a step starts with its operation's name, not \"" + std::string(words[0]) + "\"");
        step.op = std::string(words[0]);
      } else if (words[i] == "==") {
        if (i + 2 != words.size()) return fail("'==' takes one result, at the end of the step");
        std::optional<int64_t> value = Integer(words[i + 1]);
        const std::optional<int32_t> named = GoldenResultNamed(words[i + 1]);
        if (named) value = *named;
        if (!value || *value < INT32_MIN || *value > int64_t(UINT32_MAX)) {
          return fail("\"" + std::string(words[i + 1]) + "\" is no result");
        }
        step.expect = int32_t(uint32_t(*value));
        break;
      } else {
        const std::optional<int64_t> value = Integer(words[i]);
        if (!value) return fail("argument \"" + std::string(words[i]) + "\" of " + step.op + " is no integer");
        step.args.push_back(*value);
      }
    }
    if (step.op.empty() && !step.section) return fail("an empty step");
    if (scenarios.empty()) return fail("steps come after the records that run them");
    scenarios.back().steps.push_back(std::move(step));
  }
  if (scenarios.empty()) {
    number = 0;
    return fail("the scenario names no record");
  }
  return scenarios;
}

}  // namespace ostrel::testing
