// Fetching a device description through a producer port's URL: "local:" reads the
// bytes out of the device's register space, "file:" reads a file on this computer;
// zipped descriptions are unpacked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gentl/gentl_binding.h"

namespace ostrel {

// Descriptions in the device's memory above this size are refused before anything
// is allocated: the length is the producer's word.
inline constexpr uint64_t kMaxLocalDescription = 16u * 1024 * 1024;

// The description text of `port`, empty on any failure. With the trace bit 0x40000
// the bytes of a "local:" read are also saved into `dump_folder` (by default the
// folder of this library's file).
std::string getxml(const GenTLFunctions& f, PORT_HANDLE port);
std::string getxml(const GenTLFunctions& f, PORT_HANDLE port, const std::string& dump_folder);

// The name under which a "local:" file may be saved: a plain base name (no '/', not
// empty, "." or ".."), else nothing. The device chooses the name, never the folder.
std::optional<std::string> DumpFileName(std::string_view url_file_name);
// The path of a "file:" URL: scheme removed (an absolute path keeps its '/'), cut at
// the first '?', percent escapes decoded up to a zero byte or a non-hex escape.
std::string FileUrlPath(std::string_view url);

}  // namespace ostrel
