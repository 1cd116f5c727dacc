/*
 * Holds one picture in a CDIBitmap and passes loading, drawing and archiving on to it. The picture
 * window is reached only through the installed IPictureWindows, so ShowPicture does nothing
 * without one.
 */
#include "core/office/PictureElement.h"

#include "core/office/PictureWindows.h"
#include "core/elements/ElementLifetime.h"
#include "platform/Archive.h"

IMPLEMENT_SERIAL(CPictureElement, CMElement, VERSIONABLE_SCHEMA | 1)

CPictureElement::CPictureElement() : CMElement(QString(), nullptr, -1) {}

CPictureElement::CPictureElement(const QString& name, CMElement* owner, int id) : CMElement(name, owner, id) {}

CPictureElement::~CPictureElement()
{
    // Its picture window goes with it.
    AnnounceElementGoing(this);
}

void CPictureElement::Serialize(CArchive& ar)
{
    // The base part must stay first, or stored projects no longer load.
    CMElement::Serialize(ar);
    m_bitmap.Serialize(ar);
}

BOOL CPictureElement::LoadPicture(const QString& path)
{
    if (path.isEmpty())
        return FALSE;
    return m_bitmap.LoadPicture(path);
}

void CPictureElement::Draw(QPainter* dc) const { m_bitmap.Draw(dc, nullptr); }

void CPictureElement::ShowPicture()
{
    if (IPictureWindows* windows = PictureWindows())
        windows->ShowForElement(this);
}
