// The system's log entry with its level and source words and its one text
// form, and the grid in which the manager shows the log, newest first.
#pragma once

#include "DateUtils.h"
#include "Grids.h"
#include "StdCtrls.h"

#include <deque>

// One log entry; a plain value.
struct LogMessageT {
    // Level 0 INFO, 1 WARN, 2 ERR; source 0 Device, 1 Signal, 2 Instrument,
    // 3 Master. Time is now.
    LogMessageT(int level, int source, const UnicodeString& text);
    // A null text is an empty one.
    LogMessageT(int level, int source, const wchar_t* text);

    int Level = 0;
    int Source = 0;
    UnicodeString Text;
    TDateTime Time;
};

// The level and source words; "<unknown>" for codes outside the tables.
UnicodeString LogLevelText(const LogMessageT& entry);
UnicodeString LogSourceText(const LogMessageT& entry);
// Time, blank, date, blank, level word, ": ", source word, ": ", text; each
// line break of the text becomes " | ", so one entry is always one line.
UnicodeString FormatLogMessage(const LogMessageT& entry);

class TPxLogGrid : public TDrawGrid {
public:
    // Older entries beyond this many are dropped.
    static constexpr size_t MaxMessages = 10000;

    explicit TPxLogGrid(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TPxLogGrid"; }

    // Adds a copy as the newest entry (row 0); an error entry then calls
    // OnLoggedError.
    void Append(const LogMessageT& message);
    void Append(int level, int source, const UnicodeString& text);
    void Append(int level, int source, const wchar_t* text);

    // The text forms of all entries, newest first, each ending in CR LF.
    UnicodeString GetMessages() const;
    // Element 0 is the newest.
    const std::deque<LogMessageT>& Messages() const { return messages_; }

    // Columns 0 to 3 fixed, the text column takes the rest.
    void ResizeWidth();
    void MouseMove(TShiftState shift, int x, int y) override;
    void DrawCell(int col, int row, TRect rect, TGridDrawState state) override;

    TNotifyEvent OnLoggedError;

    bool Ctl3D = false;
    bool ParentCtl3D = false;

protected:
    void Resize() override;

private:
    std::deque<LogMessageT> messages_;
};
