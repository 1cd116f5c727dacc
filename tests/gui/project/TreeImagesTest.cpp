// The images of the project tree: one per element kind, a neutral one for
// kinds without their own.
#include "gui/project/TreeImages.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// QIcon has no comparison of its own, so icons are compared by their pixels, drawn at one fixed
// size.
QImage Pixels(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

TEST(TreeImages, EveryKindHasAnImageAndUnknownKindsShareTheNeutralOne)
{
    // The image of a kind without its own serves as the reference for the loop.
    const QImage neutral = Pixels(TreeImages::KindIcon(999));
    for (int kind = ElementKind::Project; kind <= TreeImages::kLastKind; ++kind) {
        const QIcon icon = TreeImages::KindIcon(kind);
        ASSERT_FALSE(icon.isNull()) << kind;
        // Works both ways: a kind with its own image must differ from the neutral one, and a kind
        // without must match it.
        EXPECT_EQ(Pixels(icon) == neutral, !TreeImages::HasOwnImage(kind)) << kind;
    }
    for (int kind : {ElementKind::Project, ElementKind::ExternalDaqProject, ElementKind::HybridModel,
                     ElementKind::HybridResult, ElementKind::VibrationLevel, ElementKind::Experiment})
        EXPECT_TRUE(TreeImages::HasOwnImage(kind)) << kind;
    EXPECT_FALSE(TreeImages::HasOwnImage(ElementKind::None));
    EXPECT_NE(Pixels(TreeImages::KindIcon(ElementKind::Project)), Pixels(TreeImages::KindIcon(ElementKind::HybridModel)))
        << "projects and models differ";
}

TEST(TreeImages, ShortcutImagesComeInTwoSizes)
{
    for (int i = 0; i < 8; ++i) {
        // value(0) gives an invalid size for an empty list, so a missing image fails the check
        // instead of reading past the end.
        EXPECT_EQ(TreeImages::ShortcutIcon(i, true).availableSizes().value(0), QSize(32, 32)) << i;
        EXPECT_EQ(TreeImages::ShortcutIcon(i, false).availableSizes().value(0), QSize(16, 16)) << i;
    }
}

} // namespace
