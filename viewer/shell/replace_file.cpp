#include "replace_file.h"

#include <cstdint>
#include <exception>
#include <span>

#include "rastio/atomic_file.h"

namespace kestrix {

bool ReplaceFileWith(const std::string& path, std::string_view bytes) {
  try {
    rastio::WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kestrix
