// Raw-data recording control: file-name patterns, starting, rolling over and
// stopping the stream writer, the free-space check and the notes.
#include "korvelmain.h"
#include "MasterText.h"

#include "DateUtils.h"
#include "Dirchooser.h"
#include "Dirhelper.h"
#include "Filehelper.h"
#include "Gettext.h"
#include "HVKOutStreamer.h"
#include "OutStreamer.h"
#include "ProcessInfo.h"
#include "SysUtils.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace {

using master::Tr;

constexpr TColor NoteStoredColor = 0x228B22; // RGB 34, 139, 34

// Expands the placeholders of text from left to right, going on after each
// inserted value. A user value is expanded by the same rule before it is
// inserted; a user placeholder met again inside its own expansion gives
// nothing, so no chain of values can run forever.
UnicodeString Expand(const UnicodeString& text, const std::vector<UnicodeString>& user,
                     TDateTime now, std::set<int>& active) {
    UnicodeString out;
    int length = text.Length();
    for (int i = 1; i <= length; ++i) {
        char16_t c = text[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i == length)
            break; // a "%" never has an empty placeholder letter
        char16_t selector = text[++i];
        if (selector >= u'0' && selector <= u'4') {
            int k = selector - u'0';
            if (active.count(k) || k >= static_cast<int>(user.size()))
                continue;
            active.insert(k);
            out += Expand(user[static_cast<std::size_t>(k)], user, now, active);
            active.erase(k);
            continue;
        }
        const char* format = selector == u'J'   ? "yyyy"
                             : selector == u'M' ? "mm"
                             : selector == u'd' ? "dd"
                             : selector == u'h' ? "hh"
                             : selector == u'm' ? "nn"
                             : selector == u's' ? "ss"
                                                : nullptr;
        if (format)
            out += FormatDateTime(format, now);
    }
    return out;
}

UnicodeString FixedOneDecimal(double value) {
    return FloatToStrF(value, ffFixed, 4, 1);
}

UnicodeString CannotCreateText(const UnicodeString& name) {
    return Tr("Datei \"") + name + Tr("\" lässt sich nicht anlegen.");
}

// The status of a file being written; forced: the file system made the
// split at 2 GB necessary.
UnicodeString WritingText(const UnicodeString& name, bool split2GB, bool forced) {
    UnicodeString status = Tr("Datei \"") + name + Tr("\" wird geschrieben.");
    if (forced)
        status += Tr(" Bei Erreichen der maximalen Länge von 2 GB wird wegen des Dateisystems "
                     "automatisch eine neue Datei angelegt");
    else if (split2GB)
        status += Tr(" Bei Erreichen der maximalen Länge von 2 GB wird automatisch eine neue "
                     "Datei angelegt.");
    return status;
}

} // namespace

void TForm_Korvel_RT::InstallNoopWriter() {
    auto noop = std::make_unique<NoopOutStreamerT>();
    SetOutStreamer(noop.get());
    writer_ = std::move(noop);
    rawFileName_ = UnicodeString();
}

void TForm_Korvel_RT::GetUserFileVars(TStringList* list) {
    if (!list)
        return;
    list->Clear();
    for (int row = 0; row < 5; ++row)
        list->Add(StringGrid_UserFileVars->GetCell(1, row));
}

int TForm_Korvel_RT::ExpandFileNamePattern(UnicodeString& fileName) {
    UnicodeString name = VrStrEdit_OutStream_File->Text();
    while (!name.IsEmpty() && name[name.Length()] == u'%')
        name = name.SubString(1, name.Length() - 1);
    TStringList values;
    GetUserFileVars(&values);
    std::vector<UnicodeString> user;
    for (int i = 0; i < values.Count(); ++i)
        user.push_back(values[i]);
    std::set<int> active;
    // One reading of the clock for the whole name.
    name = Expand(name, user, Now(), active);
    if (LowerCase(ExtractFileExt(name)) != ".hvk")
        name += ".hvk";
    if (ExtractFilePath(name).IsEmpty())
        name = GetDefaultDataDir() + "/" + name;
    fileName = name;
    return GetUniqueFilename(fileName, true);
}

void TForm_Korvel_RT::SetRawStatus(const UnicodeString& text, bool failed) {
    Label_OutStream->Font().Color = failed ? clRed : clBlue;
    Label_OutStream->SetCaption(text);
}

void TForm_Korvel_RT::RawRecordingFailed(const UnicodeString& status) {
    if (writer_)
        writer_->Close();
    InstallNoopWriter();
    CheckBox_OutStream->SetChecked(false);
    SetRawStatus(status, true);
    Button_SaveMsg->SetEnabled(false);
    LogMaster(2, status);
}

// The training build records nothing: every recording operation returns
// before it touches a writer, a file or the page.

void TForm_Korvel_RT::UpdateRawRecording() {
    if (IsTraining() || IsReplay())
        return;
    Label_OutStream->Font().Color = clBlue;
    if (writer_ && writer_->IsRecording()) {
        if (!CheckBox_OutStream->Checked()) {
            writer_->Close();
            InstallNoopWriter();
            SetRawStatus(UnicodeString(), false);
            Button_SaveMsg->SetEnabled(false);
            return;
        }
        if (!writer_->NeedsNewFile())
            return;
        UnicodeString name;
        if (ExpandFileNamePattern(name) != 0 || writer_->Open(name) < 0) {
            RawRecordingFailed(CannotCreateText(name));
            return;
        }
        rawFileName_ = name;
        SetRawStatus(WritingText(name, CheckBox_OutStream2GB->Checked(), false), false);
        return;
    }

    if (!CheckBox_OutStream->Checked() || !Form_InsManager || !Form_InsManager->IsAnySwitchedOn())
        return;

    SetOutStreamer(nullptr);
    writer_.reset();
    UnicodeString name;
    int result = ExpandFileNamePattern(name);
    if (result == 0) {
        // A first try at the file: opening for writing empties it.
        std::FILE* f = std::fopen(NativePath(name).c_str(), "wb");
        if (f)
            std::fclose(f);
        else
            result = -102;
    }
    std::unique_ptr<OutStreamerT> writer;
    if (result == 0) {
        writer.reset(MakeStreamWriter ? MakeStreamWriter(name) : new HVKOutStreamerT(name));
        auto* stream = dynamic_cast<HVKOutStreamerT*>(writer.get());
        if (!writer || (stream && stream->Failed()))
            result = -102;
    }
    if (result != 0) {
        if (writer)
            writer->Close();
        writer.reset();
        RawRecordingFailed(CannotCreateText(name));
        return;
    }
    writer_ = std::move(writer);
    SetOutStreamer(writer_.get());
    rawFileName_ = name;
    writer_->SetCompression(CheckBox_CompressOutStream->Checked());
    bool forced = false;
    if (!CheckBox_OutStream2GB->Checked() && !FileSizeLarger2GBAllowed(ExtractFileDir(name))) {
        CheckBox_OutStream2GB->SetChecked(true);
        forced = true;
    }
    writer_->SetSplitAt2GB(CheckBox_OutStream2GB->Checked());
    SetRawStatus(WritingText(name, CheckBox_OutStream2GB->Checked(), forced), false);
    Button_SaveMsg->SetEnabled(true);
}

int TForm_Korvel_RT::OnWriteCycleResult(int result) {
    if (result < 0 && writer_ && writer_->IsRecording())
        RawRecordingFailed(CannotCreateText(rawFileName_));
    else if (result != 0)
        UpdateRawRecording();
    return result;
}

void TForm_Korvel_RT::CheckRawDataSpace() {
    if (IsTraining())
        return;
    if (--diskCountdown_ > 0)
        return;
    diskCountdown_ = graphicRate_;

    bool recording = writer_ && writer_->IsRecording();
    // While recording, the volume of the file being written counts.
    UnicodeString dir = recording && !rawFileName_.IsEmpty()
                            ? ExtractFileDir(rawFileName_)
                            : ExtractFileDir(VrStrEdit_OutStream_File->Text());
    if (dir.IsEmpty())
        dir = GetDefaultDataDir();
    unsigned long long available = 0;
    unsigned long long total = 0;
    if (!GetDiskFreeSpaceEx(dir, &available, &total, nullptr) || total == 0) {
        VrLevelBar_FreeSpace->SetPosition(0);
        Label_FreeSpaceValue->SetCaption("???");
        return;
    }
    double used = (1.0 - static_cast<double>(available) / static_cast<double>(total)) * 100.0;
    VrLevelBar_FreeSpace->SetPosition(used > 0 ? static_cast<int>(std::trunc(used)) : 0);

    if (recording) {
        double rate = writer_->GetDataRate();
        if (rate < 20000.0)
            rate = 20000.0;
        double t = static_cast<double>(available) / rate;
        bool stop = available < 1048576ull || t < 5.0;
        const char* units[] = {" s", " min", " h", " d", " a"};
        int unit = 0;
        if (t > 60) {
            t /= 60;
            unit = 1;
            if (t > 60) {
                t /= 60;
                unit = 2;
                if (t > 24) {
                    t /= 24;
                    unit = 3;
                    if (t > 365.25) {
                        t /= 365.25;
                        unit = 4;
                    }
                }
            }
        }
        Label_FreeSpaceValue->SetCaption(FixedOneDecimal(t) + units[unit]);
        if (stop) {
            CheckBox_OutStream->SetChecked(false);
            UpdateRawRecording();
            SetRawStatus(Tr("Datenexport gestoppt. Der Speicherplatz ist erschöpft."), false);
        }
        return;
    }
    double value = static_cast<double>(available);
    const char* units[] = {" B", " kB", " MB", " GB", " TB", " PB", " EB"};
    int unit = 0;
    while (value > 1024 && unit < 6) {
        value /= 1024;
        ++unit;
    }
    Label_FreeSpaceValue->SetCaption(FixedOneDecimal(value) + units[unit]);
}

void TForm_Korvel_RT::CheckBox_OutStreamClick(TObject*) {
    bool on = CheckBox_OutStream->Checked();
    VrStrEdit_OutStream_File->SetEnabled(!on);
    Button_OutStream_ChoosePath->SetEnabled(!on);
    UpdateRawRecording();
}

void TForm_Korvel_RT::CheckBox_CompressOutStreamClick(TObject*) {
    if (IsTraining())
        return;
    if (writer_)
        writer_->SetCompression(CheckBox_CompressOutStream->Checked());
}

void TForm_Korvel_RT::CheckBox_OutStream2GBClick(TObject*) {
    if (IsTraining() || !writer_ || !writer_->IsRecording())
        return;
    UnicodeString dir = ExtractFileDir(VrStrEdit_OutStream_File->Text());
    if (dir.IsEmpty())
        dir = GetDefaultDataDir();
    if (!CheckBox_OutStream2GB->Checked() && !FileSizeLarger2GBAllowed(dir)) {
        // Ticking again runs this handler, which passes the tick on.
        CheckBox_OutStream2GB->SetChecked(true);
        return;
    }
    writer_->SetSplitAt2GB(CheckBox_OutStream2GB->Checked());
}

void TForm_Korvel_RT::Button_OutStream_ChoosePathClick(TObject*) {
    UnicodeString pattern = VrStrEdit_OutStream_File->Text();
    UnicodeString start;
    GetStartDirectory(pattern, start, true);
    UnicodeString dir;
    if (SelectDirectory_HVK(this, start, dir, true, Tr("Verzeichnis wählen")) == 0)
        VrStrEdit_OutStream_File->SetText(IncludeTrailingPathDelimiter(dir) +
                                          ExtractFileName(pattern));
    BringToFront();
}

void TForm_Korvel_RT::Memo_MsgEnter(TObject*) {
    if (IsTraining() || IsReplay())
        return;
    Memo_Msg->Font().Color = clWindowText;
    Button_SaveMsg->SetEnabled(writer_ && writer_->IsRecording());
    if (!memoCleared_) {
        Memo_Msg->Clear();
        memoCleared_ = true;
    }
}

void TForm_Korvel_RT::Memo_MsgKeyUp(TObject*, std::uint16_t& Key, TShiftState) {
    if (Key == VK_RETURN)
        Button_SaveMsgClick(Button_SaveMsg);
}

void TForm_Korvel_RT::Button_SaveMsgClick(TObject*) {
    if (IsTraining() || !writer_ || !writer_->IsRecording())
        return;
    std::string text = AnsiString(Memo_Msg->Text()).c_str();
    if (text.empty())
        return;
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    std::size_t last = text.find_last_not_of(blanks);
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    std::string note;
    for (char c : text)
        if (c != '\r')
            note += c;
    writer_->AddComment(note.c_str(), 0);
    Memo_Msg->Font().Color = NoteStoredColor;
}
