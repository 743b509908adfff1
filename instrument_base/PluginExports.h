// The four exports of every instrument plug-in, declared once. The manager and
// every plug-in include this, so a plug-in whose definition differs from what
// the manager calls through does not compile.
#pragma once

#include <cstdint>
#include <type_traits>

class TComInstrument;
class TComponent;

extern "C" {

// A new window of the type `number`, owned by `owner`.
__attribute__((visibility("default"))) TComInstrument* _CreateInstrument(TComponent* owner,
                                                                         std::uint32_t number);
// The type number at `index`, or -1 past the last type. Plug-ins compare the
// index unsigned, so a negative index is past the end as well.
__attribute__((visibility("default"))) std::int32_t _GetInstrument(std::int32_t index);
__attribute__((visibility("default"))) std::int32_t _GetMajorVersion(std::int32_t index);
__attribute__((visibility("default"))) std::int32_t _GetMinorVersion(std::int32_t index);

} // extern "C"

// The pointer types the host looks the exports up as.
using CreateInstrumentFuncT = TComInstrument* (*)(TComponent* owner, std::uint32_t number);
using GetInstrumentFuncT = std::int32_t (*)(std::int32_t index);
using GetVersionFuncT = std::int32_t (*)(std::int32_t index);

// A call through a pointer of another type than the function's is undefined.
static_assert(std::is_same_v<CreateInstrumentFuncT, decltype(&_CreateInstrument)>);
static_assert(std::is_same_v<GetInstrumentFuncT, decltype(&_GetInstrument)>);
static_assert(std::is_same_v<GetVersionFuncT, decltype(&_GetMajorVersion)>);
static_assert(std::is_same_v<GetVersionFuncT, decltype(&_GetMinorVersion)>);
