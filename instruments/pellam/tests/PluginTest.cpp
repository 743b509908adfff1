// The plug-in as the manager sees it: a module loaded by path whose four
// exports name the types, the version and create working windows.
#include "MeterWindowSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using CreateFn = TComInstrument* (*)(TComponent*, unsigned);
using IndexFn = int (*)(int);

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle = dlopen(PELLAM_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        create = reinterpret_cast<CreateFn>(dlsym(handle, "_CreateInstrument"));
        getInstrument = reinterpret_cast<IndexFn>(dlsym(handle, "_GetInstrument"));
        major = reinterpret_cast<IndexFn>(dlsym(handle, "_GetMajorVersion"));
        minor = reinterpret_cast<IndexFn>(dlsym(handle, "_GetMinorVersion"));
        ASSERT_TRUE(create && getInstrument && major && minor);
    }
    void TearDown() override {
        if (handle)
            dlclose(handle);
    }

    void* handle = nullptr;
    CreateFn create = nullptr;
    IndexFn getInstrument = nullptr;
    IndexFn major = nullptr;
    IndexFn minor = nullptr;
};

TEST_F(PluginTest, TypesAndVersions) {
    const struct {
        int index;
        int type;
    } cases[] = {{0, 111}, {1, 110}, {2, 120}, {3, -1}, {-1, -1}, {65534, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(getInstrument(c.index), c.type) << c.index;
        EXPECT_EQ(major(c.index), 1);
        EXPECT_EQ(minor(c.index), 9);
    }
}

TEST_F(PluginTest, CreatedWindowTakesTheStartUpCommands) {
    RecordingManager manager;
    for (unsigned type : {110u, 111u, 120u}) {
        TComInstrument* window = create(&manager, type);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->MajorVersion, 1);
        EXPECT_EQ(window->MinorVersion, 9);
        EXPECT_EQ(window->MinorVersionText, "9");
        unsigned t = type;
        EXPECT_EQ(window->VirtF(102, &t), 0);
        EXPECT_EQ(window->InternalF(201, nullptr), static_cast<std::intptr_t>(type));
        // Not switched on, nothing to stop; closing through the manager.
        EXPECT_EQ(window->InternalF(203, nullptr), 0);
        TStringList lines;
        EXPECT_EQ(window->VirtF(200, &lines), 0);
        EXPECT_EQ(lines.Values("IDNr"), IntToStr(static_cast<int>(type)));
        delete window;
    }
}

} // namespace
