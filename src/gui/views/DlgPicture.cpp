/*
 * Shows a picture in its own window and keeps a map from each picture source to that window.
 * CreateForElement enters a window in the map, and Release takes it out on whichever way of
 * closing comes first: close event, dialog result, CloseForElement or destructor. After Release
 * the window no longer touches its element, so the element may open a new window even while the
 * old one still awaits deletion.
 */
#include "gui/views/DlgPicture.h"

#include "core/office/PictureElement.h"
#include "core/office/PictureSource.h"
#include "core/office/PictureWindows.h"
#include "gui/ui/CloseWithElement.h"

#include <QCloseEvent>
#include <QPainter>
#include <map>

namespace {

std::map<IPictureSource*, CDlgPicture*>& Windows()
{
    static std::map<IPictureSource*, CDlgPicture*> windows;
    return windows;
}

// The picture elements open and close their windows here.
class CPictureWindowsHook : public IPictureWindows {
public:
    void ShowForElement(CPictureElement* element) override
    {
        // Null means the element has a window already (or is null itself); that window is left as
        // it is.
        if (CDlgPicture* dlg = CDlgPicture::CreateForElement(element, nullptr)) {
            // It goes with the element (it lets go of it as it goes).
            CloseWithElement(dlg, element);
            dlg->show();
        }
    }
};

} // namespace

CDlgPicture::CDlgPicture(IPictureSource* element, QWidget* parent) : QDialog(parent), m_element(element)
{
    setObjectName(QStringLiteral("4019"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    // Initialisation: the element's name as the title, the picture's size.
    setWindowTitle(element->GetPictureTitle());
    resize(ClientSizeFor(element->GetPictureSize()));
}

CDlgPicture::~CDlgPicture()
{
    Release();
}

// May run several times for one window, for example in done and again in the destructor; the null
// element makes later calls return at once.
void CDlgPicture::Release()
{
    if (!m_element)
        return;
    auto& windows = Windows();
    const auto it = windows.find(m_element);
    // Only the window's own entry is erased, never one that belongs to another window.
    if (it != windows.end() && it->second == this)
        windows.erase(it);
    m_element = nullptr;
}

CDlgPicture* CDlgPicture::CreateForElement(IPictureSource* element, QWidget* parent)
{
    if (!element || WindowOf(element))
        return nullptr;
    auto* dlg = new CDlgPicture(element, parent);
    Windows()[element] = dlg;
    return dlg;
}

BOOL CDlgPicture::CloseForElement(IPictureSource* element)
{
    CDlgPicture* dlg = WindowOf(element);
    if (!dlg)
        return FALSE;
    dlg->Release();
    delete dlg;
    return TRUE;
}

CDlgPicture* CDlgPicture::WindowOf(IPictureSource* element)
{
    const auto it = Windows().find(element);
    return it == Windows().end() ? nullptr : it->second;
}

QSize CDlgPicture::ClientSizeFor(const QSize& picture)
{
    // A 300 x 200 picture gives 320 x 220; a width or height of 0 gives 660 x 500.
    const QSize shown = picture.width() <= 0 || picture.height() <= 0 ? QSize(kDefaultWidth, kDefaultHeight) : picture;
    return shown + QSize(kBorder, kBorder);
}

IPictureWindows* CDlgPicture::PictureWindows()
{
    static CPictureWindowsHook windows;
    return &windows;
}

void CDlgPicture::paintEvent(QPaintEvent*)
{
    // A released window can still get paint events before it is deleted.
    if (!m_element)
        return;
    QPainter painter(this);
    m_element->DrawPicture(&painter);
}

void CDlgPicture::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    update();
}

void CDlgPicture::closeEvent(QCloseEvent* event)
{
    Release();
    QDialog::closeEvent(event);
}

void CDlgPicture::done(int result)
{
    Release();
    QDialog::done(result);
}
