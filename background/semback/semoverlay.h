#pragma once

// The images shown in place of the live scan.

#include <QImage>

#include <optional>

namespace semoverlay {

enum Mode { Live = 0, Box = 1, Cross = 2, None = 3 };

// `size` × `size` image for `mode`: the live image itself, a half-transparent
// grey box, a faint box with a black-and-white cross through its centre, or
// nothing visible. No image for an unknown mode (the caller keeps its last).
std::optional<QImage> makeOverlay(int mode, int size, const QImage& live);

} // namespace semoverlay
