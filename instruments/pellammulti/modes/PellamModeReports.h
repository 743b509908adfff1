// The report side of the human and ship vibration windows: which variables
// their two report trees offer and the text blocks of their ready-made
// reports.
#pragma once

class TFont;
class TReportTree;
class TTreeNode;

enum class ModeReportWindowT { ship20283, ship6954, wholeBody, handArm };

// An index table of one tree; count 0 offers nothing.
struct ModeReportIndexesT {
    const int* indexes;
    int count;
};

// The variables tree 1 or 2 offers and those it prints as pictures; the
// spectrum type adds the three analysis pictures to tree 1.
ModeReportIndexesT ModeReportOffered(ModeReportWindowT window, int tree, bool spectrumType);
ModeReportIndexesT ModeReportPictures(ModeReportWindowT window, int tree, bool spectrumType);

// Adds the window's report body at (x, y) mm: the first row in the font as
// passed, every later one in 10 points (the font is left so); y ends at the
// last row's y. kind 1 is the measurement report, 2 the daily exposure
// report; the ship windows have one body, the others add nothing for
// another kind.
void AddModeReportText(ModeReportWindowT window, TReportTree* tree, TTreeNode* report, int& x,
                       int& y, TFont& font, int kind);
