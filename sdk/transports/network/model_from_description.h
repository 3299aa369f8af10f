// The model record that stands for a network camera: the catalogue's record of its
// model name when there is one, else one built from its self-description and
// appended to the model table (kept until unload, shared by every later camera of
// that model name).
#pragma once

#include "catalogue/model_record.h"
#include "catalogue/model_table.h"
#include "network/discovery_record.h"

namespace ostrel {

// The record built from a description (not appended): what the table would receive.
ModelRecord DescribedModelRecord(const DiscoveryRecord& record, ResolutionEntry (&restab)[kMaxResolutions]);
// True when an extra pixel format is one of the HDR codes 14 to 18.
bool HasHdrFormat(const DiscoveryRecord& record);

// The record for `record`'s camera in `models`; null (with a trace line) when the
// table refuses it or has no room: the camera is then not used.
const ModelRecord* ModelRecordFromDescription(const DiscoveryRecord& record, ModelTable& models);

}  // namespace ostrel
