// The library's model table: every catalogue section registered in order, once,
// before the first lookup or the load step reads it, plus the records that network,
// GenTL and PCIe cameras describe at run time.
#pragma once

#include <functional>

#include "catalogue/model_record.h"
#include "catalogue/model_table.h"

namespace ostrel {

// The ordered registration pass: every section, every record, into `table`.
// Answers the number of records registered.
size_t RegisterAllModels(ModelTable& table);

// Runs the registration pass on the library's table exactly once; every accessor
// below calls it, and so does the load step.
void EnsureModelsRegistered();

// The library's table, registered.
ModelTable& Models();

// Visits every record of the library's table for writing: the load step scales the
// USB transfer size of every USB record by the UsbBlockSize option with it.
void ForEachModelRecord(const std::function<void(ModelRecord&)>& visit);

// ModelTable::AppendRuntimeModel on the library's table.
const ModelRecord* AppendRuntimeModel(const ModelRecord& described, bool hdr);

}  // namespace ostrel
