/*
 * Turns null-ended language and device lists into radio choices and maps radio numbers to stored
 * names and back, with radio n above 0 standing for element n - 1.
 */
#include "misc_choices.h"

#include "pixwork/pixwork.h"
#include "xlate.h"

namespace kestrix {

std::vector<LanguageChoice> AvailableLanguages(const XlateLanguage* list) {
  std::vector<LanguageChoice> out;
  // Skipped tables leave no gap, so radio numbers follow this filtered list and not the rows of
  // the source.
  for (const XlateLanguage* l = list; l && l->code; ++l) {
    if (!l->available) continue;
    const std::string name = l->name ? l->name : "";
    const std::string native = l->native ? l->native : "";
    out.push_back({l->code, native.empty() ? name : name + " (" + native + ")"});
  }
  return out;
}

int LanguageRadioIndex(const std::vector<LanguageChoice>& languages, const std::string& storedName) {
  if (storedName == "auto") return 0;
  for (size_t i = 0; i < languages.size(); ++i)
    if (languages[i].code == storedName) return int(i) + 1;
  return 0;
}

std::string LanguageNameForRadio(const std::vector<LanguageChoice>& languages, int index) {
  // Testing index > 0 first keeps a negative number away from the size_t cast. With three
  // languages, 3 gives element 2 and 4 gives "auto".
  if (index > 0 && size_t(index) <= languages.size()) return languages[size_t(index) - 1].code;
  return "auto";
}

std::vector<OpenclChoice> OpenclDevices(const PXOP_OCLDEVICE* list) {
  std::vector<OpenclChoice> out;
  for (const PXOP_OCLDEVICE* d = list; d && d->name; ++d) out.push_back({d->name, d->identifier ? d->identifier : ""});
  return out;
}

int OpenclRadioIndex(const std::vector<OpenclChoice>& devices, bool inUse, const std::string& storedDevice) {
  if (!inUse || devices.empty()) return 0;
  // An empty stored identifier must not match a device whose null identifier became "". Without a
  // match the first device is shown.
  for (size_t i = 0; i < devices.size(); ++i)
    if (!storedDevice.empty() && devices[i].identifier == storedDevice) return int(i) + 1;
  return 1;
}

OpenclSetting OpenclSettingForRadio(const std::vector<OpenclChoice>& devices, int index) {
  if (index <= 0 || size_t(index) > devices.size()) return {0, std::nullopt};
  return {1, devices[size_t(index) - 1].identifier};
}

}  // namespace kestrix
