// Targets that build whole windows make a great many small allocations per
// input, and AddressSanitizer records a stack for each one and each free: at
// its default depth of 30 frames that bookkeeping takes a sixth to a tenth of
// their time. Eight frames still name the panel and the call that allocated
// or freed. An ASAN_OPTIONS in the environment overrides this, e.g.
// malloc_context_size=30 to reproduce a crash with full allocation stacks.
#pragma once

extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=8";
}
