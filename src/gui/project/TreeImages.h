#pragma once
// The images of the docking bars: one small image per element kind for the
// project tree (kinds 0 to ElementKind::Last, a neutral image for a kind
// without its own), the large and small shortcut images and the program's
// icon. They are drawn once and shared.
#include "core/elements/ElementKinds.h"

#include <QIcon>

namespace TreeImages {
constexpr int kLastKind = ElementKind::Last;
// The image of an element kind in the project tree.
QIcon KindIcon(int kind);
// Whether a kind has an image of its own (false: the neutral image).
bool HasOwnImage(int kind);
// Shortcut image 0 to 7, large (32 by 32) or small (16 by 16).
QIcon ShortcutIcon(int index, bool large);
// The program's icon (tabs of the project window, the main frame).
QIcon AppIcon();
} // namespace TreeImages
