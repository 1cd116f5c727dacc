#pragma once
// Images and fonts of the language bundle in use: icons and bitmaps by
// numeric id ("icons/<id>" and "bitmaps/<id>" in the bundle, PNG or XPM),
// and fonts by face name with the application's font in place of a face
// that is not installed.
#include "platform/Types.h"

#include <QFont>
#include <QImage>
#include <QString>

// The image of that id in the bundle folder ("icons" or "bitmaps"); a null
// image when the bundle has none.
QImage LoadBundleImage(const QString& folder, UINT id);
// An icon scaled to the size; null when missing.
QImage LoadBundleIcon(UINT id, int width, int height);
// A bitmap scaled to the size; null when missing.
QImage LoadBundleBitmap(UINT id, int width, int height);

// The font of that face at that point size; the application's font (at
// that size) when the face is empty or not installed. A size of 0 or less
// keeps the application font's size.
QFont ProgramFont(const QString& face, qreal pointSize);
