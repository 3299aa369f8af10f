// Writes the udev rules file: the header given, then one rule per USB product id of
// the model catalogue, in order, each id once.
//   ostrel_udev_rules <header file> <output file>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

#include "catalogue/model_catalogue.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: ostrel_udev_rules <header file> <output file>\n";
    return 2;
  }
  std::ifstream header_in(argv[1]);
  if (!header_in) {
    std::cerr << "ostrel_udev_rules: cannot read " << argv[1] << "\n";
    return 1;
  }
  // The header text goes out as read and nothing is put after it, so it must end with a newline or
  // the first rule would join its last line.
  const std::string header{std::istreambuf_iterator<char>(header_in), {}};
  ostrel::ModelTable table;
  ostrel::RegisterAllModels(table);
  std::set<uint16_t> ids;
  for (size_t i = 0; i < table.size(); ++i) {
    const ostrel::ModelRecord* r = table.at(i);
    // A product id of 0 marks an unused slot of the record; the set drops repeats and sorts the
    // rest ascending, whatever the table order.
    for (const uint16_t pid : {r->pid0, r->pid1, r->pid2})
      if (pid != 0) ids.insert(pid);
  }
  if (ids.empty()) {
    std::cerr << "ostrel_udev_rules: the catalogue lists no USB camera\n";
    return 1;
  }
  std::string out = header;
  char rule[200];
  for (const uint16_t pid : ids) {
    // udev compares these attributes as text, so ids are padded to four lower-case hex digits:
    // 0xA1 becomes 00a1.
    std::snprintf(rule, sizeof rule,
                  "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"%04x\", "
                  "ATTR{idProduct}==\"%04x\", MODE=\"0660\", GROUP=\"plugdev\", TAG+=\"uaccess\"\n",
                  ostrel::kModelVendorId, pid);
    out += rule;
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out;
  // Flushing here reports a failed open as well as a failed write.
  if (!file.flush()) {
    std::cerr << "ostrel_udev_rules: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
