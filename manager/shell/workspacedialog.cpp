/*
 * Lets the user open, save or delete a workspace or a template, with one frame for each of the two
 * file kinds. ShowForMode prepares both frames, disables the main window and shows the dialog. In
 * a frame the selected file drives the name field and the description, while Enter, Escape and a
 * double click go through OKAction and CancelAction to the dialog's buttons. Button_OKClick works
 * on the active page and either shows the dialog again after a failure or stores both directories
 * and closes. FormClose enables the main window again, so closing has to pass through it.
 */
#include "workspacedialog.h"
#include "MasterText.h"

#include "Dialogs.h"
#include "Dirchooser.h"
#include "Gettext.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "SysUtils.h"
#include "Translate.h"
#include "korvelmain.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using master::Tr;

template <class T>
T* Make(TWinControl* parent, TComponent* owner, const char* name, TAlign align, int left, int top,
        int width, int height) {
    // The owner frees the control, so callers keep plain pointers. The parent is set before the
    // bounds and the alignment, because both are relative to it.
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    if (align != alNone)
        control->SetAlign(align);
    return control;
}

// Help context numbers by mode: form, pages, cancel, OK, list, description.
const int DialogHelp[3][6] = {{1889, 1894, 1904, 1905, 1899, 1900},
                              {1944, 1954, 1968, 1969, 1959, 1965},
                              {1987, 1991, 2004, 2005, 1999, 2001}};

} // namespace

// Finds out by really creating a file in the target's directory instead of reading permissions. A
// name such as "a:b.pws" is refused although the local file system would take it.
bool CanCreateFile(const UnicodeString& path) {
    const UnicodeString name = ExtractFileName(path);
    if (name.IsEmpty())
        return false;
    // Names must also be valid where the workspaces may be taken to.
    for (char16_t c : name.u16())
        if (c < u' ' || UnicodeString("\\/:*?\"<>|").Pos(UnicodeString(std::u16string(1, c))) > 0)
            return false;
    // A scratch file beside the target: the target itself is never touched.
    std::string scratch = NativePath(path) + ".XXXXXX";
    // mkstemp replaces the six X in place and creates a file that did not exist before, so no
    // other file is overwritten. Afterwards scratch holds the real name that unlink needs.
    int fd = ::mkstemp(scratch.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(scratch.c_str());
    return true;
}

// ---- the frame ----

TFrame_KorvelWorkspace::TFrame_KorvelWorkspace(TComponent* AOwner, TForm* ownerForm)
    : TFrame(AOwner), OwnerForm(ownerForm) {
    SetBounds(0, 0, 591, 266);
    Panel2 = Make<TPanel>(this, this, "Panel2", alLeft, 0, 0, 294, 266);
    GroupBox_Dir = Make<TGroupBox>(Panel2, this, "GroupBox_Dir", alTop, 0, 0, 294, 37);
    // The German captions are source texts; the dialog's constructor translates them once both
    // frames are built.
    GroupBox_Dir->SetCaption(" Verzeichnis ");
    Label_Dir = Make<TLabel>(GroupBox_Dir, this, "Label_Dir", alNone, 8, 16, 240, 13);
    Label_Dir->SetCaption("Verzeichnis:");
    Button_OpenDir = Make<TButton>(GroupBox_Dir, this, "Button_OpenDir", alNone, 258, 8, 31, 25);
    Button_OpenDir->SetCaption("(...)");
    Button_OpenDir->OnClick = [this](TObject* s) { Button_OpenDirClick(s); };
    VrStrEdit_FileName =
        Make<VrStrEdit>(Panel2, this, "VrStrEdit_FileName", alBottom, 0, 245, 294, 21);
    VrStrEdit_FileName->SetText("*.px_wst");
    VrStrEdit_FileName->OnKeyUp = [this](TObject* s, std::uint16_t& key, TShiftState shift) {
        VrStrEdit_FileNameKeyUp(s, key, shift);
    };
    FileListBox = Make<TFileListBox>(Panel2, this, "FileListBox", alClient, 0, 37, 294, 208);
    // The template mask is only the starting value: the dialog sets the mask of each page itself.
    FileListBox->SetMask("*.px_wst");
    FileListBox->OnChange = [this](TObject* s) { FileListBoxChange(s); };
    FileListBox->OnDblClick = [this](TObject* s) { FileListBoxDblClick(s); };

    Panel3 = Make<TPanel>(this, this, "Panel3", alClient, 294, 0, 297, 266);
    Memo_NewDescription =
        Make<TMemo>(Panel3, this, "Memo_NewDescription", alBottom, 0, 169, 297, 97);
    Memo_NewDescription->Font().Color = clBlue;
    Memo_NewDescription->ScrollBars = ssVertical;
    Splitter1 = Make<TSplitter>(Panel3, this, "Splitter1", alBottom, 0, 166, 297, 3);
    Splitter1->MinSize = 50;
    BitBtn_Apply = Make<TBitBtn>(Panel3, this, "BitBtn_Apply", alBottom, 0, 141, 297, 25);
    BitBtn_Apply->SetCaption("Übernehmen");
    BitBtn_Apply->OnClick = [this](TObject* s) { BitBtn_ApplyClick(s); };
    Memo_FileDescription =
        Make<TMemo>(Panel3, this, "Memo_FileDescription", alClient, 0, 0, 297, 141);
    Memo_FileDescription->ReadOnly = true;
    Memo_FileDescription->ScrollBars = ssVertical;
}

void TFrame_KorvelWorkspace::SetDirectory(const UnicodeString& directory) {
    FileListBox->SetDirectory(directory);
    // Read back from the list box, so the label shows the directory that is really listed.
    Label_Dir->SetCaption(FileListBox->Directory());
}

// Mode 1 is saving; only there do the name field, the new description and the apply button stay in
// view. The files must already be listed, since the preselection below works on the current items.
void TFrame_KorvelWorkspace::SetMode(int mode) {
    Mode = mode;
    // Limits the table row to 0 to 2, so -1 uses row 0 and 5 uses row 2. Mode itself keeps the
    // value passed in.
    const int row = mode < 0 ? 0 : mode > 2 ? 2 : mode;
    if (mode != 1) {
        for (TControl* c : std::initializer_list<TControl*>{VrStrEdit_FileName, Memo_NewDescription,
                                                            BitBtn_Apply, Splitter1})
            c->SetVisible(false);
        Memo_FileDescription->ReadOnly = true;
    } else {
        HelpContexts[VrStrEdit_FileName] = 1958;
        HelpContexts[Splitter1] = 1960;
        HelpContexts[BitBtn_Apply] = 1961;
        HelpContexts[Memo_NewDescription] = 1962;
        BitBtn_Apply->SetVisible(true);
    }
    HelpContexts[FileListBox] = DialogHelp[row][4];
    HelpContexts[Memo_FileDescription] = DialogHelp[row][5];

    const TStringList& files = *FileListBox->Items();
    // Without files there is nothing to select, describe or copy.
    if (files.Count() == 0)
        return;
    int index = 0;
    if (mode == 1) {
        UnicodeString current;
        // The frame's form is owned by the main window. With no form or another owner the cast
        // gives null, current stays empty and the first file is preselected.
        if (auto* main = dynamic_cast<TForm_Korvel_RT*>(OwnerForm ? OwnerForm->Owner() : nullptr))
            current = main->GetLastWorkspace();
        const int found = files.IndexOf(current);
        // The list compares without regard to case; the name must be equal.
        if (found >= 0 && files.Strings(found) == current)
            index = found;
    }
    FileListBox->SetItemIndex(index);
    // Called directly, so that name and description are filled whether or not setting the index
    // raises OnChange.
    FileListBoxChange(FileListBox);
    // Starts the new description with that of the preselected file. It copies from the memo that
    // the call above has just filled.
    if (mode == 1)
        BitBtn_ApplyClick(BitBtn_Apply);
}

void TFrame_KorvelWorkspace::ShowDescription() {
    Memo_FileDescription->Lines.Clear();
    int n = 0;
    const UnicodeString file = FileListBox->FileName();
    if (!file.IsEmpty()) {
        try {
            TMemIniFile ini(file, TextEncoding::Ansi);
            // The section holds LineCount and the lines from L0 on: a count of 2 means L0 and L1.
            ConfigIOT description(&ini, "Description");
            n = description.ReadCount("LineCount", MaxDescriptionLines);
            for (int i = 0; i < n; ++i)
                Memo_FileDescription->Lines.Add(
                    ini.ReadString("Description", "L" + IntToStr(i), UnicodeString()));
        } catch (const Exception&) {
            // An unreadable file counts as one without a description, so the fallback line below
            // appears and the dialog stays usable.
            n = 0;
        }
    }
    if (n <= 0)
        Memo_FileDescription->Lines.Add(Tr("Keine Beschreibung vorhanden."));
    Memo_FileDescription->Changed();
}

void TFrame_KorvelWorkspace::BitBtn_ApplyClick(TObject*) {
    // Lines are appended, not replaced: applying two files in turn joins their descriptions, and
    // text already typed is kept.
    for (int i = 0; i < Memo_FileDescription->Lines.Count(); ++i)
        Memo_NewDescription->Lines.Add(Memo_FileDescription->Lines.Strings(i));
    Memo_NewDescription->Changed();
}

void TFrame_KorvelWorkspace::FileListBoxChange(TObject*) {
    // Choosing a file replaces whatever was typed in the name field. Button_OpenDirClick therefore
    // has to preserve the name itself.
    VrStrEdit_FileName->SetText(ExtractFileName(FileListBox->FileName()));
    ShowDescription();
}

void TFrame_KorvelWorkspace::FileListBoxDblClick(TObject* Sender) {
    // A double click confirms only when opening. When saving or deleting it merely selects, so it
    // cannot overwrite or remove a file.
    if (Mode == 0 && OKAction)
        OKAction(Sender);
}

void TFrame_KorvelWorkspace::VrStrEdit_FileNameKeyUp(TObject* Sender, std::uint16_t& Key,
                                                     TShiftState) {
    if (Key == 13) {
        // Only a line break that the key really put in is taken out again.
        const UnicodeString text = VrStrEdit_FileName->Text();
        // SelStart counts the characters before the caret, while text is indexed from 1. After
        // Enter at the end of "abc" the caret is 5, text[4] is CR and text[5] is LF. The first
        // three characters are kept and the caret goes back to 3. The test for at least 2 keeps
        // the index valid.
        const int caret = VrStrEdit_FileName->SelStart();
        if (caret >= 2 && caret <= text.Length() && text[caret - 1] == u'\r' &&
            text[caret] == u'\n') {
            VrStrEdit_FileName->SetText(text.SubString(1, caret - 2) +
                                        text.SubString(caret + 1, text.Length()));
            VrStrEdit_FileName->SetSelStart(caret - 2);
        }
        // Comes after the line break is removed, because the OK handler builds the path from this
        // field.
        if (OKAction)
            OKAction(Sender);
    } else if (Key == 27) {
        if (CancelAction)
            CancelAction(Sender);
    }
}

void TFrame_KorvelWorkspace::Button_OpenDirClick(TObject*) {
    UnicodeString dir;
    // A result other than 0 leaves directory, list and name as they are.
    if (SelectDirectory_HVK(OwnerForm, FileListBox->Directory(), dir, Mode == 1,
                            Tr("Verzeichnis wählen")) != 0)
        return;
    // Listing another directory can run FileListBoxChange, which overwrites the name field, so the
    // typed name is put back afterwards.
    const UnicodeString kept = VrStrEdit_FileName->Text();
    SetDirectory(dir);
    VrStrEdit_FileName->SetText(kept);
}

// ---- the dialog ----

TForm_OpenWorkspace::TForm_OpenWorkspace(TForm_Korvel_RT* AOwner) : TForm(AOwner), main_(AOwner) {
    SetName("Form_OpenWorkspace");
    SetCaption("Arbeitsplatz öffnen");
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    SetClientWidth(599);
    SetClientHeight(337);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    PageControl_FileType =
        Make<TPageControl>(this, this, "PageControl_FileType", alNone, 0, 0, 599, 294);
    TabSheet_Workspace = new TTabSheet(this);
    TabSheet_Workspace->SetName("TabSheet_Workspace");
    TabSheet_Workspace->SetPageControl(PageControl_FileType);
    TabSheet_Workspace->SetCaption("Arbeitsplätze");
    TabSheet_Template = new TTabSheet(this);
    TabSheet_Template->SetName("TabSheet_Template");
    TabSheet_Template->SetPageControl(PageControl_FileType);
    TabSheet_Template->SetCaption("Vorlagen");
    Button_OK = Make<TButton>(this, this, "Button_OK", alNone, 483, 300, 113, 29);
    Button_OK->SetCaption("OK");
    Button_OK->Default = true;
    Button_OK->OnClick = [this](TObject* s) { Button_OKClick(s); };
    Button_Esc = Make<TButton>(this, this, "Button_Esc", alNone, 326, 300, 113, 29);
    Button_Esc->SetCaption("Abbrechen");
    Button_Esc->OnClick = [this](TObject* s) { Button_EscClick(s); };

    // Both frames lead to the same two handlers; Button_OKClick finds out from the active page
    // which frame is meant.
    auto frame = [this](TTabSheet* page, const char* name) {
        auto* f = new TFrame_KorvelWorkspace(this, this);
        f->SetName(name);
        f->SetParent(page);
        f->SetAlign(alClient);
        f->OKAction = [this](TObject* s) { Button_OKClick(s); };
        f->CancelAction = [this](TObject* s) { Button_EscClick(s); };
        return f;
    };
    Frame_Workspace = frame(TabSheet_Workspace, "Frame_Workspace");
    Frame_Template = frame(TabSheet_Template, "Frame_Template");
    // Runs once all controls exist, so it reaches the captions in both frames, and before
    // SetDirectory puts a path into Label_Dir.
    TranslateComponent(this, MasterDomain);

    UnicodeString workspaceDir, templateDir;
    main_->GetWorkspaceDirs(workspaceDir, templateDir);
    // The mask comes before the directory so that the first listing already uses it.
    Frame_Workspace->FileListBox->SetMask("*.pws");
    Frame_Workspace->SetDirectory(workspaceDir);
    Frame_Template->FileListBox->SetMask("*.px_wst");
    Frame_Template->SetDirectory(templateDir);
    // With the main window's style the dialog is not covered by a main window that stays on top.
    FormStyle = main_->FormStyle;
    Mode = 0;
    PageControl_FileType->SetActivePage(TabSheet_Workspace);
}

TMemo* TForm_OpenWorkspace::NewDescription(bool templatePage) const {
    // The memo belongs to the frame, so the pointer is valid only as long as the dialog exists.
    return (templatePage ? Frame_Template : Frame_Workspace)->Memo_NewDescription;
}

int TForm_OpenWorkspace::ShowForMode(int mode, bool preferTemplates) {
    // Checked before anything changes, because mode indexes captions and DialogHelp below.
    if (mode > 2 || mode < 0)
        return -100;
    Mode = mode;
    PreferTemplates = preferTemplates;
    static const char* const captions[] = {"Öffnen", "Speichern unter ...", "Löschen"};
    SetCaption(Tr(captions[mode]));
    HelpContexts[this] = DialogHelp[mode][0];
    HelpContexts[PageControl_FileType] = DialogHelp[mode][1];
    HelpContexts[Button_Esc] = DialogHelp[mode][2];
    HelpContexts[Button_OK] = DialogHelp[mode][3];
    Frame_Workspace->SetMode(mode);
    Frame_Template->SetMode(mode);
    PageControl_FileType->SetActivePage(preferTemplates ? TabSheet_Template : TabSheet_Workspace);
    // Show returns at once, so disabling the main window is what makes the dialog act as modal.
    // FormClose undoes it.
    main_->SetEnabled(false);
    Show();
    return 0;
}

void TForm_OpenWorkspace::Button_OKClick(TObject*) {
    // The dialog is hidden while the work runs. Each path that fails or is declined shows it again
    // and returns before the directories are stored.
    SetVisible(false);
    const bool templatePage = PageControl_FileType->ActivePage() == TabSheet_Template;
    TFrame_KorvelWorkspace* frame = templatePage ? Frame_Template : Frame_Workspace;
    const UnicodeString extension = templatePage ? ".px_wst" : ".pws";

    if (Mode == 0) {
        if (main_->LoadWorkspace(frame->FileListBox->FileName()) < 0) {
            Show();
            if (templatePage) {
                UnicodeString text =
                    Tr("Das Laden der Vorlage schlug fehl.") + "\nDer Verlauf war wie folgt:\n\n";
                TStringList* messages = main_->GetTemplateMessages();
                for (int i = 0; i < messages->Count(); ++i)
                    text += messages->Strings(i) + "\n";
                MessageBox(0, text, Tr("Fehler"), MB_OK | MB_ICONERROR);
            }
            return;
        }
    } else if (Mode == 1) {
        UnicodeString path =
            frame->FileListBox->Directory() + "/" + frame->VrStrEdit_FileName->Text();
        // The comparison ignores case: on the workspace page "Lab.PWS" stays as it is, while
        // "Lab.v2" becomes "Lab.v2.pws".
        if (LowerCase(ExtractFileExt(path)) != extension)
            path += extension;
        // The typed text is tested for itself, because path already carries the extension: an
        // empty name would have become ".pws", which CanCreateFile accepts as a name.
        if (frame->VrStrEdit_FileName->Text().Trim().IsEmpty() || !CanCreateFile(path)) {
            // Stays set until a later save succeeds. If the user gives up instead, FormClose reads
            // it and drops a waiting close of the main window.
            saveFailed_ = true;
            Show();
            MessageBox(0, Tr("Die Datei kann nicht angelegt werden: ") + path, Tr("Fehler"),
                       MB_OK | MB_ICONERROR);
            return;
        }
        if (FileExists(path) &&
            MessageBox(
                0, Tr("Die Datei existiert bereits. Soll sie überschrieben werden?") + "\n" + path,
                Tr("Überschreiben?"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            Show();
            return;
        }
        if (main_->SaveWorkspace(path) < 0) {
            saveFailed_ = true;
            Show();
            MessageBox(0, Tr("Die Datei kann nicht angelegt werden: ") + path, Tr("Fehler"),
                       MB_OK | MB_ICONERROR);
            return;
        }
        saveFailed_ = false;
    } else {
        const UnicodeString file = frame->FileListBox->FileName();
        // With no file selected nothing is deleted, and the dialog closes all the same.
        if (!file.IsEmpty())
            main_->DeleteWorkspace(file);
    }
    // Both pages' directories are stored, whichever page was used. This has to come before Close,
    // which can lead to the frames being freed.
    main_->SetWorkspaceDirs(Frame_Workspace->FileListBox->Directory(),
                            Frame_Template->FileListBox->Directory());
    Close();
}

void TForm_OpenWorkspace::Button_EscClick(TObject*) {
    Close();
}

void TForm_OpenWorkspace::FormClose(TObject*, TCloseAction& Action) {
    main_->SetEnabled(true);
    // Clears the main window's pointer before the dialog goes away, but only if it still refers to
    // this one.
    if (main_->OpenWorkspaceDialog == this)
        main_->OpenWorkspaceDialog = nullptr;
    main_->BringToFront();
    // SaveAnswered is asked again below because dropping the pending close may change its answer.
    if (main_->SaveAnswered() && saveFailed_)
        main_->DropPendingClose();
    if (main_->SaveAnswered()) {
        // The close question opened this dialog: the main window closes now
        // and takes the dialog with it.
        Action = caNone;
        SetVisible(false);
        main_->Close();
        return;
    }
    // Without a pending close the dialog is destroyed after this handler and cannot be shown
    // again.
    Action = caFree;
}
