// The file, folder, colour and font dialogs on the desktop: small forms of
// the platform's own controls, shown when no queued answer of the dialog
// service fits the question (the queued answer wins; headless nothing here
// runs).
#include "Desktop.h"
#include "DesktopModal.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FileCtrl.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the form modally (the program's other windows take no input) until
// it has a ModalResult or its window is closed; mrCancel without one, also
// when the display goes.
TModalResult RunDialogForm(TForm& form) {
    // Reset first, so that mrNone after the loop can only mean that nothing set a result during
    // this run; the last line turns that into mrCancel.
    form.SetModalResult(mrNone);
    const TModalResult result = RunDesktopModal(form);
    // Hiding leaves the form object alive: the callers keep it as a local variable and still read
    // its Chosen after this returns.
    form.Hide();
    return result == mrNone ? mrCancel : result;
}

// The dialogs' lists: list boxes, which the mouse and the keys choose from
// and the wheel and the bar scroll.
using TDialogList = TListBox;

template <class C>
C* Place(TForm* form, const char* name, int left, int top, int width, int height,
         const char* caption = nullptr) {
    return PlaceControl<C>(form, form, name, left, top, width, height, caption);
}

// Sets the two buttons from the form's right edge, so the form needs its SetBounds before this
// call. At a width of 460, OK starts at 268 and the cancel button at 364, ending at 452, in line
// with the right edge of the file list. The OK button is returned without a ModalResult: the
// caller's OnClick checks the input first and sets mrOk itself.
TButton* PlaceButtons(TForm* form, int top) {
    auto* ok = Place<TButton>(form, "OkButton", form->Width() - 192, top, 88, 25, "OK");
    ok->Default = true;
    auto* cancel =
        Place<TButton>(form, "CancelButton", form->Width() - 96, top, 88, 25, "Abbrechen");
    cancel->Cancel = true;
    // Cancelling needs no check, so the button's own ModalResult ends the dialog without a
    // handler.
    cancel->ModalResult = mrCancel;
    return ok;
}

// A path written with "/", without "." and ".." steps and without a
// trailing delimiter (except for the root).
UnicodeString CleanPath(const UnicodeString& path) {
    // Works on the text alone and does not look at the disk: "/a/./b/../c/" becomes "/a/c/" here
    // and "/a/c" after the loop. A symbolic link before ".." is therefore dropped by name, not
    // followed.
    std::string p = fs::path(NativePath(SlashPath(path))).lexically_normal().string();
    // Stops at one character, so that the root keeps its "/".
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return UnicodeString::FromUtf8(p.empty() ? std::string("/") : p);
}

// Asks with an error code instead of an exception; where the working directory cannot be read, the
// root stands in for it.
UnicodeString CurrentFolder() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? UnicodeString("/") : UnicodeString::FromUtf8(p.string());
}

// A key for sorting names without regard to case, not a text to show. It folds byte by byte, and
// the cast to unsigned char is needed because tolower is undefined for the negative values that
// bytes of UTF-8 may have as char.
std::string Folded(const UnicodeString& s) {
    std::string t = s.ToUtf8();
    for (char& c : t)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// One filter of a dialog: its name and its masks.
struct FileFilter {
    UnicodeString Name;
    // An empty list lets every file through (see Matches).
    std::vector<UnicodeString> Masks;
};

// "Name|mask;mask|Name|mask"; without a filter, the default extension's
// files, else every file.
std::vector<FileFilter> ParseFilter(const UnicodeString& filter, const UnicodeString& defaultExt) {
    // The filter is first cut at each "|" and the parts are then taken in pairs:
    // "Text|*.txt;*.md|Alle|*" gives four parts and two filters, the first with two masks.
    std::vector<UnicodeString> parts;
    UnicodeString part;
    for (int i = 1; i <= filter.Length(); ++i) {
        if (filter[i] == u'|') {
            parts.push_back(part);
            part = UnicodeString();
        } else {
            part += UnicodeString(filter[i], 1);
        }
    }
    // The last part has no "|" behind it and is added here. An empty filter adds nothing, which
    // leads to the fallback below.
    if (!filter.IsEmpty())
        parts.push_back(part);
    std::vector<FileFilter> filters;
    // A name at the end without masks is dropped: "Text|*.txt|Rest" gives one filter. Writing i +
    // 1 < size also keeps the test right for an empty list, where size - 1 would wrap around.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f;
        f.Name = parts[i];
        UnicodeString mask;
        const UnicodeString& masks = parts[i + 1];
        // Runs one step past the last character, so that the last mask is stored by the same
        // branch as those before a ";". The length is tested first, so masks[k] is not read at
        // that extra step.
        for (int k = 1; k <= masks.Length() + 1; ++k) {
            if (k > masks.Length() || masks[k] == u';') {
                // Blank masks, as between the two signs of ";;", are left out.
                if (!Trim(mask).IsEmpty())
                    f.Masks.push_back(Trim(mask));
                mask = UnicodeString();
            } else {
                mask += UnicodeString(masks[k], 1);
            }
        }
        filters.push_back(std::move(f));
    }
    // Guarantees at least one filter, which SetFilters relies on when it takes the masks of the
    // first. The default extension "txt" gives "*.txt", none gives "*".
    if (filters.empty()) {
        FileFilter f;
        const UnicodeString mask = defaultExt.IsEmpty() ? UnicodeString("*") : "*." + defaultExt;
        f.Name = mask;
        f.Masks.push_back(mask);
        filters.push_back(std::move(f));
    }
    return filters;
}

// The file and folder dialogs: the folder shown above its list of folders
// (with ".." to go up) and files, the path edit below. A double click
// enters a folder (or takes a file); OK takes the edit's path, entering it
// when it is a folder.
class TFileDialogForm : public TForm {
public:
    enum class KindT { Open, Save, Folder };

    // The Folder kind gets neither a filter box nor its label, so filterBox_ stays null there and
    // SetFilters must not be called for it.
    TFileDialogForm(KindT kind, const UnicodeString& caption) : TForm(nullptr), kind_(kind) {
        SetName("DesktopFileDialog");
        SetCaption(caption);
        BorderStyle = bsDialog;
        Position = poScreenCenter;
        SetBounds(0, 0, 460, 380);
        folderLabel_ = Place<TLabel>(this, "FolderLabel", 8, 8, 444, 16);
        list_ = Place<TDialogList>(this, "EntryList", 8, 28, 444, 258);
        const bool folders = kind_ == KindT::Folder;
        Place<TLabel>(this, "PathLabel", 8, 296, 80, 16, folders ? "Ordner:" : "Dateiname:");
        edit_ = Place<TEdit>(this, "PathEdit", 88, 292, 364, 22);
        if (!folders) {
            Place<TLabel>(this, "FilterLabel", 8, 324, 80, 16, "Dateityp:");
            filterBox_ = Place<TComboBox>(this, "FilterBox", 88, 320, 170, 22);
            filterBox_->SetStyle(csDropDownList);
            filterBox_->OnChange = [this](TObject*) { TakeFilter(filterBox_->ItemIndex()); };
        }
        TButton* ok = PlaceButtons(this, 347);
        // OK only starts the checks; the form ends when Accept sets a ModalResult.
        ok->OnClick = [this](TObject*) { Accept(); };
        list_->OnClick = [this](TObject*) { Picked(); };
        list_->OnDblClick = [this](TObject*) { Opened(); };
        SetActiveControl(edit_);
    }

    // The index counts from 1, as a dialog's FilterIndex does; out of range it means the first
    // filter. With three filters, 2 picks position 1, while 0 and 9 pick position 0. The list must
    // not be empty. This only stores the masks, so it has to come before Enter, which reads the
    // folder with them.
    void SetFilters(std::vector<FileFilter> filters, int index) {
        filters_ = std::move(filters);
        for (const FileFilter& f : filters_)
            filterBox_->Items()->Add(f.Name);
        index = index >= 1 && index <= static_cast<int>(filters_.size()) ? index - 1 : 0;
        filterBox_->SetItemIndex(index);
        masks_ = filters_[static_cast<size_t>(index)].Masks;
    }
    // Written without the dot, which Accept and ParseFilter put in front.
    UnicodeString DefaultExt;
    // Counts only for the Save kind.
    bool OverwritePrompt = false;

    // Makes the folder the current one and reads it again. Callers pass an absolute path, since
    // Resolve builds relative names on folder_. For the file kinds the edit is left alone, and the
    // caller decides whether its text stays.
    void Enter(const UnicodeString& folder) {
        folder_ = CleanPath(folder);
        folderLabel_->SetCaption(folder_);
        Read();
        if (kind_ == KindT::Folder)
            edit_->SetText(folder_);
    }
    // The proposed name, selected as the system's dialog selects it in its
    // focused name field: what is typed replaces it.
    void SetPathText(const UnicodeString& text) {
        edit_->SetText(text);
        edit_->SelectAll();
    }

    // The chosen path once the form ended with mrOk.
    UnicodeString Chosen;

private:
    struct Entry {
        UnicodeString Name;
        bool Folder = false;
    };

    // Fills entries_ and the list box together from folder_ and masks_. Folders are gathered apart
    // from files so that they come first, each group sorted by name without regard to case.
    void Read() {
        std::vector<Entry> folders, files;
        // With the error code nothing is thrown for a folder that cannot be read: the loop ends
        // and the list shows what was found until then, if only "..".
        std::error_code ec;
        for (fs::directory_iterator
                 it(NativePath(folder_), fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // Names that begin with a dot, the hidden ones on Unix, are not listed.
            if (name.empty() || name[0] == '.')
                continue;
            // A code of its own for each entry: an entry whose type cannot be told, such as a
            // broken link, counts as a file and does not end the loop through ec. A link to a
            // folder counts as a folder.
            std::error_code typeEc;
            const bool folder = it->is_directory(typeEc);
            Entry e{UnicodeString::FromUtf8(name), folder};
            // Folders skip the masks, so that with "*.txt" one can still move through the tree.
            if (folder)
                folders.push_back(e);
            else if (kind_ != KindT::Folder && Matches(e.Name))
                files.push_back(e);
        }
        auto byName = [](const Entry& a, const Entry& b) {
            return Folded(a.Name) < Folded(b.Name);
        };
        std::sort(folders.begin(), folders.end(), byName);
        std::sort(files.begin(), files.end(), byName);
        // From here on entries_ and the list's items must keep the same order and number, because
        // Selected uses the list's index for entries_.
        entries_.clear();
        if (folder_ != "/")
            entries_.push_back(Entry{"..", true});
        entries_.insert(entries_.end(), folders.begin(), folders.end());
        entries_.insert(entries_.end(), files.begin(), files.end());
        list_->Items()->Clear();
        // The "/" behind a folder is for display only; entries_ keeps the bare name, which Resolve
        // works with.
        for (const Entry& e : entries_)
            list_->Items()->Add(e.Folder && e.Name != ".." ? e.Name + "/" : e.Name);
        list_->SetTopIndex(0);
    }

    bool Matches(const UnicodeString& name) const {
        for (const UnicodeString& mask : masks_)
            if (TFileListBox::MatchesMask(name, mask))
                return true;
        return masks_.empty();
    }

    // The combo box's index may be -1 when nothing is chosen, hence the range check. The new masks
    // also replace one typed into the edit.
    void TakeFilter(int index) {
        if (index < 0 || index >= static_cast<int>(filters_.size()))
            return;
        masks_ = filters_[static_cast<size_t>(index)].Masks;
        Read();
    }

    // An absolute path stands for itself, anything else starts from folder_: in "/home/a", ".."
    // gives "/home" and "../b" gives "/home/b".
    UnicodeString Resolve(const UnicodeString& text) const {
        const UnicodeString t = SlashPath(text);
        return CleanPath(!t.IsEmpty() && t[1] == u'/' ? t : folder_ + "/" + t);
    }

    // The pointer leads into entries_ and is void once Read has rebuilt it; null when nothing is
    // chosen.
    const Entry* Selected() const {
        const int i = list_->ItemIndex();
        return i >= 0 && i < static_cast<int>(entries_.size()) ? &entries_[static_cast<size_t>(i)]
                                                               : nullptr;
    }

    // A click on an entry: a file's name goes to the edit, and in the
    // folder dialog the folder's path.
    void Picked() {
        // In the file dialogs a click on a folder leaves the edit as it is, so a name proposed for
        // saving survives it.
        const Entry* e = Selected();
        if (!e)
            return;
        if (kind_ == KindT::Folder)
            edit_->SetText(Resolve(e->Name));
        else if (!e->Folder)
            edit_->SetText(e->Name);
    }

    void Opened() {
        const Entry* e = Selected();
        if (!e)
            return;
        if (e->Folder) {
            // Resolve has built the new path before Enter replaces entries_; after this call e
            // must not be used.
            Enter(Resolve(e->Name));
            // The folder kind needs nothing here, as Enter has already put the new path into the
            // edit.
            if (kind_ != KindT::Folder)
                edit_->SetText(UnicodeString());
        } else {
            edit_->SetText(e->Name);
            // A double click on a file goes through the same checks as OK, including the question
            // before replacing a file.
            Accept();
        }
    }

    // Each return without SetModalResult keeps the dialog open. Only the two places that store
    // Chosen end it, and they store it before they set mrOk.
    void Accept() {
        if (kind_ == KindT::Folder) {
            const UnicodeString text = Trim(edit_->Text());
            // An emptied edit means the folder shown.
            const UnicodeString folder = text.IsEmpty() ? folder_ : Resolve(text);
            if (!DirectoryExists(folder))
                return;
            Chosen = folder;
            SetModalResult(mrOk);
            return;
        }
        // Enter on a folder of the list opens it.
        if (const Entry* e = Selected(); e && e->Folder && list_->Focused()) {
            // The focus decides here: while the user types in the edit, a folder still chosen in
            // the list has no say and the typed text counts.
            Opened();
            return;
        }
        const UnicodeString text = Trim(edit_->Text());
        if (text.IsEmpty())
            return;
        if (text.Pos("*") > 0 || text.Pos("?") > 0) {
            // A typed pattern such as "*.log" takes the place of the filter's masks and stays in
            // force in other folders too, until a filter is taken again.
            masks_ = {text};
            Read();
            return;
        }
        UnicodeString path = Resolve(text);
        // Asked before the default extension is added: a folder "docs" is entered and not turned
        // into "docs.txt".
        if (DirectoryExists(path)) {
            Enter(path);
            edit_->SetText(UnicodeString());
            return;
        }
        // With the default extension "txt", "brief" becomes "brief.txt" and "brief.md" stays. It
        // comes before the question about replacing, so that this asks about the final name.
        if (ExtractFileExt(path).IsEmpty() && !DefaultExt.IsEmpty())
            path += "." + DefaultExt;
        if (!DirectoryExists(ExtractFileDir(path)))
            return;
        if (kind_ == KindT::Save && OverwritePrompt && FileExists(path) &&
            MessageDlg("Die Datei \"" + ExtractFileName(path) +
                           "\" ist schon vorhanden.\nSoll sie ersetzt werden?",
                       mtConfirmation, mbYesNo, 0, mbNo) != mrYes)
            return;
        Chosen = path;
        SetModalResult(mrOk);
    }

    KindT kind_;
    TLabel* folderLabel_ = nullptr;
    TDialogList* list_ = nullptr;
    TEdit* edit_ = nullptr;
    // Null in the folder dialog.
    TComboBox* filterBox_ = nullptr;
    std::vector<FileFilter> filters_;
    // The masks in force: those of the chosen filter or the pattern typed last.
    std::vector<UnicodeString> masks_;
    // One entry for each line of list_, in the same order.
    std::vector<Entry> entries_;
    UnicodeString folder_;
};

// Returns true after a cancel as well: the question is answered, with IDCANCEL, and must not go on
// to the next handler. Text is set only with IDOK.
bool AskFile(const TDialogQuestion& q, TOpenDialog& d, TDialogAnswer& answer) {
    const bool save = q.Kind == "SaveDialog";
    TFileDialogForm form(save ? TFileDialogForm::KindT::Save : TFileDialogForm::KindT::Open,
                         !d.Title.IsEmpty() ? d.Title
                         : save             ? UnicodeString("Speichern unter")
                                            : UnicodeString("Öffnen"));
    form.DefaultExt = d.DefaultExt;
    form.OverwritePrompt = d.Options.Contains(ofOverwritePrompt);
    // Before Enter, which reads the folder with these masks.
    form.SetFilters(ParseFilter(d.Filter, d.DefaultExt), d.FilterIndex);
    UnicodeString folder = d.InitialDir;
    const UnicodeString file = SlashPath(d.FileName);
    // A folder within the file name goes before InitialDir: with InitialDir "/data", "sub/a.txt"
    // starts in "/data/sub", "/tmp/a.txt" in "/tmp", and a plain "a.txt" in "/data".
    if (!file.IsEmpty() && file.Pos("/") > 0)
        folder = ExtractFileDir(file[1] == u'/' ? file : SlashPath(d.InitialDir) + "/" + file);
    if (folder.IsEmpty() || !DirectoryExists(folder))
        folder = CurrentFolder();
    // A relative folder is put under the current one, so that folder_ starts out absolute. The
    // fallback above has made sure that there is a first character to look at.
    form.Enter(folder[1] == u'/' ? folder : CurrentFolder() + "/" + folder);
    form.SetPathText(ExtractFileName(file));
    if (RunDialogForm(form) != mrOk) {
        answer.Code = IDCANCEL;
        return true;
    }
    answer.Code = IDOK;
    answer.Text = form.Chosen;
    return true;
}

bool AskFolder(const TDialogQuestion& q, TDialogAnswer& answer) {
    TFileDialogForm form(TFileDialogForm::KindT::Folder,
                         q.Caption.IsEmpty() ? UnicodeString("Ordner wählen") : q.Caption);
    // Only an absolute folder that exists is taken as the start; otherwise the dialog opens in the
    // current folder.
    const UnicodeString start = SlashPath(q.Initial);
    form.Enter(!start.IsEmpty() && start[1] == u'/' && DirectoryExists(start) ? start
                                                                              : CurrentFolder());
    if (RunDialogForm(form) != mrOk) {
        answer.Code = IDCANCEL;
        return true;
    }
    answer.Code = IDOK;
    answer.Text = form.Chosen;
    return true;
}

// The basic colours: the sixteen named ones, then eight hues in four
// shades each.
std::vector<TColor> BasicColors() {
    // Gives 16 + 4 * 8 = 48 colours, six full rows of eight in the dialog's grid.
    std::vector<TColor> colors = {clBlack, clMaroon,  clGreen,  clOlive, clNavy, clPurple,
                                  clTeal,  clGray,    clSilver, clRed,   clLime, clYellow,
                                  clBlue,  clFuchsia, clAqua,   clWhite};
    const int hues[8][3] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {0, 192, 0},
                            {0, 192, 192}, {0, 64, 255},  {128, 0, 255}, {255, 0, 192}};
    // The shade is the outer loop, so that each grid row holds one shade and a hue keeps its
    // column.
    for (int shade = 0; shade < 4; ++shade)
        for (const auto& h : hues) {
            auto level = [shade](int c) {
                switch (shade) {
                // From light to dark, in whole numbers: a part of 192 becomes 223, 192, 128 and
                // 64, a part of 0 becomes 127 and then stays 0.
                case 0:
                    return (c + 255) / 2;
                case 1:
                    return c;
                case 2:
                    return c * 2 / 3;
                default:
                    return c / 3;
                }
            };
            colors.push_back(RGB(level(h[0]), level(h[1]), level(h[2])));
        }
    return colors;
}

// The colour dialog: a grid of the basic colours, the colour's red, green
// and blue in edits, and the colour itself beside them.
class TColorDialogForm : public TForm {
public:
    explicit TColorDialogForm(TColor initial) : TForm(nullptr) {
        SetName("DesktopColorDialog");
        SetCaption("Farbe");
        BorderStyle = bsDialog;
        Position = poScreenCenter;
        SetBounds(0, 0, 400, 230);
        const std::vector<TColor> colors = BasicColors();
        for (size_t i = 0; i < colors.size(); ++i) {
            // Eight to a row: number 17 lands in column 1 of row 2, at left 36 and top 60. The
            // last column ends at 228, clear of the preview at 248.
            const int col = static_cast<int>(i % 8);
            const int row = static_cast<int>(i / 8);
            auto* swatch = Place<TPanel>(this, ("Swatch" + std::to_string(i)).c_str(), 8 + col * 28,
                                         8 + row * 26, 24, 22);
            swatch->BevelOuter = bvLowered;
            // With the parent's background the panel would not show its own colour.
            swatch->ParentBackground = false;
            swatch->SetColor(colors[i]);
            // A copy for the handler, since the vector is gone when the constructor ends.
            const TColor c = colors[i];
            swatch->OnClick = [this, c](TObject*) { ShowColor(c); };
        }
        preview_ = Place<TPanel>(this, "Preview", 248, 8, 144, 50);
        preview_->BevelOuter = bvLowered;
        preview_->ParentBackground = false;
        const char* names[3] = {"RedEdit", "GreenEdit", "BlueEdit"};
        const char* labels[3] = {"Rot:", "Grün:", "Blau:"};
        for (int i = 0; i < 3; ++i) {
            Place<TLabel>(this, (std::string(names[i]) + "Label").c_str(), 248, 72 + i * 30, 50, 16,
                          labels[i]);
            edits_[i] = Place<TEdit>(this, names[i], 300, 68 + i * 30, 60, 22);
            // The handler reads all three edits, so no text may be set before the loop has made
            // the last one; ShowColor below sets the first.
            edits_[i]->OnChange = [this](TObject*) { EditsChanged(); };
        }
        TButton* ok = PlaceButtons(this, 197);
        ok->OnClick = [this](TObject*) {
            if (Read(Chosen))
                SetModalResult(mrOk);
        };
        // Turns a system colour into its real red, green and blue, which ShowColor then takes
        // apart.
        ShowColor(ColorToRGB(initial));
        SetActiveControl(edits_[0]);
    }

    TColor Chosen = clBlack;

private:
    void ShowColor(TColor c) {
        const int parts[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        for (int i = 0; i < 3; ++i)
            edits_[i]->SetText(IntToStr(parts[i]));
        // Called once more after the three texts, so that the preview fits the complete colour
        // whether or not setting a text ran the handler.
        EditsChanged();
    }
    // All or nothing: c is written only when each edit holds a whole number from 0 to 255, so a
    // failed OK leaves Chosen as it was.
    bool Read(TColor& c) const {
        int parts[3];
        for (int i = 0; i < 3; ++i)
            if (!TryStrToInt(Trim(edits_[i]->Text()), parts[i]) || parts[i] < 0 || parts[i] > 255)
                return false;
        c = RGB(parts[0], parts[1], parts[2]);
        return true;
    }
    void EditsChanged() {
        // While an edit is empty or out of range, as in the middle of typing, the preview keeps
        // the last valid colour.
        if (TColor c; Read(c))
            preview_->SetColor(c);
    }

    TPanel* preview_ = nullptr;
    TEdit* edits_[3] = {};
};

// The font dialog: the names, the size, bold and italic, and a sample.
class TFontDialogForm : public TForm {
public:
    // Chosen starts as a copy of the given font, so that what the dialog has no field for, apart
    // from the style, comes back unchanged.
    explicit TFontDialogForm(const TFont& initial) : TForm(nullptr), Chosen(initial) {
        SetName("DesktopFontDialog");
        SetCaption("Schriftart");
        BorderStyle = bsDialog;
        Position = poScreenCenter;
        SetBounds(0, 0, 420, 280);
        names_ = Place<TDialogList>(this, "NameList", 8, 8, 200, 226);
        std::vector<UnicodeString> names = {
            "Arial",         "Courier New", "DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif",
            "MS Sans Serif", "Segoe UI",    "Tahoma",      "Times New Roman",  "Verdana"};
        // A font not among the fixed names is added, so that IndexOf below finds it and the dialog
        // opens with it chosen.
        if (std::find(names.begin(), names.end(), initial.Name) == names.end())
            names.push_back(initial.Name);
        std::sort(names.begin(), names.end(), [](const UnicodeString& a, const UnicodeString& b) {
            return Folded(a) < Folded(b);
        });
        for (const UnicodeString& n : names)
            names_->Items()->Add(n);
        Place<TLabel>(this, "SizeLabel", 220, 12, 50, 16, "Größe:");
        size_ = Place<TEdit>(this, "SizeEdit", 280, 8, 60, 22);
        bold_ = Place<TCheckBox>(this, "BoldBox", 220, 40, 120, 20, "Fett");
        italic_ = Place<TCheckBox>(this, "ItalicBox", 220, 66, 120, 20, "Kursiv");
        sample_ = Place<TLabel>(this, "Sample", 220, 100, 190, 60, "AaBbYyZz");
        size_->SetText(IntToStr(initial.Size));
        bold_->SetChecked(initial.Style.Contains(fsBold));
        italic_->SetChecked(initial.Style.Contains(fsItalic));
        const int index = names_->Items()->IndexOf(initial.Name);
        names_->SetItemIndex(index);
        // The handlers are set after the starting values, and one call of Changed at the end draws
        // the first sample from the finished fields.
        names_->OnClick = [this](TObject*) { Changed(); };
        size_->OnChange = [this](TObject*) { Changed(); };
        bold_->OnClick = [this](TObject*) { Changed(); };
        italic_->OnClick = [this](TObject*) { Changed(); };
        TButton* ok = PlaceButtons(this, 247);
        ok->OnClick = [this](TObject*) {
            if (Read(Chosen))
                SetModalResult(mrOk);
        };
        Changed();
        SetActiveControl(names_);
    }

    TFont Chosen;

private:
    // Checks name and size (1 to 200) before it writes anything, so font stays untouched on false.
    // The index is tested first because it is used on the list below. The style is built anew from
    // the two boxes.
    bool Read(TFont& font) const {
        int size = 0;
        if (names_->ItemIndex() < 0 || !TryStrToInt(Trim(size_->Text()), size) || size < 1 ||
            size > 200)
            return false;
        font.Name = (*names_->Items())[names_->ItemIndex()];
        font.Size = size;
        font.Style.Clear();
        if (bold_->Checked())
            font.Style << fsBold;
        if (italic_->Checked())
            font.Style << fsItalic;
        return true;
    }
    void Changed() {
        // Tries the fields on a copy; Chosen itself changes only with OK.
        TFont font = Chosen;
        if (Read(font)) {
            sample_->Font() = font;
            sample_->Invalidate();
        }
    }

    TDialogList* names_ = nullptr;
    TEdit* size_ = nullptr;
    TCheckBox* bold_ = nullptr;
    TCheckBox* italic_ = nullptr;
    TLabel* sample_ = nullptr;
};

// The handler that was registered before this one, null when there was none.
bool (*g_next)(const TDialogQuestion&, TDialogAnswer&) = nullptr;

bool AnswerHere(const TDialogQuestion& q, TDialogAnswer& answer);

// The dialogs of this file; any other question goes to the handler that was
// there before (the modal windows').
bool AnswerOnDesktop(const TDialogQuestion& q, TDialogAnswer& answer) {
    if (AnswerHere(q, answer))
        return true;
    return g_next && g_next(q, answer);
}

// False means that the question is not for these dialogs and goes on to g_next: without a running
// desktop, for another kind, or when the dialog object is not of the class that the kind calls
// for. A cancelled dialog still gives true.
bool AnswerHere(const TDialogQuestion& q, TDialogAnswer& answer) {
    if (!TDesktop::Running())
        return false;
    if (q.Kind == "OpenDialog" || q.Kind == "SaveDialog" || q.Kind == "OpenPictureDialog") {
        auto* d = dynamic_cast<TOpenDialog*>(q.Dialog);
        return d && AskFile(q, *d, answer);
    }
    if (q.Kind == "FolderBrowser")
        return AskFolder(q, answer);
    if (q.Kind == "ColorDialog") {
        auto* d = dynamic_cast<TColorDialog*>(q.Dialog);
        if (!d)
            return false;
        TColorDialogForm form(d->Color);
        answer.Code = RunDialogForm(form) == mrOk ? IDOK : IDCANCEL;
        if (answer.Code == IDOK)
            answer.Color = form.Chosen;
        return true;
    }
    if (q.Kind == "FontDialog") {
        auto* d = dynamic_cast<TFontDialog*>(q.Dialog);
        if (!d)
            return false;
        TFontDialogForm form(d->Font);
        answer.Code = RunDialogForm(form) == mrOk ? IDOK : IDCANCEL;
        if (answer.Code == IDOK)
            answer.Font = form.Chosen;
        return true;
    }
    return false;
}

// The variable exists only for its initialiser, which hooks this unit in during the program's
// static initialisation. The old handler must be saved before it is replaced, or AnswerOnDesktop
// would find itself in g_next and call itself without end.
const bool g_registered = [] {
    g_next = DesktopDialogHandler;
    DesktopDialogHandler = AnswerOnDesktop;
    return true;
}();

} // namespace
