// The published description of available versions: a top-level element "version"
// with the newest version ("ver"), the SHA-256 of its whole setup ("sha256"), the
// setup's file name ("setup") and size in bytes ("size"), the product it is for
// ("product") and the time it stops being valid ("expires", seconds since 1970 UTC);
// child elements of any name give update setups (with their own "sha256", "setup" and
// "size") for the installed versions their "ver" pattern matches. The size bounds the
// download and the expiry how long a signed description can be replayed; a description
// of the older form without them is refused. The description is outside input: only
// well-formed elements with a 64-digit digest, a plain file name and a size are used.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::updater {

// Receives one log line (without its line end).
using LogFn = std::function<void(const std::string&)>;

struct SetupEntry {
  std::string ver;     // version (top level) or pattern of installed versions (child)
  std::string sha256;  // 64 hexadecimal digits
  std::string setup;   // plain file name
  uint64_t size = 0;   // bytes of the setup, 1..kMaxSetupBytes
};

// The largest setup a description may announce.
inline constexpr uint64_t kMaxSetupBytes = uint64_t(4) << 30;

struct UpdateDescription {
  SetupEntry whole;
  std::string product;
  int64_t expires = 0;  // seconds since 1970 UTC
  std::vector<SetupEntry> updates;  // usable children, in document order
};

// A setup name may be joined to the setup folder only when it is a plain name:
// letters, digits, '.', '_' and '-', not starting with '.', 1..255 bytes.
bool IsPlainSetupName(std::string_view name);

// 64 hexadecimal digits of either case.
bool IsSha256Text(std::string_view text);

// Parses the description. Malformed XML, a top-level element that is not "version" or
// whose attributes are not all usable (the older form without size, product and expiry
// included) answers nothing (logged). Children whose
// attributes are unusable are left out; a child with an unsafe file name is logged.
std::optional<UpdateDescription> ParseUpdateDescription(std::string_view xml, const LogFn& log);

struct SetupChoice {
  SetupEntry entry;   // its `ver` is the newest version
  bool whole = true;  // false: an update setup for the current version
};

// The setup to fetch for `current`: the last child whose pattern matches it, else
// the whole setup.
SetupChoice ChooseSetup(const UpdateDescription& d, std::string_view current);

}  // namespace kestrix::updater
