// The plug-in as the manager sees it: a module loaded by path whose exports
// name the controller's type and version, create windows that learn their
// type from command 102, and delete a window again.
#include "HVKControllerForm.h"
#include "RecordingManager.h"

#include <gtest/gtest.h>

#include "PluginModule.h"

#include <climits>
#include <dlfcn.h>
#include <memory>

namespace {

using DeleteFn = void (*)(TComInstrument*);

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.Load(HVKCONTROLLER_MODULE_PATH)) << module.error;
        Delete = reinterpret_cast<DeleteFn>(dlsym(module.handle, "DeleteInstrument"));
        ASSERT_NE(Delete, nullptr);
    }

    PluginModule module;
    DeleteFn Delete = nullptr;
};

TEST_F(PluginTest, OneTypeAndTheVersion) {
    const struct {
        int index;
        int type;
    } cases[] = {{0, 800}, {1, -1}, {2, -1}, {-1, -1}, {INT_MAX, -1}, {INT_MIN, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(module.GetInstrument(c.index), c.type) << c.index;
        EXPECT_EQ(module.GetMajorVersion(c.index), 1);
        EXPECT_EQ(module.GetMinorVersion(c.index), 9);
    }
}

// A new window has one row and the expanded view, is off and takes its type
// from command 102; any other type is refused and leaves the caption.
TEST_F(PluginTest, WindowsStartWithOneRowAndTakeOnlyTheirOwnType) {
    RecordingManager manager;
    const struct {
        unsigned type;
        int result;
    } cases[] = {{800, 0}, {801, -100}, {0, -100}, {500, -100}, {UINT_MAX, -100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<TComInstrument> window(module.Create(&manager, 800));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->MajorVersion, 1);
        EXPECT_EQ(window->MinorVersion, 9);
        auto* form = dynamic_cast<TForm_HVK_Controller*>(window.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->rows.size(), 1u);
        EXPECT_EQ(window->InternalF(202, nullptr), 1);
        EXPECT_EQ(window->InternalF(203, nullptr), 0);
        EXPECT_EQ(window->InternalF(201, nullptr), 800);
        const UnicodeString before = window->Caption();
        unsigned t = c.type;
        EXPECT_EQ(window->VirtF(102, &t), c.result);
        EXPECT_EQ(window->InternalF(201, nullptr), 800);
        if (c.result == 0)
            EXPECT_EQ(window->Caption().ToUtf8(), "Brannok® Data Stream Controller 1.9");
        else
            EXPECT_EQ(window->Caption(), before);
    }
}

// The manager opens a second controller (a clone or a workspace with two).
TEST_F(PluginTest, TwoWindowsLiveSideBySide) {
    RecordingManager manager;
    std::unique_ptr<TComInstrument> first(module.Create(&manager, 800));
    std::unique_ptr<TComInstrument> second(module.Create(&manager, 800));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->Name(), second->Name());
}

TEST_F(PluginTest, DeleteInstrumentDestroysAWindowAndIgnoresNull) {
    RecordingManager manager;
    TComInstrument* window = module.Create(&manager, 800);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(manager.ComponentCount(), 1);
    Delete(window);
    EXPECT_EQ(manager.ComponentCount(), 0);
    Delete(nullptr);
}

} // namespace
