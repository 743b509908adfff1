// The alarm and warning limits of one recorder channel: the settings panel,
// the history of each limit over the recording and the limit lines on the
// chart. Only the Pro edition checks, draws and stores limits; in the other
// editions the panel exists and does nothing.
#pragma once

#include "Controls.h"
#include "DataSets.h"
#include "Graphics.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

#include <deque>

class ConfigIOT;
class RivloChannelT;
class TChartSeries;
class TFastLineSeries;
class TForm_Rivlo;
class TStringList;
class VAzNumEdit;

// One limit over recording time (days). The history is run-length coded:
// segment starts, oldest first, then one trailing record with the current
// limit and the time up to which it is drawn. A constant limit costs two
// records however long it lasts.
class Rivlo_TresholdT {
public:
    std::deque<YtValueT<double>> History;
    // The limit that applies now.
    double Limit = 0.0;
    // The display value was above the limit at the last check.
    bool Exceeded = false;

    // Empties the history and the flag; the limit stays.
    void Clear();
    // The limit is value from time on.
    void Add(double time, double value);
    // Drops the history before t; a segment running across t then starts
    // exactly at t.
    void ForgetBefore(double t);
    // Writes the records over [from, to] into a stair line series, reusing
    // its points, and repaints it. An empty history leaves the series alone.
    void Draw(TChartSeries* series, double from, double to) const;
};

class TFrame_Alarm : public TFrame {
public:
    explicit TFrame_Alarm(TForm_Rivlo* owner);
    UnicodeString ClassName() const override { return "TFrame_Alarm"; }

    // Binds window and channel and puts the two limit lines on the chart.
    void SetChannel(RivloChannelT* channel);
    // Both histories opened at the current time (Pro edition only).
    void Start();
    // Both histories and both lines emptied.
    void Clear();
    void Reset() { Clear(); }
    // The limit check of a newly stored display value; the histories'
    // trailing records follow the recording (Pro edition only).
    void Evaluate(double displayValue);
    // The same with the channel's current display value.
    void Evaluate();
    // The lines whose "Zeichnen" box is ticked, over the visible time range
    // (Pro edition only).
    void Draw();
    // The last point of each line moves to the current recording time.
    void ExtendToNow();
    // The channel colour on both lines and both line-style samples.
    void ApplyColour();
    // 2 alarm reported, 1 warning reported, 0 none; the alarm is tested first.
    int GetState() const;
    // The alarm entry's value, in the channel's display unit.
    double GetAlarmLevel() const;
    // Alarm level x warning percentage x 0.01.
    double GetWarningLevel() const;
    double GetWarningValue() const { return GetWarningLevel(); }
    // The line while its "Zeichnen" box is ticked, else null.
    TChartSeries* GetAlarmSeries() const;
    TChartSeries* GetWarningSeries() const;
    // Keys carry " " + index (Pro edition only).
    void GetConfiguration(TStringList* list, int index);
    void SetConfiguration(ConfigIOT& config, int index);

    // ---- published handlers ----
    void VrNumEdit_AlarmExit(TObject* Sender);
    void VrNumEdit_WarningExit(TObject* Sender);
    void CheckBox_AlarmVisibleClick(TObject* Sender);
    void CheckBox_WarningVisibleClick(TObject* Sender);

    // ---- controls (children of the frame) ----
    TLabel* Label_LineStyle = nullptr;
    TLabel* Label_Draw = nullptr;
    TLabel* Label_Messages = nullptr;
    TLabel* Label_Alarm = nullptr;
    VAzNumEdit* VrNumEdit_Alarm = nullptr;
    TLabel* Label_AlarmUnit = nullptr;
    TLabel* Label_Warning = nullptr;
    VAzNumEdit* VrNumEdit_Warning = nullptr;
    TLabel* Label_WarningUnit = nullptr;
    TLabel* Label_AlarmLineStyle = nullptr;
    TLabel* Label_WarningLineStyle = nullptr;
    TCheckBox* CheckBox_AlarmVisible = nullptr;
    TCheckBox* CheckBox_WarningVisible = nullptr;
    TCheckBox* CheckBox_AlarmMessages = nullptr;
    TCheckBox* CheckBox_WarningMessages = nullptr;

    // ---- state ----
    // Owned by the window's chart; null until bound to a channel.
    TFastLineSeries* AlarmLine = nullptr;
    TFastLineSeries* WarningLine = nullptr;
    Rivlo_TresholdT Alarm;
    Rivlo_TresholdT Warning;

private:
    bool Pro() const;
    bool Running() const;
    void MakeLine(TFastLineSeries*& line, TPenStyle style);
    TForm_Rivlo* Form = nullptr;
    RivloChannelT* Channel = nullptr;
};
