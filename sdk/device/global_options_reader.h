// Reading the global options (`DllCfg`) from the options file beside the library or
// from the machine-wide registry key. Both carry the same keys; whatever is read
// last wins, so the load step reads the file first and the registry second.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include <boost/property_tree/ptree_fwd.hpp>

namespace win {
class RegistryKey;
}

namespace ostrel {

// One raw value as a source holds it.
struct OptionValue {
  bool is_dword = false;  // registry REG_DWORD of exactly 4 bytes
  uint32_t dword = 0;
  std::string text;       // options-file text or registry REG_SZ
};

class OptionSource {
 public:
  enum class Kind { File, Registry };
  virtual ~OptionSource() = default;
  virtual Kind kind() const = 0;
  // The value of `key`; nullopt when missing or of a type no option reads.
  virtual std::optional<OptionValue> Get(const char* key) const = 0;
};

// Top-level keys of a parsed INI file.
class PropertyTreeOptions final : public OptionSource {
 public:
  explicit PropertyTreeOptions(const boost::property_tree::ptree& tree) : tree_(tree) {}
  Kind kind() const override { return Kind::File; }
  std::optional<OptionValue> Get(const char* key) const override;

 private:
  const boost::property_tree::ptree& tree_;
};

// Values directly under a registry key.
class RegistryOptions final : public OptionSource {
 public:
  explicit RegistryOptions(const win::RegistryKey& key) : key_(key) {}
  Kind kind() const override { return Kind::Registry; }
  std::optional<OptionValue> Get(const char* key) const override;

 private:
  const win::RegistryKey& key_;
};

// Reads every global option `source` carries into g_options and the private flag
// word, tracing each accepted value. A missing or unparsable value changes nothing.
void DllCfg(const OptionSource& source);

// Parses INI text and reads the options from it. A parse error is traced ("InitDll:
// err = ...") and changes nothing; returns false then.
bool ReadOptionsStream(std::istream& in);
// The same for a file; false when it does not exist or does not parse.
bool ReadOptionsFile(const std::string& path);
// Reads the options under HKEY_LOCAL_MACHINE\SYSTEM; false when the key is missing.
bool ReadRegistryOptions();

}  // namespace ostrel
