// The picture window: one window per picture, its title and size, the
// picture drawing itself, and the picture elements opening and closing
// their windows through the installed hook.
#include "gui/views/DlgPicture.h"

#include "core/office/PictureElement.h"
#include "core/office/PictureSource.h"
#include "core/office/PictureWindows.h"
#include "platform/ScopedHook.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A picture that records its drawing.
class StandInPicture : public IPictureSource {
public:
    // Title and size are fixed while drawing only counts, so each expected value in the tests
    // below can be traced to this class.
    explicit StandInPicture(QSize size) : m_size(size) {}
    QString GetPictureTitle() const override { return QStringLiteral("Engine bay"); }
    QSize GetPictureSize() const override { return m_size; }
    void DrawPicture(QPainter* dc) const override
    {
        ++draws;
        // Notes the size of the surface being painted on at that moment, since the painter is gone
        // afterwards; a painter without a device leaves an invalid size, which equals no expected
        // one.
        windowSize = dc->device() ? QSize(dc->device()->width(), dc->device()->height()) : QSize();
    }
    mutable int draws = 0;
    mutable QSize windowSize;

private:
    QSize m_size;
};

// A picture element that records its drawing.
class StandInElement : public CPictureElement {
public:
    StandInElement() : CPictureElement(QStringLiteral("Mount"), nullptr, 0) {}
    void Draw(QPainter*) const override { ++draws; }
    mutable int draws = 0;
};

// Deferred deletions normally wait for a running event loop, which these tests do not have. The
// null receiver carries out those of every object, so a window that closed itself is really gone
// before the next check.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(DlgPicture, OneWindowPerPictureWithTitleSizeAndDrawing)
{
    testing_support::TestEnvironment env;
    StandInPicture picture(QSize(320, 200));
    // The QPointer turns null when the window is deleted, so the deletion checks below never touch
    // a dangling pointer.
    QPointer<CDlgPicture> dlg = CDlgPicture::CreateForElement(&picture);
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(dlg->isVisible()) << "made, not shown";
    // A second request does not hand back the open window but null; WindowOf is the way to find
    // it.
    EXPECT_EQ(CDlgPicture::CreateForElement(&picture), nullptr) << "one window per picture";
    EXPECT_EQ(CDlgPicture::WindowOf(&picture), dlg);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Engine bay"));
    // The window is 20 pixels larger than the picture each way: 320 + 20 by 200 + 20.
    EXPECT_EQ(dlg->size(), QSize(340, 220));
    dlg->show();
    // Grabbing renders the window within the call, so the count can be checked without waiting for
    // a paint event.
    dlg->grab();
    EXPECT_GT(picture.draws, 0) << "the picture draws itself";
    EXPECT_EQ(picture.windowSize, QSize(340, 220)) << "into the window";

    EXPECT_TRUE(CDlgPicture::CloseForElement(&picture));
    EXPECT_FALSE(dlg) << "deleted at once";
    EXPECT_FALSE(CDlgPicture::CloseForElement(&picture));
    EXPECT_EQ(CDlgPicture::WindowOf(&picture), nullptr);

    // The user closes the window: it leaves the map, so a new one may open.
    dlg = CDlgPicture::CreateForElement(&picture);
    ASSERT_TRUE(dlg);
    dlg->show();
    dlg->close();
    // Checked before the deferred deletion runs: closing alone must free the picture for a new
    // window, while the old object still exists.
    EXPECT_EQ(CDlgPicture::WindowOf(&picture), nullptr);
    FlushDeletes();
    EXPECT_FALSE(dlg) << "it deletes itself";
    QPointer<CDlgPicture> again = CDlgPicture::CreateForElement(&picture);
    ASSERT_TRUE(again);
    // The picture is a local, so its last window is closed before it goes out of scope.
    EXPECT_TRUE(CDlgPicture::CloseForElement(&picture));
}

TEST(DlgPicture, APictureWithoutASizeCountsAs640By480)
{
    struct Case {
        QSize picture, client;
    };
    // One dimension of zero or less replaces both: 0 x 300 becomes 640 x 480 and, with the 20
    // added, 660 x 500, not 660 x 320. The smallest valid picture, 1 x 1, keeps its size and gives
    // 21 x 21.
    for (const Case& c : {Case{{320, 200}, {340, 220}}, Case{{0, 0}, {660, 500}}, Case{{0, 300}, {660, 500}},
                          Case{{800, -600}, {660, 500}}, Case{{1, 1}, {21, 21}}})
        EXPECT_EQ(CDlgPicture::ClientSizeFor(c.picture), c.client) << c.picture.width() << " x " << c.picture.height();
}

TEST(DlgPicture, PictureElementsOpenAndCloseTheirWindowsThroughTheHook)
{
    testing_support::TestEnvironment env;
    const CScopedHook windows = InstallHook(SetPictureWindows, CDlgPicture::PictureWindows());
    auto* element = new StandInElement;
    element->ShowPicture();
    element->ShowPicture();
    QPointer<CDlgPicture> dlg = CDlgPicture::WindowOf(element);
    ASSERT_TRUE(dlg) << "shown once";
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Mount"));
    EXPECT_EQ(dlg->size(), QSize(660, 500)) << "no picture: 640 x 480";
    dlg->grab();
    EXPECT_GT(element->draws, 0) << "drawn by the element";

    // Deleting the element closes its window: nothing keeps the element.
    delete element;
    // No flush comes before this check, so the window has to go within the element's deletion and
    // not at some later event.
    EXPECT_FALSE(dlg);
}
