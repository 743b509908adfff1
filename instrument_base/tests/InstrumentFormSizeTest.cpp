// The stored client size read back into a window.
#include "InstrumentFormSize.h"

#include "Controls.h"
#include "Inihelper.h"

#include <gtest/gtest.h>

#include <vector>

TEST(InstrumentFormSize, StoredSizeAppliedAndBadValuesIgnored) {
    struct Case {
        std::vector<const char*> lines;
        int width;
        int height;
    };
    const Case cases[] = {
        {{"SizeW=640", "SizeH=480"}, 640, 480},
        {{}, 300, 200},                         // nothing stored: size kept
        {{"SizeW=640"}, 640, 200},              // one key alone
        {{"SizeW=0", "SizeH=-5"}, 300, 200},    // would collapse the window
        {{"SizeW=abc", "SizeH=480"}, 300, 480}, // unreadable number
        // Larger than the desktop holds (1920 x 1040 without the taskbar).
        {{"SizeW=100000", "SizeH=30000"}, 1920, 1040},
        {{"SizeW=2147483647", "SizeH=2147483647"}, 1920, 1040},
    };
    const int savedWidth = Screen->Width(), savedHeight = Screen->Height();
    const TRect savedWorkArea = Screen->WorkAreaRect();
    Screen->SetSize(1920, 1080);
    Screen->SetWorkArea(TRect{0, 0, 1920, 1040});
    for (const Case& c : cases) {
        TForm form(nullptr);
        form.SetClientWidth(300);
        form.SetClientHeight(200);
        TStringList list;
        for (const char* line : c.lines)
            list.Add(line);
        ConfigIOT config(&list);
        ReadStoredClientSize(form, config);
        EXPECT_EQ(form.ClientWidth(), c.width) << (c.lines.empty() ? "" : c.lines[0]);
        EXPECT_EQ(form.ClientHeight(), c.height) << (c.lines.empty() ? "" : c.lines[0]);
    }
    Screen->SetSize(savedWidth, savedHeight);
    Screen->SetWorkArea(savedWorkArea);
}
