// The items every ready-made report of the meter ends with: the two
// signature fields, the measuring system with program version and sensor,
// and the product logo.
#pragma once

class TFont;
class TReportTree;
class TTreeNode;

// The service logo at the top right of a ready-made report.
void AddServiceLogo(TReportTree* tree, TTreeNode* report, int maximum);
// In the font as given. The common window's template places the program
// version and the sensor as variables without a font of their own; the
// whole-body and hand-arm templates print them in the font.
void AddReportFooter(TReportTree* tree, TTreeNode* report, const TFont& font, bool variablesInFont);
