#include "models/frame/golden_scenario.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <charconv>
#include <deque>
#include <map>
#include <sstream>
#include <utility>

#include "models/frame/golden_expansions.h"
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

// '\r' counts as blank because getline strips just the '\n', so a file with CRLF line ends reads
// the same. The result is a view into the caller's text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The words are views into `s`, so the text behind it must outlive them. Runs of blanks give no
// empty words, and a blank line gives an empty vector.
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

// The whole word must be a number: "-0x10" gives -16, while "12ab", "" and "--5" give nullopt. The
// sign is taken off first and the magnitude may not pass INT64_MAX, so negating it cannot
// overflow; INT64_MIN itself is therefore refused.
std::optional<int64_t> Integer(std::string_view word) {
  bool negative = false;
  if (!word.empty() && word.front() == '-') {
    negative = true;
    word.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" is too short to switch the base, so it is read as decimal and refused at the 'x'.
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


// "<space>:<address>=<value>", a register answering a constant.
std::optional<GoldenAnswer> AnswerOf(std::string_view word) {
  struct NamedSpace {
    std::string_view name;
    camsim::Space space;
  };
  constexpr NamedSpace kSpaces[] = {{"reg", camsim::Space::kRegister},
                                    {"fpga", camsim::Space::kFpga},
                                    {"sensor", camsim::Space::kSensor},
                                    {"i2c", camsim::Space::kSonyI2c}};
  const size_t colon = word.find(':');
  const size_t equals = word.find('=');
  // Without the order check, the length `equals - colon - 1` below would wrap for a word such as
  // "a=b:c".
  if (colon == std::string_view::npos || equals == std::string_view::npos || equals < colon) return std::nullopt;
  const std::string_view name = word.substr(0, colon);
  const auto space = std::find_if(std::begin(kSpaces), std::end(kSpaces), [&](const NamedSpace& s) { return s.name == name; });
  // For "fpga:0xFEFF=0x0102" this is "0xFEFF", 65279, and the value after '=' is 258. An empty
  // part, as in "reg:=1", is refused by Integer.
  const std::optional<int64_t> address = Integer(word.substr(colon + 1, equals - colon - 1));
  const std::optional<int64_t> value = Integer(word.substr(equals + 1));
  if (space == std::end(kSpaces) || !address || !value || *address < 0 || *address > int64_t(UINT32_MAX) || *value < 0 ||
      *value > int64_t(UINT32_MAX)) {
    return std::nullopt;
  }
  return GoldenAnswer{space->space, uint32_t(*address), uint32_t(*value)};
}

bool IsName(std::string_view word) {
  if (word.empty()) return false;
  for (const char c : word) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

// A line as the expansions leave it, with the file and line its errors name.
struct ExpandedLine {
  std::string text;
  // Points into the paths_ of the Expansion that made the line, so the Expansion must outlive its
  // lines.
  const std::string* file;
  int line;
};

// The lets, fors and includes of a scenario file, expanded into plain lines.
class Expansion {
 public:
  Expansion(const GoldenFragments* fragments, std::string& error) : fragments_(fragments), error_(error) {}

  // Depth is 0 for the scenario file and one more for each include. All files share vars_, so a
  // fragment sees the lets of the file including it, and its own lets stay set after it ends.
  bool File(std::string_view text, const std::string& path, int depth) {
    const std::string& file = paths_.emplace_back(path);
    std::vector<std::string> raw;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) raw.push_back(std::move(line));
    return Lines(raw, 0, raw.size(), file, depth);
  }

  std::vector<ExpandedLine> lines;

 private:
  // `index` counts from 0 and the message from 1. Returns false so that callers can fail in one
  // statement.
  bool Fail(const std::string& file, size_t index, const std::string& what) {
    error_ = file + ":" + std::to_string(index + 1) + ": " + what;
    return false;
  }

  // `line` with each $<name> replaced by what its let or for set.
  std::optional<std::string> Substitute(std::string_view line, std::string& what) const {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] != '$') {
        out += line[i];
        continue;
      }
      // The name is the longest run of letters, digits and '_', so "$gain_2" looks up "gain_2" and
      // never "gain".
      size_t end = i + 1;
      while (end < line.size() && IsName(line.substr(end, 1))) ++end;
      const std::string_view name = line.substr(i + 1, end - i - 1);
      const auto it = vars_.find(name);
      if (it == vars_.end()) {
        what = name.empty() ? std::string("a '$' with no name after it")
                            : "$" + std::string(name) + " is set by no let or for before it";
        return std::nullopt;
      }
      // The value goes in without being scanned again. It needs no second look, as a let or for
      // line is itself substituted before its value is stored: after "let a 5" and "let b $a 1", b
      // stays "5 1" even if a is set anew.
      out += it->second;
      i = end - 1;
    }
    return out;
  }

  // The index of the "end" closing the "for" at `at`, or `end` where there is none.
  static size_t EndOf(const std::vector<std::string>& raw, size_t at, size_t end) {
    // The "for" at `at` raises this to 1, so nested loops close their own ends first and the outer
    // one is found when the count is back at 0. Raw lines are searched, before any substitution,
    // so a "for" or "end" must be written out to count.
    int open = 0;
    for (size_t i = at; i < end; ++i) {
      const std::vector<std::string_view> words = Words(Trim(raw[i]));
      if (words.empty()) continue;
      if (words.front() == "for") ++open;
      if (words.front() == "end" && --open == 0) return i;
    }
    return end;
  }

  // Expands raw[begin, end). A for calls this again on its body, and an include comes back here
  // through File, so output lines land in the order they are to run.
  bool Lines(const std::vector<std::string>& raw, size_t begin, size_t end, const std::string& file, int depth) {
    for (size_t i = begin; i < end; ++i) {
      const std::string_view trimmed = Trim(raw[i]);
      // Comments are dropped before substitution, so a '$' in one does no harm.
      if (trimmed.empty() || trimmed.front() == '#') continue;
      std::string what;
      const std::optional<std::string> text = Substitute(trimmed, what);
      if (!text) return Fail(file, i, what);
      const std::vector<std::string_view> words = Words(*text);
      const std::string_view head = words.empty() ? std::string_view() : words.front();
      if (head == "let" || head == "for") {
        if (words.size() < 3 || !IsName(words[1])) {
          return Fail(file, i, "a " + std::string(head) + " names a variable and one word or more");
        }
        std::string value;
        for (size_t w = 2; w < words.size(); ++w) value += (w > 2 ? " " : "") + std::string(words[w]);
        if (head == "let") {
          // A let has no scope: it replaces any earlier value and holds until the next one, even
          // when it stands inside a for.
          vars_[std::string(words[1])] = value;
          continue;
        }
        const size_t close = EndOf(raw, i, end);
        if (close == end) return Fail(file, i, "a for with no end");
        const std::string name(words[1]);
        const auto before = vars_.find(name);
        // Copied out before the loop overwrites it, so that the loop variable hides an outer one
        // just for the loop. After "let n 1" and a "for n 2 3" with its end, $n is 1 again.
        const std::optional<std::string> kept =
            before == vars_.end() ? std::nullopt : std::optional<std::string>(before->second);
        // The line was substituted before it was split, so with "let list 1 2 3" a "for x $list"
        // runs three times.
        for (size_t w = 2; w < words.size(); ++w) {
          vars_[name] = std::string(words[w]);
          // The body is kept raw and substituted afresh on each pass, which is how it sees the new
          // value.
          if (!Lines(raw, i + 1, close, file, depth)) return false;
        }
        if (kept) {
          vars_[name] = *kept;
        } else {
          vars_.erase(name);
        }
        // Steps onto the "end", which the loop's ++i then passes; an "end" met by the branch below
        // thus belongs to no for.
        i = close;
      } else if (head == "end") {
        return Fail(file, i, "an end with no for before it");
      } else if (head == "record" && depth > 0) {
        // The runner registers a file's cases from its own record lines.
        return Fail(file, i, "a fragment holds steps, not records");
      } else if (head == "include") {
        if (words.size() != 2) return Fail(file, i, "an include names one fragment");
        if (fragments_ == nullptr) return Fail(file, i, "this scenario is read without its fragments");
        // Fragments may run at depths 1 to 8; an include in one at depth 8 fails. This is also
        // what ends a fragment that includes itself.
        if (depth >= 8) return Fail(file, i, "fragments include each other more than 8 deep");
        std::string where;
        const std::optional<std::string> fragment = (*fragments_)(words[1], where);
        if (!fragment) return Fail(file, i, "no fragment \"" + std::string(words[1]) + "\"");
        if (!File(*fragment, where, depth + 1)) return false;
      } else {
        lines.push_back({*text, &file, int(i + 1)});
      }
    }
    return true;
  }

  const GoldenFragments* fragments_;
  std::string& error_;
  // std::less<> lets Substitute look up a string_view without building a string.
  std::map<std::string, std::string, std::less<>> vars_;
  // A deque, as growing it at the back leaves earlier elements where they are; a vector would move
  // them and strand the pointers in `lines`.
  std::deque<std::string> paths_;  // the file names the lines point at
};

}  // namespace

std::optional<int32_t> GoldenResultNamed(std::string_view name) {
  for (const NamedResult& r : kResults) {
    if (r.name == name) return r.value;
  }
  return std::nullopt;
}

// Takes words 1 and 4, the trace and the binding, and checks neither the catalogue index nor the
// options.
std::optional<std::vector<GoldenRecordLine>> GoldenRecordLines(std::string_view text) {
  std::vector<GoldenRecordLine> records;
  std::istringstream in{std::string(text)};
  for (std::string raw; std::getline(in, raw);) {
    const std::vector<std::string_view> words = Words(Trim(raw));
    if (words.empty() || words.front() != "record") continue;
    if (words.size() < 5) return std::nullopt;
    records.push_back({std::string(words[1]), std::string(words[4])});
  }
  if (records.empty()) return std::nullopt;
  return records;
}

std::optional<std::vector<GoldenScenario>> ParseGoldenScenarios(std::string_view text, const std::string& path,
                                                                std::string& error) {
  // nullptr makes an empty function, so an include in the text is refused with an error.
  return ParseGoldenScenarios(text, path, error, nullptr);
}

std::optional<std::vector<GoldenScenario>> ParseGoldenScenarios(std::string_view text, const std::string& path,
                                                                std::string& error, const GoldenFragments& fragments) {
  Expansion expansion(fragments ? &fragments : nullptr, error);
  if (!expansion.File(text, path, 0)) return std::nullopt;
  std::vector<GoldenScenario> scenarios;
  const std::string* file = &path;
  int number = 0;
  // Captures `file` and `number` by reference, so they must be set to the current line before
  // anything can fail.
  const auto fail = [&](const std::string& what) {
    error = *file + ":" + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  for (const ExpandedLine& expanded : expansion.lines) {
    file = expanded.file;
    number = expanded.line;
    std::string_view line = expanded.text;
    std::optional<std::string> section;
    // The first '|' splits the line; a later one is part of the title.
    if (const size_t bar = line.find('|'); bar != std::string_view::npos) {
      const std::string_view title = Trim(line.substr(bar + 1));
      if (title.empty()) return fail("a '|' with no section title after it");
      section = std::string(title);
      line = Trim(line.substr(0, bar));
    }
    const std::vector<std::string_view> words = Words(line);
    if (!words.empty() && words.front() == "record") {
      if (section) return fail("a record line holds no section");
      if (words.size() < 5) return fail("a record names <trace> <catalogue record> <simulated model> <binding>");
      const std::optional<int64_t> record = Integer(words[2]);
      if (!record || *record < 0) return fail("catalogue record \"" + std::string(words[2]) + "\" is no index");
      // Filled by position, so the order here must follow the fields of GoldenScenarioRecord.
      GoldenScenarioRecord r{std::string(words[1]), size_t(*record), std::string(words[3]), std::string(words[4]), {}, {}, {}, {}, {}, {}};
      for (size_t w = 5; w < words.size(); ++w) {
        const std::string_view option = words[w];
        const size_t equals = option.find('=');
        // -1 where the option has no number: refused below as every negative value is.
        const int64_t value =
            equals == std::string_view::npos ? -1 : Integer(option.substr(equals + 1)).value_or(-1);
        // A number out of range matches no branch and ends in the error below. When an option is
        // repeated the last one wins, except that register answers add up.
        if (option.starts_with("product=") && value >= 0 && value <= 0xFFFF) {
          r.product_id = uint16_t(value);
        } else if (option.starts_with("device-flag=") && value >= 0 && value <= 0xFF) {
          r.device_flag = uint8_t(value);
        } else if (option.starts_with("feature-level=") && value >= 0 && value <= 0xFF) {
          r.feature_level = uint8_t(value);
        } else if (option.starts_with("same-as=") && IsName(option.substr(8))) {
          r.same_as = std::string(option.substr(8));
        } else if (option.starts_with("opens-at-ms=") && value >= 0 && value <= int64_t(UINT32_MAX)) {
          r.opens_at_ms = uint32_t(value);
        } else if (const std::optional<GoldenAnswer> answer = AnswerOf(option)) {
          r.answers.push_back(*answer);
        } else {
          return fail("\"" + std::string(option) +
                      "\" is no <space>:<address>=<value> of reg, fpga, sensor or i2c, product=<id>, device-flag=<n>, feature-level=<n>, same-as=<trace> or opens-at-ms=<ms>");
        }
      }
      // Record lines in a row share one scenario; one that follows steps opens the next. Records A
      // and B, a step, then record C give {A, B} with the step, and {C}.
      if (scenarios.empty() || !scenarios.back().steps.empty()) scenarios.emplace_back();
      scenarios.back().records.push_back(std::move(r));
      continue;
    }
    GoldenStep step;
    step.line = number;
    if (*file != path) step.fragment = *file;
    step.section = std::move(section);
    for (size_t i = 0; i < words.size(); ++i) {
      if (i == 0) {
        if (Integer(words[0]) || words[0] == "==") return fail("a step starts with its operation's name, not \"" + std::string(words[0]) + "\"");
        step.op = std::string(words[0]);
      } else if (words[i] == "==") {
        // In "op 5 == S_OK" the "==" is word 2 of 4, so 2 + 2 matches the count; a missing or
        // extra word after it does not.
        if (i + 2 != words.size()) return fail("'==' takes one result, at the end of the step");
        std::optional<int64_t> value = Integer(words[i + 1]);
        const std::optional<int32_t> named = GoldenResultNamed(words[i + 1]);
        if (named) value = *named;
        // Both spellings of a 32-bit result are taken: 0x80004005 (2147500037) and -2147467259 end
        // as the same int32_t below.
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
    // An expansion's own step is not stored. Its expand gets the scenario's step list, with the
    // line and fragment of the step it stands for, and the argument limits are inclusive.
    if (const GoldenExpansion* e = FindGoldenExpansion(step.op)) {
      if (step.section || step.expect) return fail(step.op + " closes its own sections and checks no answer");
      if (step.args.size() < e->min_args || step.args.size() > e->max_args) {
        return fail(step.op + " takes " + std::to_string(e->min_args) + " to " + std::to_string(e->max_args) +
                    " arguments, not " + std::to_string(step.args.size()));
      }
      GoldenExpansionOut out(scenarios.back().steps, number, step.fragment);
      e->expand(step.args, out);
      continue;
    }
    scenarios.back().steps.push_back(std::move(step));
  }
  if (scenarios.empty()) {
    file = &path;
    number = 0;
    return fail("the scenario names no record");
  }
  return scenarios;
}

}  // namespace ostrel::testing
