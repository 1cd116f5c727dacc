#pragma once
// What a picture window asks of the picture it shows: the window title,
// the picture's size and the drawing itself.
#include <QSize>
#include <QString>

class QPainter;

class IPictureSource {
public:
    virtual ~IPictureSource() = default;
    virtual QString GetPictureTitle() const = 0;
    // The picture's width and height in pixels (0 for none).
    virtual QSize GetPictureSize() const = 0;
    // Draws the picture into the painter's window.
    virtual void DrawPicture(QPainter* dc) const = 0;
};
