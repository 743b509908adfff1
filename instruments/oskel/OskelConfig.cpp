// The oscilloscope's settings text: the keys it writes and how each pass of
// the manager reads them back (0 input assignment, 1 saved settings, 2 remote
// instruments and the running state, 3 the channels' band limits).
//
// Keys of the full variant (type 310) are neither written nor read in the
// other variants.
#include "OskelForm.h"

#include "ChartCursor.h"
#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "InstrumentFormSize.h"
#include "OskelChannel.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelSignalFrame.h"
#include "OskelTrigger.h"
#include "OutputGeneric.h"
#include "RemoteInstrument.h"

#include <algorithm>

namespace {

// Tick states go into the text as the digits 1 and 0. The reading passes fetch them with a bool
// default, so both sides must keep to this form.
UnicodeString Flag(bool on) {
    return on ? "1" : "0";
}

// A box that does not exist counts as unticked, so its key is still written, as 0.
bool Checked(const TCheckBox* box) {
    return box && box->Checked();
}

// More reporters than a manager ever offers.
constexpr int MaxStoredOutputs = 1000;

// Ticks or unticks a box by the key; a missing key keeps its state.
void ReadCheck(ConfigIOT& config, const char* key, TCheckBox* box) {
    // Only the tick is set here. Where a setting takes effect through a handler, the caller has to
    // call that handler afterwards, as ReadSavedSettings does for Adaptive and PostTrigger2n.
    if (box)
        box->SetChecked(config.Read(key, box->Checked()));
}

// Selects the entry by the key when the list holds it; then the handler.
template <class Handler>
void ReadIndex(ConfigIOT& config, const char* key, TComboBox* box, Handler&& changed) {
    // An index outside the list changes nothing and the handler does not run. With three entries 0
    // to 2 are accepted, while 3 or a stored -1 leaves the selection alone. A missing key falls
    // back to the current index, so the handler still runs if an entry is selected.
    if (!box)
        return;
    const int index = config.Read(key, box->ItemIndex());
    if (index < 0 || index >= box->Items()->Count())
        return;
    box->SetItemIndex(index);
    changed();
}

// A missing box gives -1, the same value as a box with nothing selected. The readers refuse
// negative indexes, so writing -1 cannot disturb a later selection.
int ItemIndex(const TComboBox* box) {
    return box ? box->ItemIndex() : -1;
}

UnicodeString TextOf(const TControl* control) {
    return control ? control->Text() : UnicodeString();
}

// The record of cursor c as the shared cursor helper reads and writes it.
ChartCursorT CursorOf(const TForm_Oskel::CursorT& c) {
    // The helper is built afresh from the cursor's members for each use, so writing and reading go
    // through the same set of controls.
    return ChartCursorT(c.tool, c.timeLabel, c.activeBox, c.groupBox, c.spinner);
}

// Axis limits outside this are "not stored".
constexpr double kNoAxisLimit = -1000000.0;

} // namespace

// ---------------------------------------------------------------- writing

int TForm_Oskel::GetConfiguration(TStringList* list) {
    // Returns -100 without a list and 0 once everything is written. The base class adds its lines
    // ahead of the form's own.
    if (!list)
        return -100;
    const bool full = variant == 2;
    TForm_VAZInstrument::GetConfiguration(list);
    // Written in each variant, while ReadSavedSettings applies it in the full variant only.
    list->Add("ScopeMode=" + IntToStr(displayMode));
    list->Add("Tab=" +
              IntToStr(PageControl_Settings ? PageControl_Settings->ActivePageIndex() : 0));
    list->Add("NumChannels=" + IntToStr(channelCount));
    // The limit of 4 holds even if channelCount should be larger, and an empty slot is skipped.
    // The reading loop has the same bounds.
    for (int i = 0; i < channelCount && i < 4; ++i)
        if (channels[static_cast<std::size_t>(i)])
            channels[static_cast<std::size_t>(i)]->GetConfiguration(list, -1);
    if (digitalChannel)
        digitalChannel->GetConfiguration(list);

    list->Add("YGrid=" + Flag(Checked(CheckBox_YGridFine)));
    list->Add("YMove=" + IntToStr(ItemIndex(ComboBox_YDiff)));
    list->Add("YAutoScale=" + Flag(Checked(CheckBox_YLockAutoscale)));
    list->Add("YZoomMode=" + IntToStr(yZoomMode));
    if (full)
        list->Add("StatMode=" + IntToStr(ItemIndex(ComboBox_StatisticMode)));
    list->Add("tGrid=" + Flag(Checked(CheckBox_tGridFine)));
    list->Add("tMove=" + IntToStr(ItemIndex(ComboBox_tDiff)));
    list->Add("tAutoScale=" + Flag(Checked(CheckBox_tLockAutoscale)));
    // Without an axis the span -1000 to 1000 is stored. Both values lie above kNoAxisLimit, so
    // reading takes them as a real span and not as "not stored".
    list->Add("tMin=" + FloatToStr(timeAxis ? timeAxis->Minimum() : -1000.0));
    list->Add("tMax=" + FloatToStr(timeAxis ? timeAxis->Maximum() : 1000.0));

    // The digital/analog pair needs one key: 1 for digital, 0 otherwise. Reading sets both buttons
    // from it, one the opposite of the other. TriggerEdge and DataDestination work the same way.
    list->Add("TriggerSources=" + Flag(RadioButton_digital && RadioButton_digital->Checked()));
    list->Add("TriggerSource=" + IntToStr(ItemIndex(ComboBox_TriggerSource)));
    list->Add("TriggerMode=" + IntToStr(triggerMode));
    list->Add("TriggerEdge=" + Flag(RadioButton_Rising && RadioButton_Rising->Checked()));
    // The trigger numbers are stored as the text their fields show, not as values. Reading fetches
    // them as numbers and hands them to SetValue.
    list->Add("TriggerLevel=" + TextOf(VrNumEdit_TriggerLevel));
    list->Add("PreTrigger=" + TextOf(VrNumEdit_Pretrigger));
    list->Add("PostTrigger=" + TextOf(VrNumEdit_Posttrigger));
    list->Add("Adaptive=" + Flag(Checked(CheckBox_Posttrigger)));
    list->Add("PostTrigger2n=" + Flag(Checked(CheckBox_2n)));
    list->Add("TriggerDeadTimeMode=" + Flag(Checked(CheckBox_OneTriggerPerFrame)));

    // The suffix carries the equals sign here, " 0=" and " 1=", because whole lines are being
    // built. The reading side passes " 0" and " 1" without it; the two must stay in step.
    for (int c = 0; c < 2; ++c)
        CursorOf(cursors[static_cast<std::size_t>(c)])
            .GetConfiguration(list, " " + IntToStr(c) + "=");
    list->Add("TabAutoOpen=" + Flag(Checked(CheckBox_ShowCursorTab)));

    list->Add("DataDestination=" + Flag(RadioButton_ToFile && RadioButton_ToFile->Checked()));
    list->Add("Filename=" + TextOf(VrStrEdit_File));
    list->Add("DataFormat=" + IntToStr(dataFormat));
    list->Add("StorageMethod=" + Flag(Checked(CheckBox_SaveAtTrigger)));
    list->Add("BlockStorageTime=" + TextOf(MaskEdit_BlockStorageTime));
    if (ReportTree1)
        ReportTree1->GetReportConfig(list);

    // 0 stands for neither button, 1 for FFT, 2 for FRF. FFT is asked first and wins should both
    // be down.
    int fftMode = 0;
    if (SpeedButton_FFT && SpeedButton_FFT->Down())
        fftMode = 1;
    else if (SpeedButton_FRF && SpeedButton_FRF->Down())
        fftMode = 2;
    list->Add("FFTMode=" + IntToStr(fftMode));

    if (full) {
        list->Add("EvalType=" + IntToStr(ItemIndex(ComboBox_Evaluation)));
        // The evaluation panels write their keys here once they are built.
        if (hicFrame)
            hicFrame->GetConfiguration(list);
        if (decayFrame)
            decayFrame->GetConfiguration(list);
        list->Add("ytHoldResult=" + Flag(Checked(CheckBox_KeepEval)));
    }

    // The count covers the entries without an output too. With three entries of which the second
    // has no output, Outputs=3 is written and Output_1 and OutputID_1 stay empty; the reader runs
    // over 0 to 2 and skips 1. Dropping the empty lines without lowering the count would break
    // that match.
    list->Add("Outputs=" + IntToStr(static_cast<int>(usedOutputs.size())));
    int n = 0;
    for (const OutputInfo& used : usedOutputs) {
        if (used.Output) {
            list->Add("Output_" + IntToStr(n) + "=" + used.Output->GetFullName());
            list->Add("OutputID_" + IntToStr(n) + "=" + used.Output->GetID());
        } else {
            list->Add("Output_" + IntToStr(n) + "=");
            list->Add("OutputID_" + IntToStr(n) + "=");
        }
        ++n;
    }

    if (full) {
        // Both depth frames write through the same method, so the prefixes yt_ and xy_ are what
        // keeps their keys apart. Reading must use the same prefixes.
        if (memSizeFrameYt)
            memSizeFrameYt->GetConfiguration(list, "yt_");
        if (memSizeFrameXy)
            memSizeFrameXy->GetConfiguration(list, "xy_");
        // The x-y panels write their keys here once they are built.
        if (orbitChartFrame)
            orbitChartFrame->GetConfiguration(list);
        if (displaySettingsOrbitFrame)
            displaySettingsOrbitFrame->GetConfiguration(list);
        if (signalOrbitFrame)
            signalOrbitFrame->GetConfiguration(list);
        if (cursorOrbitFrame)
            cursorOrbitFrame->GetConfiguration(list);
        if (evalOrbitFrame)
            evalOrbitFrame->GetConfiguration(list);
    }
    return 0;
}

// ---------------------------------------------------------------- reading

void TForm_Oskel::SetConfiguration(ConfigIOT* config, unsigned pass) {
    TForm_VAZInstrument::SetConfiguration(config, pass);
    if (!config)
        return;
    // The stored size is read again on each pass, also on pass numbers the switch below does not
    // know.
    ReadStoredClientSize(*this, *config);

    switch (pass) {
    case 0:
        ReadInputAssignment(*config);
        break;
    case 1:
        ReadSavedSettings(*config);
        break;
    case 2:
        ReadRemoteState(*config);
        break;
    case 3:
        ReadBandLimits(*config);
        break;
    default:
        break;
    }
}

void TForm_Oskel::ReadInputAssignment(ConfigIOT& config) {
    // This pass restores the input of the first channel and of the digital channel only. Further
    // channels are added in pass 1.
    OskelChannel* first = channels[0].get();
    if (first && first->signalFrame) {
        if (InstrumentInputT* analog = first->GetSelection(InputKind::In24)) {
            // The input is stored by its ID and not by its position, so it can be found again when
            // the list order has changed. A negative index leaves the present input in place.
            const int index = analog->IndexOfInputID(config.Read("Input 0", ""));
            TComboBox* box = first->signalFrame->ComboBox_Inputs;
            if (index >= 0 && box) {
                // The box is refilled before the selection, because the index refers to the list
                // UpdateInputBox fills in. The count is tested after that, since the refill may
                // change it.
                analog->UpdateInputBox(box);
                if (index < box->Items()->Count()) {
                    box->SetItemIndex(index);
                    first->signalFrame->ApplyInput(false);
                }
            }
        }
    }
    if (digitalChannel && ComboBox_dTriggerSource) {
        if (InstrumentInputT* digital = digitalChannel->GetSelection(InputKind::In1)) {
            const int index = digital->IndexOfInputID(config.Read("DInput 0", ""));
            if (index >= 0) {
                digital->UpdateInputBox(ComboBox_dTriggerSource);
                if (index < ComboBox_dTriggerSource->Items()->Count()) {
                    ComboBox_dTriggerSource->SetItemIndex(index);
                    // The handler is called directly, with no sender, so the selected input takes
                    // effect at once.
                    ComboBox_dTriggerSourceChange(nullptr);
                }
            }
        }
    }
    InitializeCompany();
    Show();
}

void TForm_Oskel::ReadSavedSettings(ConfigIOT& config) {
    const bool full = variant == 2;
    // Decides further down which key names are used for the block storage settings.
    const int version = GetConfigVersion(&config);

    if (PageControl_Settings) {
        const int tab = config.Read("Tab", PageControl_Settings->ActivePageIndex());
        // The range is tested first because Pages(tab) may only be asked for an existing page. A
        // hidden page is not opened; the current one stays.
        if (tab >= 0 && tab < PageControl_Settings->PageCount() &&
            PageControl_Settings->Pages(tab)->TabVisible())
            PageControl_Settings->SetActivePageIndex(tab);
    }

    // A missing key means one channel, and more than 4 is cut to 4. The loop starts at 1 because
    // it counts the first channel as present: NumChannels=3 gives two clicks.
    const int wanted = std::min(config.Read("NumChannels", 1), 4);
    for (int run = 1; run < wanted && channelCount < 4; ++run) {
        const int before = channelCount;
        Button_AddChannelClick(nullptr);
        // A click that adds no channel ends the loop, since repeating it would bring nothing.
        if (channelCount == before)
            break;
    }
    // The channels read their keys only after the loop above has created them; a channel added
    // later would miss its settings.
    for (int i = 0; i < channelCount && i < 4; ++i)
        if (channels[static_cast<std::size_t>(i)])
            channels[static_cast<std::size_t>(i)]->SetConfiguration(config);
    if (digitalChannel)
        digitalChannel->SetConfiguration(config);
    if (Chart1)
        Chart1->Invalidate();

    if (full) {
        // A value equal to the current mode runs no handler, and one other than 0 or 1 is ignored.
        // The button is pressed before its handler is called.
        const int mode = config.Read("ScopeMode", displayMode);
        if (mode != displayMode) {
            if (mode == 0 && cxButton_Mode_yt) {
                cxButton_Mode_yt->SetDown(true);
                cxButton_Mode_ytClick(nullptr);
            } else if (mode == 1 && cxButton_Mode_xy) {
                cxButton_Mode_xy->SetDown(true);
                cxButton_Mode_xyClick(nullptr);
            }
        }
        if (memSizeFrameYt)
            memSizeFrameYt->SetConfiguration(config, "yt_");
        if (memSizeFrameXy)
            memSizeFrameXy->SetConfiguration(config, "xy_");
        // Recomputing waits until both frames have read their keys, and ApplyMemoryDepth comes
        // after it, so the depth is applied from the restored settings.
        if (memSizeFrame) {
            memSizeFrame->Recompute();
            memSizeFrame->UpdateLockState();
        }
        ApplyMemoryDepth();
        // The x-y panels read their keys here once they are built.
        if (orbitChartFrame)
            orbitChartFrame->SetConfiguration(config);
        if (displaySettingsOrbitFrame)
            displaySettingsOrbitFrame->SetConfiguration(config);
        if (signalOrbitFrame)
            signalOrbitFrame->SetConfiguration(config);
        if (cursorOrbitFrame)
            cursorOrbitFrame->SetConfiguration(config);
        if (evalOrbitFrame)
            evalOrbitFrame->SetConfiguration(config);
    }

    // Trigger.
    if (ComboBox_TriggerSource) {
        // The source is selected ahead of the digital/analog choice, so the click handler called
        // there already finds the stored entry.
        const int source = config.Read("TriggerSource", ComboBox_TriggerSource->ItemIndex());
        if (source >= 0 && source < ComboBox_TriggerSource->Items()->Count())
            ComboBox_TriggerSource->SetItemIndex(source);
    }
    if (RadioButton_digital && RadioButton_analog) {
        const bool digital = config.Read("TriggerSources", RadioButton_digital->Checked());
        RadioButton_digital->SetChecked(digital);
        RadioButton_analog->SetChecked(!digital);
        if (digital)
            RadioButton_digitalClick(nullptr);
        else
            RadioButton_analogClick(nullptr);
    }
    const int mode = config.Read("TriggerMode", triggerMode);
    // The range test also guards the array index below. The order of the array fixes the meaning
    // of the stored number: 0 free, 1 normal, 2 single. The mode is kept even if its button does
    // not exist.
    if (mode >= 0 && mode <= 2) {
        triggerMode = mode;
        TRadioButton* const modeButtons[3] = {RadioButton_TriggerFree, RadioButton_TriggerNormal,
                                              RadioButton_TriggerSingle};
        if (modeButtons[mode])
            modeButtons[mode]->SetChecked(true);
    }
    if (RadioButton_Rising && RadioButton_Falling) {
        const bool rising = config.Read("TriggerEdge", RadioButton_Rising->Checked());
        RadioButton_Rising->SetChecked(rising);
        RadioButton_Falling->SetChecked(!rising);
    }
    if (VrNumEdit_TriggerLevel) {
        VrNumEdit_TriggerLevel->SetValue(
            config.Read("TriggerLevel", VrNumEdit_TriggerLevel->Value()));
        // The level is taken back from the field and not from the key, so the trigger channel gets
        // the value the field really holds.
        if (triggerChannel)
            triggerChannel->SetLevel(VrNumEdit_TriggerLevel->Value());
    }
    if (VrNumEdit_Pretrigger) {
        VrNumEdit_Pretrigger->SetValue(config.Read("PreTrigger", VrNumEdit_Pretrigger->Value()));
        // Setting a value from code is not leaving the field, so the exit handler is called by
        // hand. The post-trigger field below needs the same.
        VrNumEdit_PretriggerExit(nullptr);
    }
    if (VrNumEdit_Posttrigger) {
        VrNumEdit_Posttrigger->SetValue(config.Read("PostTrigger", VrNumEdit_Posttrigger->Value()));
        VrNumEdit_PosttriggerExit(nullptr);
    }
    if (CheckBox_Posttrigger) {
        ReadCheck(config, "Adaptive", CheckBox_Posttrigger);
        CheckBox_PosttriggerClick(nullptr);
    }
    if (CheckBox_2n) {
        ReadCheck(config, "PostTrigger2n", CheckBox_2n);
        CheckBox_2nClick(nullptr);
    }
    ReadCheck(config, "TriggerDeadTimeMode", CheckBox_OneTriggerPerFrame);
    // Runs after source, mode, edge and level have been set, so the handler meets the complete
    // trigger settings.
    VrNumEdit_TriggerLevelExit(nullptr);

    // Data transfer.
    if (RadioButton_ToFile && RadioButton_ToClipboard) {
        const bool toFile = config.Read("DataDestination", RadioButton_ToFile->Checked());
        RadioButton_ToFile->SetChecked(toFile);
        RadioButton_ToClipboard->SetChecked(!toFile);
        RadioButton_DestinationClick(nullptr);
    }
    if (VrStrEdit_File)
        VrStrEdit_File->SetText(config.Read("Filename", VrStrEdit_File->Text()));
    // 0 to 3 as ever; 4 (wave) was stored as 3 before it had its own value.
    const int format = config.Read("DataFormat", 0);
    // A value outside 0 to 4 keeps the present format, while a missing key gives 0. ShowDataFormat
    // runs in either case.
    if (format >= 0 && format <= 4)
        dataFormat = format;
    ShowDataFormat();
    // Settings before version 108 hold these two values under other names: 107 is read from
    // PeriodOfSave and PeriodicSave, 108 from BlockStorageTime and StorageMethod. Writing uses the
    // newer names only.
    const bool newKeys = version >= 108;
    if (MaskEdit_BlockStorageTime)
        MaskEdit_BlockStorageTime->SetText(config.Read(
            newKeys ? "BlockStorageTime" : "PeriodOfSave", MaskEdit_BlockStorageTime->Text()));
    ReadCheck(config, newKeys ? "StorageMethod" : "PeriodicSave", CheckBox_SaveAtTrigger);
    // Called once both the time and the tick box are restored, so the handler sees the two
    // together.
    MaskEdit_BlockStorageTimeChange(nullptr);

    // Display. The grid and auto-scale boxes take effect with the display
    // page's handlers.
    ReadCheck(config, "YGrid", CheckBox_YGridFine);
    ReadCheck(config, "tGrid", CheckBox_tGridFine);
    ReadIndex(config, "YMove", ComboBox_YDiff, [this] { ComboBox_YDiffChange(nullptr); });
    ReadIndex(config, "tMove", ComboBox_tDiff, [this] { ComboBox_tDiffChange(nullptr); });
    const int zoomMode = config.Read("YZoomMode", yZoomMode);
    if (zoomMode >= 0 && zoomMode < 4)
        yZoomMode = zoomMode;
    ReadCheck(config, "YAutoScale", CheckBox_YLockAutoscale);
    ReadCheck(config, "tAutoScale", CheckBox_tLockAutoscale);
    if (full && ComboBox_StatisticMode) {
        // Unlike ReadIndex, a missing key selects entry 0 here instead of keeping the current one.
        const int stat = config.Read("StatMode", 0);
        if (stat >= 0 && stat < ComboBox_StatisticMode->Items()->Count()) {
            ComboBox_StatisticMode->SetItemIndex(stat);
            ComboBox_StatModeChange(nullptr);
        }
    }
    // The default doubles as the mark for a missing key. If either limit is missing, it equals
    // kNoAxisLimit, fails the strict comparison, and the axis stays as it is. The pair -1000 and
    // 1000 passes; 5 and 5 does not.
    const double tMin = config.Read("tMin", kNoAxisLimit);
    const double tMax = config.Read("tMax", kNoAxisLimit);
    // A reversed or empty span would leave no time to show.
    if (tMin > kNoAxisLimit && tMax > kNoAxisLimit && tMax > tMin && timeNavigator) {
        timeNavigator->auto_scale(tMin, tMax);
        RefreshTimeAxis();
    }

    // Cursors: reading them must not open their page.
    const bool tabAutoOpen = config.Read("TabAutoOpen", Checked(CheckBox_ShowCursorTab));
    // The stored wish is fetched before the box is cleared, because the box's own state is the
    // default for a missing key. Clearing it first would turn a missing key into "off". The box is
    // set again after both cursors are read.
    if (CheckBox_ShowCursorTab)
        CheckBox_ShowCursorTab->SetChecked(false);
    for (int c = 0; c < 2; ++c) {
        const CursorT& cursor = cursors[static_cast<std::size_t>(c)];
        if (cursor.tool && cursor.activeBox) {
            ChartCursorT shared = CursorOf(cursor);
            shared.SetConfiguration(config, " " + IntToStr(c));
        }
    }
    if (CheckBox_ShowCursorTab)
        CheckBox_ShowCursorTab->SetChecked(tabAutoOpen);

    if (full) {
        // The evaluation panels read their keys here once they are built.
        if (hicFrame)
            hicFrame->SetConfiguration(config);
        if (decayFrame)
            decayFrame->SetConfiguration(config);
        // The evaluation type follows the panels, so its change handler runs when they already
        // hold their stored values.
        ReadIndex(config, "EvalType", ComboBox_Evaluation,
                  [this] { ComboBox_EvaluationChange(nullptr); });
        ReadCheck(config, "ytHoldResult", CheckBox_KeepEval);
    }

    const int fftMode = config.Read("FFTMode", 0);
    // 0 or an unknown value releases no button; both stay as they are.
    if (fftMode == 1 && SpeedButton_FFT)
        SpeedButton_FFT->SetDown(true);
    else if (fftMode == 2 && SpeedButton_FRF)
        SpeedButton_FRF->SetDown(true);

    // Type 301 takes neither the report settings nor the outputs from the text, although
    // GetConfiguration writes the Outputs keys for it as well.
    if (TypeNumber != 301) {
        if (ReportTree1)
            ReportTree1->SetReportConfig(config);
        // A count the section cannot hold is damage: no reporter is taken.
        const int count = config.ReadCount("Outputs", MaxStoredOutputs);
        for (int n = 0; n < count; ++n) {
            const UnicodeString name = config.Read("Output_" + IntToStr(n), "");
            const UnicodeString id = config.Read("OutputID_" + IntToStr(n), "");
            if (name.IsEmpty())
                continue;
            // Name or ID is enough, so an output whose name has changed is still found by its ID.
            // The first fitting entry is taken, and entries without an output are passed over
            // before anything is asked of them.
            auto match = std::find_if(
                availableOutputs.begin(), availableOutputs.end(), [&](const OutputInfo& entry) {
                    return entry.Output &&
                           (entry.Output->GetFullName() == name || entry.Output->GetID() == id);
                });
            if (match == availableOutputs.end())
                continue;
            // Taken into use as by "Verwenden" on its node.
            if (match->Node && TreeView_Outputs) {
                // Tree and selection are set before the menu handler, which is called without a
                // sender and so gets no node from here.
                currentTree = TreeView_Outputs;
                TreeView_Outputs->SetSelected(match->Node);
                MenuItem_UseClick(nullptr);
            }
        }
    }

    InitializeCompany();
    Show();
}

void TForm_Oskel::ReadRemoteState(ConfigIOT& config) {
    // Remote means that the list exists and has at least one instrument. Otherwise nothing is sent
    // and the boxes keep their visibility.
    const bool remote = RemoteInstruments && RemoteInstruments->GetFirstRI() != nullptr;
    if (remote) {
        if (CheckBox_Posttrigger)
            CheckBox_Posttrigger->SetVisible(false);
        if (CheckBox_2n)
            CheckBox_2n->SetVisible(true);
        // The settings common to the whole scope go out first, then input and time index of each
        // channel that has a signal frame.
        SendHighPassMinimum();
        SendLowPassMaximum();
        SendRecordLength();
        SendSampleRate();
        for (int i = 0; i < channelCount && i < 4; ++i) {
            OskelChannel* channel = channels[static_cast<std::size_t>(i)].get();
            if (channel && channel->signalFrame) {
                channel->signalFrame->SendInput();
                channel->signalFrame->SendTimeIndex();
            }
        }
    }
    // Comes last so that remote instruments have their settings before the scope starts. It
    // applies without remote instruments too, and a missing key leaves the scope off.
    if (config.Read("SwitchedOn", false))
        SwitchOn();
}

void TForm_Oskel::ReadBandLimits(ConfigIOT& config) {
    // Goes over the whole container instead of channelCount, so empty slots are tested for. The
    // key suffix comes from the slot's index, and the 3 tells the signal frame which pass is
    // running.
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (channels[i] && channels[i]->signalFrame)
            channels[i]->signalFrame->SetConfiguration(
                config, OskelChannel::KeySuffix(static_cast<int>(i)), 3);
    // SwitchOn is called again only for a scope that is already running, after the limits have
    // been read. One that is off stays off.
    if (SwitchedOn)
        SwitchOn();
}
