// The magnification file reader on arbitrary bytes. The first byte chooses whether
// the rest is read as it is or first brought to the exact size of one of the four file
// forms with a digest that matches, so the record conversions run too. Whatever it
// reads must be a table the program can use, and it must write and read back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "magnification_table.h"
#include "md5_digest.h"

namespace {

constexpr size_t kSizes[] = {kestrix::kMagnFileSize, kestrix::kMagnFileSizeDoubles,
                             kestrix::kMagnFileSizeIntegers, kestrix::kMagnFileSizeAnsi};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned choice = data[0] % 5;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (choice > 0 && !bytes.empty()) {
    const size_t target = kSizes[choice - 1];
    std::string shaped(target, '\0');
    for (size_t i = 0; i < target; ++i) shaped[i] = bytes[i % bytes.size()];
    const Md5Digest d = md5_of(std::string_view(shaped).substr(0, target - 16));
    std::memcpy(shaped.data() + target - 16, d.data(), 16);
    bytes = std::move(shaped);
  }
  kestrix::MagnificationTable table;
  const bool ok = kestrix::ParseMagnificationFile(
      table, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  const int count = table.Count();
  if (!ok && (count != 0 || table.current != -1)) std::abort();
  if (count > 0 && (table.current < -1 || table.current >= count)) std::abort();
  for (const kestrix::MagnificationRecord& r : table.records)
    if (r.name[31] != u'\0' || r.unit[15] != u'\0') std::abort();
  if (ok) {
    const std::string again = kestrix::SerializeMagnificationFile(table, table.current);
    kestrix::MagnificationTable back;
    if (!kestrix::ParseMagnificationFile(back, std::span(reinterpret_cast<const uint8_t*>(again.data()), again.size())) ||
        std::memcmp(back.records.data(), table.records.data(), sizeof table.records) != 0 ||
        back.current != table.current)
      std::abort();
  }
  return 0;
}
