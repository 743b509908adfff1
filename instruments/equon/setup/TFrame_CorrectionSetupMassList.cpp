// The mass list page of the correction set-up: new, deleted and edited
// entries, and the mass list files (".pxml") the lists travel in.
#include "BalancerText.h"
#include "CorrectionSettings.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "TFrame_CorrectionSetup.h"
#include "TextFile.h"

#include <cmath>
#include <cstdio>

namespace {

// The writer puts these three bytes first. ParseMassListFile compares three bytes and starts its
// fields at offset 3, so a mark of another length would need both numbers changed.
constexpr const char* kBom = "\xEF\xBB\xBF";
constexpr const char* kSpaceSubstituteUtf8 = "\xC3\xBF"; // U+00FF

// The reader splits fields at these; the writer keeps them out of names.
bool IsFieldSeparator(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}
// The cast through unsigned char keeps a byte such as 0xC3 at 0x00C3 where plain char is signed.
// The bytes of a multi-byte UTF-8 character are all 0x80 or above, so testing single bytes cannot
// split one.
bool IsFieldSeparator(char c) {
    return IsFieldSeparator(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

// '%g': six significant digits, "." as decimal point (the C locale is never
// switched).
std::string FileNumber(double v) {
    // The longest "%g" text, such as "-1.23457e-308", has 13 characters and fits. Rounding happens
    // here: 0.0123456789 is written as 0.0123457, and that is what a later load returns.
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%g", v);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// A field as a number, with "." or ","; nothing that would not be written
// back as a number.
bool ReadFileNumber(const std::string& field, double& value) {
    const UnicodeString text = UnicodeString::FromUtf8(field);
    double v = 0.0;
    // The format with the point is tried first, so "1,5" is left to the second attempt. Parsing
    // goes into the local v, and value stays as it was on every failure.
    if (!TryStrToFloat(text, v, TFormatSettings::Invariant()) &&
        !TryStrToFloat(text, v, TFormatSettings::German()))
        return false;
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

// The name as one field: blanks, TABs and line breaks become U+00FF, and so
// does an empty name, so that the fields after it keep their places.
std::string NameField(const UnicodeString& name) {
    if (name.IsEmpty())
        return kSpaceSubstituteUtf8;
    std::u16string text = name.u16();
    // Replaced one for one, so two blanks in a row stay two characters and the name keeps its
    // length.
    for (char16_t& c : text)
        if (IsFieldSeparator(c))
            c = char16_t(0x00FF);
    return Utf16ToUtf8(text);
}

// Reverses NameField, though not exactly: a TAB or line break in the saved name comes back as a
// blank, and an empty name as a single blank.
UnicodeString NameFromField(const std::string& field) {
    std::u16string text = UnicodeString::FromUtf8(field).u16();
    for (char16_t& c : text)
        if (c == char16_t(0x00FF))
            c = u' ';
    return UnicodeString(std::move(text));
}

// Fields of a file's bytes, separated by any run of white space.
class FieldReaderT {
public:
    FieldReaderT(const std::string& bytes, size_t start) : bytes_(bytes), pos_(start) {}
    // Takes the next field, or returns false and leaves field alone when only separators remain.
    // As a run of separators counts as one, an empty field cannot be represented; a missing name
    // would shift the mass into its place.
    bool Next(std::string& field) {
        while (pos_ < bytes_.size() && IsFieldSeparator(bytes_[pos_]))
            ++pos_;
        if (pos_ >= bytes_.size())
            return false;
        const size_t start = pos_;
        while (pos_ < bytes_.size() && !IsFieldSeparator(bytes_[pos_]))
            ++pos_;
        field.assign(bytes_, start, pos_ - start);
        return true;
    }

private:
    // A reference, not a copy: the string has to outlive the reader.
    const std::string& bytes_;
    size_t pos_;
};

// The folder the file dialogs open in.
UnicodeString MassListFolder(const UnicodeString& lastFile) {
    // An empty path has no folder part and leads to the default configuration folder.
    const UnicodeString folder = ExtractFileDir(lastFile);
    return folder.IsEmpty() ? GetDefaultConfigDir() : folder;
}

void ShowFileMessage(const char* text, const UnicodeString& file) {
    ShowMessage(BalancerTr(text) + " " + file);
}

} // namespace

// Mass and Length go out as the records hold them, without a display factor, so a file reads the
// same whatever units are on display. Count is not written. An empty list gives a file with just
// the header, which ParseMassListFile accepts.
std::string
TFrame_CorrectionSetup::MassListFileBytes(const std::vector<std::unique_ptr<MassDataT>>& list) {
    std::string bytes = kBom;
    bytes += "Version\t1\r\n";
    for (const auto& entry : list) {
        bytes += NameField(entry->Name);
        bytes += '\t';
        bytes += FileNumber(entry->Mass);
        bytes += '\t';
        bytes += FileNumber(entry->Length);
        bytes += "\r\n";
    }
    return bytes;
}

bool TFrame_CorrectionSetup::ParseMassListFile(const std::string& bytes,
                                               std::vector<MassDataT>& entries) {
    // Fewer than three bytes, an empty file included, compare unequal here and are refused.
    if (bytes.compare(0, 3, kBom) != 0)
        return false;
    FieldReaderT fields(bytes, 3);
    std::string field;
    if (!fields.Next(field) || field != "Version")
        return false;
    // Read as a number with a small tolerance, so "1", "1.0" and "1,0" all pass while "2" is
    // refused.
    double version = 0.0;
    if (!fields.Next(field) || !ReadFileNumber(field, version) || version < 0.999 ||
        version > 1.001)
        return false;
    // Cleared only once the header is accepted; until then the caller's entries must survive.
    entries.clear();
    std::string name, mass, length;
    while (entries.size() < static_cast<size_t>(MaxMassListEntries)) {
        MassDataT entry;
        // Tested from left to right, and the entry is appended only when all three fields are
        // good. For "A 1 2 B x 3" the list ends after A, because "x" is no number, and whatever
        // follows B is not looked at.
        if (!fields.Next(name) || !fields.Next(mass) || !fields.Next(length) ||
            !ReadFileNumber(mass, entry.Mass) || !ReadFileNumber(length, entry.Length))
            break;
        entry.Name = NameFromField(name);
        entry.Count = 0;
        entries.push_back(std::move(entry));
    }
    return true;
}

// The bytes are parsed into a local vector first, so a refused file costs the user nothing. A
// valid file without entries does empty the list.
bool TFrame_CorrectionSetup::ReadMassListBytes(const std::string& bytes) {
    if (!Params)
        return false;
    std::vector<MassDataT> entries;
    if (!ParseMassListFile(bytes, entries))
        return false;
    cxTreeList_Mass->BeginUpdate();
    // An open editor belongs to a row that is about to be deleted, so it is closed first.
    cxTreeList_Mass->CancelEdit();
    ClearMassList();
    for (MassDataT& e : entries) {
        auto entry = std::make_unique<MassDataT>(std::move(e));
        // The plain pointer is taken before the record moves into the list. The record itself
        // stays where it is on the heap when the vector grows, so the row can keep pointing at it.
        MassDataT* raw = entry.get();
        Params->MassList.push_back(std::move(entry));
        AddMassRow(raw);
    }
    cxTreeList_Mass->EndUpdate();
    return true;
}

void TFrame_CorrectionSetup::BitBtn_NewMassClick(TObject*) {
    if (!Params || Params->MassList.size() >= static_cast<size_t>(MaxMassListEntries))
        return;
    auto entry = std::make_unique<MassDataT>();
    entry->Name = BalancerTr("Neue Masse");
    entry->Mass = 1.0;
    entry->Length = 1.0;
    entry->Count = 0;
    MassDataT* raw = entry.get();
    // The list takes ownership before the row is made, since AddMassRow expects an entry that is
    // already in it.
    Params->MassList.push_back(std::move(entry));
    if (Params->MassList.size() >= static_cast<size_t>(MaxMassListEntries))
        BitBtn_NewMass->SetEnabled(false);
    TcxTreeListNode* node = AddMassRow(raw);
    // The user types the name at once.
    cxTreeList_Mass->SetFocusedColumn(cxCol_Name);
    node->MakeVisible();
    cxTreeList_Mass->SetFocus();
    cxTreeList_Mass->SetFocusedNode(node);
    cxTreeList_Mass->ShowEditor();
}

void TFrame_CorrectionSetup::Delete_NodeClick(TObject*) {
    // The menu belongs to the list; with the focus elsewhere the user did
    // not mean a row of it.
    if (!Params || !cxTreeList_Mass->Focused())
        return;
    TcxTreeListNode* node = cxTreeList_Mass->FocusedNode();
    if (!node)
        return;
    // The editor is closed before its row goes. The record is then removed while the node can
    // still supply its Data, and the node is deleted last.
    cxTreeList_Mass->CancelEdit();
    Params->RemoveMass(static_cast<MassDataT*>(node->Data));
    cxTreeList_Mass->Delete(node);
}

void TFrame_CorrectionSetup::Delete_TableClick(TObject*) {
    cxTreeList_Mass->CancelEdit();
    ClearMassList();
}

void TFrame_CorrectionSetup::cxTreeList_MassEditValueChanged(TcxTreeList* Sender,
                                                             TcxTreeListColumn* AColumn) {
    if (!Params || !Sender || !AColumn || !Sender->IsEditing())
        return;
    // Only typed values are taken: a text editor, or the column's own editor when the column holds
    // text or a spin number.
    const bool textEditor =
        Sender->EditProperties().Editor == ekText ||
        (Sender->EditProperties().Editor == ekColumn &&
         (AColumn->Kind == ckText || AColumn->Kind == ckSpinFloat || AColumn->Kind == ckSpinInt));
    if (!textEditor)
        return;
    // Posting comes first, because the name is read back from the node's cell below.
    Sender->PostEditValue();
    TcxTreeListNode* node = Sender->FocusedNode();
    auto* entry = node ? static_cast<MassDataT*>(node->Data) : nullptr;
    if (!entry)
        return;
    if (AColumn == cxCol_Name) {
        entry->Name = node->Values(AColumn->ItemIndex()).AsString();
        return;
    }
    if (AColumn != cxCol_Mass && AColumn != cxCol_Length)
        return;
    double& member = AColumn == cxCol_Mass ? entry->Mass : entry->Length;
    // The editor shows display units, the record keeps its own. With a display factor of 1000, an
    // entered 2.5 is stored as 0.0025. Without a parameter for the member the value is not taken.
    if (GUIParamT<double>* param = Params->FindGUIParam(member))
        member = Sender->EditValue().AsFloat() / DisplayFactor(param->Unit);
}

void TFrame_CorrectionSetup::cxCol_MassGetEditProperties(TcxTreeListColumn* Sender,
                                                         TcxTreeListNode* ANode,
                                                         TcxEditProperties& AProperties) {
    auto* entry = ANode ? static_cast<MassDataT*>(ANode->Data) : nullptr;
    if (!Params || !entry || !Sender || AProperties.Editor != ekColumn ||
        Sender->Kind != ckSpinFloat)
        return;
    // The column is shared by the rows, so its format is set again for the row being asked about.
    ApplySpinFormat(Params->FindGUIParam(entry->Mass), Sender);
}

void TFrame_CorrectionSetup::cxCol_LengthGetEditProperties(TcxTreeListColumn* Sender,
                                                           TcxTreeListNode* ANode,
                                                           TcxEditProperties& AProperties) {
    auto* entry = ANode ? static_cast<MassDataT*>(ANode->Data) : nullptr;
    if (!Params || !entry || !Sender || AProperties.Editor != ekColumn ||
        Sender->Kind != ckSpinFloat)
        return;
    ApplySpinFormat(Params->FindGUIParam(entry->Length), Sender);
}

void TFrame_CorrectionSetup::BitBtn_OpenMasslistClick(TObject*) {
    if (!Params)
        return;
    OpenDialog_Masslist->InitialDir = MassListFolder(LastMassListFile);
    if (!OpenDialog_Masslist->Execute())
        return;
    // Remembered before reading, so the next dialog opens in this folder even if the file proves
    // unreadable.
    LastMassListFile = OpenDialog_Masslist->FileName;
    std::string bytes;
    try {
        bytes = LoadFileBytes(LastMassListFile);
    } catch (const Exception&) {
        ShowFileMessage("Die Masseliste konnte nicht gelesen werden:", LastMassListFile);
        return;
    }
    // A file that could be loaded but has no valid header gets its own message; the present list
    // then remains.
    if (!ReadMassListBytes(bytes))
        ShowFileMessage("Die Datei ist keine lesbare Masseliste:", LastMassListFile);
}

void TFrame_CorrectionSetup::BitBtn_SaveMasslistClick(TObject*) {
    if (!Params)
        return;
    SaveDialog_Mass->InitialDir = MassListFolder(LastMassListFile);
    if (!SaveDialog_Mass->Execute())
        return;
    LastMassListFile = SaveDialog_Mass->FileName;
    // Written whole beside the old file and then put in its place: a failed
    // write leaves the old one as it was.
    try {
        SaveFileBytes(LastMassListFile, MassListFileBytes(Params->MassList));
    } catch (const Exception&) {
        ShowFileMessage("Die Masseliste konnte nicht gespeichert werden:", LastMassListFile);
    }
}
