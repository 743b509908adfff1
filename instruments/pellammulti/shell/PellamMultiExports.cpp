// The plug-in's exports: the manager loads the module, enumerates its
// instrument types and creates windows through it.
#include "Pellam20283Form.h"
#include "Pellam4150Form.h"
#include "Pellam2631Form.h"
#include "Pellam3834Form.h"
#include "Pellam5349Form.h"
#include "Pellam6954Form.h"
#include "PellamMultiForm.h"
#include "PluginExports.h"

#include <cstdint>
#include <iterator>

namespace {

constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 9;

// The offered types, in the order the manager enumerates them.
constexpr std::int32_t kTypes[18] = {160, 161, 140, 141, 129, 130, 131, 132, 133,
                                     134, 151, 152, 153, 154, 170, 171, 172, 173};

// The mode window of a type; null for a type whose window is not built.
TForm_PellamMulti* CreateModeWindow(TComponent* owner, int type) {
    switch (type) {
    case 129:
    case 130:
    case 131:
    case 132:
    case 133:
    case 134:
        return new TForm_Pellam4150(owner, type);
    case 140:
    case 141:
        return new TForm_Pellam5349(owner, type);
    case 151:
    case 152:
        return new TForm_Pellam6954(owner, type);
    case 153:
    case 154:
        return new TForm_Pellam20283(owner, type);
    case 160:
    case 161:
        return new TForm_Pellam2631(owner, type);
    case 170:
    case 171:
    case 172:
    case 173:
        return new TForm_Pellam3834(owner, type);
    default:
        return nullptr;
    }
}

} // namespace

extern "C" {

TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t type) {
    TForm_PellamMulti* form = CreateModeWindow(owner, static_cast<int>(type));
    if (!form)
        return nullptr;
    form->SetMajorVersion(kMajorVersion);
    form->SetMinorVersion(kMinorVersion);
    return form;
}

std::int32_t _GetInstrument(std::int32_t index) {
    // Compared unsigned, so a negative index is out of range too.
    if (static_cast<std::uint32_t>(index) >= std::size(kTypes))
        return -1;
    return kTypes[index];
}

std::int32_t _GetMajorVersion(std::int32_t /*unused*/) {
    return kMajorVersion;
}

std::int32_t _GetMinorVersion(std::int32_t /*unused*/) {
    return kMinorVersion;
}

} // extern "C"
