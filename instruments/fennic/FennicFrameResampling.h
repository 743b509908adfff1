// The order-analysis page of the analyzer: speed source, rotation-frequency
// and order ranges and the angle window, and the order-domain process data
// (lines, samples per revolution, order resolution, memory load). It borrows
// the FFT page's window list, overlap entry and statistics panel.
#pragma once

#include "FennicFrameFFT.h"

class TFrame_Resampling : public TFrame {
public:
    // Owner and parent are the analyzer window, whose FFT frame must exist.
    explicit TFrame_Resampling(TForm_Fennic* analyzer);
    // A frame on any owner, talking to host (not owned) and fft.
    TFrame_Resampling(TWinControl* owner, SettingsFrameHostT* host, TFrame_FFT* fft);
    ~TFrame_Resampling() override;

    UnicodeString ClassName() const override { return "TFrame_Resampling"; }

    void Initialize();
    void TakeSharedControls();
    void ApplyFrequencyUnit(const UnicodeString& axisUnitText, double factor);
    // Band edges of the signal in Hz.
    double GetLowerFrequencyBound() const;
    double GetUpperFrequencyBound() const;
    bool ComputeProcessData();
    void ShowVisibleLines(int n);
    // Rotation frequency s in Hz as last measured.
    void ShowSpeed(double s);
    void ClearSpeed();

    void WriteConfig(TStringList* list);
    void ReadConfig(ConfigIOT& config);

    void ClearWarnings();
    void ShowTooFewLines();
    void ShowMemoryOverflow();

    // Handlers of the controls.
    void ComboBox_SpeedInputsChange(TObject* Sender);
    void VrNumEdit_Order1minExit(TObject* Sender);
    void VrNumEdit_Order1maxExit(TObject* Sender);
    void VrNumEdit_OrdersMinExit(TObject* Sender);
    void VrNumEdit_OrdersMaxExit(TObject* Sender);
    void ComboBox_AngleWindowChange(TObject* Sender);

    // The owning window; null for a frame on a stand-in host.
    TForm_Fennic* analyzer = nullptr;
    // The window's FFT frame (not owned).
    TFrame_FFT* fft = nullptr;

    std::unique_ptr<RangeInputT> RotationRange;
    std::unique_ptr<RangeInputT> OrderRange;
    // Revolutions of each angle-window entry.
    std::vector<double> AngleWindows;
    bool ProcessDataValid = false;
    int NumLines = 0;
    double SamplesPerRevolution = 1.0;
    double AngleWindow = 0.0;
    double MeasuringRevolutions = 0.0;
    double SpectraPerRevolution = 0.0;
    double OrderResolution = 0.0;
    // In Hz.
    double RotationFmin = 1.0;
    double RotationFmax = 200.0;
    double MinOrder = 0.1;
    double MaxOrder = 10.0;
    // RotationFmax x MaxOrder in Hz.
    double MaxOrderFrequency = 2000.0;
    double MemoryLoad = 0.0;

    TLabel* Label_SpeedInputs = nullptr;
    TComboBox* ComboBox_SpeedInputs = nullptr;
    TLabel* Label_Rotf = nullptr;
    VAzNumEdit* VrNumEdit_Order1min = nullptr;
    VAzNumEdit* VrNumEdit_Order1max = nullptr;
    TLabel* Label_OrderRange = nullptr;
    VAzNumEdit* VrNumEdit_OrdersMin = nullptr;
    VAzNumEdit* VrNumEdit_OrdersMax = nullptr;
    TLabel* Label_AngleWindow = nullptr;
    TComboBoxWithIndex* ComboBox_AngleWindow = nullptr;
    TImageList* ImageList_UpDown = nullptr;
    DirectionImageT* Image_AngleWindowDir = nullptr;
    DirectionImageT* Image_fmaxDir = nullptr;

    // Display (Tag 1).
    TLabel* Label_NumLines = nullptr;
    TLabel* Label_NumLinesValue = nullptr;
    TLabel* Label_NumVisibleLines = nullptr;
    TLabel* Label_NumVisibleLinesValue = nullptr;
    TLabel* Label_OrderRes = nullptr;
    TLabel* Label_OrderResVal = nullptr;
    TLabel* Label_MemLoad = nullptr;
    TLabel* Label_MemLoadValue = nullptr;
    TLabel* Label_MemLoadUnit = nullptr;
    TLabel* Label_Speed = nullptr;
    TLabel* Label_SpeedVal = nullptr;
    TLabel* Label_MaxOrders = nullptr;
    TLabel* Label_MaxOrdersVal = nullptr;

private:
    void CreateControls();
    void TakeRotationValues();
    void TakeOrderValues();

    std::unique_ptr<SettingsFrameHostT> ownHost;
    SettingsFrameHostT* host = nullptr;
};
