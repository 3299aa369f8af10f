/*
 * Turns a toolbar and shortcut layout into tagged text for the profile and back. Saving compares
 * each part with the loaded layout and writes or removes it; restoring starts from the loaded
 * layout and replaces a part only if its whole entry decodes. The decoders give up at the first
 * bad item, so a part is never half restored.
 */
#include "bar_state.h"

#include <charconv>
#include <set>
#include <string_view>

#include "profile_store.h"

namespace kestrix {
namespace {

// The stored forms start with a version tag so that a later form can be told apart.
constexpr std::string_view kTag = "v1:";
constexpr size_t kMaxButtons = 1024;
constexpr size_t kMaxShortcuts = 4096;
constexpr size_t kMaxKeyText = 128;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A bare "v1:" gives an empty body, which is a valid empty list; nullopt means the tag is missing.
std::optional<std::string_view> Body(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!text.starts_with(kTag)) return std::nullopt;
  return text.substr(kTag.size());
}

// The number must fill the whole text: "12x" stops early, and an empty or too large one sets ec.
std::optional<int> ReadId(std::string_view text) {
  int id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size() || id < 0) return std::nullopt;
  return id;
}

// Splits at `separator`; a trailing separator ends the list without an empty item.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> items;
  while (!text.empty()) {
    const size_t at = text.find(separator);
    // When no separator is left, `at` is npos and substr takes the rest. "1,,2" yields an empty
    // middle item, which ReadId then refuses.
    items.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return items;
}

// The limit counts UTF-8 bytes, not characters.
bool PrintableKeyText(std::string_view keys) {
  if (keys.empty() || keys.size() > kMaxKeyText) return false;
  for (char c : keys) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  // Invalid UTF-8 turns into replacement characters when decoded, so it does not come back as the
  // same bytes.
  return QString::fromUtf8(keys.data(), qsizetype(keys.size())).toUtf8() ==
         QByteArray(keys.data(), qsizetype(keys.size()));
}

// An empty value counts as absent because Remove clears an entry by writing empty bytes.
std::optional<std::vector<uint8_t>> Stored(const ProfileStore& profile, const char* value) {
  auto bytes = profile.GetProfileBinary(kBarStateSection, value);
  if (!bytes || bytes->empty()) return std::nullopt;  // absent or removed
  return bytes;
}

void Remove(ProfileStore& profile, const char* value) {
  // Writes only when something is stored, so an untouched profile gets no empty entries.
  if (Stored(profile, value)) profile.WriteProfileBinary(kBarStateSection, value, {});
}

}  // namespace

// {57601, 0, 30980} becomes "v1:57601,0,30980". An empty list becomes "v1:", which is not empty
// and so stays distinct from a removed entry.
std::vector<uint8_t> EncodeButtons(const std::vector<int>& buttons) {
  std::string text(kTag);
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i) text += ',';
    text += std::to_string(buttons[i]);
  }
  return Bytes(text);
}

std::optional<std::vector<int>> DecodeButtons(std::span<const uint8_t> bytes, const KnownCommand& known) {
  const auto body = Body(bytes);
  if (!body) return std::nullopt;
  std::vector<int> buttons;
  std::set<int> seen;
  for (std::string_view item : Split(*body, ',')) {
    const auto id = ReadId(item);
    // Tested before the push, so exactly kMaxButtons items are still accepted.
    if (!id || buttons.size() == kMaxButtons) return std::nullopt;
    // Separators may repeat and are not looked up; any other command must be known and appear
    // once, since insert() reports false for a second one.
    if (*id != kSeparatorId && (!known(*id) || !seen.insert(*id).second)) return std::nullopt;
    buttons.push_back(*id);
  }
  return buttons;
}

std::vector<uint8_t> EncodeShortcuts(const std::vector<std::pair<int, std::string>>& shortcuts) {
  std::string text(kTag);
  // One line per command: id, tab, keys. The decoder splits at the first tab, and a further tab in
  // the keys fails PrintableKeyText as a control character.
  for (const auto& [id, keys] : shortcuts) text += std::to_string(id) + '\t' + keys + '\n';
  return Bytes(text);
}

std::optional<std::vector<std::pair<int, std::string>>> DecodeShortcuts(std::span<const uint8_t> bytes,
                                                                         const KnownCommand& known) {
  const auto body = Body(bytes);
  if (!body) return std::nullopt;
  std::vector<std::pair<int, std::string>> shortcuts;
  std::set<int> seen;
  for (std::string_view line : Split(*body, '\n')) {
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos || shortcuts.size() == kMaxShortcuts) return std::nullopt;
    const auto id = ReadId(line.substr(0, tab));
    const std::string_view keys = line.substr(tab + 1);
    // The order matters: *id may be read only after the test that it exists.
    if (!id || !known(*id) || !seen.insert(*id).second || !PrintableKeyText(keys)) return std::nullopt;
    shortcuts.emplace_back(*id, std::string(keys));
  }
  return shortcuts;
}

void SaveBarLayout(ProfileStore& profile, const BarLayout& loaded, const BarLayout& current) {
  // The two parts are judged separately, so changed shortcuts do not cause unchanged buttons to be
  // stored.
  if (current.buttons == loaded.buttons)
    Remove(profile, kToolbarButtonsValue);
  else
    profile.WriteProfileBinary(kBarStateSection, kToolbarButtonsValue, EncodeButtons(current.buttons));
  if (current.shortcuts == loaded.shortcuts)
    Remove(profile, kShortcutsValue);
  else
    profile.WriteProfileBinary(kBarStateSection, kShortcutsValue, EncodeShortcuts(current.shortcuts));
  Remove(profile, kMenuBarValue);
  Remove(profile, kStatusBarValue);
}

BarLayout RestoreBarLayout(const ProfileStore& profile, const BarLayout& loaded, const KnownCommand& known) {
  // A damaged part keeps its loaded value while the other part can still be restored.
  BarLayout layout = loaded;
  if (const auto bytes = Stored(profile, kToolbarButtonsValue)) {
    if (auto buttons = DecodeButtons(*bytes, known)) layout.buttons = std::move(*buttons);
  }
  if (const auto bytes = Stored(profile, kShortcutsValue)) {
    if (auto shortcuts = DecodeShortcuts(*bytes, known)) layout.shortcuts = std::move(*shortcuts);
  }
  return layout;
}

QString DroppedButtonText(QString text) {
  text.remove(QStringLiteral("..."));
  for (QChar letter = u'A'; letter <= u'Z'; letter = QChar(letter.unicode() + 1)) {
    const QString group = QStringLiteral("(") + letter + QStringLiteral(")");
    // Searching from index 1 skips a group that opens the text: in "(S)ave (S)" the second one is
    // found. At most one group is removed, and the spaces around it stay.
    const qsizetype at = text.indexOf(group, 1);
    if (at > 0) {
      text.remove(at, group.size());
      return text;
    }
  }
  return text;
}

}  // namespace kestrix
