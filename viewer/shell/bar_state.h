// What the main toolbar and the shortcuts keep between runs: only what the user
// changed. A layout equal to the loaded one removes what an earlier run stored; the
// menu bar and status bar keep nothing. A stored layout that cannot be read in full
// (damaged file, unknown command) gives the loaded one.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class ProfileStore;

namespace kestrix {

inline constexpr char kBarStateSection[] = "Workspace";
inline constexpr char kToolbarButtonsValue[] = "ToolbarButtons";
inline constexpr char kShortcutsValue[] = "Shortcuts";
inline constexpr char kMenuBarValue[] = "MenuBar";
inline constexpr char kStatusBarValue[] = "StatusBar";

inline constexpr int kSeparatorId = 0;

// Buttons by command id in order (kSeparatorId: a separator); shortcuts as
// (command id, key sequence in portable text form), sorted by command.
struct BarLayout {
  std::vector<int> buttons;
  std::vector<std::pair<int, std::string>> shortcuts;
  friend bool operator==(const BarLayout&, const BarLayout&) = default;
};

using KnownCommand = std::function<bool(int)>;

std::vector<uint8_t> EncodeButtons(const std::vector<int>& buttons);
std::optional<std::vector<int>> DecodeButtons(std::span<const uint8_t> bytes, const KnownCommand& known);
std::vector<uint8_t> EncodeShortcuts(const std::vector<std::pair<int, std::string>>& shortcuts);
std::optional<std::vector<std::pair<int, std::string>>> DecodeShortcuts(std::span<const uint8_t> bytes,
                                                                         const KnownCommand& known);

// At exit: each part of `current` is stored when it differs from `loaded`, and
// removed otherwise; the menu bar's and status bar's entries are removed.
void SaveBarLayout(ProfileStore& profile, const BarLayout& loaded, const BarLayout& current);

// At start: the stored parts that read back in full, the loaded ones otherwise.
BarLayout RestoreBarLayout(const ProfileStore& profile, const BarLayout& loaded, const KnownCommand& known);

// The text a command button dragged onto the toolbar shows: every "..." removed, then
// the first "(X)" group (X a capital letter, tried from A to Z) that does not start
// the text.
QString DroppedButtonText(QString text);

}  // namespace kestrix
