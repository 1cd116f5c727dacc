#pragma once
// A tree element that owns one picture: stored in the project file like any
// element (the element part, then the picture's byte count and bytes) and
// shown in a picture window of its own.
#include "core/elements/MElement.h"
#include "core/office/DIBitmap.h"
#include "core/office/PictureSource.h"

class CPictureElement : public CMElement, public IPictureSource {
    DECLARE_SERIAL(CPictureElement)
public:
    // An empty name, no owner, the kind -1 (what the archive creates).
    CPictureElement();
    CPictureElement(const QString& name, CMElement* owner, int id);
    // Closes the element's picture window when one is open.
    ~CPictureElement() override;

    void Serialize(CArchive& ar) override;

    // 0 for an empty path, else the result of CDIBitmap::LoadPicture.
    BOOL LoadPicture(const QString& path);
    // Draws the picture centred in the painter's window.
    virtual void Draw(QPainter* dc) const;
    // Opens the element's picture window unless one is open.
    void ShowPicture();

    // The picture window's view of the element: its name, the picture's
    // size and Draw.
    QString GetPictureTitle() const override { return GetName(); }
    QSize GetPictureSize() const override { return QSize(m_bitmap.GetWidth(), m_bitmap.GetHeight()); }
    void DrawPicture(QPainter* dc) const override { Draw(dc); }

    CDIBitmap& GetBitmap() { return m_bitmap; }
    const CDIBitmap& GetBitmap() const { return m_bitmap; }

private:
    CDIBitmap m_bitmap;
};
