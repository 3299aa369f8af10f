/*
 * Collects every listed folder's facts into one table, in the list's order.
 */
#include "camsim/model_facts.h"

#include <array>

namespace camsim {

std::span<const FactsFolder> FactsFolders() {
#define CAMSIM_LIST_FACTS_FOLDER(name) name##Facts(),
  // Static, so the returned span stays valid; filled on the first call.
  static const std::array kFolders = {CAMSIM_FACTS_FOLDERS(CAMSIM_LIST_FACTS_FOLDER)};
#undef CAMSIM_LIST_FACTS_FOLDER
  return kFolders;
}

}  // namespace camsim
