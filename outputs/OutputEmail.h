// The e-mail reporter (kind 1): turns an instrument's states, values and
// stored files into e-mails through its panel and the process-wide sender.
#pragma once

#include "OutputGeneric.h"

class TForm_Email;

class OutputEmailT : public OutputGenericT {
public:
    explicit OutputEmailT(TForm* owner);
    ~OutputEmailT() override;

    int Init() override;
    int Activate() override;
    int Deactivate() override;
    int SetEnumIndex(int index) override;
    void GetConfiguration(TStringList* lines) override;
    void SetConfiguration(ConfigIOT& config, unsigned int version) override;
    int ShowSettings() override;
    int OutputState(int state) override;
    int OutputValue(UnicodeString& text) override;
    int OutputFiles(TStringList* files) override;
    bool CheckValidity() override;
    void CreateFullName() override;

    TForm_Email* GetPanel() const { return Panel; }

private:
    TForm_Email* Panel;
};
