// The recorder's limit, storage and acoustic settings frames. In this
// edition they take part in every call of the window and its channels but
// record, store and measure nothing: no limit is ever exceeded, nothing is
// stored by the storage frame and the acoustic mode builds no chain.
#pragma once

#include "Controls.h"
#include "DataSets.h"
#include "ExtCtrls.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

#include <deque>

class ConfigIOT;
class RivloChannelT;
class TChartSeries;
class TForm_Rivlo;
class TStringList;

// The limit of one channel over time.
class Rivlo_TresholdT {
public:
    // Whether the latest value lay above the limit (Pro edition only).
    bool Exceeded = false;
    // Limit values and the axis time from which each holds, oldest first.
    std::deque<YtValueT<double>> History;

    // A new limit value from time on.
    void Add(double value, double time);
    void Clear();
    // Drops the entries before time except the last of them, which then
    // holds from time.
    void ForgetBefore(double time);
};

class TFrame_Alarm : public TFrame {
public:
    explicit TFrame_Alarm(TForm_Rivlo* owner);
    UnicodeString ClassName() const override { return "TFrame_Alarm"; }

    void SetChannel(RivloChannelT* channel);
    // The channel colour on the limit lines and their labels.
    void ApplyColour();
    // Starts both limit histories at the current time (Pro edition only).
    void Start();
    // Clears both histories and both limit series.
    void Reset();
    void Clear();
    // The limit check of a new display value (Pro edition only).
    void Evaluate(double value);
    // 2 alarm reported, 1 warning reported, 0 none.
    int GetState() const;
    // The alarm value times the warning percentage.
    double GetWarningValue() const;
    void GetConfiguration(TStringList* list, int index);
    void SetConfiguration(ConfigIOT& config, int index);
    // The limit lines; null while the edition draws none.
    TChartSeries* GetAlarmSeries() const { return nullptr; }
    TChartSeries* GetWarningSeries() const { return nullptr; }

    TCheckBox* CheckBox_AlarmVisible = nullptr;
    TCheckBox* CheckBox_WarningVisible = nullptr;
    TCheckBox* CheckBox_AlarmMessages = nullptr;
    TCheckBox* CheckBox_WarningMessages = nullptr;
    TLabel* Label_AlarmUnit = nullptr;
    Rivlo_TresholdT Alarm;
    Rivlo_TresholdT Warning;
    double AlarmValue = 0.0;
    // Percent of the alarm value.
    double WarningPercent = 80.0;

private:
    TForm_Rivlo* Form;
    RivloChannelT* Channel = nullptr;
};

class TFrame_ExportRvl : public TFrame {
public:
    explicit TFrame_ExportRvl(TForm_Rivlo* owner);
    UnicodeString ClassName() const override { return "TFrame_ExportRvl"; }

    void Init();
    // Fills the storage-method list for the edition.
    void SetEdition(int edition);
    // destination: 1 clipboard, 2 file.
    void Export(int destination);
    void ExportNow();
    // The target file name; empty when none can be made.
    UnicodeString GetFileName();
    UnicodeString BuildFileName() { return GetFileName(); }
    bool EventStorageAllowed() const;
    bool IsEventStorageReady() const { return EventStorageAllowed(); }
    void StartStorage();
    void UpdateStorageTimer();
    void StopStorage();
    // Index of the chosen storage method.
    int StorageMethod() const;
    void GetConfiguration(TStringList* list);
    void SetConfiguration(ConfigIOT& config, int part);

    TComboBox* ComboBox_StorageMethod = nullptr;
    TCheckBox* CheckBox_ExportLimits = nullptr;
    TTimer* Timer_Storage = nullptr;
    // The file of the last export to a file.
    UnicodeString LastFileName;

private:
    TForm_Rivlo* Form;
};

class TFrame_Acoustic_Rvl : public TFrame {
public:
    explicit TFrame_Acoustic_Rvl(TComponent* owner);
    UnicodeString ClassName() const override { return "TFrame_Acoustic_Rvl"; }

    void SetChannel(RivloChannelT* channel);
    // The parameter table for the channel's input.
    void FillParameters();
    // The first stage of the acoustic chain; 0.25 s of settling.
    void ConnectWeighting();
    void BuildChain() { ConnectWeighting(); }
    // The second stage up to the channel's value endpoint.
    void ConnectDetector();
    void AttachSecondStage() { ConnectDetector(); }
    void GetConfiguration(TStringList* list, const UnicodeString& suffix);
    void SetConfiguration(ConfigIOT& config, const UnicodeString& suffix);

private:
    RivloChannelT* Channel = nullptr;
};
