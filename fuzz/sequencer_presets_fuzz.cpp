// The sequencer's stored preset lists come from the profile, where anything can
// be written: parsing must stay in bounds, and what parses must survive a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "capture/sequencer_presets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<kestrix::SequencerPreset> presets = kestrix::ParseSequencerPresets(data, size);
  if (!presets.empty()) {
    const std::vector<uint8_t> again = kestrix::SerializeSequencerPresets(presets);
    // Names over 255 characters are cut by the writer; everything else comes back.
    const std::vector<kestrix::SequencerPreset> reread = kestrix::ParseSequencerPresets(again.data(), again.size());
    if (reread.size() != presets.size()) std::abort();
    for (size_t i = 0; i < presets.size(); ++i) {
      if (reread[i].rows != presets[i].rows) std::abort();
    }
  }
  return 0;
}
