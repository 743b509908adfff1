// The ready-made report "Beispielbericht" of a new window: service logo, the
// mode's report body, signatures, measuring system and product logo.
#include "DefaultReport.h"

#include "Dirhelper.h"
#include "Frame_Config_Report.h"
#include "Graphics.h"
#include "PellamMultiForm.h"
#include "ReportTree.h"

void AddServiceLogo(TReportTree* tree, TTreeNode* report, int maximum) {
    tree->AddPicture(report, GetDefaultResourcesDir() + "\\Service_Logo.PNG", 170, 27, 15, maximum,
                     maximum);
}

void AddReportFooter(TReportTree* tree, TTreeNode* report, const TFont& font,
                     bool variablesInFont) {
    tree->AddText(report, "....................................................", 30, 255, &font);
    tree->AddText(report, MultiTr("Unterschrift (Messdurchfuehrung)"), 30, 260, &font);
    tree->AddText(report, "...........................................", 130, 255, &font);
    tree->AddText(report, MultiTr("Unterschrift (Auftraggeber)"), 130, 260, &font);
    tree->AddText(report, MultiTr("Mess-System:"), 27, 270, &font);
    // The system's name is the same in every language.
    tree->AddText(report, "Pexaro", 70, 270, &font);
    tree->AddText(report, MultiTr("Messprogramm:"), 27, 275, &font);
    if (variablesInFont)
        tree->AddVariable(report, 75, 70, 275, &font);
    else
        tree->AddVariable(report, 75, 70, 275, 100, 100, 100);
    tree->AddText(report, MultiTr("Sensor:"), 27, 280, &font);
    // The sensor of every axis, in the axis columns of the bodies; an axis
    // that is not measured prints nothing.
    const int sensorX[] = {70, 110, 150};
    for (int axis = 0; axis < 3; ++axis) {
        if (variablesInFont)
            tree->AddVariable(report, axis, sensorX[axis], 280, &font);
        else
            tree->AddVariable(report, axis, sensorX[axis], 280, 125, 1000, 1000);
    }
    tree->AddPicture(report, GetDefaultResourcesDir() + "\\Pexaro_Logo.PNG", 180, 268, 9, 100, 100);
}

void TForm_PellamMulti::AddReportTemplates() {
    InitReportTree();
    TReportTree* tree = Frame_Config_Report ? Frame_Config_Report->ReportTree1 : nullptr;
    if (tree == nullptr)
        return;
    TTreeNode* report = tree->AddReport(MultiTr("Beispielbericht"));
    TFont font;
    font.Name = "Arial";
    font.Color = clBlack;
    font.Size = 16;
    AddServiceLogo(tree, report, 100);
    int x = 20;
    int y = 20;
    AddReportText(report, tree, x, y, font, 1);
    AddReportFooter(tree, report, font, false);
    tree->ExpandReports();
}
