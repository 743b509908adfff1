// What the timeline window needs of the main window: its replay page, the
// chosen language, the instruments around a jump and the reader's windows.
// The main window implements it and hands it to the timeline; tests give a
// fake. The timeline never includes the shell's headers.
#pragma once

#include "UnicodeString.h"

class ReplayHostT;

class TimelineHostT {
public:
    virtual ~TimelineHostT() = default;

    // Whether the settings panel is open on its replay page ("Rohdaten").
    virtual bool IsReplayPageShown() = 0;
    // Opens the settings panel and selects the replay page.
    virtual void ShowReplayPage() = 0;
    // The language the user chose; empty while the system language is used.
    virtual UnicodeString GetLanguage() = 0;
    // The instrument manager stops its running instruments, and restarts
    // those it stopped.
    virtual void StopRunningInstruments() = 0;
    virtual void RestartStoppedInstruments() = 0;
    // The windows a new reader reports recorded settings to; may be null.
    virtual ReplayHostT* GetReaderHost() = 0;
};
