// A discovery reply's body as a camera might send it: the head reader, the whole
// reader with the checks (with and without the private flag, chosen by the first
// byte), and the model record built for an accepted camera in a table of its own.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/log/trace_log.h"
#include "network/discovery_record.h"
#include "network/gige_socket.h"
#include "network/model_from_description.h"

using namespace ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ModelTable* table = new ModelTable();
  if (size < 1) return 0;
  g_private_flag = (data[0] & 1) ? kFlagSlowDevice : 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;

  DiscoveryRecord head;
  const long used = ReadDiscoveryHead(body, length, head);
  if (used > long(length)) __builtin_trap();

  DiscoveryRecord record;
  int hsize = 0;
  const bool read = gige_unpack(record, hsize, body, length);
  if (read && hsize != 16 && hsize != 18) __builtin_trap();
  if (!read && !(g_private_flag & kFlagSlowDevice)) return 0;
  if (!fix_camera(record, MakeAddress(0x7F000002u, 59020), 1)) return 0;
  if (record.res.empty() || record.res.size() > 16 || record.para.empty()) __builtin_trap();
  if (const ModelRecord* m = ModelRecordFromDescription(record, *table)) {
    if (m->info.preview > 16) __builtin_trap();
  }
  return 0;
}
