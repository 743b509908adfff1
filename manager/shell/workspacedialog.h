// The open-workspace dialog: open, save as or delete a workspace or a
// template, one page each with a file list frame.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "FileCtrl.h"
#include "StdCtrls.h"
#include "Vr.h"

#include <functional>
#include <map>

class TForm_Korvel_RT;

// More description lines than the dialog is ever given; a larger stored
// count is damage.
constexpr int MaxDescriptionLines = 10000;

// The files of one directory with the description of the chosen one and,
// when saving, the new file's name and description.
class TFrame_KorvelWorkspace : public TFrame {
public:
    TFrame_KorvelWorkspace(TComponent* AOwner, TForm* ownerForm);
    UnicodeString ClassName() const override { return "TFrame_KorvelWorkspace"; }

    TPanel* Panel2 = nullptr;
    TGroupBox* GroupBox_Dir = nullptr;
    TLabel* Label_Dir = nullptr;
    TButton* Button_OpenDir = nullptr;
    TFileListBox* FileListBox = nullptr;
    VrStrEdit* VrStrEdit_FileName = nullptr;
    TPanel* Panel3 = nullptr;
    TMemo* Memo_FileDescription = nullptr;
    TBitBtn* BitBtn_Apply = nullptr;
    TSplitter* Splitter1 = nullptr;
    TMemo* Memo_NewDescription = nullptr;

    int Mode = 0;
    TForm* OwnerForm = nullptr;
    // Enter in the name field and a double click in open mode.
    TNotifyEvent OKAction;
    // Escape in the name field.
    TNotifyEvent CancelAction;
    // Help context numbers of the controls.
    std::map<const TControl*, int> HelpContexts;

    // Shows the directory and lists its files of the mask.
    void SetDirectory(const UnicodeString& directory);
    void SetMode(int mode);
    void ShowDescription();
    void BitBtn_ApplyClick(TObject* Sender);
    void FileListBoxChange(TObject* Sender);
    void FileListBoxDblClick(TObject* Sender);
    void VrStrEdit_FileNameKeyUp(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void Button_OpenDirClick(TObject* Sender);
};

class TForm_OpenWorkspace : public TForm {
public:
    explicit TForm_OpenWorkspace(TForm_Korvel_RT* AOwner);
    UnicodeString ClassName() const override { return "TForm_OpenWorkspace"; }

    TButton* Button_OK = nullptr;
    TButton* Button_Esc = nullptr;
    TPageControl* PageControl_FileType = nullptr;
    TTabSheet* TabSheet_Workspace = nullptr;
    TTabSheet* TabSheet_Template = nullptr;
    TFrame_KorvelWorkspace* Frame_Workspace = nullptr;
    TFrame_KorvelWorkspace* Frame_Template = nullptr;

    int Mode = 0;
    bool PreferTemplates = false;
    // Help context numbers of the form and its controls.
    std::map<const TControl*, int> HelpContexts;

    // 0; -100 for a mode above 2.
    int ShowForMode(int mode, bool preferTemplates);
    void Button_OKClick(TObject* Sender);
    void Button_EscClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // The new-description box of the template page or of the workspace page.
    TMemo* NewDescription(bool templatePage) const;

private:
    TForm_Korvel_RT* main_;
    // A save that was asked for failed: a close waiting on it is dropped.
    bool saveFailed_ = false;
};

// Whether a file can be created under the path without touching a file that
// is already there.
bool CanCreateFile(const UnicodeString& path);
