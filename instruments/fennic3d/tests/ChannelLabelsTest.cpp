// The channel's cursor value labels as the channel shows and recolours
// itself: a label follows its 2D cursor's state.
#include "Fennic3DFrameCursor.h"
#include "Fennic3DRigSupport.h"
#include "Fennic3DWaterfallCursors.h"

#include "StdCtrls.h"

#include <gtest/gtest.h>

namespace {

using fennic3d_rig::Fennic3DRig;

TEST(Fennic3DChannelLabels, CursorLabelsFollowTheirCursorsWhenShownAndRecoloured) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    Fennic3DChannel* channel = rig.Channel();
    ASSERT_NE(form->cursor2DFrame, nullptr);
    TLabel* first = channel->CursorLabels[0];
    TLabel* second = channel->CursorLabels[1];
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    form->cursor2DFrame->cursor[0]->SetActive(true);
    form->cursor2DFrame->cursor[1]->SetActive(false);
    second->Font().Color = clRed; // as a stale colour from before

    channel->Hide();
    EXPECT_FALSE(first->Visible());
    channel->ShowChannel();
    EXPECT_TRUE(first->Visible());
    EXPECT_TRUE(second->Visible());
    EXPECT_EQ(first->Font().Color, channel->Color);
    EXPECT_EQ(second->Font().Color, clGray);
    EXPECT_TRUE(second->Caption().ToUtf8().ends_with(": --")) << second->Caption().ToUtf8();

    channel->Color = clGreen;
    channel->ApplyColor();
    EXPECT_EQ(first->Font().Color, clGreen);
    EXPECT_EQ(second->Font().Color, clGray);
}

} // namespace
