// Helpers for the building-vibration window on the shared rig:
//
//   din4150_rig::Rig rig(din4150_rig::Options(131));   // 8000 samples/s, 8 cycles/s
//   mode_rig::AssignAll(rig);                          // inputs 0..2 on X, Y, Z
//   mode_rig::Choose(rig, 71);                         // mode by catalogue id
#pragma once

#include "Dirhelper.h"
#include "ModeWindowRig.h"
#include "Pellam4150Form.h"
#include "TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace din4150_rig {

// While a rig lives, the program's folders lie in a folder of its own: the
// window makes its event folders by a relative name, which would otherwise
// land at the file system root. A folder the test set itself is kept.
class RigDataDirT {
public:
    RigDataDirT() : saved_(GetDefaultDirs()) {
        if (saved_.data.IsEmpty()) {
            base_ = std::make_unique<TempDirT>("din4150rig");
            SetDefaultBaseDir(base_->upath());
        }
    }
    RigDataDirT(const RigDataDirT&) = delete;
    RigDataDirT& operator=(const RigDataDirT&) = delete;
    ~RigDataDirT() {
        if (base_)
            RestoreDefaultDirs(saved_);
    }

private:
    DefaultDirsT saved_;
    std::unique_ptr<TempDirT> base_;
};

// A window of the shared rig whose program folders lie in the rig's own.
template <class Form>
class DataDirRigT : private RigDataDirT, public pellam_multi_rig::PellamMultiRig<Form> {
public:
    explicit DataDirRigT(pellam_multi_rig::RigOptions options = {},
                         const std::vector<std::string>& saved = {})
        : pellam_multi_rig::PellamMultiRig<Form>(options, saved) {}
};

using Rig = DataDirRigT<TForm_Pellam4150>;

inline pellam_multi_rig::RigOptions Options(unsigned type) {
    return mode_rig::ModeRigOptions(type);
}

} // namespace din4150_rig
