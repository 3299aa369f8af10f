// The camera pane's first task group: one entry per capture device, each running
// command 31201 + its index. Filled from the device list when message 1426 says it
// changed. (The camera panel replaces the pane's contents when it comes.)
#pragma once
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace kestrix {

inline constexpr int kFirstDeviceCommand = 31201;

class DeviceListGroup : public QWidget {
  Q_OBJECT
 public:
  explicit DeviceListGroup(QWidget* parent = nullptr);
  // (id, display name) per device, in list order.
  void Fill(const std::vector<std::pair<QString, QString>>& devices);
  // The display names shown, in order.
  QStringList Names() const;

 signals:
  void DeviceChosen(int command, const QString& device_id);

 private:
  QVBoxLayout* list_;
};

}  // namespace kestrix
