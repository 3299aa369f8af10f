// Language tables: user-visible texts by key ("ids_..."), dialog texts by template
// name ("IDD_...") and control id, menu texts by command id. One table per language
// (language_table.h), English complete; a text missing (or left empty) in the
// current language comes from English, and one missing in English too is the empty
// text.
//
// Threads: xlate_init runs once at start-up on the user-interface thread; every
// other function may be called from any thread. Texts returned are owned by the
// library and stay valid for the life of the process (tables replaced by a later
// xlate_init are kept, not freed), so callers may hold the pointers.
#pragma once

#include <string>
#include <vector>

// One language present in the folder. xlate_list ends with an entry whose code is
// null.
struct XlateLanguage {
  const char* code;    // "en", "de", "hans", ...
  const char* name;    // display name in English
  const char* native;  // display name in the language itself; may be empty
  int available;       // 0 when the table file is present but was refused
};

// Loads the tables of `folder` (every "<code>.json") and selects `language`: a code,
// or "auto" for the user's language (LC_ALL, LC_MESSAGES, LANG) when a table for it
// is available. Anything else that is not available selects "en". Returns false
// when no English table could be loaded (every key then gives the empty text).
bool xlate_init(const char* folder, const char* language);

// The text of `key` (never null; empty when no table holds it).
const char* xlate_string(const char* key);

// The code of the language in use ("en" before xlate_init).
const char* xlate_current();

// The languages found by the last xlate_init, sorted by code.
const XlateLanguage* xlate_list();

// The text of control `control` (a control id, or "caption") of dialog template
// `templ`, or null when no table holds one (the control then keeps its text).
const char* xlate_dialog_text(const char* templ, const char* control);

// The text of menu command `command` (decimal command id), or null when none.
const char* xlate_menu_text(const char* command);

// What the last xlate_init refused or left out, one line per fault (also written to
// standard error).
std::vector<std::string> xlate_load_messages();
