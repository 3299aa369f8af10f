// Values taken from the front of a fuzz input, for the database's harnesses. In an
// anonymous namespace: several harnesses link into one program, each with its own copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The next sizeof(T) bytes as a T (zero-filled past the end); the input shrinks.
template <typename T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = std::min(size, sizeof value);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace
