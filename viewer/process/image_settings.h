#pragma once
// The image-processing settings: integer values the picture commands keep per tool
// in the user's profile, under "pddll/<tool>", and in sections of the application
// profile of their own. A closed ImageSettings (no profile store: the key could not
// be opened) reads every default and writes nothing. They also name the per-user
// folder of the commands' own files (the kernel files).
#include <QString>

#include <string>
#include <string_view>

class ProfileStore;

class ImageSettings {
 public:
  ImageSettings() = default;
  explicit ImageSettings(ProfileStore* store) : store_(store) {}

  bool IsOpen() const { return store_ != nullptr; }

  // The value under "pddll/<tool>", or `fallback` when the settings are closed, the
  // value is missing, or it is not an integer.
  int ReadInt(std::string_view tool, std::string_view name, int fallback) const;
  // As ReadInt, and `fallback` also for a value outside [minimum, maximum].
  int ReadIntIn(std::string_view tool, std::string_view name, int minimum, int maximum, int fallback) const;
  // True when the value was stored; false and nothing written when closed.
  bool WriteInt(std::string_view tool, std::string_view name, int value);

  // The application profile's own sections (such as "PseudoColorDlg").
  int ReadProfileInt(std::string_view section, std::string_view name, int fallback) const;
  bool WriteProfileInt(std::string_view section, std::string_view name, int value);

  static std::string ToolSection(std::string_view tool);

  // The folder of the picture commands' own files: the one the program sets at
  // start-up (the per-user data folder, or the program's folder when that cannot be
  // made); the program's folder while none was set.
  void SetDataFolder(QString folder) { dataFolder_ = std::move(folder); }
  QString DataFolder() const;

 private:
  // An integer stored under (section, name); false when missing or of another kind.
  bool Find(std::string_view section, std::string_view name, int* value) const;

  ProfileStore* store_ = nullptr;  // not owned: the application's, outlives this
  QString dataFolder_;
};
