/*
 * Keeps the one program-wide pointer through which picture elements reach their windows.
 */
#include "core/office/PictureWindows.h"

#include <utility>

namespace {
IPictureWindows* g_pictureWindows = nullptr;
} // namespace

IPictureWindows* PictureWindows() { return g_pictureWindows; }
IPictureWindows* SetPictureWindows(IPictureWindows* windows) { return std::exchange(g_pictureWindows, windows); }
