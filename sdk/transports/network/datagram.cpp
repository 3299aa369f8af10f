/*
 * Recognises the protocol's datagrams, pads short sends and turns counted lists into vectors. The
 * ReadCountedArray overloads differ only in their field layout and in how one field is stored;
 * ReadFixed does the copying and keeps the bounds for all of them. The count fixes the size of the
 * vector, while the bytes that remain limit what is read. No state is kept between calls.
 */
#include "network/datagram.h"

#include <algorithm>
#include <cstdio>

namespace ostrel {

bool IsGigeDatagram(std::span<const uint8_t> datagram) {
  // The size is tested first, so a shorter datagram is never indexed.
  return datagram.size() >= gige::kHeaderSize && datagram[0] == gige::kMagic0 &&
         datagram[1] == gige::kMagic1;
}

// The result may point into `storage`, so the caller keeps it alive and unchanged until the bytes
// are sent. `data` must not lie in `storage`, which is overwritten before the copy.
std::span<const uint8_t> PadForSend(std::span<const uint8_t> data,
                                    std::vector<uint8_t>& storage) {
  if (data.size() >= gige::kMinSendSize) return data;
  storage.assign(gige::kMinSendSize, 0);
  std::copy(data.begin(), data.end(), storage.begin());
  return storage;
}

namespace {

// Copies whole fields of `FieldBytes` each, `fields_per_element` to an element: the
// shared body of every fixed form. `store(element, field, bytes)` writes one field.
template <typename T, size_t FieldBytes, size_t FieldsPerElement, typename Store>
size_t ReadFixed(std::vector<T>& dst, uint32_t count, const uint8_t* body,
                 size_t remaining, Store store) {
  // Clearing first makes resize create every element anew; resize alone would keep old values in
  // the elements that the body does not reach.
  dst.clear();
  dst.resize(count);
  constexpr size_t kElement = FieldBytes * FieldsPerElement;
  size_t used = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // `used` grows only by elements that fit, so the subtraction cannot wrap below zero.
    if (remaining - used >= kElement) {
      for (size_t f = 0; f < FieldsPerElement; ++f) store(dst[i], f, body + used + f * FieldBytes);
      used += kElement;
      continue;
    }
    // A partial last element keeps the fields that fit whole; its bytes count not.
    const size_t fit = (remaining - used) / FieldBytes;
    // With 9 bytes left, a U32Quad gets v[0] and v[1], and `used` stays as it was. For
    // single-field elements `fit` is 0 here.
    for (size_t f = 0; f < fit; ++f) store(dst[i], f, body + used + f * FieldBytes);
    break;
  }
  return used;
}

}  // namespace

size_t ReadCountedArray(std::vector<uint32_t>& dst, uint32_t count, const uint8_t* body,
                        size_t remaining) {
  return ReadFixed<uint32_t, 4, 1>(dst, count, body, remaining,
                                   [](uint32_t& e, size_t, const uint8_t* p) { e = LoadU32(p); });
}

size_t ReadCountedArray(std::vector<uint16_t>& dst, uint32_t count, const uint8_t* body,
                        size_t remaining) {
  return ReadFixed<uint16_t, 2, 1>(dst, count, body, remaining,
                                   [](uint16_t& e, size_t, const uint8_t* p) { e = LoadU16(p); });
}

size_t ReadCountedArray(std::vector<uint8_t>& dst, uint32_t count, const uint8_t* body,
                        size_t remaining) {
  return ReadFixed<uint8_t, 1, 1>(dst, count, body, remaining,
                                  [](uint8_t& e, size_t, const uint8_t* p) { e = *p; });
}

size_t ReadCountedArray(std::vector<U16Pair>& dst, uint32_t count, const uint8_t* body,
                        size_t remaining) {
  return ReadFixed<U16Pair, 2, 2>(dst, count, body, remaining,
                                  [](U16Pair& e, size_t f, const uint8_t* p) {
                                    (f == 0 ? e.first : e.second) = LoadU16(p);
                                  });
}

size_t ReadCountedArray(std::vector<U32Quad>& dst, uint32_t count, const uint8_t* body,
                        size_t remaining) {
  return ReadFixed<U32Quad, 4, 4>(dst, count, body, remaining,
                                  [](U32Quad& e, size_t f, const uint8_t* p) { e.v[f] = LoadU32(p); });
}

std::string SpeedText(uint32_t mbits) {
  char text[32];
  if (mbits >= 1000) {
    // One decimal is kept: 2500 gives "2.5G".
    std::snprintf(text, sizeof text, "%.1fG", mbits / 1000.0);
  } else if (mbits > 0) {
    std::snprintf(text, sizeof text, "%dM", int(mbits));
  } else {
    text[0] = '\0';
  }
  return text;
}

}  // namespace ostrel
