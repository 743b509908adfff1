// A multichannel window for the tests of the mode tree, the pages and the
// reporters: the common window with plain base channels, whose mode tree is
// built from the list a test hands it, brought up on the rig as the manager
// does.
#pragma once

#include "InstrumentRig.h"
#include "PellamMultiChannel.h"
#include "PellamMultiForm.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tree_support {

struct TreeRigOptions {
    unsigned type = 161;
    int inputs = 4;
    double sampleRate = 8000.0;
    double frameRate = 10.0;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    std::size_t exportArea = 0;
};

// The rows the next window builds its tree from, and the mask it passes.
struct TreeListT {
    std::vector<ModeTreeRowT> rows{{0, 0, 0, 0}};
    int mask = 0;
};

inline TreeListT& NextTreeList() {
    static TreeListT list;
    return list;
}

class TreeTestWindow : public TForm_PellamMulti {
public:
    TreeTestWindow(TComponent* owner, int type = 161) : TForm_PellamMulti(owner, type) {
        for (PellamMultiChannel*& channel : channels)
            channel = new PellamMultiChannel(this);
        InitAxes();
    }
    int GetCopyrightStartYear() override { return 2006; }
    void PrintReport() override { ++reportsPrinted; }
    void PrintEvaluationReport() override { ++selectionsPrinted; }
    int InitMode(int /*type*/) override {
        const TreeListT& list = NextTreeList();
        BuildModeTree(list.rows.data(), list.mask);
        return 0;
    }
    void SetAxisCaptions(MeasurementModeT* newMode, MeasurementModeT* previous) override {
        captionCalls.push_back({newMode, previous});
    }

    bool TransferResult() override {
        ++transfers;
        return false;
    }

    int reportsPrinted = 0;
    int selectionsPrinted = 0;
    int transfers = 0;
    std::vector<std::pair<MeasurementModeT*, MeasurementModeT*>> captionCalls;
};

using TreeRig = instrument_rig::InstrumentRigT<TreeTestWindow, TreeRigOptions>;

// The settings entries and a few whole-body modes: sensors (4) and report
// (8) pages, the fallback group (9), ISO 2631-1 with its groups and modes.
inline std::vector<ModeTreeRowT> WholeBodyRows() {
    return {{0, 3, 12, 0},  {1, 4, 11, 0},  {1, 8, 11, 0},  {0, 9, 12, 0},  {1, 10, 12, 0},
            {2, 11, 0, 0},  {3, 12, 5, 0},  {4, 13, 16, 0}, {4, 14, 17, 0}, {2, 15, 1, 0},
            {3, 16, 5, 0},  {4, 20, 16, 0}, {4, 21, 17, 0}, {2, 27, 2, 0},  {0, 0, 0, 0}};
}

// The node whose entry has the catalogue id; null when none.
inline TTreeNode* NodeOfId(TTreeView* tree, int id) {
    for (TTreeNode* node = tree->Items()->GetFirstNode(); node; node = node->GetNext())
        if (auto* mode = static_cast<MeasurementModeT*>(node->Data()); mode && mode->id == id)
            return node;
    return nullptr;
}

inline MeasurementModeT* EntryOf(TTreeNode* node) {
    return node ? static_cast<MeasurementModeT*>(node->Data()) : nullptr;
}

// The user clicks the node's text (a click beside it is ignored).
inline void ClickNode(TreeTestWindow* form, TTreeNode* node) {
    ASSERT_NE(node, nullptr);
    node->MakeVisible();
    const TRect r = node->DisplayRect(true);
    ASSERT_FALSE(r.Right <= r.Left) << "node not shown";
    form->TreeView_ChoiceMouseDown(form->TreeView_Choice, mbLeft, {}, (r.Left + r.Right) / 2,
                                   (r.Top + r.Bottom) / 2);
    form->TreeView_Choice->SetSelected(node);
    form->TreeClick(form->TreeView_Choice);
}

} // namespace tree_support
