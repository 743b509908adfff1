// The channel manager's properties dialogs over the tree fixture: a dialog
// is opened from a tree node as "Eigenschaften" does, and the channel events
// reported to the raw-data writer are recorded.
#pragma once

#include "DaqTreeFixture.h"

#include "Clock.h"
#include "OutStreamer.h"
#include "daqdialogs.h"

#include <string>
#include <utility>
#include <vector>

namespace daqdialogs_test {

using namespace daqtree_test;

// Records the channel events; writes nothing.
class EventWriter : public OutStreamerT {
public:
    int WriteCycle(double, double) override { return 0; }
    void ChannelEvent(VAZInput* input, int code) override { events.push_back({input, code}); }
    std::uint64_t AddComment(const char*, int) override { return 0; }
    bool IsRecording() override { return true; }
    bool NeedsNewFile() override { return false; }

    std::vector<std::pair<VAZInput*, int>> events;
};

class DaqDialogsFixture : public DaqTreeFixture {
protected:
    void SetUp() override {
        DaqTreeFixture::SetUp();
        SetOutStreamer(&writer);
    }
    void TearDown() override {
        ProcessMessages();
        DaqTreeFixture::TearDown();
        SetOutStreamer(nullptr);
    }

    // "Eigenschaften" on the node; the dialog it opened, as D.
    template <class D> D* Open(TTreeNode* node) {
        manager->TreeView_Devs->SetSelected(node);
        manager->MenuItem_PropsClick(manager->MenuItem_Props);
        return dynamic_cast<D*>(manager->OpenDialog);
    }
    // The dialog is gone and the manager usable again.
    bool Closed() {
        ProcessMessages();
        return manager->OpenDialog == nullptr && manager->Enabled();
    }
    // The rows of a property grid as "label=value".
    static std::vector<std::string> GridRows(const TStringGrid* grid) {
        std::vector<std::string> rows;
        for (int r = 0; r < grid->RowCount(); ++r)
            rows.push_back(grid->GetCell(0, r).ToUtf8() + "=" + grid->GetCell(1, r).ToUtf8());
        return rows;
    }
    int Sent(int code) const { return host.CountSentToInput(code); }

    ScopedManualClock clock;
    EventWriter writer;
};

} // namespace daqdialogs_test
