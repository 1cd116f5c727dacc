// The slot of a window the program opens at most once: a second opening
// makes nothing, the slot forgets a window however it goes, and a window
// that closes ahead of its deletion makes room for a new one at once.
#include "gui/ui/KeyedWindows.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

class Tool : public QDialog {
public:
    using QDialog::QDialog;
    ~Tool() override { Slot::Leave(this); }
    using Slot = CSingleWindow<Tool>;
};

class SingleWindow : public ::testing::Test {
protected:
    void TearDown() override { Tool::Slot::Destroy(); }
};

TEST_F(SingleWindow, ASecondOpeningMakesNothing)
{
    int made = 0;
    auto make = [&made] {
        ++made;
        return new Tool;
    };
    Tool* first = Tool::Slot::Create(make);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Tool::Slot::Create(make), nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Tool::Slot::Get(), first);
}

TEST_F(SingleWindow, DestroyDeletesTheWindowOnce)
{
    EXPECT_FALSE(Tool::Slot::Destroy());
    QPointer<Tool> window = Tool::Slot::Create([] { return new Tool; });
    EXPECT_TRUE(Tool::Slot::Destroy());
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Tool::Slot::Get(), nullptr);
    EXPECT_FALSE(Tool::Slot::Destroy());
}

// A window that leaves nothing behind in its own destructor (the parent's
// end deletes it) is forgotten all the same.
TEST_F(SingleWindow, AWindowDeletedWithItsParentIsForgotten)
{
    class Plain : public QDialog {
    public:
        using QDialog::QDialog;
    };
    auto parent = std::make_unique<QWidget>();
    ASSERT_NE(CSingleWindow<Plain>::Create([&] { return new Plain(parent.get()); }), nullptr);
    parent.reset();
    EXPECT_EQ(CSingleWindow<Plain>::Get(), nullptr);
    EXPECT_FALSE(CSingleWindow<Plain>::Destroy());
}

TEST_F(SingleWindow, AClosingWindowMakesRoomOnlyForItself)
{
    Tool* closing = Tool::Slot::Create([] { return new Tool; });
    Tool other;
    Tool::Slot::Leave(&other);
    EXPECT_EQ(Tool::Slot::Get(), closing);
    Tool::Slot::Leave(closing);
    EXPECT_EQ(Tool::Slot::Get(), nullptr);
    Tool* next = Tool::Slot::Create([] { return new Tool; });
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, closing);
    // The closed window's deletion leaves the new one in its place.
    delete closing;
    EXPECT_EQ(Tool::Slot::Get(), next);
}

} // namespace
