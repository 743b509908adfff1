// Helpers for the wind-turbine window on the shared rig:
//
//   wind3834_rig::Rig rig(wind3834_rig::Options(171));  // 8000 samples/s, 8 cycles/s
//   mode_rig::AssignAll(rig);                          // inputs 0..2 on X, Y, Z
//   mode_rig::Choose(rig, 103);                        // mode by catalogue id
//   wind3834_rig::RunFor(rig, 12.0);                   // start, 12 s, stop
#pragma once

#include "Din4150Rig.h"
#include "ModeWindowRig.h"
#include "Pellam3834Form.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace wind3834_rig {

using Rig = din4150_rig::DataDirRigT<TForm_Pellam3834>;

inline pellam_multi_rig::RigOptions Options(unsigned type) {
    return mode_rig::ModeRigOptions(type);
}

// The tree node of a catalogue id; none when the tree has none.
inline TTreeNode* NodeOf(TForm_Pellam3834& w, int id) {
    return w.FindModeNodeById(id);
}

// Selects the node of a catalogue id in the tree and clicks it, as the user
// does; false when the tree has no such node.
inline bool Click(TForm_Pellam3834& w, int id) {
    TTreeNode* node = NodeOf(w, id);
    if (node == nullptr)
        return false;
    w.TreeView_Choice->SetSelected(node);
    w.TreeClick(w.TreeView_Choice);
    return true;
}

// Clicks the catalogue id, sets the planned durations of its bands (index
// 0..2 for the bands 14..16; 0 keeps the mode's) and takes the choice; false
// when the tree has no node of the id.
inline bool ChooseWithDurations(TForm_Pellam3834& w, int id, std::initializer_list<int> durations) {
    const bool clicked = Click(w, id);
    int index = 0;
    for (int seconds : durations) {
        if (seconds > 0)
            w.SetBandDuration(index, seconds);
        ++index;
    }
    w.ChooseMeasurement();
    return clicked;
}

// A start delay of 2 s in place of the settling time of a 0.1 Hz band, for
// tests that read the upper bands only.
inline void ShortStartDelay(TForm_Pellam3834& w) {
    w.VrNumEdit_DelayStart->SetMinValue(2);
    w.VrNumEdit_DelayStart->SetValue(2);
}

// Switches the run on (0 when it started), lets `seconds` of acquisition
// cycles pass on the rig's clock and switches it off again.
template <class RigT> int RunFor(RigT& rig, double seconds) {
    const int started = rig.SwitchOn();
    if (started != 0)
        return started;
    rig.Run(seconds);
    if (rig.form->SwitchedOn)
        rig.SwitchOff();
    return 0;
}

// Switches the run on and lets `seconds` pass; the run stays on.
template <class RigT> int StartFor(RigT& rig, double seconds) {
    const int started = rig.SwitchOn();
    if (started == 0)
        rig.Run(seconds);
    return started;
}

} // namespace wind3834_rig
