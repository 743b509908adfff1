// The balancing history file: the whole job (settings, the speed view's
// reference, every run and the planes' inputs) in one ini-style text file.
#include "TForm_Equon.h"

#include "TFrame_Speed.h"

#include "BalancerText.h"
#include "Classes.h"
#include "DateUtils.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Filehelper.h"
#include "Heartbeat.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "ParamText.h"
#include "RunManager.h"
#include "SysUtils.h"
#include "TreeList.h"
#include "Workflow.h"

namespace {

// The plane's signal-source keys, once the channel carries them.
template <class Channel> void WriteSignalSourceOf(Channel* channel, TStringList* lines) {
    // The test runs at compile time for each channel type. A type without WriteSignalSource still
    // compiles, and the call becomes a no-op.
    if constexpr (requires { channel->WriteSignalSource(lines); })
        channel->WriteSignalSource(lines);
}

template <class Channel> void ReadSignalSourceOf(Channel* channel, ConfigIOT* config) {
    if constexpr (requires { channel->ReadSignalSource(config); })
        channel->ReadSignalSource(config);
}

// LoadHistory rejects any number not listed here, so a new file version has to be added before its
// files can be opened.
bool IsReadHistoryVersion(int version) {
    return version == 100 || version == 109 || version == 200;
}

} // namespace

UnicodeString TForm_Equon::VersionText() const {
    return IntToStr(MajorVersion) + "." + IntToStr(MinorVersion);
}

void TForm_Equon::ShowFileError(const char* text, const UnicodeString& file) {
    ShowMessage(BalancerTr(text) + " " + file);
}

// Builds the whole text in memory first and writes it in one step at the end. The name is taken by
// value because the extension may be appended.
void TForm_Equon::SaveHistory(UnicodeString fileName) {
    const UnicodeString dir = ExtractFileDir(fileName);
    // A bare file name has no directory part, so there is nothing to create.
    if (!dir.IsEmpty())
        ForceDirectories(dir);
    // The extension is added, not exchanged: "job.txt" becomes "job.txt.eqhist", while
    // "job.EQHIST" stays as it is.
    if (LowerCase(ExtractFileExt(fileName)) != ".eqhist")
        fileName += ".eqhist";

    TStringList lines;
    lines.Add("[General]");
    lines.Add("Version=" + VersionText());
    // Date and time come from one reading of the clock, so they cannot fall on either side of
    // midnight.
    const TDateTime now = Now();
    HistoryDate = DateToStr(now);
    HistoryTime = TimeToStr(now);
    lines.Add("Date=" + HistoryDate);
    lines.Add("Time=" + HistoryTime);
    lines.Add("[Rotor]");
    WriteBalancingSettings(&lines);
    // Ini keys belong to the last header above them. This key and the speed view's lines must
    // follow [Rotor], where LoadHistory looks for them.
    lines.Add("EditFinished=" + ValueToString(SetupFinished));
    // The speed view's reference, its flag and monitor mode.
    if (Frame_Speed)
        Frame_Speed->WriteConfig(&lines);
    if (Frame_RunManager)
        Frame_RunManager->SaveRuns(&lines);
    lines.Add("[Channels]");
    for (int i = 0; i < GetVibChannelCount(); ++i)
        WriteSignalSourceOf(GetVibChannel(i), &lines);
    try {
        lines.SaveToFile(fileName);
    } catch (const Exception&) {
        // The old file stays as it was.
        ShowFileError("Der Auswuchtverlauf konnte nicht gespeichert werden:", fileName);
    }
}

void TForm_Equon::LoadHistory(const UnicodeString& fileName) {
    std::unique_ptr<TMemIniFile> ini;
    // A start value that IsReadHistoryVersion refuses, so a missing or unreadable file ends in the
    // same message as a wrong version.
    int version = -100;
    if (FileExists(fileName)) {
        try {
            ini = std::make_unique<TMemIniFile>(fileName, TextEncoding::Ansi);
            version = GetIntVersion(ini->ReadString("General", "Version", ""));
        } catch (const Exception&) {
            ini.reset();
        }
    }
    // This check comes before any member changes, so a refused file leaves the current job alone.
    if (!ini || !IsReadHistoryVersion(version)) {
        ShowFileError("Die Datei ist kein lesbarer Auswuchtverlauf:", fileName);
        return;
    }

    HistoryDate = ini->ReadString("General", "Date", "");
    HistoryTime = ini->ReadString("General", "Time", "");
    // Without a stored date, both values come from the file's write time, even if a time was
    // stored.
    if (HistoryDate.IsEmpty()) {
        const TDateTime written = GetFileWriteTime(fileName);
        HistoryDate = DateToStr(written);
        HistoryTime = TimeToStr(written);
    }
    Button_ResetClick(nullptr);

    ConfigIOT config(ini.get(), "Rotor");
    // A file that does not state its plane mode has the one its job went on
    // with, so that the planes' keys are read for it and the runs are built
    // in it.
    if (const int planes = TFrame_RunManager::UnstatedPlaneCount(ini.get()))
        BalanceMethod = planes - 1;
    {
        // Clears the flag when the block ends, also on an exception, so it is down again before
        // LoadRuns.
        struct Held {
            bool& flag;
            ~Held() { flag = false; }
        } held{jobResetHeld_};
        jobResetHeld_ = Frame_RunManager != nullptr;
        ReadBalancingSettings(&config, version);
    }
    if (Frame_RunManager && Frame_RunManager->LoadRuns(ini.get()) > 0)
        ShowFileError("Nicht lesbare Messläufe des Auswuchtverlaufs wurden ausgelassen:", fileName);
    // The current value is the default, so a file without the key leaves it unchanged.
    SetupFinished = config.Read("EditFinished", SetupFinished);
    ApplyEditFinished();
    if (Frame_Speed) {
        // config still reads "Rotor" here; the switch to "Channels" must come later.
        Frame_Speed->ReadConfig(&config);
        ReferenceSpeed = Frame_Speed->RefSpeed;
    }

    config.ReadSection(ini.get(), "Channels");
    for (int i = 0; i < GetVibChannelCount(); ++i)
        ReadSignalSourceOf(GetVibChannel(i), &config);
    if (Frame_RunManager && Frame_Speed && Frame_Speed->Visible())
        if (ProcedureItemT* item = Frame_RunManager->FocusedItem)
            item->Show();
    ini.reset();

    // Without a positive reference speed the band is not computed.
    if (ReferenceSpeed > 0.0)
        ComputeSpeedBand();
    UpdatePolarText();
    UpdateJourneyLayout();
    if (cxTreeList_Journey && cxTreeList_Journey->Count() > 0)
        cxTreeList_Journey->SetFocusedNode(cxTreeList_Journey->Items(0));
}
