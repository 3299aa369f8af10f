#pragma once
// The observation keywords of a FITS file: capture values, the program's name, the
// metadata fields the user filled in and the user's own keywords, each only when its
// metadata field is enabled in the store. Failures here never fail a save.

#include "imaging/metadata_store.h"

#include <cstdint>
#include <string>

#include <fitsio.h>

namespace kestrix {

// The name and branding version printed in the creator text; the shell fills it at
// start-up.
struct ProgramIdentity {
  std::string productName = "Kestrix";
  std::string brandingVersion;  // empty: the built-in version
};

// What the writers pass through to the keywords.
struct FitsMetadata {
  bool writeMetadata = false;
  double exposure = 0;  // seconds
  uint32_t gain = 0;
  std::string model;
  float xPixelSize = 0, yPixelSize = 0;  // micrometres
  int32_t binning = 0;
  std::string dateObs, date;  // local time, "%Y-%m-%dT%H:%M:%S"
  std::string object, ccdTemp, setTemp, imageType;
  uint64_t timestamp = 0;  // microseconds
  uint32_t sequence = 0;
  const MetadataStore* store = nullptr;  // none: nothing is enabled
  ProgramIdentity identity;
};

std::string CreatorText(const ProgramIdentity& identity);

void WriteFitsMetadataKeys(fitsfile* file, const FitsMetadata& metadata);

// Helpers shared with the tests' expectations of what a header can hold.
// Printable ASCII only: every other character (a whole UTF-8 sequence) becomes '?'.
std::string FitsHeaderText(std::string_view text);
// A local "%Y-%m-%dT%H:%M:%S" time as UTC in the same form; the text unchanged when it
// is not such a time.
std::string LocalTimeToUtc(const std::string& local);

}  // namespace kestrix
