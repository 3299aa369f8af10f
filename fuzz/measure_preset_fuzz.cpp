// The measurement preset readers and the nosepiece reader on arbitrary bytes behind
// their kind's header (the first byte picks the kind): never a crash; whatever reads
// is written and read again to the same records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "column_presets.h"
#include "custom_sheet_lists.h"
#include "label_presets.h"
#include "objective_turret.h"

namespace {

using namespace kestrix;

// A view without a copy, so the string must outlive it. A temporary passed here lasts to the end
// of the full expression, which covers the parse calls below.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Callers must name Record, which cannot be deduced from the arguments. Refused input just ends
// the run, but once a list is read, its written form must parse to equal records. Records are
// compared, not bytes, so input laid out differently from the writer's output still passes.
template <class Record, class Parse, class Write>
void RoundTrip(const PresetKind& kind, const std::string& bytes, Parse parse, Write write) {
  std::vector<Record> first;
  if (!parse(first, Bytes(bytes)).parsed()) return;
  std::vector<Record> second;
  if (!parse(second, Bytes(PresetFileBytes(kind, write(first)))).parsed() || !(second == first)) std::abort();
}

// A NaN matches a NaN with the same bits, which == would deny, while 0.0 and -0.0 differ.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The order must follow the case numbers below: a first byte of 11 gives 4, pairing the header
  // of kCalculationsFile with ParseLuaScripts.
  static const PresetKind* const kKinds[] = {&kLabelDefaultsFile, &kUserTypesFile, &kCustomColumnsFile,
                                             &kCustomRowsFile,   &kCalculationsFile, &kColumnPresetsFile,
                                             &kNosepieceFile};
  const PresetKind& kind = *kKinds[data[0] % 7];
  std::string bytes(reinterpret_cast<const char*>(kind.guid.data()), kind.guid.size());
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 7) {
    case 0:
      RoundTrip<TypeLabelDefaults>(kind, bytes, ParseTypeLabelDefaults, TypeLabelDefaultsToJson);
      break;
    case 1:
      RoundTrip<UserMeasureType>(kind, bytes, ParseUserMeasureTypes, UserMeasureTypesToJson);
      break;
    case 2:
      RoundTrip<CustomColumnType>(kind, bytes, ParseCustomColumns, CustomColumnsToJson);
      break;
    case 3:
      RoundTrip<CustomRowType>(kind, bytes, ParseCustomRows, CustomRowsToJson);
      break;
    case 4: {
      // References resolve against one user type, column and row.
      static const UserMeasureTypeList types = std::vector<UserMeasureType>{{"t", QStringLiteral("T"), {5}, {}, true}};
      static const CustomColumnList columns = std::vector<CustomColumnType>{{"c", QStringLiteral("C"), false}};
      static const CustomRowList rows = std::vector<CustomRowType>{{"r", QStringLiteral("R")}};
      // Supplies the three lists so that the parser fits the two-argument call in RoundTrip; being
      // static, they need no capture.
      const auto parse = [](std::vector<CustomCalculation>& list, std::span<const uint8_t> b) {
        return ParseLuaScripts(list, b, {types, columns, rows});
      };
      RoundTrip<CustomCalculation>(kind, bytes, parse, LuaScriptsToJson);
      break;
    }
    case 5:
      RoundTrip<ColumnPreset>(kind, bytes, ParseColumnPresets, ColumnPresetsToJson);
      break;
    // Remainder 6: a single table rather than a list of records, so RoundTrip does not fit and the
    // fields are compared here.
    default: {
      NosepieceTable first;
      if (!ParseNosepiece(first, Bytes(bytes)).parsed()) break;
      NosepieceTable second;
      if (!ParseNosepiece(second, Bytes(NosepieceFileBytes(first))).parsed()) std::abort();
      if (second.com != first.com || second.vendor != first.vendor || second.electric != first.electric ||
          second.vec.size() != first.vec.size())
        std::abort();
      // The sizes were found equal above, so i is in range for both.
      for (size_t i = 0; i < first.vec.size(); ++i) {
        if (second.vec[i].name != first.vec[i].name || second.vec[i].unit != first.vec[i].unit ||
            !SameBits(second.vec[i].xy, first.vec[i].xy))
          std::abort();
      }
    }
  }
  return 0;
}
