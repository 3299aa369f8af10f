// The radio choices of the miscellaneous page that map to stored names: the
// language (radio 0 "default" = "auto", then one per available table) and the
// OpenCL device (radio 0 "no", then one per device).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct XlateLanguage;
struct PXOP_OCLDEVICE;

namespace kestrix {

struct LanguageChoice {
  std::string code;
  std::string label;  // "name (native)", or the name when there is no native name
};

// The available languages of a list ended by a null code.
std::vector<LanguageChoice> AvailableLanguages(const XlateLanguage* list);
int LanguageRadioIndex(const std::vector<LanguageChoice>& languages, const std::string& storedName);
std::string LanguageNameForRadio(const std::vector<LanguageChoice>& languages, int index);

struct OpenclChoice {
  std::string name;
  std::string identifier;
};
// The devices of a list ended by a null name.
std::vector<OpenclChoice> OpenclDevices(const PXOP_OCLDEVICE* list);
// Radio shown for the current state: 0 when not in use, else the stored device or the first.
int OpenclRadioIndex(const std::vector<OpenclChoice>& devices, bool inUse, const std::string& storedDevice);

struct OpenclSetting {
  int opencl;                             // "Settings"/"Opencl"
  std::optional<std::string> device;      // "Settings"/"OpenclDev" when a device is chosen
};
OpenclSetting OpenclSettingForRadio(const std::vector<OpenclChoice>& devices, int index);

}  // namespace kestrix
