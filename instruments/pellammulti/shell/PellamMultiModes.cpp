// The mode tree of the common window. Placeholder bodies that keep the
// window whole until the tree's own code takes this file over.
#include "PellamMultiForm.h"

void TForm_PellamMulti::TreeClick(TObject* /*Sender*/) {}

void TForm_PellamMulti::TreeCollapse(TObject* /*Sender*/) {}

void TForm_PellamMulti::ChooseMeasurement(int /*unused*/) {}

void TForm_PellamMulti::ShowModeDescription(MeasurementModeT* /*entry*/) {}

void TForm_PellamMulti::RefreshNodeText(TTreeNode* /*node*/) {}

void TForm_PellamMulti::MaskEdit_DurationChange(TObject* /*Sender*/) {}

void TForm_PellamMulti::SpeedButton_InfDurationClick(TObject* /*Sender*/) {}

int TForm_PellamMulti::SetSensorOfAxis(int /*channel*/, const UnicodeString& /*sensorName*/) {
    return -1;
}

MeasurementModeT* TForm_PellamMulti::FindModeNode(const UnicodeString& shortName) {
    for (int i = 0; i < TreeView_Choice->Items()->Count(); ++i) {
        auto* entry = static_cast<MeasurementModeT*>(TreeView_Choice->Items()->Item(i)->Data());
        if (!entry)
            continue;
        if (entry->GetShortName() == shortName)
            return entry;
        if ((entry->standard == 11 || entry->standard == 15) && entry->twinEntry &&
            entry->twinEntry->GetShortName() == shortName)
            return entry->twinEntry;
    }
    return nullptr;
}
