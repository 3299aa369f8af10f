#pragma once
#include <QImage>
#include <QString>

// Renders the resource ":/svg/<id>.svg" at the given size into an ARGB32
// premultiplied image; a null image when it is missing or not valid SVG.
QImage LoadSvgBitmap(const QString& id, int width, int height);
inline QImage LoadSvgBitmap(int id, int width, int height) { return LoadSvgBitmap(QString::number(id), width, height); }
