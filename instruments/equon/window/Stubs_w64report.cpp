// Operations of other parts of the window that the reports call, until
// their own bodies land.
#include "TForm_Equon.h"

#include "Graphics.h"
#include "RunManager.h"
#include "Runs.h"

// stub until the result panel's GetPlaneChart lands
// (TFrame_MainPanelBalanceResult.cpp)
std::unique_ptr<TBitmap> TForm_Equon::GetPlaneChart(TFrame_MainPanel* /*resultPanel*/,
                                                    int /*plane*/) {
    return nullptr;
}
