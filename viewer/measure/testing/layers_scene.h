// The gallery's "layers" scene (layers_scene.cpp).
#pragma once

#include <QImage>

namespace kestrix {

// Shows the scene's window until the application ends; the application's answer.
int RunLayersScene(QImage picture, int zoom);

}  // namespace kestrix
