// An instrument plug-in loaded the way the manager loads it: a module opened
// by path with its four exports looked up.
#pragma once

#include "PluginExports.h"

#include <dlfcn.h>

#include <string>

struct PluginModule {
    using CreateFn = CreateInstrumentFuncT;
    using IndexFn = GetInstrumentFuncT;

    PluginModule() = default;
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;
    ~PluginModule() {
        if (handle)
            dlclose(handle);
    }

    // False with error set when the module or one of the exports is missing.
    bool Load(const char* path) {
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = why ? why : "dlopen failed";
            return false;
        }
        Create = reinterpret_cast<CreateFn>(dlsym(handle, "_CreateInstrument"));
        GetInstrument = reinterpret_cast<IndexFn>(dlsym(handle, "_GetInstrument"));
        GetMajorVersion = reinterpret_cast<IndexFn>(dlsym(handle, "_GetMajorVersion"));
        GetMinorVersion = reinterpret_cast<IndexFn>(dlsym(handle, "_GetMinorVersion"));
        if (!Create || !GetInstrument || !GetMajorVersion || !GetMinorVersion) {
            error = "an export is missing";
            return false;
        }
        return true;
    }

    void* handle = nullptr;
    CreateFn Create = nullptr;
    IndexFn GetInstrument = nullptr;
    IndexFn GetMajorVersion = nullptr;
    IndexFn GetMinorVersion = nullptr;
    std::string error;
};
