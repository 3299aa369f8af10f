// The branding document handler on arbitrary bytes (what decryption hands it): never
// a crash, and an accepted document keeps the rules its readers rely on.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "branding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrix::Branding b;
  const auto error = kestrix::ParseBrandingXml(
      QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &b);
  if (error == kestrix::BrandingError::kNone) {
    if (b.ui_style < 0 || b.ui_style > 10) std::abort();
    for (int section : b.camera_sections)
      if (section < 2 || section > 42) std::abort();
    for (const auto& doc : b.documents)
      if (doc.titles.empty() || doc.titles.front().first != QLatin1String("en")) std::abort();
    if (b.astro_edition && !b.device_names.empty()) std::abort();
  }
  return 0;
}
