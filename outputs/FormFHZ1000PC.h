// The setup dialog of the radio transmitter: connects it, shows its log and
// teaches a radio socket one of eight channels.
#pragma once

#include "Controls.h"
#include "FHZ1000.h"

class TButton;
class TComboBox;
class TGroupBox;
class TImage;
class TLabel;
class TMemo;
class TPanel;
class TForm_FHZ1000PC;

// The teach telegram of the dialog.
class ComTaskFormFHZT : public FHZComTaskT {
public:
    explicit ComTaskFormFHZT(TForm_FHZ1000PC* owner) : Owner(owner) {}
    void HandBack() override;
    TForm_FHZ1000PC* Owner;
};

class TForm_FHZ1000PC : public TForm {
public:
    // reportersRunning: teaching is allowed only while the reporters stop.
    TForm_FHZ1000PC(TComponent* AOwner, bool reportersRunning);
    ~TForm_FHZ1000PC() override;
    UnicodeString ClassName() const override { return "TForm_FHZ1000PC"; }

    void Localize();
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void Button_ConnectClick(TObject* sender);
    void Button_TeachClick(TObject* sender);
    void Button_CloseClick(TObject* sender);
    // The teach telegram came back: the button is free again.
    void FlagComResult(ComTaskFormFHZT* task);

    // The output manager's start and stop of all reporters: teaching is
    // allowed only while they stop; the dialog shows the change at once.
    void SetTeachAllowed(bool allowed);
    bool IsTeachAllowed() const { return TeachAllowed; }

    bool HasPendingTask() const { return PendingTask != nullptr; }
    ComTaskFormFHZT* GetPendingTask() const { return PendingTask; }

    TGroupBox* GroupBox_Connection;
    TPanel* Panel_Images;
    TImage* Image_Connected;
    TImage* Image_Disconnected;
    TImage* Image_KessorConnected;
    TImage* Image_KessorDisconnected;
    TButton* Button_Connect;
    TLabel* Label_Connection;
    TMemo* Memo_Log;
    TGroupBox* GroupBox_Teach;
    TLabel* Label_Teach;
    TLabel* Label_Channel;
    TComboBox* ComboBox_Channel;
    TButton* Button_Teach;
    TButton* Button_Close;

private:
    bool TeachAllowed;
    UnicodeString ConnectCaption;
    ComTaskFormFHZT* PendingTask = nullptr;
};
