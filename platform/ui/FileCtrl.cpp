/*
 * Fills a list box with the regular files of one directory that match a mask, and keeps a linked
 * edit in step with the choice. Setters normalise or compare their value and read the directory
 * only when it differs; each reading replaces the items and ends in Change. A click reaches Change
 * too, but only when the index differs from lastSel_, the last one reported.
 */
#include "FileCtrl.h"

#include "Classes.h"
#include "SysUtils.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

UnicodeString CurrentDirectory() {
    std::string buffer(4096, '\0');
    // A path that does not fit the buffer makes getcwd fail, and the root is used instead.
    if (!::getcwd(buffer.data(), buffer.size()))
        return UnicodeString("/");
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return UnicodeString(buffer);
}

UnicodeString NormalDirectory(const UnicodeString& directory) {
    if (directory.IsEmpty())
        return CurrentDirectory();
    UnicodeString dir = SlashPath(directory);
    // The string is indexed from 1, so dir[dir.Length()] is its last character. "/home/x//"
    // becomes "/home/x", while the length test keeps "/" itself.
    while (dir.Length() > 1 && dir[dir.Length()] == u'/')
        dir.SetLength(dir.Length() - 1);
    return dir;
}

// Wildcards on upper-cased text; '*' backtracks to its last position only,
// which suffices for a single pattern.
bool Match(const std::u16string& s, const std::u16string& p) {
    size_t si = 0, pi = 0;
    // starP is the last star seen and starS the text position up to which it has matched. For
    // "A.TXT.TXT" and "*.TXT" the pattern runs out after the first ".TXT"; the star then takes one
    // more character at a time until the second ".TXT" ends the text.
    size_t starP = std::u16string::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == u'?' || p[pi] == s[si])) {
            ++si;
            ++pi;
        } else if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starS = si;
        } else if (starP != std::u16string::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest; any other pattern character left over means no
    // match.
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

// The listing order of the original file system.
bool ListedBefore(const UnicodeString& a, const UnicodeString& b) {
    const int folded = CompareText(a, b);
    // Names equal but for case still need a fixed order: "A.txt" comes before "a.txt" by code
    // unit.
    return folded != 0 ? folded < 0 : a.u16() < b.u16();
}

} // namespace

TFileListBox::TFileListBox(TComponent* AOwner) : TListBox(AOwner), directory_(CurrentDirectory()) {
    // Change is virtual, but during construction this class's version runs, even for a derived
    // object.
    ReadFileNames();
}

void TFileListBox::SetDirectory(const UnicodeString& directory) {
    const UnicodeString dir = NormalDirectory(directory);
    if (dir == directory_)
        return;
    directory_ = dir;
    ReadFileNames();
}

void TFileListBox::SetMask(const UnicodeString& mask) {
    if (mask == mask_)
        return;
    mask_ = mask;
    ReadFileNames();
}

void TFileListBox::Update() {
    ReadFileNames();
}

UnicodeString TFileListBox::FileName() const {
    const int index = ItemIndex();
    if (index < 0)
        return UnicodeString();
    return IncludeTrailingPathDelimiter(directory_) + Items()->Strings(index);
}

TEdit* TFileListBox::FileEdit() const {
    // The pointer alone cannot tell whether the edit still exists, so other methods must fetch it
    // here before use.
    return fileEdit_ && IsWindow(fileEditHandle_) ? fileEdit_ : nullptr;
}

void TFileListBox::SetFileEdit(TEdit* edit) {
    fileEdit_ = edit;
    fileEditHandle_ = edit ? edit->Handle() : 0;
    if (edit)
        edit->SetText(ItemIndex() >= 0 ? Items()->Strings(ItemIndex()) : mask_);
}

bool TFileListBox::MatchesMask(const UnicodeString& name, const UnicodeString& mask) {
    if (mask.IsEmpty() || mask == "*.*")
        return true;
    return Match(AnsiUpperCase(name).u16(), AnsiUpperCase(mask).u16());
}

void TFileListBox::Click() {
    TListBox::Click();
    // OnClick may have started the object's destruction or moved the choice, so both are checked
    // only after the inherited click.
    if (!Destroying() && ItemIndex() != lastSel_)
        Change();
}

void TFileListBox::Change() {
    // Recorded before the edit and OnChange, so a click that arrives from inside a handler
    // compares with the choice now being reported.
    lastSel_ = ItemIndex();
    if (TEdit* edit = FileEdit()) {
        edit->SetText(lastSel_ >= 0 ? Items()->Strings(lastSel_) : mask_);
        edit->SelectAll();
    }
    Fire(OnChange);
}

void TFileListBox::ReadFileNames() {
    std::vector<UnicodeString> names;
    const std::string dirPath = NativePath(directory_);
    if (DIR* dir = ::opendir(dirPath.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            // Links count as what they point to.
            struct stat st {};
            const std::string path = (dirPath == "/" ? "" : dirPath) + "/" + entry->d_name;
            // stat follows links: a link to a directory or to nothing is left out, one to a
            // regular file is listed.
            if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            UnicodeString name(std::string(entry->d_name));
            if (MatchesMask(name, mask_))
                names.push_back(std::move(name));
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end(), ListedBefore);
    TStringList list;
    for (const UnicodeString& name : names)
        list.Add(name);
    Items()->Assign(list);
    // Runs even when the new list equals the old one or the directory could not be opened.
    Change();
}
