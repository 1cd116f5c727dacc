#pragma once
// Copies what a window shows on the screen to the clipboard as an image.
#include "platform/Types.h"

class QWidget;

// The window's image, clipped to the desktop, as the clipboard's image;
// FALSE when any step fails (no window, nothing of it on the desktop, no
// clipboard, or the clipboard did not take the image).
BOOL CopyWindowImageToClipboard(QWidget* window);
