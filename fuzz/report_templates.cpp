// Report templates: a ".pxr" file imported through the report tree's menu,
// and the same key=value lines as an instrument's settings of its reports.
//
// Input: byte 0 chooses, the rest is the file.
//   bit 0  0 the import, 1 the settings
//   bit 1  the settings' name infix "Fft" instead of none
//   bit 2  the tree holds a report before
//   bit 3  the tree's sorting is off
//   bit 4  the user's decimal mark is the comma
//   bit 5  the tree offers a list of variable indexes and prints variables
// An import adds one report, or refuses the file with one message and adds
// none; settings replace the reports only when they name one. Every report's
// items are its tree node's children, texts and variables with a usable
// font; the report box lists the reports. What was read is written and read
// back alike (template file and settings lines). Reading writes and deletes
// no file, and the user's format settings stay.
#include "FuzzFiles.h"

#include "Classes.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Controls.h"
#include "Inihelper.h"
#include "ReportTree.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Windows.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

constexpr int kInstrument = 401;

// Where the round trips write their own files, apart from the input's.
const TempDirT& OutFolder() {
    static const TempDirT dir("pxfuzzout", fuzz::ScratchBase());
    return dir;
}

int Messages() {
    int n = 0;
    for (const TDialogQuestion& q : DialogService().Asked())
        n += q.Kind == "MessageDlg" || q.Kind == "MessageBox";
    return n;
}

struct Rig {
    TForm form{nullptr};
    TComboBox* combo = nullptr;
    TReportTree* tree = nullptr;

    Rig(const UnicodeString& configName, const UnicodeString* names, int count) {
        form.SetBounds(0, 0, 400, 400);
        tree = new TReportTree(&form);
        tree->SetParent(&form);
        tree->SetBounds(0, 0, 300, 300);
        tree->InstrumentID = kInstrument;
        tree->SetConfigName(configName);
        tree->SetVariableNameArray(names, count);
        combo = new TComboBox(&form);
        combo->SetParent(&form);
        combo->SetStyle(csDropDownList);
        tree->SetReportComboBox(combo);
    }
};

// Every report's items are its node's children, of their kinds.
void CheckTree(const Rig& rig) {
    const auto& reports = rig.tree->Reports();
    Check(rig.combo->Items()->Count() == static_cast<int>(reports.size()));
    int top = 0;
    for (TTreeNode* n = rig.tree->Items()->GetFirstNode(); n; n = n->getNextSibling())
        ++top;
    Check(top == static_cast<int>(reports.size()));
    for (const ReportNodeInfo& report : reports) {
        Check(report.node != nullptr && report.node->ImageIndex() == rnkReport);
        const std::size_t items =
            report.texts.size() + report.pictures.size() + report.variables.size();
        Check(report.node->Count() == static_cast<int>(items));
        for (const ReportText& text : report.texts) {
            Check(text.node && text.node->Parent() == report.node &&
                  text.node->ImageIndex() == rnkText);
            Check(text.font && text.font->Size >= 1 && text.font->Size <= 1000);
        }
        for (const ReportPicture& picture : report.pictures)
            Check(picture.node && picture.node->Parent() == report.node &&
                  picture.node->ImageIndex() == rnkPicture);
        for (const ReportVariable& variable : report.variables) {
            Check(variable.node && variable.node->Parent() == report.node &&
                  variable.node->ImageIndex() == rnkVariable);
            Check(variable.font && variable.font->Size >= 1 && variable.font->Size <= 1000);
        }
    }
}

std::string Lines(const TStringList& list) {
    std::string all;
    for (const UnicodeString& s : list)
        all += s.ToUtf8() + "\n";
    return all;
}

const UnicodeString kNames[8] = {"a", "b", "c", "d", "e", "f", "g", "h"};
const int kOffered[] = {1, 3, 5};

void Import(Rig& rig, const UnicodeString& path) {
    const std::size_t before = rig.tree->Reports().size();
    DialogService().Reset();
    DialogService().PushFile(path);
    rig.tree->MenuItem_ImportReportClick(nullptr);
    const std::size_t after = rig.tree->Reports().size();
    // Refused with one message, or one report more and no word.
    Check((after == before && Messages() == 1) || (after == before + 1 && Messages() == 0));
    CheckTree(rig);
    if (after == before)
        return;

    // The imported report exported and imported again exports alike.
    const UnicodeString first = UnicodeString(OutFolder().file("first.pxr"));
    const UnicodeString second = UnicodeString(OutFolder().file("second.pxr"));
    rig.tree->SetSelected(rig.tree->Reports().back().node);
    DialogService().Reset();
    DialogService().PushFile(first);
    rig.tree->MenuItem_ExportReportClick(nullptr);
    Rig other(rig.tree->ConfigName(), kNames, 8);
    DialogService().Reset();
    DialogService().PushFile(first);
    other.tree->MenuItem_ImportReportClick(nullptr);
    Check(Messages() == 0 && other.tree->Reports().size() == 1);
    other.tree->SetSelected(other.tree->Reports().back().node);
    DialogService().Reset();
    DialogService().PushFile(second);
    other.tree->MenuItem_ExportReportClick(nullptr);
    Check(OutFolder().read("first.pxr") == OutFolder().read("second.pxr"));
}

void Settings(Rig& rig, const UnicodeString& path) {
    const std::size_t before = rig.tree->Reports().size();
    {
        ConfigIOT reader(path);
        rig.tree->SetReportConfig(reader);
    }
    CheckTree(rig);
    const std::size_t after = rig.tree->Reports().size();
    Check(after > 0 || before == 0);

    // The settings written, read into another tree and written again.
    TStringList written;
    Check(rig.tree->GetReportConfig(&written) == 0);
    Rig other(rig.tree->ConfigName(), kNames, 8);
    ConfigIOT reader(&written);
    other.tree->SetReportConfig(reader);
    CheckTree(other);
    TStringList again;
    other.tree->GetReportConfig(&again);
    Check(Lines(written) == Lines(again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    // Questions nobody answers take their default without a word.
    DialogService().OnUnanswered = [](const UnicodeString&) {};
    const TFormatSettings saved = UserFormatSettings();
    const TFormatSettings fs =
        (choice & 16) ? TFormatSettings::German() : TFormatSettings::English();
    SetUserFormatSettings(fs);

    const UnicodeString path = fuzz::WriteFile("vorlage.pxr", data + 1, size - 1);
    const std::map<std::string, std::string> before = fuzz::Snapshot();
    {
        Rig rig((choice & 2) ? UnicodeString("Fft") : UnicodeString(), kNames, 8);
        if (choice & 32) {
            rig.tree->SetVariableIndexArray(kOffered, 3);
            rig.tree->OnPrintVariable = [](TObject*, int, PrintableReportVariable*&) {};
        }
        if (choice & 8)
            rig.tree->MenuItem_SortItemsClick(nullptr);
        if (choice & 4) {
            TTreeNode* report = rig.tree->AddReport("Vorhanden");
            TFont font;
            rig.tree->AddText(report, "Titel", 10, 10, &font);
            rig.tree->AddVariable(report, 3, 20, 40, &font);
        }
        if (choice & 1)
            Settings(rig, path);
        else
            Import(rig, path);
        const int verdict = rig.tree->VerifyReportConfig();
        Check(verdict == 0 || verdict == -119);
        Check(verdict == 0 || (choice & 32));
        Check(rig.tree->SortItems() == !(choice & 8) || (choice & 1));
    }
    ProcessMessages();
    Check(fuzz::Snapshot() == before);
    const TFormatSettings& now = UserFormatSettings();
    Check(now.DecimalSeparator == fs.DecimalSeparator);
    SetUserFormatSettings(saved);
    DialogService().Reset();
    std::filesystem::remove(NativePath(path));
    return 0;
}
