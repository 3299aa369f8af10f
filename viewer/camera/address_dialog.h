// The two small dialogs of the pane menu: an address inside the camera for the
// configuration export, and the network settings of a network camera.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace kestrix::camera {

// A 32-bit unsigned number as typed: "0x"/"0X" and hexadecimal digits, or decimal
// digits, with blanks around. A sign, other characters, no digits or a value above
// 0xFFFFFFFF give nothing.
std::optional<uint32_t> ParseAddress(const QString& text);

// Edit 1039 for the address; OK keeps the dialog open on a refused text.
class CAddressDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAddressDlg(QWidget* parent = nullptr);
  uint32_t Value() const { return value_; }
  void accept() override;

 private:
  uint32_t value_ = 0;
};

// The 49-byte network record of a network camera: mode at 0 (0 link-local, 2
// manual), the address at 1 and the subnet mask at 33, each a 32-bit little-endian
// value with the first dotted number in its top byte.
using NetworkRecord = std::array<uint8_t, 49>;
inline constexpr uint8_t kNetworkManual = 2;
uint32_t RecordAddress(const NetworkRecord& record, size_t offset);
void PutRecordAddress(NetworkRecord& record, size_t offset, uint32_t address);

// Radio buttons 1197 (link-local) and 1207 (manual), addresses 2003 and 2004; edits
// the record in place when closed with OK.
class CGigenetDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CGigenetDlg(NetworkRecord& record, QWidget* parent = nullptr);
  void accept() override;

 private:
  NetworkRecord& record_;
};

// The text of an address control ("192.168.1.10"); nothing when it is blank, or
// when a field is above 255.
std::optional<uint32_t> ParseDottedAddress(const QString& text, bool* blank = nullptr);
QString DottedAddress(uint32_t address);

}  // namespace kestrix::camera
