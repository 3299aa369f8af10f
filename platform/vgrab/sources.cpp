/*
 * Picks the maker of a source by the record's kind; a missing or empty identifier, or a kind
 * outside 1 to 6, gives null, which callers must handle.
 */
#include "source.h"

namespace vgrab {

std::unique_ptr<Source> MakeSource(const CaptureSource& record, const SourceContext& context) {
  if (record.identifier == nullptr || record.identifier[0] == '\0') return nullptr;
  switch (record.kind) {
    case 1: return MakeOstrelSource(record, context);
    case 2: return MakeVarnixSource(record, context);
    case 3: return MakeDeviceSource(record, context);
    case 4:
    case 5:
    case 6: return MakeMediaSource(record.identifier, int32_t(record.kind));
    default: return nullptr;
  }
}

}  // namespace vgrab
