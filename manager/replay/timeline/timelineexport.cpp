// The export page: the menu "Export", the channel choice over the whole
// window, and the export of the chart's visible span packet by packet from
// the reader into a stream, text or binary file.
#include "timelinereplay.h"

#include "CheckLst.h"
#include "Filehelper.h"
#include "MasterText.h"
#include "StreamExporter.h"
#include "SysUtils.h"
#include "TableExporters.h"
#include "VAZInput.h"

#include <cmath>
#include <filesystem>
#include <system_error>

using master::Tr;

namespace {

constexpr std::int64_t FineTicks = HVKInStreamerT::FineTicksPerSecond;
constexpr std::uint8_t DataPacket = 5;
// Export files start empty: nothing of an older file may remain behind.
constexpr int ExportFileMode = RawByteFileT::ModeWrite | RawByteFileT::ModeEmpty;

const char* const kMixedRates = "Die gewählten Kanäle haben unterschiedliche Abtastraten.";
const char* const kCannotWrite = "Datei lässt sich nicht schreiben.";
const char* const kWriteFailed = "Fehler beim Schreiben der Datei.";

// The three filters are built once and kept for the life of the program.
const UnicodeString& StreamFilter() {
    static const UnicodeString filter("*.hvk|*.hvk|(*.*)|*.*");
    return filter;
}
const UnicodeString& TextFilter() {
    static const UnicodeString filter("*.txt|*.txt|(*.*)|*.*");
    return filter;
}
const UnicodeString& BinaryFilter() {
    static const UnicodeString filter("*.bin|*.bin|(*.*)|*.*");
    return filter;
}

// Whether two names lead to the same file (an existing one, or the same
// path once made absolute).
bool SameFile(const UnicodeString& a, const UnicodeString& b) {
    namespace fs = std::filesystem;
    const fs::path pa(NativePath(a));
    const fs::path pb(NativePath(b));
    std::error_code ec;
    if (fs::equivalent(pa, pb, ec) && !ec)
        return true;
    ec.clear();
    const fs::path ca = fs::weakly_canonical(pa, ec);
    if (ec)
        return false;
    const fs::path cb = fs::weakly_canonical(pb, ec);
    return !ec && ca == cb;
}

bool MixedRates(const HVKChannelListT& channels) {
    for (const HVKChannelT* channel : channels)
        if (channel->GetSampleRate() != channels.front()->GetSampleRate())
            return true;
    return false;
}

TMenuItem* AddItem(TComponent* owner, TPopupMenu* menu, const char* name, const char* caption,
                   const char* hint) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->Hint = hint;
    menu->Items()->Add(item);
    return item;
}

TButton* AddButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                   int left) {
    auto* button = new TButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetCaption(caption);
    button->SetBounds(left, 0, 110, 25);
    button->SetAlign(alNone);
    return button;
}

} // namespace

void TForm_TimeLine::CreateExportControls() {
    TWinControl* page = TabSheet_Grafik ? static_cast<TWinControl*>(TabSheet_Grafik)
                                        : static_cast<TWinControl*>(this);
    BitBtn_Export = new TBitBtn(this);
    BitBtn_Export->SetName("BitBtn_Export");
    BitBtn_Export->SetParent(page);
    BitBtn_Export->SetCaption("Export");
    BitBtn_Export->SetBounds(4, 100, 75, 25);
    BitBtn_Export->OnClick = [this](TObject* sender) { Button_PopupClick(sender); };

    PopupMenu_Export = new TPopupMenu(this);
    PopupMenu_Export->SetName("PopupMenu_Export");
    MenuItem_ExportHVK =
        AddItem(this, PopupMenu_Export, "MenuItem_ExportHVK", "Export HVK  (ACh + DCh)",
                "Exportiert die Daten aus dem dargestellten Zeitabschnitt der "
                "Grafik in eine HVK-Datei.");
    MenuItem_ExportText =
        AddItem(this, PopupMenu_Export, "MenuItem_ExportText", "Export Text (ACh)",
                "Exportiert die Daten aus dem dargestellten Zeitabschnitt der "
                "Grafik in eine Textdatei.");
    MenuItem_ExportDigText =
        AddItem(this, PopupMenu_Export, "MenuItem_ExportDigText", "Export Text (DCh)",
                "Exportiert die Drehzahldaten aus dem dargestellten "
                "Zeitabschnitt der Grafik in eine Textdatei.");
    MenuItem_ExportBinary =
        AddItem(this, PopupMenu_Export, "MenuItem_ExportBinary", "Export Binär (ACh)",
                "Exportiert die Daten aus dem dargestellten Zeitabschnitt der "
                "Grafik in eine Binärdatei.");
    for (TMenuItem* item :
         {MenuItem_ExportHVK, MenuItem_ExportText, MenuItem_ExportDigText, MenuItem_ExportBinary})
        item->OnClick = [this](TObject* sender) { Button_ExportClick(sender); };

    GroupBox_ExportChannelChoice = new TGroupBox(this);
    GroupBox_ExportChannelChoice->SetName("GroupBox_ExportChannelChoice");
    GroupBox_ExportChannelChoice->SetParent(this);
    GroupBox_ExportChannelChoice->SetCaption(" Kanalauswahl ");
    GroupBox_ExportChannelChoice->SetBounds(0, 0, 400, 300);
    GroupBox_ExportChannelChoice->Hide();

    auto* buttons = new TPanel(this);
    buttons->SetName("Panel_ExportButtons");
    buttons->SetParent(GroupBox_ExportChannelChoice);
    buttons->SetCaption(UnicodeString());
    buttons->SetBounds(0, 0, 460, 29);
    buttons->SetAlign(alBottom);
    Button_ExportAllChannels =
        AddButton(this, buttons, "Button_ExportAllChannels", "Alle markieren", 2);
    Button_ExportNoChannels =
        AddButton(this, buttons, "Button_ExportNoChannels", "Keinen markieren", 116);
    Button_StartExport = AddButton(this, buttons, "Button_StartExport", "Start Export", 230);
    Button_AbortExport = AddButton(this, buttons, "Button_AbortExport", "Abbrechen", 344);
    Button_ExportAllChannels->OnClick = [this](TObject* s) { Button_ExportChannelsChoiceClick(s); };
    Button_ExportNoChannels->OnClick = [this](TObject* s) { Button_ExportChannelsChoiceClick(s); };
    Button_StartExport->OnClick = [this](TObject* s) { Button_StartExportClick(s); };
    Button_AbortExport->OnClick = [this](TObject* s) { Button_AbortExportClick(s); };

    CheckListBox_ExportChannels = new TCheckListBox(this);
    CheckListBox_ExportChannels->SetName("CheckListBox_ExportChannels");
    CheckListBox_ExportChannels->SetParent(GroupBox_ExportChannelChoice);
    CheckListBox_ExportChannels->SetAlign(alClient);

    SaveDialog_TimeLine = new TSaveDialog(this);
    SaveDialog_TimeLine->SetName("SaveDialog_TimeLine");
}

UnicodeString TForm_TimeLine::ExportSizeText(std::uint64_t bytes) {
    static const char* const units[] = {" B", " kB", " MB", " GB", " TB", " PB", " EB"};
    double size = static_cast<double>(bytes);
    int unit = 0;
    while (size > 1024.0 && unit < 6) {
        size /= 1024.0;
        ++unit;
    }
    return FloatToStrF(size, ffFixed, 4, 1) + units[unit];
}

void TForm_TimeLine::Button_ExportClick(TObject* Sender) {
    if (state != stEnd && state != stPaused)
        return;
    if (!reader || reader->GetChannels().empty())
        return;
    exportItem = dynamic_cast<TMenuItem*>(Sender);
    abortRequested = false;

    CheckBox_ShowTimeLine->Hide();
    Button_Abort->Show();
    Panel_ReplayControl->SetEnabled(false);
    exportSavedState = GetState();
    SetState(stExporting);
    TabSheet_Grafik->SetEnabled(false);
    TabSheet_Msgs->SetEnabled(false);

    GroupBox_ExportChannelChoice->SetAlign(alClient);
    GroupBox_ExportChannelChoice->Show();
    GroupBox_ExportChannelChoice->BringToFront();

    CheckListBox_ExportChannels->Clear();
    const auto& channels = reader->GetChannels();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        UnicodeString text = rows[i]->label;
        if (exportItem == MenuItem_ExportDigText && i < channels.size())
            if (VAZInput* input = reader->GetInputForChannel(channels[i].get()))
                text = input->GetDChannelID();
        CheckListBox_ExportChannels->Items()->Add(text);
    }
    CheckListBox_ExportChannels->CheckAll(true);
}

void TForm_TimeLine::Button_ExportChannelsChoiceClick(TObject* Sender) {
    CheckListBox_ExportChannels->CheckAll(Sender == Button_ExportAllChannels);
}

void TForm_TimeLine::Button_AbortExportClick(TObject*) {
    exportItem = nullptr;
    GroupBox_ExportChannelChoice->Hide();
    Button_Abort->Hide();
    CheckBox_ShowTimeLine->Show();
    TabSheet_Grafik->SetEnabled(true);
    TabSheet_Msgs->SetEnabled(true);
    Panel_ReplayControl->SetEnabled(true);
    SetState(exportSavedState);
}

void TForm_TimeLine::Button_StartExportClick(TObject*) {
    if (!exportItem || !reader || reader->GetChannels().empty()) {
        Button_AbortExportClick(nullptr);
        return;
    }
    TMenuItem* const kind = exportItem;
    const bool stream = kind == MenuItem_ExportHVK;
    const bool binary = kind == MenuItem_ExportBinary;
    const bool digital = kind == MenuItem_ExportDigText;

    // The selection, in chart order; all ticked means all channels.
    const std::size_t n = std::min(reader->GetChannels().size(), rows.size());
    HVKChannelListT selection;
    std::size_t ticked = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int entry = static_cast<int>(i);
        if (entry >= CheckListBox_ExportChannels->Items()->Count())
            break;
        if (CheckListBox_ExportChannels->Checked(entry)) {
            selection.push_back(rows[i]->channel);
            ++ticked;
        }
    }
    if (ticked == 0) {
        Button_AbortExportClick(nullptr);
        return;
    }
    const bool all = ticked == n;
    if (!stream) {
        // Rows pair sample i of every channel: one rate only. Refused here,
        // before the save dialog, so the choice can be changed.
        HVKChannelListT chosen = selection;
        if (all) {
            chosen.clear();
            for (const auto& channel : reader->GetChannels())
                chosen.push_back(channel.get());
        }
        if (MixedRates(chosen)) {
            ShowMessage(Tr(kMixedRates));
            return;
        }
    }

    TChartAxis* axis = Chart_TimeLine->BottomAxis();
    double start = axis->Minimum() * 86400.0;
    const double end = axis->Maximum() * 86400.0;
    const double saved = static_cast<double>(reader->target) / static_cast<double>(FineTicks);

    GroupBox_ExportChannelChoice->Hide();
    reader->SeekToTime(start, true);
    start = static_cast<double>(reader->target) / static_cast<double>(FineTicks);
    auto cur = static_cast<std::int64_t>(reader->target);

    UnicodeString recording = OpenDialog_TimeLine->FileName;
    if (recording.IsEmpty() && reader->GetFileCount() > 0)
        recording = reader->GetFile(0)->GetName();
    UnicodeString name = recording;
    if (!stream)
        name = ChangeFileExt(recording, binary ? ".bin" : ".txt");
    GetUniqueFilename(name);

    SaveDialog_TimeLine->Filter = stream ? StreamFilter() : binary ? BinaryFilter() : TextFilter();
    SaveDialog_TimeLine->InitialDir = OpenDialog_TimeLine->InitialDir;
    SaveDialog_TimeLine->FileName = name;
    if (!SaveDialog_TimeLine->Execute()) {
        reader->SeekToTime(saved, false);
        Button_AbortExportClick(nullptr);
        return;
    }
    name = SaveDialog_TimeLine->FileName;

    UnicodeString headerName;
    if (binary) {
        headerName = ChangeFileExt(name, ".txt");
        GetUniqueFilename(headerName);
    }
    // Writing over a file of the open recording would destroy what is read.
    bool refused = false;
    for (std::size_t i = 0; i < reader->GetFileCount(); ++i) {
        const UnicodeString& file = reader->GetFile(i)->GetName();
        if (SameFile(file, name) || (binary && SameFile(file, headerName)))
            refused = true;
    }
    auto output = std::make_unique<RawByteFileT>();
    auto header = std::make_unique<RawByteFileT>();
    if (!refused && binary && header->Open(headerName, ExportFileMode) != 0)
        refused = true;
    if (!refused && output->Open(name, ExportFileMode) != 0)
        refused = true;
    if (refused) {
        ShowMessage(Tr(kCannotWrite));
        reader->SeekToTime(saved, false);
        Button_AbortExportClick(nullptr);
        return;
    }
    std::unique_ptr<HVKExporterT> exporter;
    if (stream)
        exporter = std::make_unique<HVK_HVKExporterT>(output.get(), reader.get());
    else if (binary)
        exporter = std::make_unique<HVKBinaryExporterT>(output.get(), header.get(), reader.get(),
                                                         false);
    else
        exporter = std::make_unique<HVKTextExporterT>(output.get(), reader.get(), digital);

    exportItem = nullptr;
    if (exporter->Start(all ? nullptr : &selection) == HVKExporterT::rcMixedRates) {
        ShowMessage(Tr(kMixedRates));
    } else {
        const auto writtenText = [&](const char* lead) {
            const double d = static_cast<double>(cur) / static_cast<double>(FineTicks) - start;
            return Tr(lead) + FloatToStr(d) + Tr(" Sekunden in Datei ") + name + Tr(" geschrieben.");
        };
        const auto stop = static_cast<std::int64_t>(std::floor(end * 8000.0));
        double next = start + 1.0;
        while (!abortRequested) {
            if (cur > static_cast<std::int64_t>(std::floor(next * static_cast<double>(FineTicks)))) {
                next = static_cast<double>(cur + FineTicks) / static_cast<double>(FineTicks);
                Application->ProcessMessages();
                if (Application->Terminated()) {
                    output->Close();
                    header->Close();
                    return;
                }
                if (abortRequested) {
                    ShowMessage(writtenText("Export vorzeitig beendet: Daten für "));
                    break;
                }
                const double fraction =
                    (static_cast<double>(cur) / static_cast<double>(FineTicks) - start) /
                    (end - start);
                ShowMessage(Tr("Exportiere Daten in ") + name + "\n" +
                            FloatToStr(std::floor(fraction * 1000.0) * 0.1) + "% (" +
                            ExportSizeText(output->GetBytesWritten()) + ") " +
                            Tr("geschrieben."));
                Application->ProcessMessages();
            }
            const int code = reader->ReadHeaderOrNextFile();
            const std::uint8_t type = reader->PacketAvailable();
            if (code > 3) {
                ShowFileState(code);
                break;
            }
            if (type == 0) {
                SetState(stEnd);
                ShowMessage(writtenText("Daten für "));
                break;
            }
            const std::int64_t t = reader->GetStreamTime();
            if (t >= stop) {
                ShowMessage(writtenText("Daten für "));
                break;
            }
            const int r = exporter->HandleNextPacket();
            if (r != 0) {
                ShowFileState(r);
                if (r > 3)
                    break;
            }
            if (type == DataPacket)
                cur = (t + static_cast<std::int64_t>(reader->GetPacketDuration())) * 65536;
        }
        exporter->Finish();
        // A failed write of either file replaces the closing text.
        const bool failed = (output->GetState() & RawByteStreamT::StateFailed) != 0 ||
                            (binary && (header->GetState() & RawByteStreamT::StateFailed) != 0);
        if (failed)
            ShowMessage(Tr(kWriteFailed));
    }
    exporter.reset();
    output->Close();
    header->Close();
    reader->SeekToTime(saved, false);
    Button_AbortExportClick(nullptr);
}
