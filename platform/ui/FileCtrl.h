// The file list box: the files of one directory that match a mask, in the
// order the original file system listed them (names compared with their
// letters folded to upper case, then code unit by code unit). Names starting
// with "." are hidden files and are left out, and so are directories.
//
// Reading the directory (a new Directory or Mask, or Update) clears the
// choice and reports a change: the file edit shows the mask and OnChange
// runs. Setting ItemIndex from code runs nothing; a user's click that
// chooses another file puts its name into the file edit, then OnChange runs.
#pragma once

#include "ListCtrls.h"
#include "StdCtrls.h"

class TFileListBox : public TListBox {
public:
    explicit TFileListBox(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFileListBox"; }

    // Starts as the current directory. Kept with "/" and without a trailing
    // delimiter (except for the root); an empty text means the current
    // directory. A directory that cannot be read lists no files. Reads the
    // directory when the text differs from the current one.
    const UnicodeString& Directory() const { return directory_; }
    void SetDirectory(const UnicodeString& directory);

    // One pattern with "*" and "?", matched without regard to case; "*.*"
    // and an empty mask take every file. Reads the directory when it differs.
    const UnicodeString& Mask() const { return mask_; }
    void SetMask(const UnicodeString& mask);

    // Reads the directory again.
    void Update();

    // The chosen file with its directory; empty when none is chosen.
    UnicodeString FileName() const;

    // The edit that shows the chosen file's name (the mask while none is
    // chosen); it takes that text at once. An edit deleted later is let go.
    TEdit* FileEdit() const;
    void SetFileEdit(TEdit* edit);

    // Whether name matches mask as the list matches it.
    static bool MatchesMask(const UnicodeString& name, const UnicodeString& mask);

    TNotifyEvent OnChange;

    // Runs OnClick, then, when the choice differs from the one last
    // reported, the change.
    void Click() override;

protected:
    // The choice changed: the file edit follows, then OnChange.
    virtual void Change();

private:
    void ReadFileNames();

    UnicodeString directory_;
    UnicodeString mask_ = "*.*";
    TEdit* fileEdit_ = nullptr;
    // The edit's window tells whether the edit still exists.
    HWND fileEditHandle_ = 0;
    int lastSel_ = -1;
};
