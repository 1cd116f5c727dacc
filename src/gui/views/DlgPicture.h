#pragma once
// The picture window: a modeless window that shows one picture, at most one
// window per picture (element). The picture draws itself; the window's
// client area is the picture's size and 20 pixels more each way (640 x 480
// for a picture without a size).
#include "platform/Types.h"

#include <QDialog>

class IPictureSource;
class IPictureWindows;

class CDlgPicture : public QDialog {
    Q_OBJECT
public:
    static constexpr UINT kTemplateId = 4019;
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 480;
    static constexpr int kBorder = 20;

    ~CDlgPicture() override;

    // A new window of the element (set up, not yet shown), entered in the
    // map; null when the element already has one.
    static CDlgPicture* CreateForElement(IPictureSource* element, QWidget* parent = nullptr);
    // Deletes the element's window; TRUE when it had one.
    static BOOL CloseForElement(IPictureSource* element);
    // The element's window, or null.
    static CDlgPicture* WindowOf(IPictureSource* element);
    // The client size of a window for a picture of that size.
    static QSize ClientSizeFor(const QSize& picture);
    // The picture elements' way of opening and closing their windows
    // through this class (to install with SetPictureWindows).
    static IPictureWindows* PictureWindows();

    IPictureSource* GetElement() const { return m_element; }

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CDlgPicture(IPictureSource* element, QWidget* parent);
    // The window goes: it leaves the map and forgets the element.
    void Release();

    IPictureSource* m_element;
};
