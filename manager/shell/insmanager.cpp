#include "insmanager.h"
#include "MasterText.h"

#include "Classes.h"
#include "Devicenames.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "Library.h"
#include "Logger.h"
#include "OutStreamer.h"
#include "Sensor.h"
#include "ShellFolders.h"
#include "SoftwareNumbers.h"
#include "SysUtils.h"
#include "TextFile.h"
#include "Translate.h"
#include "VAZInput.h"
#include "dialogbuild.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <dlfcn.h>
#include <exception>
#include <fcntl.h>
#include <map>
#include <openssl/evp.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

TForm_InsManager* Form_InsManager = nullptr;

namespace {

constexpr int SourceMaster = 3;
constexpr int LevelWarn = 1;
constexpr int LevelErr = 2;
// At most this many types are asked of one plug-in.
constexpr std::int32_t MaxTypesPerPlugin = 0xFFFF;

// Stands in for a missing host: no inputs, sensors or reporters, default
// settings.
class NullHostT : public InsManagerHostT {
public:
    VAZInput* FindInputByChannelID(const UnicodeString&) override { return nullptr; }
    void SetLoopLock(bool) override {}
    WallClockT* GetWallClock() override { return nullptr; }
    void GetAllSensors(std::vector<Sensor*>&) override {}
    int SaveSensorDatabase() override { return 0; }
    void GetOutputList(std::vector<OutputGenericT*>&) override {}
    void OutputStateChanged(OutputGenericT*) override {}
    int GetEdition() override { return 0; }
    bool IsLimitFilter() override { return false; }
    bool IsMagneticFunction() override { return false; }
    std::uint8_t GetFilterOrder() override { return 64; }
    float GetNumericRate() override { return 1.0f; }
    float GetGraphicRate() override { return 1.0f; }
    void* GetRemoteControlMemory() override { return nullptr; }
    void SetStartStopButton(bool, const UnicodeString&) override {}
    void UpdateRawRecording() override {}
    void GetUserFileVars(TStringList*) override {}
    void SetManagerPassword(const AnsiString&) override {}
    void InstrumentWindowClosed() override {}
    void RemoveViewName(const UnicodeString&) override {}
    void ClearViewNames() override {}
    void ManagerWindowMoved(TForm*) override {}
};

NullHostT& NullHost() {
    static NullHostT host;
    return host;
}

// Loaded plug-ins live as long as the process: instruments of their types
// may exist until the very end.
std::vector<std::unique_ptr<InstrumentDLLDataT>>& LoadedPlugins() {
    static std::vector<std::unique_ptr<InstrumentDLLDataT>> plugins;
    return plugins;
}

bool HasPluginSuffix(const std::string& name) {
    static const std::string suffix = ".pxi";
    if (name.size() <= suffix.size())
        return false;
    const std::string tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// Loads the library (a file that is no complete library for this machine is
// never handed to the loader) and looks up _CreateInstrument; without that
// export the library is released again. Null with the reason when either
// fails.
void* OpenPlugin(const std::string& path, CreateInstrumentFuncT& create, UnicodeString& reason) {
    std::string why;
    void* module = OpenLibrary(path, why);
    if (!module) {
        reason = UnicodeString::FromUtf8(why);
        return nullptr;
    }
    create = reinterpret_cast<CreateInstrumentFuncT>(dlsym(module, "_CreateInstrument"));
    if (!create) {
        dlclose(module);
        reason = master::Tr("der Export _CreateInstrument fehlt");
        return nullptr;
    }
    return module;
}

using master::Tr;

// A child that has not finished its trial load by then hangs in the loader.
constexpr int ProbeLimitMs = 5000;

// What identifies a file that passed: its size, modification time and
// content. Bit rot changes no metadata, and copy tools and archives restore
// times, so the content decides; a record without one (written by an older
// version) proves nothing and the file is tried again.
struct FileStampT {
    long long size = 0;
    long long mtimeSec = 0;
    long long mtimeNsec = 0;
    // SHA-256 of the bytes, 64 lower-case hex digits; empty when unknown.
    std::string hash;
    bool operator==(const FileStampT&) const = default;
};
using PassedMapT = std::map<std::string, FileStampT>;

// SHA-256 of the file's bytes in hex; empty when it cannot be read whole.
std::string ContentHashOf(const std::string& path) {
    // Not blocking: a FIFO put in the file's place meanwhile gives no hash.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    std::vector<unsigned char> buffer(1 << 16);
    while (ok) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = EVP_DigestUpdate(ctx, buffer.data(), static_cast<size_t>(n)) == 1;
    }
    close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok)
        return {};
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0xF];
    }
    return hex;
}

bool IsContentHash(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

FileStampT StampOf(const struct stat& st, std::string hash) {
    return {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
            static_cast<long long>(st.st_mtim.tv_nsec), std::move(hash)};
}

// One line per file: size, seconds, nanoseconds and content hash separated
// by blanks, then a tab and the path. Lines that do not parse are dropped;
// such a file is only tried again. A line without the hash (an older
// version's) is kept without one, so that it never counts as passed. An
// older version drops this version's lines, since a blank follows the
// nanoseconds where it wants the tab.
PassedMapT ReadPassed(const UnicodeString& file) {
    PassedMapT passed;
    if (file.IsEmpty() || !FileExists(file))
        return passed;
    std::string bytes;
    try {
        bytes = LoadFileBytes(file);
    } catch (const std::exception&) {
        return passed;
    }
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        FileStampT stamp;
        char separator = 0;
        if (!(fields >> stamp.size >> stamp.mtimeSec >> stamp.mtimeNsec) || !fields.get(separator))
            continue;
        if (separator == ' ') {
            std::getline(fields, stamp.hash, '\t');
            if (fields.fail() || fields.eof() || !IsContentHash(stamp.hash))
                continue;
        } else if (separator != '\t') {
            continue;
        }
        std::string path;
        std::getline(fields, path);
        if (!path.empty())
            passed[path] = stamp;
    }
    return passed;
}

void WritePassed(const UnicodeString& file, const PassedMapT& passed) {
    std::string bytes;
    for (const auto& [path, stamp] : passed)
        bytes += std::to_string(stamp.size) + " " + std::to_string(stamp.mtimeSec) + " " +
                 std::to_string(stamp.mtimeNsec) + " " + stamp.hash + "\t" + path + "\n";
    try {
        SaveFileBytes(file, bytes);
    } catch (const std::exception&) {
        // Not remembered: the next start tries the files again.
    }
}

template <class T> LPARAM AsLParam(T* pointer) {
    return reinterpret_cast<LPARAM>(pointer);
}

// An instance of the type is switched on.
bool AnyInstanceSwitchedOn(const InstrumentDataT& type) {
    return std::any_of(type.Instances.begin(), type.Instances.end(), [](TComInstrument* instance) {
        return instance->InternalF(203, nullptr) != 0;
    });
}

} // namespace

// ------------------------------------------------------------ construction

TForm_InsManager::TForm_InsManager(TComponent* AOwner, InsManagerHostT* host)
    : TForm(AOwner), host_(host ? host : &NullHost()) {
    SetName("Form_InsManager");
    SetCaption("Instrumente");
    BorderStyle = bsToolWindow;
    SetBounds(Left(), Top(), 192, 238);

    auto makeButton = [this](const char* name, const char* hint, int left,
                             dialogbuild::FilterGlyphT glyph) {
        auto* button = new TSpeedButton(this);
        button->SetName(name);
        button->SetParent(this);
        button->SetBounds(left, 0, 23, 22);
        button->SetGroupIndex(1);
        button->Hint = hint;
        button->ShowHint = true;
        button->OnClick = [this](TObject* sender) { SpeedButton_Click(sender); };
        dialogbuild::SetFilterGlyph(button, glyph);
        return button;
    };
    SpeedButton_AllOn =
        makeButton("SpeedButton_AllOn", "Offline / online / aktive Instrumente anzeigen.", 0,
                   dialogbuild::fgAllStates);
    SpeedButton_OnlineOnly =
        makeButton("SpeedButton_OnlineOnly", "Nur online / aktive Instrumente anzeigen.", 24,
                   dialogbuild::fgOnlineAndActive);
    SpeedButton_ActiveOnly =
        makeButton("SpeedButton_ActiveOnly", "Nur aktive Instrumente anzeigen.", 48,
                   dialogbuild::fgActiveOnly);

    TreeView_Ins = new TTreeView(this);
    TreeView_Ins->SetName("TreeView_Ins");
    TreeView_Ins->SetParent(this);
    TreeView_Ins->SetBounds(0, 24, 192, 214);
    TreeView_Ins->ReadOnly = true;
    TreeView_Ins->Images = host_->GetNodeImages();
    TreeView_Ins->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift,
                                       int x, int y) {
        TreeView_InsMouseDown(sender, button, shift, x, y);
    };
    TreeView_Ins->OnDblClick = [this](TObject* sender) { TreeView_InsDblClick(sender); };
    TreeView_Ins->OnContextPopup = [this](TObject* sender, TPoint point, bool& handled) {
        TreeView_InsContextPopup(sender, point, handled);
    };
    TreeView_Ins->OnCustomDrawItem = [this](TTreeView* sender, TTreeNode* node,
                                            TCustomDrawState state, bool& defaultDraw) {
        TreeView_InsCustomDrawItem(sender, node, state, defaultDraw);
    };

    PopupMenu_InsTree = new TPopupMenu(this);
    PopupMenu_InsTree->SetName("PopupMenu_InsTree");
    MenuItem_New = new TMenuItem(this);
    MenuItem_New->SetName("MenuItem_New");
    MenuItem_New->SetCaption("Neu");
    MenuItem_New->OnClick = [this](TObject* sender) { MenuItem_NewClick(sender); };
    PopupMenu_InsTree->Items()->Add(MenuItem_New);
    MenuItem_NewAtChannel = new TMenuItem(this);
    MenuItem_NewAtChannel->SetName("MenuItem_NewAtChannel");
    MenuItem_NewAtChannel->SetCaption("Neu auf Kanal ...");
    PopupMenu_InsTree->Items()->Add(MenuItem_NewAtChannel);

    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };

    HeartBeat = std::make_unique<HeartBeatT>(500, 500, 3000, 100);
    TranslateComponent(this, MasterDomain);
    host_->SetStartStopButton(false, Tr("Alle Instrumente starten"));

    SetWidth(200);
    Application->HintHidePause = 4000;
    SpeedButton_OnlineOnly->SetDown(true);

    SoftwareNames = std::make_unique<SoftwareNumbers>();
    Scanned = false;
    AnySwitchedOn = false;
    StartStopBusy = false;

    PluginDirectory = ExtractFilePath(GetExecutableFileName());
}

TForm_InsManager::~TForm_InsManager() {
    // Instruments still alive end with this window as their owner; from now
    // on their requests are not answered.
    MarkDestroying();
    Scanned = false;
    SoftwareNames.reset();
    HeartBeat.reset();
    RestartList.clear();
    OpenErrors.Clear();
    Views.clear();
    TreeView_Ins->Items()->Clear();
    Types.clear();
}

void TForm_InsManager::TranslateForm() {
    RetranslateComponent(this, MasterDomain);
}

void TForm_InsManager::FormClose(TObject*, TCloseAction&) {
    // The window is only hidden; the main window releases its button.
    host_->InstrumentWindowClosed();
}

void TForm_InsManager::Log(int level, const UnicodeString& text) {
    MsgToLogger(SourceMaster, level, text);
}

void TForm_InsManager::LogNotLoaded(const UnicodeString& file, const UnicodeString& reason) {
    Log(LevelErr, Tr("Instrument-Plug-in nicht geladen: ") + file + ": " + reason);
}

// ------------------------------------------------------- plug-ins and types

int TForm_InsManager::ScanPlugins() {
    Scanned = true;
    return LoadPlugins();
}

int TForm_InsManager::LoadPlugins() {
    std::string dir = PluginDirectory.ToUtf8();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();

    std::vector<std::string> names;
    struct stat dirStat {};
    if (!dir.empty() && stat(dir.c_str(), &dirStat) == 0 && S_ISDIR(dirStat.st_mode)) {
        if (dirStat.st_mode & S_IWOTH) {
            Log(LevelErr, Tr("Instrument-Plug-ins werden nicht geladen, das Verzeichnis ist für "
                             "alle beschreibbar: ") +
                              UnicodeString::FromUtf8(dir));
        } else {
            if (dirStat.st_mode & S_IWGRP)
                Log(LevelWarn, Tr("Das Verzeichnis der Instrument-Plug-ins ist für die Gruppe "
                                  "beschreibbar: ") +
                                   UnicodeString::FromUtf8(dir));
            if (DIR* d = opendir(dir.c_str())) {
                while (const dirent* entry = readdir(d)) {
                    const std::string name = entry->d_name;
                    if (name.empty() || name[0] == '.' || !HasPluginSuffix(name))
                        continue;
                    names.push_back(name);
                }
                closedir(d);
            }
        }
    }
    // A fixed order decides which plug-in serves a number two of them offer.
    std::sort(names.begin(), names.end());

    ProbedPlugins.clear();
    const PassedMapT passedBefore = ReadPassed(PluginPassedFile);
    PassedMapT passedNow;
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        const UnicodeString shownPath = UnicodeString::FromUtf8(path);
        struct stat fileStat {};
        if (stat(path.c_str(), &fileStat) != 0 || !S_ISREG(fileStat.st_mode))
            continue;
        if (fileStat.st_mode & S_IWOTH) {
            Log(LevelErr,
                Tr("Instrument-Plug-in nicht geladen, die Datei ist für alle beschreibbar: ") +
                    shownPath);
            continue;
        }
        if (fileStat.st_mode & S_IWGRP)
            Log(LevelWarn, Tr("Instrument-Plug-in ist für die Gruppe beschreibbar: ") + shownPath);

        // A damaged file that passes the header check can still fault inside
        // the loader or its initialisers: a new or changed file is first
        // loaded in a child process.
        std::string why;
        if (!CheckSharedObjectFile(path, why)) {
            LogNotLoaded(shownPath, UnicodeString::FromUtf8(why));
            continue;
        }
        const FileStampT stamp = StampOf(fileStat, ContentHashOf(path));
        auto known = passedBefore.find(path);
        if (stamp.hash.empty() || known == passedBefore.end() || !(known->second == stamp)) {
            ProbedPlugins.push_back(shownPath);
            const ProbeResultT probe =
                ProbeLibrary(path, {"_CreateInstrument", "_GetInstrument"}, ProbeLimitMs);
            if (probe.outcome != ProbeOutcomeT::Passed) {
                LogNotLoaded(shownPath, probe.outcome == ProbeOutcomeT::MissingExport
                                            ? (probe.missingIndex == 0
                                                   ? Tr("der Export _CreateInstrument fehlt")
                                                   : Tr("der Export _GetInstrument fehlt"))
                                            : UnicodeString::FromUtf8(probe.reason));
                continue;
            }
        }
        // Paths that would break a line, and files whose content could not
        // be read, are tried at every start.
        if (path.find_first_of("\n\r") == std::string::npos && !stamp.hash.empty())
            passedNow[path] = stamp;

        CreateInstrumentFuncT create = nullptr;
        UnicodeString reason;
        void* module = OpenPlugin(path, create, reason);
        if (!module) {
            LogNotLoaded(shownPath, reason);
            continue;
        }
        auto getMajor = reinterpret_cast<GetVersionFuncT>(dlsym(module, "_GetMajorVersion"));
        auto getMinor = reinterpret_cast<GetVersionFuncT>(dlsym(module, "_GetMinorVersion"));
        auto getInstrument = reinterpret_cast<GetInstrumentFuncT>(dlsym(module, "_GetInstrument"));
        if (!getInstrument) {
            dlclose(module);
            LogNotLoaded(shownPath, Tr("der Export _GetInstrument fehlt"));
            continue;
        }

        auto record = std::make_unique<InstrumentDLLDataT>();
        record->FileName = shownPath;
        record->Module = module;
        record->Loaded = true;
        record->Create = create;
        InstrumentDLLDataT* dll = record.get();
        LoadedPlugins().push_back(std::move(record));

        for (std::int32_t index = 0; index < MaxTypesPerPlugin; ++index) {
            const std::int32_t number = getInstrument(index);
            if (number == -1)
                break;
            const std::int32_t major = getMajor ? getMajor(index) : 0;
            const std::int32_t minor = getMinor ? getMinor(index) : 0;
            const auto key = static_cast<std::uint32_t>(number);
            InstrumentDataT type;
            type.DLL = dll;
            type.SoftwareNumber = key;
            type.Name = UnicodeString(SoftwareNames->GetSoftwareName(key)) + " " + IntToStr(major) +
                        "." + IntToStr(minor);
            type.MajorVersion = major;
            type.MinorVersion = minor;
            // A later plug-in replaces the record of an earlier one whole.
            Types[key] = std::move(type);
        }
    }

    // Files gone or refused are forgotten; an unchanged list is not written.
    if (!PluginPassedFile.IsEmpty() && passedNow != passedBefore)
        WritePassed(PluginPassedFile, passedNow);

    FillInstrumentTree();
    return 0;
}

InstrumentDataT* TForm_InsManager::FindType(std::uint32_t number) {
    auto it = Types.find(number);
    return it == Types.end() ? nullptr : &it->second;
}

// --------------------------------------------------------------- instances

int TForm_InsManager::CreateInstrument(std::uint32_t number, TStringList* settings,
                                       TComInstrument*& out, bool secondPass) {
    out = nullptr;
    InstrumentDataT* type = FindType(number);
    if (!type)
        return -105;

    TStringList empty;
    if (!settings)
        settings = &empty;

    const UnicodeString input0 = settings->Values("Input 0");
    bool stored = false;
    if (!input0.IsEmpty()) {
        // Every stored input must exist and serve the type; the check stops
        // at the first bad one.
        for (int n = 0;; ++n) {
            const UnicodeString text = n == 0 ? input0 : settings->Values("Input " + IntToStr(n));
            VAZInput* input = host_->FindInputByChannelID(text);
            if (!input) {
                UnicodeString devType, serial, inputType, channel;
                SplitChannelDescription(text, devType, serial, inputType, channel);
                OpenErrors.AddMissingDevice(devType + Tr(" Nr.") + serial, type->Name);
                return -105;
            }
            if (std::find(type->AnalogInputs.begin(), type->AnalogInputs.end(), input) ==
                type->AnalogInputs.end())
                return -105;
            if (settings->Values("Input " + IntToStr(n + 1)).IsEmpty())
                break;
        }
        stored = true;
    } else if (!settings->Values("IDNr").IsEmpty()) {
        // A stored instrument without its first input.
        return -105;
    }

    if (!type->DLL)
        return -130;
    // Without an analog input a new instrument has nothing to measure on; the
    // plug-in is not called.
    if (type->AnalogInputs.empty())
        return -105;

    InstrumentDLLDataT* dll = type->DLL;
    if (!dll->Loaded) {
        CreateInstrumentFuncT create = nullptr;
        UnicodeString reason;
        void* module = OpenPlugin(dll->FileName.ToUtf8(), create, reason);
        if (!module) {
            LogNotLoaded(dll->FileName, reason);
            return -105;
        }
        dll->Module = module;
        dll->Create = create;
        dll->Loaded = true;
    }

    TComInstrument* window = nullptr;
    UnicodeString failure;
    try {
        window = dll->Create(this, number);
    } catch (const std::exception& e) {
        failure = UnicodeString::FromUtf8(e.what());
    } catch (...) {
        failure = "?";
    }
    if (!window) {
        Log(LevelErr, Tr("Das Instrument konnte nicht erzeugt werden: ") + type->Name +
                          (failure.IsEmpty() ? UnicodeString() : ": " + failure));
        return -105;
    }

    out = window;
    type->Instances.push_back(window);

    // The start-up sequence; requests may come back from every command.
    window->VirtF(410, nullptr);
    window->VirtF(112, &type->AnalogInputs);
    window->VirtF(114, &type->DigitalInputs);
    std::vector<Sensor*> sensors;
    host_->GetAllSensors(sensors);
    window->VirtF(110, &sensors);
    unsigned typeNumber = number;
    window->VirtF(102, &typeNumber);
    std::vector<OutputGenericT*> outputs;
    host_->GetOutputList(outputs);
    window->VirtF(107, &outputs);
    int instanceNumber = static_cast<int>(type->Instances.size());
    window->VirtF(106, &instanceNumber);
    if (void* memory = host_->GetRemoteControlMemory())
        window->VirtF(109, memory);
    unsigned limitMode = host_->IsLimitFilter() ? 1u : 0u;
    unsigned cornerKind = 0;
    CornerModeArgT corner{&limitMode, &cornerKind};
    window->VirtF(111, &corner);

    TStringList inputLines;
    inputLines.Add("Input 0=" + (stored ? input0 : type->AnalogInputs.front()->GetChannelID()));
    inputLines.Add("DInput 0=" + (type->DigitalInputs.empty()
                                      ? UnicodeString()
                                      : type->DigitalInputs.front()->GetDChannelID()));
    auto sendPass = [window](TStringList* lines, unsigned pass) {
        ConfigIOT reader(lines);
        ConfigPassArgT arg{&reader, &pass};
        window->VirtF(101, &arg);
    };
    sendPass(&inputLines, 0);
    if (stored)
        sendPass(settings, 1);
    if (secondPass)
        sendPass(settings, 2);

    bool magnetic = host_->IsMagneticFunction();
    window->VirtF(100, &magnetic);
    std::uint8_t filterOrder = host_->GetFilterOrder();
    window->VirtF(104, &filterOrder);
    float rates[2] = {host_->GetNumericRate(), host_->GetGraphicRate()};
    window->VirtF(105, rates);
    return 0;
}

TComInstrument* TForm_InsManager::CreateInstrumentOfType(std::uint32_t number) {
    TComInstrument* out = nullptr;
    TStringList empty;
    return CreateInstrument(number, &empty, out, false) == 0 ? out : nullptr;
}

int TForm_InsManager::CreateInstrumentByName(const UnicodeString& name, TStringList* settings,
                                             TComInstrument*& out) {
    return CreateInstrument(GetSoftwareNumberOfName(name), settings, out, false);
}

int TForm_InsManager::DuplicateInstrument(TComInstrument* source) {
    if (!source)
        return -105;
    TStringList settings;
    source->VirtF(200, &settings);
    const int remote = settings.IndexOfName("NumRI");
    if (remote >= 0)
        settings.Delete(remote);

    int number = 0;
    if (!TryStrToInt(settings.Values("IDNr"), number))
        return -105;
    const auto key = static_cast<std::uint32_t>(number);
    InstrumentDataT* type = FindType(key);
    const std::size_t before = type ? type->Instances.size() : 0;

    TComInstrument* out = nullptr;
    const int result = CreateInstrument(key, &settings, out, true);
    if (result != 0)
        return result;
    if (!type || type->Instances.size() <= before)
        return 0;
    type->Instances.back()->InternalF(404, source);
    return 0;
}

int TForm_InsManager::RemoveInstrument(TComInstrument* instrument) {
    if (!instrument)
        return 0;
    const auto number = static_cast<std::uint32_t>(instrument->InternalF(201, nullptr));
    InstrumentDataT* type = FindType(number);
    if (type) {
        auto it = std::find(type->Instances.begin(), type->Instances.end(), instrument);
        if (it != type->Instances.end())
            type->Instances.erase(it);
    }
    DetachInstrument(instrument, false);
    if (type)
        RenumberInstances(*type);
    return 0;
}

int TForm_InsManager::DetachInstrument(TComInstrument* instrument, bool close) {
    auto restart = std::find(RestartList.begin(), RestartList.end(), instrument);
    if (restart != RestartList.end())
        RestartList.erase(restart);

    for (auto view = Views.begin(); view != Views.end();) {
        auto& entries = view->second;
        auto entry = std::find_if(entries.begin(), entries.end(), [&](const InsFormAppearance& e) {
            return e.Window == instrument;
        });
        if (entry != entries.end())
            entries.erase(entry);
        if (entries.empty()) {
            const UnicodeString name = view->first;
            view = Views.erase(view);
            host_->RemoveViewName(name);
        } else {
            ++view;
        }
    }

    if (close) {
        // Closed by the manager: the instrument sends no request 2 itself.
        TCloseAction action = caHide;
        instrument->FormClose(this, action);
        instrument->Free();
    }
    return 0;
}

void TForm_InsManager::RenumberInstances(InstrumentDataT& type) {
    const std::vector<TComInstrument*> snapshot(type.Instances.begin(), type.Instances.end());
    int k = 0;
    for (TComInstrument* instrument : snapshot) {
        int number = ++k;
        instrument->VirtF(106, &number);
    }
}

TComInstrument* TForm_InsManager::GetInstrumentInstance(std::uint32_t number, int n) {
    InstrumentDataT* type = FindType(number);
    if (!type || n < 1 || n > static_cast<int>(type->Instances.size()))
        return nullptr;
    return *std::next(type->Instances.begin(), n - 1);
}

int TForm_InsManager::DeleteAllInstruments() {
    for (auto& [number, type] : Types) {
        const std::vector<TComInstrument*> windows(type.Instances.begin(), type.Instances.end());
        type.Instances.clear();
        for (TComInstrument* window : windows)
            window->Free();
    }
    // Whatever a stop-and-restart left behind is gone with the windows.
    RestartList.clear();
    Views.clear();
    host_->ClearViewNames();
    return 0;
}

void TForm_InsManager::RefreshTypeInputs(InstrumentDataT& type) {
    for (VAZInput* input : type.RemovedInputs) {
        bool again = true;
        while (again) {
            again = false;
            for (TComInstrument* instance : type.Instances) {
                if (instance->InternalF(204, input) != 0) {
                    type.Instances.remove(instance);
                    DetachInstrument(instance, true);
                    again = true;
                    break;
                }
            }
        }
    }
    type.RemovedInputs.clear();

    if (type.AnalogInputs.empty()) {
        // Instances of a type without inputs are closed, not left unlisted.
        while (!type.Instances.empty()) {
            TComInstrument* instance = type.Instances.front();
            type.Instances.pop_front();
            DetachInstrument(instance, true);
        }
        return;
    }
    SendToType(type, 112, &type.AnalogInputs);
    SendToType(type, 114, &type.DigitalInputs);
    RenumberInstances(type);
}

int TForm_InsManager::GetInstancesOfType(std::uint32_t number,
                                         std::vector<TComInstrument*>& instances) {
    instances.clear();
    InstrumentDataT* type = FindType(number);
    if (!type)
        return -100;
    instances.assign(type->Instances.begin(), type->Instances.end());
    return 0;
}

int TForm_InsManager::GetTypeNames(TStringList* list) {
    if (!list)
        return -100;
    for (const auto& [number, type] : Types)
        list->Add(GetSoftwareNameOfNumber(number));
    return 0;
}

int TForm_InsManager::GetTypeNamesForInput(VAZInput* input, TStringList* list) {
    if (!list)
        return -100;
    for (const auto& [number, type] : Types)
        if (std::find(type.AnalogInputs.begin(), type.AnalogInputs.end(), input) !=
            type.AnalogInputs.end())
            list->Add(GetSoftwareNameOfNumber(number));
    return 0;
}

const std::vector<VAZInput*>* TForm_InsManager::GetAnalogInputsOfType(const UnicodeString& name) {
    InstrumentDataT* type = FindType(GetSoftwareNumberOfName(name));
    return type ? &type->AnalogInputs : &noInputs_;
}

std::uint16_t TForm_InsManager::GetSoftwareNumberOfName(const UnicodeString& name) {
    return SoftwareNames->GetSoftwareNumber(name);
}

UnicodeString TForm_InsManager::GetSoftwareNameOfNumber(std::uint32_t number) {
    return UnicodeString(SoftwareNames->GetSoftwareName(number));
}

// ---------------------------------------------------------------- requests

void TForm_InsManager::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == WM_INSTRUMENT_REQUEST) {
        TMessage message{msg, wParam, lParam, result};
        HandleRequest(message);
        result = message.Result;
        return;
    }
    if (msg == WM_MOVE) {
        host_->ManagerWindowMoved(this);
        TForm::Dispatch(msg, wParam, lParam, result);
        return;
    }
    TForm::Dispatch(msg, wParam, lParam, result);
}

void TForm_InsManager::HandleRequest(TMessage& message) {
    if (host_->GetEdition() == 2 && HandleReplayRequest(message))
        return;
    const LPARAM arg = message.LParam;
    auto* instrument = reinterpret_cast<TComInstrument*>(arg);
    switch (message.WParam) {
    case 0: {
        auto* sensor = reinterpret_cast<Sensor*>(arg);
        message.Result = host_->SaveSensorDatabase();
        if (sensor) {
            if (VAZInput* input = sensor->GetInput()) {
                input->ConnectSensor(sensor);
                SendToInstrumentsOfInput(304, input, input);
                // The training build has no raw-data writer to tell.
                if (host_->GetEdition() != 1)
                    GetOutStreamer()->ChannelEvent(input, 304);
            }
        }
        return;
    }
    case 1:
        message.Result = DuplicateInstrument(instrument);
        return;
    case 2:
        RemoveInstrument(instrument);
        message.Result = 0;
        return;
    case 3:
        message.Result = instrument ? UpdateTypeNodeOfInstrument(instrument) : 0;
        UpdateStartStopButton();
        return;
    case 5:
        host_->SetLoopLock(arg != 0);
        message.Result = 0;
        return;
    case 11:
        message.Result = host_->GetEdition();
        return;
    case 12:
        message.Result = AsLParam(CreateInstrumentOfType(static_cast<std::uint32_t>(arg)));
        return;
    case 13: {
        auto* request = reinterpret_cast<InstanceRequestT*>(arg);
        TComInstrument* found = nullptr;
        if (request && request->first && request->second)
            found = GetInstrumentInstance(*request->first, *request->second);
        message.Result = AsLParam(found);
        return;
    }
    case 14:
        message.Result = AsLParam(host_->GetWallClock());
        return;
    case 15:
        message.Result = 0;
        return;
    case 16:
        host_->OutputStateChanged(reinterpret_cast<OutputGenericT*>(arg));
        message.Result = 0;
        return;
    case 17:
        // Every reporter may be used by any instrument.
        message.Result = 0;
        return;
    case 21:
        message.Result = AsLParam(HeartBeat.get());
        return;
    case 22: {
        if (!instrument) {
            message.Result = 0;
            return;
        }
        instrument->SetForms(GetInstrumentForms());
        message.Result = 1;
        return;
    }
    case 23:
        SendToInstrumentType(409, nullptr, static_cast<std::uint32_t>(arg));
        message.Result = 1;
        return;
    case 24: {
        auto* list = reinterpret_cast<TStringList*>(arg);
        if (!list) {
            message.Result = -100;
            return;
        }
        host_->GetUserFileVars(list);
        message.Result = 1;
        return;
    }
    case 501:
        SendToInstrumentType(501, nullptr, 410);
        SendToInstrumentType(501, nullptr, 450);
        message.Result = 1;
        return;
    case 1011:
        // The password goes to the main window only; the result stays.
        if (const auto* text = reinterpret_cast<const char*>(arg))
            host_->SetManagerPassword(AnsiString(text));
        return;
    default:
        message.Result = -107;
        return;
    }
}

// ------------------------------------------------------------------ fan-out

void TForm_InsManager::ForEachInstance(InstrumentDataT& type,
                                       const std::function<void(TComInstrument*)>& f) {
    // Commands may close or create instances: only those listed at the start
    // and still listed when their turn comes are called.
    const std::vector<TComInstrument*> snapshot(type.Instances.begin(), type.Instances.end());
    for (TComInstrument* instrument : snapshot)
        if (std::find(type.Instances.begin(), type.Instances.end(), instrument) !=
            type.Instances.end())
            f(instrument);
}

void TForm_InsManager::ForEachInstrument(const std::function<void(TComInstrument*)>& f) {
    for (auto& [number, type] : Types)
        ForEachInstance(type, f);
}

void TForm_InsManager::SendToType(InstrumentDataT& type, int code, void* arg) {
    ForEachInstance(type, [&](TComInstrument* instrument) { instrument->VirtF(code, arg); });
}

int TForm_InsManager::SendToAllInstruments(int code, void* arg) {
    ForEachInstrument([&](TComInstrument* instrument) { instrument->VirtF(code, arg); });
    return 0;
}

int TForm_InsManager::SendToInstrumentType(int code, void* arg, std::uint32_t number) {
    if (InstrumentDataT* type = FindType(number))
        SendToType(*type, code, arg);
    return 0;
}

int TForm_InsManager::SendToInstrumentsOfInput(int code, void* arg, VAZInput* input) {
    for (auto& [number, type] : Types) {
        if (std::find(type.AnalogInputs.begin(), type.AnalogInputs.end(), input) ==
            type.AnalogInputs.end())
            continue;
        // When a command changes the number of instances, the walk starts
        // again at the first one.
        std::size_t position = 0;
        while (position < type.Instances.size()) {
            TComInstrument* instrument =
                *std::next(type.Instances.begin(), static_cast<std::ptrdiff_t>(position));
            const std::size_t count = type.Instances.size();
            instrument->VirtF(code, arg);
            position = type.Instances.size() == count ? position + 1 : 0;
        }
    }
    return 0;
}

int TForm_InsManager::SendFrameRates() {
    float rates[2] = {host_->GetNumericRate(), host_->GetGraphicRate()};
    return SendToAllInstruments(105, rates);
}

int TForm_InsManager::GetMaxLostTime(void* arg) {
    int longest = 0;
    ForEachInstrument([&](TComInstrument* instrument) {
        longest = std::max(longest, instrument->VirtF(210, arg));
    });
    return longest;
}

void TForm_InsManager::StartAllInstruments() {
    StartStopBusy = true;
    ForEachInstrument([](TComInstrument* instrument) {
        // Remote windows follow their master.
        if (instrument->InternalF(205, nullptr) == 0)
            instrument->VirtF(400, nullptr);
    });
    StartStopBusy = false;
    UpdateStartStopButton();
}

void TForm_InsManager::StopAllInstruments() {
    StartStopBusy = true;
    ForEachInstrument([](TComInstrument* instrument) {
        if (instrument->InternalF(205, nullptr) == 0)
            instrument->VirtF(401, nullptr);
    });
    StartStopBusy = false;
    UpdateStartStopButton();
}

void TForm_InsManager::UpdateStartStopButton() {
    if (StartStopBusy)
        return;
    const bool found = std::any_of(Types.begin(), Types.end(), [](const auto& entry) {
        return AnyInstanceSwitchedOn(entry.second);
    });
    AnySwitchedOn = found;
    if (found) {
        host_->SetStartStopButton(true, Tr("Alle Instrumente stoppen"));
        host_->UpdateRawRecording();
    } else {
        host_->SetStartStopButton(false, Tr("Alle Instrumente starten"));
    }
}

void TForm_InsManager::StopRunningInstruments() {
    RestartList.clear();
    ForEachInstrument([this](TComInstrument* instrument) {
        if (instrument->InternalF(203, nullptr) != 0) {
            RestartList.push_back(instrument);
            instrument->VirtF(401, nullptr);
        }
    });
}

void TForm_InsManager::RestartStoppedInstruments() {
    const std::vector<TComInstrument*> stopped(RestartList.begin(), RestartList.end());
    for (TComInstrument* instrument : stopped)
        // One that closed in the meantime left the list.
        if (std::find(RestartList.begin(), RestartList.end(), instrument) != RestartList.end())
            instrument->VirtF(400, nullptr);
    RestartList.clear();
}

// --------------------------------------------------------------------- tree

int TForm_InsManager::FillInstrumentTree() {
    if (!Scanned)
        return -105;
    TTreeNodes* items = TreeView_Ins->Items();
    items->Clear();
    items->BeginUpdate();
    for (auto& [number, type] : Types) {
        const int state = GetTypeState(type);
        if (PassesFilter(state)) {
            TTreeNode* node = items->AddObject(nullptr, type.Name, &type);
            node->SetImageIndex(state);
            node->SetSelectedIndex(state);
            type.Node = node;
        } else {
            type.Node = nullptr;
        }
    }
    items->EndUpdate();
    TreeView_Ins->SetSortType(stNone);
    TreeView_Ins->SetSortType(stText);
    return 0;
}

int TForm_InsManager::UpdateTypeNode(InstrumentDataT& type) {
    const bool wasShown = type.Node != nullptr;
    const int state = GetTypeState(type);
    const bool shown = PassesFilter(state);
    if (wasShown != shown)
        return FillInstrumentTree();
    if (shown) {
        type.Node->SetImageIndex(state);
        type.Node->SetSelectedIndex(state);
    }
    return 0;
}

int TForm_InsManager::UpdateTypeNodeOfInstrument(TComInstrument* instrument) {
    const auto number = static_cast<std::uint32_t>(instrument->InternalF(201, nullptr));
    InstrumentDataT* type = FindType(number);
    return type ? UpdateTypeNode(*type) : 0;
}

int TForm_InsManager::GetTypeState(const InstrumentDataT& type) {
    if (type.AnalogInputs.empty())
        return 0;
    return AnyInstanceSwitchedOn(type) ? 2 : 1;
}

bool TForm_InsManager::PassesFilter(int state) const {
    int level = 1;
    if (SpeedButton_AllOn->Down())
        level = 0;
    else if (SpeedButton_ActiveOnly->Down())
        level = 2;
    return state >= level;
}

int TForm_InsManager::GetInstrumentForms(std::vector<TComInstrument*>& forms,
                                         std::vector<std::uint32_t>& numbers) {
    forms.clear();
    numbers.clear();
    for (const auto& [number, type] : Types)
        for (TComInstrument* instrument : type.Instances) {
            forms.push_back(instrument);
            numbers.push_back(number);
        }
    return 0;
}

std::vector<TComInstrument*> TForm_InsManager::GetInstrumentForms() {
    std::vector<TComInstrument*> forms;
    std::vector<std::uint32_t> numbers;
    GetInstrumentForms(forms, numbers);
    return forms;
}

void TForm_InsManager::SpeedButton_Click(TObject*) {
    FillInstrumentTree();
}

void TForm_InsManager::MenuItem_NewClick(TObject*) {
    TTreeNode* node = TreeView_Ins->Selected();
    if (!node || !node->Data())
        return;
    auto* type = static_cast<InstrumentDataT*>(node->Data());
    TStringList empty;
    TComInstrument* out = nullptr;
    CreateInstrument(type->SoftwareNumber, &empty, out, false);
}
