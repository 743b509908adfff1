// The replay build's control window for one recording: opens a recorded
// stream, shows it as a timeline chart, holds the play state the replay loop
// obeys, moves the replay position, keeps the comments and blanked ranges
// and exports spans. One instance; it owns the one stream reader.
//
// Everything here runs on the main thread.
#pragma once

#include "Buttons.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Vr.h"
#include "VrExtra.h"
#include "VrMediaButton.h"

#include "HVKInStreamer.h"
#include "ReplayTimeline.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class TForm_TimeLine : public TForm, public ReplayTimelineT {
public:
    // ---- window, play states, open and close, cycle calls, next file (TL) ----
    // ---- end (TL) ----

    // ---- chart rows, envelopes, navigation, comment marks, blanked ranges (CH) ----
    // Builds the chart, its tools, the row and time navigators' controls and
    // the pop-up menus "Achsen" and "Masken"; called by the constructor.
    void CreateChartControls();
    // ---- end (CH) ----

    // ---- comment rows and the comments page (CM) ----
    // Builds the page "Notizen und Masken" and the menu "Notizen"; called by
    // the constructor.
    void CreateCommentControls();
    // ---- end (CM) ----

    // ---- export page (EX) ----
    // Builds the export channel choice, the menu "Export" and the save
    // dialog; called by the constructor.
    void CreateExportControls();
    // ---- end (EX) ----

    // ---- workspace section (PG) ----
    // ---- end (PG) ----
};

// The one timeline window of the running program, or null.
extern TForm_TimeLine* Form_TimeLine;
