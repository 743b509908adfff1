// The assignment of event reporters to the chart recorder or one of its
// channels: the reporters on offer, the ones in use, and the hand-over of
// states, values and stored files to the ones in use. Reporters are owned by
// the manager; the frame only points to them.
#pragma once

#include "Controls.h"
#include "UnicodeString.h"

#include <vector>

class ConfigIOT;
class OutputGenericT;
class TStringList;

class TFrameOutput_Rvl : public TFrame {
public:
    explicit TFrameOutput_Rvl(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrameOutput_Rvl"; }

    // 0 SE, 1 standard, 2 Pro: which reporter kinds are offered.
    void SetEdition(int edition) { Edition = edition; }
    void Localize();
    // Empties the lists of available and used reporters.
    void InitTree();
    // The available reporters out of the offered list: kind 2 always, kinds
    // 1, 3 and 4 in the Pro edition only. Used reporters no longer offered
    // are dropped.
    void SetOutputList(const std::vector<OutputGenericT*>& outputs);
    // Every used reporter is activated and gets the state and the value "--".
    void ActivateOutputs(int state);
    void DeactivateOutputs();
    // Each used reporter gets the text (unless empty), then the state.
    void SendState(const UnicodeString& text, int state);
    // Each used reporter gets a list holding the one file.
    void SendFiles(const UnicodeString& fileName);
    void GetConfiguration(TStringList* list, int index);
    void SetConfiguration(ConfigIOT& config, int index);

    bool HasUsedOutputs() const { return !Used.empty(); }
    const std::vector<OutputGenericT*>& AvailableOutputs() const { return Available; }
    const std::vector<OutputGenericT*>& UsedOutputs() const { return Used; }

private:
    int Edition = 0;
    std::vector<OutputGenericT*> Available;
    std::vector<OutputGenericT*> Used;
};
