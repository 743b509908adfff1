// Reading the follow-on file of a recording that the writer split: the open
// reader goes on in the added file, everything else of the recording stays.
#include "TimelineRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using timelinetest::KitOptionsT;
using timelinetest::TimelineRigT;

class TimelineNextFileTest : public TimelineRigT {
protected:
    // A recording in two files or more, opened at its first file and played
    // to that file's end.
    void OpenSplitAndPlayToEnd() {
        KitOptionsT o;
        o.cycles = 24;
        o.splitSize = 40000;
        o.compress = false;
        o.comments = {{3, "Hier", 4}};
        const std::string first = Record(o);
        ASSERT_GE(kit.files.size(), 2u);
        window->OpenFile(UnicodeString(first));
        ASSERT_EQ(window->GetState(), ReplayTimelineT::stPaused) << Message();
        window->SetState(ReplayTimelineT::stMaximum);
        PlayOut();
        ASSERT_EQ(window->GetState(), ReplayTimelineT::stEnd);
        ASSERT_TRUE(window->Button_ReadNextFile->Visible());
        firstEnd = window->GetPositionSeconds();
    }
    double firstEnd = 0.0;
};

TEST_F(TimelineNextFileTest, ProposedFollowOnFileIsAddedAndPlayGoesOnThere) {
    OpenSplitAndPlayToEnd();
    const std::size_t comments = window->comments.size();
    const std::size_t rows = window->rows.size();
    ASSERT_EQ(comments, 1u);
    ASSERT_EQ(rows, kit.channels.size());
    HVKInStreamerT* reader = window->GetStreamer();

    // The recording's start comment goes to the log with the message.
    reader->startComment = "Versuch 3";
    LogCaptureT::Lines().clear();

    // OK without a typed name takes the proposed follow-on file.
    DialogService().PushAnswer(IDOK);
    window->Button_ReadNextFile->Click();
    ASSERT_FALSE(DialogService().Asked().empty());
    EXPECT_EQ(DialogService().Asked().back().Caption, "Messdatei einlesen");
    EXPECT_EQ(std::string(DialogService().Asked().back().Initial.ToUtf8()), kit.files[1]);

    EXPECT_EQ(window->GetState(), ReplayTimelineT::stPaused);
    EXPECT_EQ(Message().rfind("Die Datei \"" + kit.files[1] +
                                  "\" wurde geöffnet.\n"
                                  "Die Daten wurden aufgenommen von ",
                              0),
              0u)
        << Message();
    // The same reader with one more file; notes and rows kept.
    EXPECT_EQ(window->GetStreamer(), reader);
    EXPECT_EQ(reader->GetFileCount(), 2u);
    EXPECT_EQ(window->comments.size(), comments);
    EXPECT_EQ(window->rows.size(), rows);
    EXPECT_FALSE(window->suppressCursorEvents);
    ASSERT_EQ(LogCaptureT::Lines().size(), 2u);
    EXPECT_EQ(LogCaptureT::Lines()[0].text, Message());
    EXPECT_EQ(LogCaptureT::Lines()[1].text, "StartKommentar: Versuch 3");
    for (const LoggedLineT& line : LogCaptureT::Lines()) {
        EXPECT_EQ(line.source, 3);
        EXPECT_EQ(line.level, 0);
    }

    window->SetState(ReplayTimelineT::stMaximum);
    PlayOut();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stEnd);
    EXPECT_GT(window->GetPositionSeconds(), firstEnd);
}

TEST_F(TimelineNextFileTest, CancelKeepsTheEndStateAndAFileThatFailsClosesThePlay) {
    OpenSplitAndPlayToEnd();
    DialogService().PushAnswer(IDCANCEL);
    window->Button_ReadNextFile->Click();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stEnd);
    EXPECT_EQ(window->GetStreamer()->GetFileCount(), 1u);

    const std::string missing = dir.file("gone.hvk");
    DialogService().PushFile(UnicodeString(missing));
    window->Button_ReadNextFile->Click();
    EXPECT_EQ(window->GetState(), ReplayTimelineT::stClosed);
    EXPECT_EQ(Message(), "Die Datei \"" + missing +
                             "\" kann nicht erfolgreich gelesen werden: Datei nicht gefunden.");
    EXPECT_FALSE(window->VrMediaButton_Play->Enabled());
}

} // namespace
