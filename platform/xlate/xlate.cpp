/*
 * Loads a folder of language tables into a Catalog and answers text lookups from it. xlate_init
 * builds the whole catalog privately, chooses the current and English tables, trims the rest and
 * only then publishes it through g_current. Lookups load that pointer without taking g_mutex and
 * try the current table before English. Formatted texts go through pick_format, which checks the
 * conversions against the arguments before format_text prints. Returned pointers lead into a
 * published catalog, so its contents must not change afterwards.
 */
#include "xlate.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

#include "printf_conversions.h"
#include "language_table.h"
#include "user_language.h"
#include "xlate_format.h"

namespace xlate {
namespace {

// Everything one xlate_init loaded. Immutable once published.
struct Catalog {
  // current and english point to elements of this vector, so it must not grow or be reordered once
  // they are set.
  std::vector<LanguageTable> tables;  // available ones, sorted by code
  std::vector<std::string> refused_codes;
  const LanguageTable* current = nullptr;  // null: no table at all
  const LanguageTable* english = nullptr;
  std::string current_code = "en";
  std::vector<XlateLanguage> list;  // points into tables / refused_codes
  std::vector<std::string> messages;
};

// Published catalogs. Readers load `g_current` without a lock; writers (xlate_init)
// serialise on `g_mutex`. Catalogs are never freed before exit, so texts handed out
// stay valid.
std::mutex g_mutex;
// Holding each catalog by pointer keeps its address fixed when this vector grows, so g_current and
// the texts handed out stay valid.
std::vector<std::unique_ptr<Catalog>> g_catalogs;
std::atomic<const Catalog*> g_current{nullptr};

// Until the first catalog is published, lookups get a static one with no tables, the code "en" and
// a list holding just the terminator. Callers therefore need no check for null.
const Catalog& current_catalog() {
  static const Catalog empty = [] {
    Catalog c;
    c.list.push_back({nullptr, nullptr, nullptr, 0});
    return c;
  }();
  const Catalog* c = g_current.load(std::memory_order_acquire);
  return c != nullptr ? *c : empty;
}

// Appends to the catalog, so it may be called only while that catalog is still unpublished.
void note(Catalog& c, std::string message) {
  std::fprintf(stderr, "xlate: %s\n", message.c_str());
  c.messages.push_back(std::move(message));
}

// A translated format that reads other arguments than the English one would make
// formatting read arguments that were never passed: drop it, so English is used.
void drop_mismatched_formats(LanguageTable& table, const LanguageTable& english, Catalog& c) {
  for (auto it = table.strings.begin(); it != table.strings.end();) {
    const auto en = english.strings.find(it->first);
    if (en != english.strings.end()) {
      const auto expected = format_signature(en->second);
      // English "%u files" reads an Int, so a translation with "%s" is dropped, while one with
      // "%d" is kept because it reads the same kind. If the English text is not an acceptable
      // format, expected is empty and the translation stays. A translation that is itself
      // unacceptable gives nullopt, which differs from any signature.
      if (expected && format_signature(it->second) != expected) {
        // The message uses it->first, so it has to be written before the erase invalidates the
        // iterator.
        note(c, table.code + ".json: \"" + it->first +
                    "\" has other conversion specifiers than English; the English text is used");
        it = table.strings.erase(it);
        continue;
      }
    }
    ++it;
  }
}

void load_folder(const std::filesystem::path& folder, Catalog& c) {
  std::error_code ec;
  // With an error code, a folder that cannot be opened becomes a message and leaves the catalog
  // without tables, instead of throwing.
  std::filesystem::directory_iterator dir(folder, ec);
  if (ec) {
    note(c, "cannot read the language folder " + folder.string() + ": " + ec.message());
    return;
  }
  for (const auto& entry : dir) {
    const auto& path = entry.path();
    if (path.extension() != ".json") continue;
    const std::string stem = path.stem().string();
    if (!is_valid_code(stem)) {
      note(c, path.filename().string() + " is ignored: a language code is 1 to 15 letters, digits, '_' or '-'");
      continue;
    }
    TableResult r = read_table_file(path);
    if (r.ok) {
      c.tables.push_back(std::move(r.table));
    } else {
      note(c, path.filename().string() + " is not usable: " + r.error);
      // A refused file yields no table to take a code from, so its stem stands in and build_list
      // can still show it as unavailable.
      c.refused_codes.push_back(stem);
    }
  }
  // Directory order is unspecified, hence the sort. It must precede find_table, because sorting
  // moves tables between elements and earlier pointers would then refer to a different language.
  std::sort(c.tables.begin(), c.tables.end(),
            [](const LanguageTable& a, const LanguageTable& b) { return a.code < b.code; });
  std::sort(c.refused_codes.begin(), c.refused_codes.end());
}

LanguageTable* find_table(Catalog& c, std::string_view code) {
  for (auto& t : c.tables)
    if (t.code == code) return &t;
  return nullptr;
}

void build_list(Catalog& c) {
  // The entries borrow c_str() pointers, so the tables and refused codes must already be in their
  // final state.
  for (const auto& t : c.tables) c.list.push_back({t.code.c_str(), t.name.c_str(), t.native.c_str(), 1});
  for (const auto& code : c.refused_codes) c.list.push_back({code.c_str(), code.c_str(), "", 0});
  std::sort(c.list.begin(), c.list.end(), [](const XlateLanguage& a, const XlateLanguage& b) {
    return std::string_view(a.code) < std::string_view(b.code);
  });
  // Added after the sort, because the comparison builds a string_view from each code and that is
  // not allowed for null.
  c.list.push_back({nullptr, nullptr, nullptr, 0});
}

// The member pointer selects strings or menus, so both share one search. Null means there is no
// entry; an entry with an empty text comes back as "", which translated() turns into null where
// English should step in.
const char* lookup(const LanguageTable* table, const TextMap LanguageTable::*map, std::string_view key) {
  if (table == nullptr) return nullptr;
  const TextMap& m = table->*map;
  const auto it = m.find(std::string(key));
  return it != m.end() ? it->second.c_str() : nullptr;
}

// A translation left empty counts as missing, so English shows instead of nothing.
const char* translated(const char* text) { return text != nullptr && *text != '\0' ? text : nullptr; }

const char* lookup_dialog(const LanguageTable* table, const char* templ, const char* control) {
  if (table == nullptr) return nullptr;
  const auto d = table->dialogs.find(templ);
  if (d == table->dialogs.end()) return nullptr;
  const auto it = d->second.find(control);
  return it != d->second.end() ? it->second.c_str() : nullptr;
}

}  // namespace
}  // namespace xlate

using namespace xlate;

bool xlate_init(const char* folder, const char* language) {
  auto c = std::make_unique<Catalog>();
  if (folder != nullptr) load_folder(folder, *c);
  c->english = find_table(*c, "en");
  if (c->english == nullptr) note(*c, "no usable English table (en.json): texts will be empty");

  std::string wanted = language != nullptr ? language : "auto";
  if (wanted == "auto") wanted = user_language_code_from_environment();
  LanguageTable* current = find_table(*c, wanted);
  // Also covers "auto" under a locale such as "C", where the code is "" and matches no table.
  if (current == nullptr) current = find_table(*c, "en");
  c->current = current;
  c->current_code = c->current != nullptr ? c->current->code : "en";

  // Only the tables in use keep their texts; the others serve the language list.
  for (auto& t : c->tables) {
    // The code, name and native name are kept, because build_list points into them.
    if (&t == c->current || &t == c->english) continue;
    t.strings.clear();
    t.dialogs.clear();
    t.menus.clear();
  }
  if (current != nullptr && c->english != nullptr && current != c->english)
    drop_mismatched_formats(*current, *c->english, *c);
  build_list(*c);

  // Taken now because c is null after the move into g_catalogs.
  const bool has_english = c->english != nullptr;
  // Loading is already done at this point, so the lock covers just the append and the publishing.
  std::lock_guard lock(g_mutex);
  g_catalogs.push_back(std::move(c));
  // The release store pairs with the acquire load in current_catalog, so a reader that sees the
  // new pointer also sees the finished catalog.
  g_current.store(g_catalogs.back().get(), std::memory_order_release);
  return has_english;
}

const char* xlate_string(const char* key) {
  if (key == nullptr) return "";
  const Catalog& c = current_catalog();
  if (const char* t = translated(lookup(c.current, &LanguageTable::strings, key))) return t;
  if (const char* t = lookup(c.english, &LanguageTable::strings, key)) return t;
  return "";
}

const char* xlate_current() { return current_catalog().current_code.c_str(); }

const XlateLanguage* xlate_list() { return current_catalog().list.data(); }

const char* xlate_dialog_text(const char* templ, const char* control) {
  if (templ == nullptr || control == nullptr) return nullptr;
  const Catalog& c = current_catalog();
  if (const char* t = translated(lookup_dialog(c.current, templ, control))) return t;
  // An empty English text is returned as "", not null, so a caller can tell it from a missing
  // entry.
  return lookup_dialog(c.english, templ, control);
}

const char* xlate_menu_text(const char* command) {
  if (command == nullptr) return nullptr;
  const Catalog& c = current_catalog();
  if (const char* t = translated(lookup(c.current, &LanguageTable::menus, command))) return t;
  return lookup(c.english, &LanguageTable::menus, command);
}

std::vector<std::string> xlate_load_messages() { return current_catalog().messages; }

namespace xlate::detail {

const char* pick_format(const char* key, std::span<const ArgKind> kinds, bool& ok) {
  const Catalog& c = current_catalog();
  const auto matches = [&](const char* text) {
    // The four-iterator form of equal compares lengths too, so "%d" matches neither zero arguments
    // nor two.
    const auto sig = format_signature(text);
    return sig && std::equal(sig->begin(), sig->end(), kinds.begin(), kinds.end());
  };
  const char* current = key != nullptr ? translated(lookup(c.current, &LanguageTable::strings, key)) : nullptr;
  if (current != nullptr && matches(current)) {
    ok = true;
    return current;
  }
  const char* english = key != nullptr ? lookup(c.english, &LanguageTable::strings, key) : nullptr;
  if (english != nullptr && matches(english)) {
    ok = true;
    return english;
  }
  ok = false;
  // A key that neither table holds is not logged and gives "". With a null key both pointers are
  // null, so key is never null when printed here.
  if (english != nullptr || current != nullptr)
    std::fprintf(stderr, "xlate: \"%s\" does not fit its %zu format arguments; shown unformatted\n", key,
                 kinds.size());
  return english != nullptr ? english : "";
}

std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring call uses up args, so the second pass needs its own copy.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    // vsnprintf also writes a terminating null: for "%d" with 42, n is 2, the buffer is 3 bytes
    // and the last resize trims it to 2. A zero or negative n leaves the result empty.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

}  // namespace xlate::detail
