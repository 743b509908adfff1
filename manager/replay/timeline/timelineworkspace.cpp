// The timeline's part of a workspace: which recording was open, where the
// replay stood and how the time axis was labelled.
#include "timelinereplay.h"

#include "Dialogs.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "MasterText.h"
#include "PathRules.h"
#include "Rawstream.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using master::Tr;

namespace {

constexpr const char* Section = "Replay";

std::filesystem::path PathOf(const UnicodeString& name) {
    return std::filesystem::path(NativePath(name));
}

UnicodeString NameOf(const std::filesystem::path& path) {
    return UnicodeString::FromUtf8(path.generic_string());
}

// The file's name relative to the workspace file's folder; the full name
// when there is no relative way (another root).
UnicodeString RelativeToWorkspace(const UnicodeString& fileName,
                                  const UnicodeString& workspaceFileName) {
    const auto base = PathOf(ExtractFileDir(workspaceFileName)).lexically_normal();
    const auto relative = PathOf(fileName).lexically_normal().lexically_relative(base);
    return relative.empty() ? fileName : NameOf(relative);
}

// A name holding a NUL names no file: the system would stop reading it there
// and open another file than the one named.
bool HasNul(const UnicodeString& name) {
    return name.ToUtf8().find('\0') != std::string::npos;
}

// The workspace file's folder combined with a relative name, "." and ".."
// steps resolved; a full name stays as it is; empty for a name that names no
// file.
UnicodeString CombineWithWorkspace(const UnicodeString& relative,
                                   const UnicodeString& workspaceFileName) {
    if (HasNul(relative))
        return UnicodeString();
    const auto name = PathOf(relative);
    if (name.is_absolute())
        return NameOf(name.lexically_normal());
    return NameOf((PathOf(ExtractFileDir(workspaceFileName)) / name).lexically_normal());
}

// The full name as a file of this system: a name that is not rooted is taken
// below the workspace file's folder (never against the current directory);
// a drive name names no file here (empty).
UnicodeString FullNameHere(const UnicodeString& name, const UnicodeString& workspaceFileName) {
    if (name.IsEmpty() || PathRules::IsDrivePath(name) || HasNul(name))
        return UnicodeString();
    return PathRules::ExpandBelow(ExtractFileDir(workspaceFileName), name);
}

} // namespace

void TForm_TimeLine::SaveWorkspace(TMemIniFile* writer, const UnicodeString& workspaceFileName) {
    UnicodeString fullName;
    UnicodeString relative;
    double position = 0.0;
    if (IsRecordingOpen() && reader && reader->GetCurrentFile()) {
        fullName = reader->GetCurrentFile()->GetName();
        relative = RelativeToWorkspace(fullName, workspaceFileName);
        position = GetPositionSeconds();
    }
    writer->WriteString(Section, "DataFileName", fullName);
    writer->WriteString(Section, "DataFileRelative", relative);
    writer->WriteFloat(Section, "ReplayPosition", position);
    writer->WriteBool(Section, "WallClock", IsWallClockAxis());
}

void TForm_TimeLine::LoadWorkspace(TMemIniFile* store, const UnicodeString& workspaceFileName) {
    ConfigIOT config(store, Section);
    UnicodeString name =
        FullNameHere(config.Read("DataFileName", UnicodeString()), workspaceFileName);
    bool opened = false;
    // What each name tried said on the "Info" page: the file and why it did
    // not open.
    std::vector<UnicodeString> failures;
    const auto tryName = [&] {
        OpenDialog_TimeLine->FileName = name;
        OpenFile(name);
        opened = IsRecordingOpen();
        const UnicodeString said = Label_ErrorMessage->Caption();
        if (!opened && std::find(failures.begin(), failures.end(), said) == failures.end())
            failures.push_back(said);
    };
    if (!name.IsEmpty())
        tryName();
    const UnicodeString relative = config.Read("DataFileRelative", UnicodeString());
    if (!opened) {
        // Without a relative name there is nothing left to look for.
        if (relative.IsEmpty())
            return;
        name = CombineWithWorkspace(relative, workspaceFileName);
        if (!name.IsEmpty())
            tryName();
    }
    if (!opened) {
        // The file box alone would not say which recording is wanted, nor
        // why it did not open.
        UnicodeString text = Tr("Die Messdatei des Arbeitsplatzes lässt sich nicht öffnen.");
        for (const UnicodeString& said : failures)
            text += "\n" + said;
        if (failures.empty())
            text += "\n\"" + relative + "\": " + Tr("Das ist hier kein gültiger Dateiname.");
        text += "\n\n" + Tr("Bitte wählen Sie die Messdatei aus.");
        Application->MessageBox(text, Tr("Messdatei einlesen"), MB_OK | MB_ICONWARNING);
        OpenDialog_TimeLine->FileName = ExtractFileName(name);
        if (!OpenDialog_TimeLine->Execute())
            return;
        OpenFile(OpenDialog_TimeLine->FileName);
        // Nothing to restore the position and the time axis on.
        if (!IsRecordingOpen())
            return;
    }
    const double position = config.Read("ReplayPosition", 0.0);
    if (position - 1e-6 > 0)
        SeekToPosition(position);
    const bool wallClockMode = config.Read("WallClock", IsWallClockAxis());
    // Through the menu handlers: they also relabel the comment times.
    if (wallClockMode != IsWallClockAxis()) {
        if (wallClockMode)
            MenuItem_Graph_WallClockTimeClick(nullptr);
        else
            MenuItem_Graph_MeasureTimeClick(nullptr);
    }
}
