#include "gentl/getxml.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/log/trace_log.h"
#include "description/tl_dev_xml.h"

namespace ostrel {
namespace {

constexpr size_t kUrlBuffer = 512;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A whole hexadecimal number that fits 64 bits.
std::optional<uint64_t> ParseHex(std::string_view text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v << 4 | uint64_t(d);
  }
  return v;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

void SaveDump(const std::string& folder, std::string_view name, const std::vector<uint8_t>& bytes) {
  const std::optional<std::string> file = DumpFileName(name);
  if (!file || folder.empty()) {
    OSTREL_TRACE_ERROR("%s: not saved, %.*s", "getxml", int(name.size()), name.data());
    return;
  }
  const std::string path = folder + "/" + *file;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
}

std::string Unzipped(std::span<const uint8_t> bytes) {
  std::string text;
  if (!unzip(bytes, text)) return {};
  return text;
}

std::string ReadLocal(const GenTLFunctions& f, PORT_HANDLE port, std::string_view url,
                      const std::string& dump_folder) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  for (size_t i = 0; i <= url.size(); ++i) {
    if (i == url.size() || url[i] == ':' || url[i] == ';' || url[i] == '?' || url[i] == '=') {
      if (i > begin) parts.push_back(url.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  if (parts.size() < 4) return {};
  const std::string_view name = parts[1];
  const std::optional<uint64_t> address = ParseHex(parts[2]);
  const std::optional<uint64_t> length = ParseHex(parts[3]);
  if (!address || !length) return {};
  OSTREL_TRACE("%s: address = %0llx, length = %0llx", "getxml", static_cast<unsigned long long>(*address),
               static_cast<unsigned long long>(*length));
  if (*length == 0) return {};
  if (*length > kMaxLocalDescription) {
    OSTREL_TRACE_ERROR("%s: length %llu above %llu", "getxml", static_cast<unsigned long long>(*length),
                       static_cast<unsigned long long>(kMaxLocalDescription));
    return {};
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(*length));
  size_t size = bytes.size();
  const GC_ERROR e = f.GCReadPort(port, *address, bytes.data(), &size);
  if (e < 0 || size != bytes.size()) {
    OSTREL_TRACE_ERROR("%s: GCReadPort, err = %d, size = %llu", "getxml", e, static_cast<unsigned long long>(size));
    return {};
  }
  if ((PrivateFlag() & kFlagDumpGenTL) != 0) SaveDump(dump_folder, name, bytes);
  if (EndsWith(name, ".zip")) return Unzipped(bytes);
  return std::string(bytes.begin(), bytes.end());
}

std::string ReadFileUrl(std::string_view url) {
  const std::string path = FileUrlPath(url);
  std::string text;
  ReadFileText(path.c_str(), text);
  if (text.empty() || !EndsWith(path, ".zip")) return text;
  return Unzipped({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace

std::optional<std::string> DumpFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return std::nullopt;
  return std::string(name);
}

std::string FileUrlPath(std::string_view url) {
  if (url.starts_with("file://")) url.remove_prefix(7);
  else if (url.starts_with("file:")) url.remove_prefix(5);
  url = url.substr(0, url.find('?'));
  std::string out;
  size_t i = 0;
  for (; i < url.size(); ++i) {
    if (url[i] != '%') {
      out += url[i];
      continue;
    }
    int value = -1;
    size_t used = 0;
    for (size_t k = 1; k <= 2 && i + k < url.size(); ++k) {
      const int d = HexDigit(url[i + k]);
      if (d < 0) break;
      value = (value < 0 ? 0 : value * 16) + d;
      used = k;
    }
    // A zero byte or no number ends the decoding; the rest stays as written.
    if (value <= 0) break;
    out += char(value);
    i += used;
  }
  out.append(url.substr(i < url.size() ? i : url.size()));
  return out;
}

std::string getxml(const GenTLFunctions& f, PORT_HANDLE port) { return getxml(f, port, LibraryFolder()); }

std::string getxml(const GenTLFunctions& f, PORT_HANDLE port, const std::string& dump_folder) {
  char buffer[kUrlBuffer] = {};
  size_t size = sizeof buffer;
  INFO_DATATYPE type = INFO_DATATYPE_STRING;
  const GC_ERROR e = f.GCGetPortURLInfo(port, 0, URL_INFO_URL, &type, buffer, &size);
  if (e < 0) {
    OSTREL_TRACE_ERROR("%s: GCGetPortURLInfo, err = %d", "getxml", e);
    return {};
  }
  // The reported length is the producer's word: never read past what was asked, nor
  // past the first zero.
  size = std::min(size, sizeof buffer);
  const std::string url(buffer, strnlen(buffer, size));
  OSTREL_TRACE("%s: %s", "getxml", url.c_str());
  std::string text;
  if (StartsWithNoCase(url, "local:")) text = ReadLocal(f, port, url, dump_folder);
  else if (url.starts_with("file:")) text = ReadFileUrl(url);
  OSTREL_TRACE("%s: %u", "getxml", unsigned(text.size()));
  return text;
}

}  // namespace ostrel
