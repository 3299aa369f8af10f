// The long-exposure footer and the frame trailers of the cooled 4640 x 3506 camera on
// its first and third boards and of its 4944 x 3260 colour variant (a7_footer_fuzz.h
// gives the run and the input's layout; [0] picks one of the records below).
#include "a7_footer_fuzz.h"
#include "models/common/family_a7.h"

namespace {

using ostrel::models::cooled_a::A7BRow;
using ostrel::models::cooled_a::A7FirstRow;
using ostrel::models::cooled_a::A7Rev3Row;
using ostrel::models::cooled_a::CTecA7;
using ostrel::models::cooled_a::CTecA7B;
using ostrel::models::cooled_a::CTecA7Rev3;

// The tables stay apart because their row types differ, and each type goes with its own driver
// class in the call that runs the record. A USB2 entry shares the row of the entry before it and
// differs in model index and profile name.
constexpr fuzz_models::FuzzRecord<A7FirstRow> kFirstRecords[] = {
    {189, "SIM-M106D", &ostrel::models::cooled_a::kCTecA7Mono},
    {190, "SIM-M106D-USB2", &ostrel::models::cooled_a::kCTecA7Mono},
    {193, "SIM-M106B", &ostrel::models::cooled_a::kCTecA7Color},
    {194, "SIM-M106B-USB2", &ostrel::models::cooled_a::kCTecA7Color}};
constexpr fuzz_models::FuzzRecord<A7Rev3Row> kRev3Records[] = {
    {191, "SIM-M11F6", &ostrel::models::cooled_a::kCTecA7MonoRev3},
    {192, "SIM-M11F6-USB2", &ostrel::models::cooled_a::kCTecA7MonoRev3},
    {195, "SIM-M11EA", &ostrel::models::cooled_a::kCTecA7ColorRev3},
    {196, "SIM-M11EA-USB2", &ostrel::models::cooled_a::kCTecA7ColorRev3}};
constexpr fuzz_models::FuzzRecord<A7BRow> kColourBRecords[] = {
    {197, "SIM-M11E0", &ostrel::models::cooled_a::kCTecA7ColorB},
    {198, "SIM-M11E0-USB2", &ostrel::models::cooled_a::kCTecA7ColorB}};

constexpr const char* kName = "cooled_a7_footer_fuzz";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The length check must come before data[0] is read; shorter inputs are dropped without a run.
  if (size < fuzz_models::kFooterHeader) return 0;
  fuzz_models::EnsureRegistered();
  win::VirtualClockScope clock;
  // The modulus is the size of the three tables together, 4 + 4 + 2 = 10, so every first byte
  // lands on a record: 13 gives 3, the record of index 194.
  size_t pick =
      data[0] % (std::size(kFirstRecords) + std::size(kRev3Records) + std::size(kColourBRecords));
  if (pick < std::size(kFirstRecords)) {
    fuzz_models::FuzzFooter<CTecA7>(data, size, kFirstRecords[pick], kName);
    return 0;
  }
  pick -= std::size(kFirstRecords);
  if (pick < std::size(kRev3Records)) {
    fuzz_models::FuzzFooter<CTecA7Rev3>(data, size, kRev3Records[pick], kName);
    return 0;
  }
  // No range check is needed here, as the modulus leaves 0 or 1 after both subtractions: a first
  // byte of 9 becomes 5, then 1, and picks index 198.
  fuzz_models::FuzzFooter<CTecA7B>(data, size, kColourBRecords[pick - std::size(kRev3Records)], kName);
  return 0;
}
