/*
 * Turns the JSON bytes of a language table into a LanguageTable, or into a refusal that carries a
 * message. The file reader bounds and loads the bytes, hands them to the parser, and then compares
 * the parsed code with the file name. Parsing stops at the first fault. No state is shared between
 * calls.
 */
#include "language_table.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace xlate {
namespace {

using nlohmann::json;

// Copies a {text: text} object; false when `value` is not one.
bool read_text_map(const json& value, TextMap& out) {
  // On false, `out` may already hold the entries copied before the bad one, so the caller has to
  // drop it.
  if (!value.is_object()) return false;
  for (const auto& [key, text] : value.items()) {
    if (!text.is_string()) return false;
    out.emplace(key, text.get<std::string>());
  }
  return true;
}

// Builds a fresh result, so a table filled halfway before the fault never reaches the caller.
TableResult refuse(std::string why) {
  TableResult r;
  r.error = std::move(why);
  return r;
}

}  // namespace

bool is_valid_code(std::string_view code) {
  if (code.empty() || code.size() > kMaxCodeLength) return false;
  for (char c : code) {
    // Explicit ranges keep the test independent of the locale; bytes of multi-byte UTF-8
    // characters fail it, as do dots and slashes.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

TableResult parse_table(std::string_view bytes) {
  if (bytes.size() > kMaxTableBytes) return refuse("the table is larger than 4 MiB");
  json doc = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return refuse("the table is not valid JSON (or not UTF-8)");
  if (!doc.is_object()) return refuse("the table is not a JSON object");

  TableResult r;
  LanguageTable& t = r.table;
  const auto code = doc.find("code");
  if (code == doc.end() || !code->is_string()) return refuse("\"code\" is missing or not text");
  t.code = code->get<std::string>();
  if (!is_valid_code(t.code))
    return refuse("\"code\" must be 1 to 15 letters, digits, '_' or '-'");

  for (auto [field, target] : {std::pair{"name", &t.name}, std::pair{"native", &t.native}}) {
    const auto it = doc.find(field);
    if (it == doc.end()) continue;
    if (!it->is_string()) return refuse(std::string("\"") + field + "\" is not text");
    *target = it->get<std::string>();
  }
  // Covers an empty "name" as well as an absent one: {"code": "de", "name": ""} gets the name
  // "de".
  if (t.name.empty()) t.name = t.code;

  for (auto [field, target] : {std::pair{"strings", &t.strings}, std::pair{"menus", &t.menus}}) {
    const auto it = doc.find(field);
    if (it != doc.end() && !read_text_map(*it, *target))
      return refuse(std::string("\"") + field + "\" must map keys to texts");
  }
  if (const auto it = doc.find("dialogs"); it != doc.end()) {
    if (!it->is_object()) return refuse("\"dialogs\" must map templates to control texts");
    for (const auto& [templ, controls] : it->items()) {
      // The index creates the template's entry first, so a dialog given as {} is kept with an
      // empty map.
      if (!read_text_map(controls, t.dialogs[templ]))
        return refuse("dialog \"" + templ + "\" must map control ids to texts");
    }
  }
  r.ok = true;
  return r;
}

TableResult read_table_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return refuse("the file cannot be read");
  if (size > kMaxTableBytes) return refuse("the table is larger than 4 MiB");
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse("the file cannot be read");
  // One byte more than the size seen: a file that grew meanwhile then reads as
  // truncated (refused) and the read stays bounded.
  std::string bytes(static_cast<size_t>(size) + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Reaching the end of the file is the normal case and sets the stream's fail state, so the byte
  // count is used instead.
  bytes.resize(static_cast<size_t>(in.gcount()));
  TableResult r = parse_table(bytes);
  if (r.ok && r.table.code != path.stem().string())
    return refuse("its \"code\" \"" + r.table.code + "\" differs from the file name");
  return r;
}

}  // namespace xlate
