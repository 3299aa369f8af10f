/*
 * Reads one short text field, checking capacity and length against the remaining bytes before
 * using its text.
 */
#include "network/description_fields.h"

#include <algorithm>

namespace ostrel {

// Each refusal returns before `text` is written, so it keeps its old value.
long ReadShortText(std::string& text, const uint8_t* body, size_t remaining) {
  if (remaining < 2) return -1;
  const size_t capacity = body[0];
  const uint8_t length = body[1];
  if (remaining < capacity + 2) return -1;
  const uint8_t* bytes = body + 2;
  if (length == 0xFF) {
    if (!std::all_of(bytes, bytes + capacity, [](uint8_t b) { return b == 0xFF; })) return -1;
    text.clear();
  } else {
    if (length > capacity) return -1;
    text.assign(reinterpret_cast<const char*>(bytes), length);
  }
  return long(capacity + 2);
}

}  // namespace ostrel
