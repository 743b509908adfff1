// A recorder window on the rig for the tests of its time axis, cursors and
// statistics.
#pragma once

#include "RivloChannel.h"
#include "RivloForm.h"
#include "RivloRigSupport.h"

#include <gtest/gtest.h>

namespace time_display {

inline constexpr double kSecond = 1.0 / 86400.0;

class WindowTest : public ::testing::Test {
protected:
    rivlo_rig::RivloRig rig;
    TForm_Rivlo* form = rig.form;

    // The channel's statistics table with its three rows (maximum, mean,
    // minimum) and an empty value history.
    TcxTreeList* PrepareStatistics(RivloChannelT* channel, double frame) {
        TcxTreeList* table = channel->StatColumn ? channel->StatColumn->TreeList() : nullptr;
        if (!table)
            return nullptr;
        while (table->Count() < 3)
            table->Add();
        channel->NewHistory(frame);
        return table;
    }
    // The maximum cell of the channel's column.
    static UnicodeString MaximumCell(RivloChannelT* channel) {
        return channel->StatColumn->TreeList()->Items(0)->Values(channel->StatColumn->ItemIndex()).AsString();
    }
    static void SetMaximumCell(RivloChannelT* channel, const UnicodeString& text) {
        channel->StatColumn->TreeList()->Items(0)->SetValues(channel->StatColumn->ItemIndex(), text);
    }
};

} // namespace time_display
