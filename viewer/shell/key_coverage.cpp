/*
 * Compares the keys written in the viewer's sources with the language tables and returns a line of
 * text for each mismatch. A scan collects string literals and command ids with regular
 * expressions; these are then looked up in English, with composing patterns expanded first. The
 * other tables are checked against English alone, not against the sources. English is read first
 * because both halves depend on it.
 */
#include "key_coverage.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>

#include "printf_conversions.h"
#include "language_table.h"

namespace kestrix {

namespace fs = std::filesystem;

// A pattern must equal the source literal character for character, conversion included. An empty
// value list marks the pattern as known without requiring a text.
const std::vector<ComposedKey>& composed_keys() {
  static const std::vector<ComposedKey> keys = {
      {"ids_zoom%u", {"0", "1", "2"}},    // fit to width, to height, whole image
      {"ids_lunit%d", {"0", "2", "4"}},   // unit list column titles
      {"ids_abbr%s", {}},                 // the unit's key is shown when there is no text
      // The pseudo-colour maps, by name with its first letter in lower case.
      {"ids_ps%s", {"spot", "spring", "summer", "autumn", "winter", "bone", "jet", "rainbow", "deepgreen",
                    "ocean", "cool", "hsv", "pink", "hot", "parula", "magma", "inferno", "plasma", "viridis",
                    "cividis", "twilight", "twshifted", "turbo", "red", "green", "blue"}},
  };
  return keys;
}

namespace {

// Sets, so a key used in many places is reported once, and the faults come out in sorted order
// whatever order the files were visited in.
struct Uses {
  std::set<std::string> keys, templates, composing, command_ids;
  std::set<std::string> command_tables;  // files named command_table*
};

// Files whose name starts with key_coverage are left out because the patterns listed here would
// otherwise count as uses themselves.
bool is_source(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc") return false;
  const std::string stem = p.stem().string();
  return !stem.ends_with("_test") && !stem.starts_with("key_coverage");
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Uses scan(const fs::path& root) {
  // Group 1 is the key without quotes and group 2 its prefix. Both quotes must match, so a longer
  // literal that merely contains a key, such as a sentence, is not taken.
  static const std::regex literal(R"re("((ids|IDD)_[A-Za-z0-9_%]+)")re");
  static const std::regex command_row(R"re(\.id\s*=\s*([0-9]+))re");
  Uses uses;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file() || !is_source(it->path())) continue;
    const std::string text = read_file(it->path());
    for (std::sregex_iterator m(text.begin(), text.end(), literal), e; m != e; ++m) {
      const std::string key = (*m)[1];
      // The percent sign is tested first, so a dialog literal with a conversion also counts as
      // composing.
      if (key.find('%') != std::string::npos) uses.composing.insert(key);
      else if ((*m)[2] == "IDD") uses.templates.insert(key);
      else uses.keys.insert(key);
    }
    // The ".id =" pattern is too general for other sources, where it could set any field of that
    // name, so it is applied to the command tables alone.
    if (it->path().filename().string().starts_with("command_table")) {
      uses.command_tables.insert(it->path().filename().string());
      for (std::sregex_iterator m(text.begin(), text.end(), command_row), e; m != e; ++m)
        uses.command_ids.insert((*m)[1]);
    }
  }
  return uses;
}

// For "ids_zoom%u" and "2", the percent sign is at 8 and the conversion letter at 9, which gives
// "ids_zoom2". Length modifiers are skipped, so "%lu" works as well. The pattern must contain a
// percent sign, with no flags or width after it.
std::string expand(const std::string& pattern, const std::string& value) {
  // The pattern holds one conversion; numbers and names alike go in as text.
  const size_t at = pattern.find('%');
  size_t after = at + 1;
  while (after < pattern.size() && std::string_view("hlzjt").find(pattern[after]) != std::string_view::npos)
    ++after;
  return pattern.substr(0, at) + value + pattern.substr(after + 1);
}

// Works in one direction: a text that English has and this table lacks is no fault. Differing
// conversions are, because the same arguments are formatted with either text.
void check_other_table(const xlate::LanguageTable& t, const xlate::LanguageTable& en,
                       std::vector<std::string>& faults) {
  const std::string where = t.code + ".json: ";
  for (const auto& [key, text] : t.strings) {
    const auto e = en.strings.find(key);
    if (e == en.strings.end()) faults.push_back(where + "\"" + key + "\" is not in English");
    else if (xlate::format_signature(text) != xlate::format_signature(e->second))
      faults.push_back(where + "\"" + key + "\" has other conversion specifiers than English");
  }
  for (const auto& [templ, controls] : t.dialogs) {
    const auto e = en.dialogs.find(templ);
    for (const auto& [control, text] : controls)
      if (e == en.dialogs.end() || !e->second.contains(control))
        faults.push_back(where + "control " + control + " of " + templ + " is not in English");
  }
  for (const auto& [command, text] : t.menus)
    if (!en.menus.contains(command)) faults.push_back(where + "menu command " + command + " is not in English");
}

}  // namespace

std::vector<std::string> check_key_coverage(const fs::path& source_root, const fs::path& table_folder,
                                            const std::vector<ComposedKey>& composed) {
  std::vector<std::string> faults;
  const auto english = xlate::read_table_file(table_folder / "en.json");
  // Without English there is nothing to compare with, so this is returned as the single fault.
  if (!english.ok) return {"en.json: " + english.error};
  const xlate::LanguageTable& en = english.table;
  const auto has_text = [&en](const std::string& key) {
    const auto it = en.strings.find(key);
    return it != en.strings.end() && !it->second.empty();
  };

  const Uses uses = scan(source_root);
  for (const auto& key : uses.keys)
    if (!has_text(key)) faults.push_back("\"" + key + "\" has no English text");
  for (const auto& templ : uses.templates) {
    const auto d = en.dialogs.find(templ);
    if (d == en.dialogs.end() || d->second.empty()) {
      faults.push_back("dialog \"" + templ + "\" has no English texts");
      continue;
    }
    for (const auto& [control, text] : d->second)
      if (text.empty()) faults.push_back("control " + control + " of \"" + templ + "\" has an empty English text");
  }
  for (const auto& pattern : uses.composing) {
    // An entry found with an empty value list passes without a lookup; a pattern with no entry at
    // all is a fault.
    const ComposedKey* entry = nullptr;
    for (const auto& c : composed)
      if (pattern == c.pattern) entry = &c;
    if (entry == nullptr) {
      faults.push_back("\"" + pattern + "\" composes keys: add it and its values to the composed-key table");
      continue;
    }
    for (const auto& value : entry->values) {
      const std::string key = expand(pattern, value);
      if (!has_text(key)) faults.push_back("\"" + key + "\" (from \"" + pattern + "\") has no English text");
    }
  }
  // If no ids were found, the loop below would pass without checking anything, so that is
  // reported. The ids of all command tables are pooled, so rows in one file are enough.
  for (const auto& file : uses.command_tables)
    if (uses.command_ids.empty()) faults.push_back(file + ": no \".id = <number>\" rows found");
  for (const auto& id : uses.command_ids) {
    const auto it = en.menus.find(id);
    if (it == en.menus.end() || it->second.empty()) faults.push_back("command " + id + " has no English menu text");
  }

  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(table_folder, ec)) {
    const fs::path& p = entry.path();
    if (p.extension() != ".json" || p.stem() == "en") continue;
    const auto other = xlate::read_table_file(p);
    if (!other.ok) faults.push_back(p.filename().string() + ": " + other.error);
    else check_other_table(other.table, en, faults);
  }
  return faults;
}

}  // namespace kestrix
