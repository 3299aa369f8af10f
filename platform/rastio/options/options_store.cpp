/*
 * Keeps one process-wide set of default save options per format behind a single mutex and mirrors
 * it in an INI settings file. iopt_init names the file and loads the records, StoreDefaults
 * replaces one record and writes the file, and iopt_fini writes once more and forgets them. Before
 * iopt_init and after iopt_fini, a format with no stored record reads as its built-in defaults,
 * and a store stays in memory.
 */
#include "rastio/options/options_store.h"

#include "rastio/iopt.h"
#include "rastio/rastio.h"
#include "rastio/save_options.h"

#include <QSettings>
#include <QString>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace rastio {

namespace {

struct Store {
  std::mutex mutex;
  QString company;
  QString product;
  bool loaded = false;
  std::map<uint32_t, ImageInfo> defaults;
  std::map<uint32_t, ImageInfo> handedOut;  // records iopt_get_default points into
};

Store& TheStore() {
  static Store store;
  return store;
}

// The format must have a record, since the lookup result is used directly;
// ForEachFormatWithOptions checks that first.
QString KeyOf(uint32_t format, const OptionDescription& o) {
  return QString::fromUtf8(Rastio_GetFmtInfo(format)->extension) + "/" + QString::fromUtf8(o.nameKey);
}

std::unique_ptr<QSettings> SettingsOf(const Store& s) {
  auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, s.company, s.product);
  settings->beginGroup("rastio");
  return settings;
}

// Formats that have options, in table order.
template <typename F>
void ForEachFormatWithOptions(F f) {
  for (uint32_t format = 0; format <= 19; ++format) {
    if (Rastio_GetFmtInfo(format) && !OptionsOf(format).empty()) f(format);
  }
}

// The caller holds the mutex. It is not recursive, so the Locked functions must not take it again.
ImageInfo DefaultsLocked(Store& s, uint32_t format) {
  const auto it = s.defaults.find(format);
  if (it != s.defaults.end()) return it->second;
  ImageInfo info{};
  ApplyBuiltInDefaults(format, info);
  return info;
}

void WriteLocked(Store& s) {
  // Until iopt_init has run there is no company or product to name the file with.
  if (!s.loaded) return;
  auto settings = SettingsOf(s);
  for (const auto& [format, info] : s.defaults) {
    for (const OptionDescription& o : OptionsOf(format)) settings->setValue(KeyOf(format, o), OptionValue(info, o));
  }
  settings->sync();
}

}  // namespace

ImageInfo StoredDefaults(uint32_t format) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  return DefaultsLocked(s, format);
}

void StoreDefaults(uint32_t format, const ImageInfo& options) {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  ImageInfo clean{};
  clean.SetFormatNumber(format);
  // Copying option by option keeps the caller's other fields, such as texts and the measurement
  // block pointer, out of the store.
  for (const OptionDescription& o : OptionsOf(format)) SetOptionValue(clean, o, OptionValue(options, o));
  s.defaults[format] = clean;
  WriteLocked(s);
}

}  // namespace rastio

void iopt_init(const char* company, const char* product) {
  using namespace rastio;
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  s.company = QString::fromUtf8(company ? company : "");
  s.product = QString::fromUtf8(product ? product : "");
  s.defaults.clear();
  s.loaded = true;
  auto settings = SettingsOf(s);
  ForEachFormatWithOptions([&](uint32_t format) {
    ImageInfo info{};
    ApplyBuiltInDefaults(format, info);
    for (const OptionDescription& o : OptionsOf(format)) {
      bool ok = false;
      // A missing or non-numeric entry gives ok = false, so the built-in value set above stays.
      const int v = settings->value(KeyOf(format, o)).toInt(&ok);
      // Values outside the option's range (a hand-edited file) keep the default.
      if (ok && v >= o.minimum && v <= o.maximum) SetOptionValue(info, o, v);
    }
    s.defaults[format] = info;
  });
}

void iopt_fini() {
  using namespace rastio;
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  WriteLocked(s);
  s.defaults.clear();
  s.loaded = false;
}

// The pointer stays valid after the lock is released because map nodes do not move when other
// formats are added. The next call for the same format overwrites the bytes it points to.
const uint8_t* iopt_get_default(uint32_t format) {
  using namespace rastio;
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  ImageInfo& record = s.handedOut[format];
  record = DefaultsLocked(s, format);
  return record.formatOptions;
}

void iopt_apply_default(uint32_t format, ImageInfo* info) {
  if (info == nullptr) return;
  // StoredDefaults takes the lock and returns a copy, so the rest runs without the mutex.
  const ImageInfo d = rastio::StoredDefaults(format);
  std::memcpy(info->formatOptions, d.formatOptions, sizeof info->formatOptions);
  for (const rastio::OptionDescription& o : rastio::OptionsOf(format)) {
    rastio::SetOptionValue(*info, o, rastio::OptionValue(d, o));
  }
}

int iopt_bDlg(uint32_t format) { return rastio::OptionsOf(format).empty() ? 0 : 1; }
