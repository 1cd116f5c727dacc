/*
 * Looks up images of the current bundle among the compiled-in resources and stretches them to a
 * requested size, and derives fonts from the application's font. A failed lookup travels through
 * the scaling as a null image.
 */
#include "gui/ui/UiResources.h"

#include "platform/Resources.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>

QImage LoadBundleImage(const QString& folder, UINT id)
{
    const CResourceBundle* bundle = CurrentBundle();
    if (!bundle || bundle->Root().isEmpty())
        return {};
    for (const char* extension : {"png", "xpm"}) {
        // With id 128 in "icons" the candidates are ":/<root>/icons/128.png", then the same path
        // ending in .xpm.
        const QString path = QStringLiteral(":/%1/%2/%3.%4").arg(bundle->Root(), folder).arg(id).arg(QLatin1String(extension));
        if (!QFile::exists(path))
            continue;
        QImageReader reader(path);
        QImage image = reader.read();
        // A file that exists but cannot be decoded does not end the search; the next extension is
        // still tried.
        if (!image.isNull())
            return image;
    }
    return {};
}

namespace {
QImage Scaled(QImage image, int width, int height)
{
    // A width or height of 0 or less keeps the image's own size.
    if (image.isNull() || width <= 0 || height <= 0 || image.size() == QSize(width, height))
        return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

QImage LoadBundleIcon(UINT id, int width, int height)
{
    return Scaled(LoadBundleImage(QStringLiteral("icons"), id), width, height);
}

QImage LoadBundleBitmap(UINT id, int width, int height)
{
    return Scaled(LoadBundleImage(QStringLiteral("bitmaps"), id), width, height);
}

QFont ProgramFont(const QString& face, qreal pointSize)
{
    QFont font = QApplication::font();
    if (!face.isEmpty() && QFontDatabase::hasFamily(face))
        font.setFamily(face);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}
