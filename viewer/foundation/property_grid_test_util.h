#pragma once
// Test helpers for the property grid: a shown grid and the picture of a cell.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "property_grid_ctrl.h"

struct ShownGrid {
  ShownGrid() {
    grid.resize(320, 360);
    grid.show();
    grid.activateWindow();
    QApplication::processEvents();
  }
  PropertyGridProperty* Add(PropertyGridProperty* p) {
    grid.AddProperty(p);
    QApplication::processEvents();
    return p;
  }
  // Counts from the grid's property-changed signal.
  int Changes() const { return changes; }
  PropertyGridCtrl grid;
  int changes = 0;
  QMetaObject::Connection connection =
      QObject::connect(&grid, &PropertyGridCtrl::propertyChanged, [this](PropertyGridProperty*) { ++changes; });
};

// The grid's viewport as drawn now.
inline QImage GridPicture(PropertyGridCtrl& grid) { return grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A picture of `size` with `draw` run on it.
template <class Draw>
QImage PictureOf(QSize size, Draw draw) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QPainter painter(&image);
  draw(painter, QRect(QPoint(0, 0), size));
  return image;
}
