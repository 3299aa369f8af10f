// A camera's own description: the parsed nodes plus what the library reads from the
// camera at once (identity texts, sensor size) and the model record built from both.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "catalogue/model_record.h"
#include "description/register_access.h"
#include "description/tl_xml.h"

namespace ostrel {

// Raw format codes of the format list and the model record.
inline constexpr uint8_t kRaw8 = 0, kRaw10 = 1, kRaw12 = 2, kRaw14 = 3, kRaw16 = 4, kRaw12Packed = 12;
inline constexpr uint8_t kPatternMono = 4;
inline constexpr size_t kMaxBinningNames = 64;

class TLDevXml : public TLXml {
 public:
  // Parses with the camera feature table and, when that succeeded, reads the camera
  // through `port`. Keep the object only when status() is not negative.
  TLDevXml(std::string_view text, const PortRead& port);

  const std::string& cls() const { return cls_; }
  const std::string& model_name() const { return model_; }
  const std::string& fpga_version() const { return fpga_; }
  const std::string& hardware_version() const { return hardware_; }
  const std::string& device_id() const { return device_id_; }
  const std::string& production_date() const { return production_date_; }
  const std::vector<uint8_t>& formats() const { return formats_; }
  bool HasHdrFormat() const;
  // The record's texts and resolution table point into this object.
  const ModelRecord& model() const { return record_; }
  std::span<const std::string* const> binning_names() const { return {binning_.data(), binning_count_}; }
  std::span<const std::string* const> binning_mode_names() const {
    return {binning_modes_.data(), binning_mode_count_};
  }
  uint32_t multi_roi_inc() const { return multi_roi_inc_; }
  uint32_t sequencer_inc() const { return sequencer_inc_; }
  uint32_t io_inc() const { return io_inc_; }

 private:
  HRESULT Init(const PortRead& port);
  bool InitModel();
  void AddRawFormat(unsigned depth);

  std::string cls_, model_, fpga_, hardware_, device_id_, production_date_;
  std::array<ResolutionEntry, kMaxResolutions> restab_{};
  std::vector<uint8_t> formats_;
  ModelRecord record_{};
  std::string display_name_;
  std::array<const std::string*, kMaxBinningNames> binning_{};
  size_t binning_count_ = 0;
  std::array<const std::string*, kMaxBinningNames> binning_modes_{};
  size_t binning_mode_count_ = 0;
  uint32_t multi_roi_inc_ = 64, sequencer_inc_ = 16, io_inc_ = 4;
};

// Optional features present, as capability bits.
uint32_t FeatureMask(const TLXml& description);
// The "PixelFormat" entry that selects a raw format code at a colour-filter pattern.
std::optional<std::string> PixelFormatName(uint8_t code, uint8_t pattern);
bool IsPackedFormat(std::string_view name);
// The first entry of a zip archive held in memory; false (output cleared, except for
// bytes that are no archive at all) when it cannot be read whole.
bool unzip(std::span<const uint8_t> archive, std::string& out);
// Description files read from a `file:` address are at most this large.
inline constexpr uint64_t kMaxDescriptionFile = uint64_t(64) << 20;
// The whole file; empty when it cannot be opened, is no plain file (a pipe, a device),
// is empty, is larger than kMaxDescriptionFile or reads short.
void ReadFileText(const char* path, std::string& text);

}  // namespace ostrel
