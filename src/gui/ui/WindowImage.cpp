/*
 * Clips the window to the virtual desktop, grabs that part and puts it on the clipboard, giving up
 * at the first step that yields nothing.
 */
#include "gui/ui/WindowImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

BOOL CopyWindowImageToClipboard(QWidget* window)
{
    if (!window)
        return FALSE;
    // The part of the window that lies on the desktop, in its own coordinates.
    QRect visible = window->rect();
    if (QScreen* screen = window->screen()) {
        const QRect global(window->mapToGlobal(QPoint(0, 0)), window->size());
        // A 400 x 300 window at (-100, 50) on a desktop starting at (0, 0) keeps its part from
        // (100, 0), 300 x 300.
        visible = global.intersected(screen->virtualGeometry()).translated(-global.topLeft());
    }
    if (visible.isEmpty())
        return FALSE;
    const QImage image = window->grab(visible).toImage();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (image.isNull() || !clipboard)
        return FALSE;
    clipboard->setImage(image);
    return clipboard->image().isNull() ? FALSE : TRUE;
}
