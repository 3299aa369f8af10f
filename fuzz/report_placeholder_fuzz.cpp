// The report placeholder engine over arbitrary template XML with a fixed set of
// sheets: every fill either completes, giving XML that parses again, or refuses with a
// message and leaves the template as it was. The halves live in their own files.
#include "report_placeholder_fuzz.h"

#include <QImage>
#include <map>

namespace report_fuzz {
namespace {

std::map<char, Half>& Halves() {
  static std::map<char, Half> halves;
  return halves;
}

QStringList Row(std::initializer_list<const char*> texts) {
  QStringList row;
  for (const char* t : texts) row << QString::fromUtf8(t);
  return row;
}

office::ReportValues MakeValues() {
  office::ReportValues v;
  v.stamps = {{"{{YYYY}}", "2005"}, {"{{YY}}", "5"}, {"{{mm}}", "03"}, {"{{m}}", "3"},  {"{{DD}}", "07"},
              {"{{D}}", "7"},       {"{{HH}}", "08"}, {"{{MM}}", "09"}, {"{{SS}}", "10"}, {"{{SD}}", " 07.03.05 "},
              {"{{LD}}", "7 March 2005"}, {"{{LU}}", "\xc2\xb5m"}, {"{{SU}}", "\xc2\xb5m\xc2\xb2"}};
  v.titles = Row({"No.", "Length", "Name"});
  v.sheets = {{Row({"1", "10.5", "a<b&c"}), Row({"2", "{{MT}}", "\"q\" \x01"})}, {Row({"1", "=1+1", " {{YYYY}} "})}};
  QImage wide(8, 2, QImage::Format_RGB32), tall(2, 8, QImage::Format_RGB32);
  wide.fill(Qt::blue);
  tall.fill(Qt::green);
  v.images = {wide, tall};
  return v;
}

}  // namespace

bool RegisterHalf(char tag, Half half) {
  return Halves().emplace(tag, half).second;
}

const office::ReportValues& FixedValues() {
  static const office::ReportValues values = MakeValues();
  return values;
}

}  // namespace report_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& halves = report_fuzz::Halves();
  if (const auto half = halves.find(char(data[0])); half != halves.end()) half->second({data + 1, size - 1});
  return 0;
}
