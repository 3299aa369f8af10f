// The metadata stores of the page tests, made apart: the imaging library's edition
// type cannot share a translation unit with the shell's.
#include "imaging/metadata_store.h"

namespace kestrix {

MetadataStore& TestMetadataStore(bool astronomy) {
  static MetadataStore standard = [] {
    MetadataStore store(Edition::kStandard);
    store.BuildFieldTable();
    return store;
  }();
  static MetadataStore astro = [] {
    MetadataStore store(Edition::kAstronomy);
    store.BuildFieldTable();
    return store;
  }();
  return astronomy ? astro : standard;
}

}  // namespace kestrix
