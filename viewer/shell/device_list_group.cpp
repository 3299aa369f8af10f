/*
 * Builds a bold title above a list of device buttons and rebuilds that list from scratch on each
 * fill. A click sends out the button's command number together with the device id it was made
 * with. The buttons sit in an inner layout of their own, so refilling leaves the title and the
 * stretch below alone.
 */
#include "device_list_group.h"

#include <QCommandLinkButton>
#include <QLabel>
#include <QVBoxLayout>

#include "xlate_qt.h"

namespace kestrix {

DeviceListGroup::DeviceListGroup(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(xlate_qstring("ids_camera"));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  list_ = new QVBoxLayout;
  layout->addLayout(list_);
  layout->addStretch(1);
}

void DeviceListGroup::Fill(const std::vector<std::pair<QString, QString>>& devices) {
  while (QLayoutItem* item = list_->takeAt(0)) {
    // A layout item does not own its widget, so the button has to be deleted separately.
    delete item->widget();
    delete item;
  }
  for (size_t i = 0; i < devices.size(); ++i) {
    const int command = kFirstDeviceCommand + int(i);
    auto* entry = new QCommandLinkButton(devices[i].second, this);
    // The second device, index 1, gets the name "31202".
    entry->setObjectName(QString::number(command));
    connect(entry, &QPushButton::clicked, this,
            [this, command, id = devices[i].first] { emit DeviceChosen(command, id); });
    list_->addWidget(entry);
  }
}

QStringList DeviceListGroup::Names() const {
  QStringList names;
  for (int i = 0; i < list_->count(); ++i) {
    if (auto* entry = qobject_cast<QCommandLinkButton*>(list_->itemAt(i)->widget())) names << entry->text();
  }
  return names;
}

}  // namespace kestrix
