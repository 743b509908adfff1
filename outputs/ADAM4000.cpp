/*
 * Searches the USB serial adapters for one that leads to ADAM modules, keeps its port open and
 * passes queued commands over it. Open lists the ports, tries them with name requests, reopens the
 * chosen one and starts the worker. ProcessTask then puts tasks into the queue of ComDeviceT,
 * whose worker thread calls Transfer; Bookkeeping, AfterHandBack and AfterResults follow when the
 * results are processed. A failed write or read closes the whole bus from AfterHandBack, so a new
 * Open is needed before further tasks. Closing stops the worker before the port goes, because
 * Transfer uses Port without checking it.
 */
#include "ADAM4000.h"

#include "Classes.h"
#include "Clock.h"
#include "Gettext.h"
#include "OutputGeneric.h"
#include "OutputResults.h"
#include "OutputUi.h"
#include "SerialPort.h"
#include "SysUtils.h"
#include "SysfsTty.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>

using namespace OutputResult;
using namespace OutputUi;

namespace {

constexpr int kNoAnswer = -103;
constexpr int kNoAdapter = -111;
constexpr int kNoDeviceKey = -112;
constexpr int kNoPort = -113;
constexpr int kLineNotBuilt = -114;
constexpr int kLineNotApplied = -115;
constexpr int kTimeoutsNotApplied = -116;

constexpr int kMaxAnswer = 256;
constexpr int kQueueLockWaitMs = 300;
constexpr std::int64_t kOpenRateMs = 1000;
constexpr const char* kLineParameters = "9600,n,8,1";
// Carriage return, the same character as Terminator.
constexpr char kEofChar = 13;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The three adapter drivers in the order the search tries them.
bool MatchesDriver(int which, const SysfsTtyT& tty) {
    const std::string product = Lower(tty.product);
    switch (which) {
    case 0: // the bus adapter's own port
        return product.find("adam-4561") != std::string::npos ||
               product.find("adam-4562") != std::string::npos;
    case 1:
        return Lower(tty.driver) == "cp210x";
    default:
        return Lower(tty.driver) == "pl2303";
    }
}

} // namespace

int ListADAMPorts(const std::string& sysfsRoot, const std::string& devRoot,
                  std::vector<ADAMPortT>& ports) {
    namespace fs = std::filesystem;
    ports.clear();
    std::error_code ec;
    if (!fs::is_directory(fs::path(sysfsRoot) / "class" / "tty", ec))
        return kNoAdapter;
    const std::vector<SysfsTtyT> ttys = ListSysfsTtys(sysfsRoot);

    std::vector<std::string> found;
    std::set<std::string> seen;
    // The driver loop is the outer one, so the list is ordered by driver first. A port can match
    // twice, for example product "ADAM-4561" on driver cp210x; seen keeps it only at its first
    // place, among the bus adapter's own ports.
    for (int which = 0; which < 3; ++which)
        for (const SysfsTtyT& tty : ttys)
            if (MatchesDriver(which, tty) && seen.insert(tty.name).second)
                found.push_back(tty.name);
    if (found.empty())
        return kNoAdapter;

    for (const std::string& name : found) {
        const fs::path node = fs::path(devRoot) / name;
        // With ec an error gives false instead of an exception, so a node that cannot be examined
        // counts as missing.
        if (fs::exists(node, ec))
            ports.push_back(ADAMPortT{name, node.string()});
    }
    return ports.empty() ? kNoDeviceKey : 0;
}

// Address 10 gives "0A". Two digits are the minimum width, not a limit: 256 would give "100",
// which no longer fits the command format.
AnsiString ADAMHex2(int address) {
    return AnsiString(IntToHex(address, 2).UpperCase());
}

AnsiString ADAMNameRequest(int address) {
    return "$" + ADAMHex2(address) + "M";
}

// String positions count from 1. For "!014056S" plus carriage return and address 1, positions 2
// and 3 hold "01" and the name starts at 4; the length of 9 leads to SubString(4, 5), which is
// "4056S". The last character is dropped whatever it is, so the answer must be passed with its
// terminator.
AnsiString ADAMNameFromAnswer(const AnsiString& answer, int address) {
    if (answer.IsEmpty() || answer[1] != '!')
        return AnsiString();
    if (!(UpperCase(UnicodeString(answer.SubString(2, 2))) == IntToHex(address, 2).UpperCase()))
        return AnsiString();
    return AnsiString(UnicodeString(answer.SubString(4, answer.Length() - 4)).TrimRight());
}

// ---------------------------------------------------------------------------

ADAM4000T::ADAM4000T() {
    Localize();
    const struct {
        const char* name;
        int channels;
    } table[] = {{"4050", 8},    {"4055", 8}, {"4056", 12}, {"4056S", 12},
                 {"4056SO", 12}, {"4060", 4}, {"4068", 8},  {"4069", 8}};
    // Modules keeps pointers into Types, so the table must not grow or be reordered after the
    // constructor. The rows point to Feature instead of copying it, so a later Localize changes
    // the text for them all.
    for (const auto& row : table)
        Types.push_back(ADAMTypeT{row.name, row.channels, &Feature});
}

ADAM4000T::~ADAM4000T() {
    // CloseCom writes a log line, so the external list is detached first. The worker has to end
    // here and not in the base destructor, because it calls Transfer and uses Port, which are gone
    // by then.
    SetExternLog(nullptr);
    CloseCom();
}

void ADAM4000T::Localize() {
    MsgNoAdapter = Tr("Kein USB-Modul ADAM 4561 gefunden.");
    MsgConnected = Tr("Verbindung zum ADAM-Netzwerk über ");
    MsgNoConnection = Tr("Keine Verbindung zum ADAM-Netzwerk.");
    MsgClosing = Tr("Beende Verbindung zum ADAM-Netzwerk.");
    MsgTesting = Tr("Teste Verbindung über ");
    MsgSucceeded = Tr("Meldungen erfolgreich abgesetzt.");
    MsgFailed = Tr("Meldungen fehlerhaft abgesetzt.");
    Feature = Tr("digitale Ausgänge");
}

void ADAM4000T::SetPortSearch(const std::string& sysfsRoot, const std::string& devRoot) {
    SysfsRoot = sysfsRoot;
    DevRoot = devRoot;
}

bool ADAM4000T::IsOpen() const {
    return Port && Port->IsOpen() && !Closing;
}

int ADAM4000T::Open(bool force) {
    const std::int64_t now = GetClock().MonotonicMicroseconds() / 1000;
    // Unsigned, as a tick counter compares: a clock that started anew (a
    // test's) never blocks the next attempt.
    if (static_cast<std::uint64_t>(now - LastOpenAttempt) < static_cast<std::uint64_t>(kOpenRateMs))
        return kNotReady;
    // Refused calls do not move this time: after an attempt at 5000 ms a call at 5400 is refused
    // and one at 6000 goes through. The limit also holds with force, and it is checked before
    // CloseCom, so a forced call that comes too early leaves the present connection as it is.
    LastOpenAttempt = now;

    if (force)
        CloseCom();
    else if (IsOpen())
        return kNotReady;

    std::vector<ADAMPortT> ports;
    const int listed = ListADAMPorts(SysfsRoot, DevRoot, ports);
    if (listed == kNoAdapter) {
        WriteLog(MsgNoAdapter);
        return kNoAdapter;
    }
    if (listed != 0) {
        WriteLog(MsgNoConnection);
        return kNoDeviceKey;
    }

    // These pointers refer to elements of ports, which must therefore stay unchanged until the end
    // of the method.
    std::vector<const ADAMPortT*> candidates;
    const ADAMPortT* chosen = nullptr;
    for (const ADAMPortT& port : ports) {
        PortName = AnsiString(port.name);
        WriteLog(MsgTesting + UnicodeString(PortName));
        if (!OpenPort(port.devicePath)) {
            PortName = AnsiString();
            continue;
        }
        candidates.push_back(&port);
        const bool answered = CommTest() == 0;
        ClosePort();
        if (answered) {
            chosen = &port;
            break;
        }
        PortName = AnsiString();
        WriteLog("Modul with address 00..03 connected?");
    }
    if (candidates.empty()) {
        WriteLog(MsgNoConnection);
        return kNoPort;
    }
    // No module answered at 00 to 03, but modules may have higher addresses, so the first port
    // that could be opened and configured is taken.
    if (chosen == nullptr)
        chosen = candidates.front();
    PortName = AnsiString(chosen->name);
    if (!OpenPort(chosen->devicePath)) {
        // The port went away between the test and now: the bus stays closed.
        PortName = AnsiString();
        WriteLog(MsgNoConnection);
        return kNoPort;
    }
    StartWorker();
    // The totals count per connection. The logged marks restart with them, otherwise AfterResults
    // would report a wrong difference.
    Succeeded = Failed = LoggedSucceeded = LoggedFailed = 0;
    WriteLog(MsgConnected + UnicodeString(PortName));
    return 0;
}

bool ADAM4000T::OpenPort(const std::string& devicePath) {
    Port = std::make_unique<SerialPortT>();
    if (!Port->Open(devicePath)) {
        Port.reset();
        return false;
    }
    // A port that opens but cannot be configured is closed again, so after this method Port is
    // either ready for use or null.
    if (ConfigurePortW() != 0) {
        ClosePort();
        return false;
    }
    return true;
}

void ADAM4000T::ClosePort() {
    if (Port)
        Port->Close();
    Port.reset();
}

int ADAM4000T::ConfigurePortW() {
    if (!IsOpen())
        return kLineNotApplied;
    SerialLineT line;
    if (!SerialPortT::BuildLine(kLineParameters, line))
        return kLineNotBuilt;
    line.eofChar = kEofChar;
    if (!Port->SetLine(line))
        return kLineNotApplied;
    if (!Port->SetTimeouts(PortTimeoutMs, PortTimeoutMs))
        return kTimeoutsNotApplied;
    return 0;
}

// For i = 2 it sends "$02M" with the terminator and accepts an answer that begins with "!02". A
// failed write, a failed read or another answer just leads to the next address. It uses Port
// directly and not the queue, so it must not run beside the worker; Open calls it before
// StartWorker.
int ADAM4000T::CommTest() {
    if (!IsOpen())
        return kNoAnswer;
    for (int i = 0; i < 4; ++i) {
        // A late answer to the previous address could otherwise be read as the answer to this one.
        Port->PurgeRx();
        const std::string command = (ADAMNameRequest(i) + Terminator).bytes();
        std::size_t written = 0;
        if (!Port->Write(command.data(), command.size(), written) || written != command.size())
            continue;
        char buffer[kMaxAnswer + 1];
        std::memset(buffer, 0, sizeof buffer);
        std::size_t got = 0;
        if (!Port->Read(buffer, 20, got))
            continue;
        if (got >= 3 && buffer[0] == '!' && buffer[1] == '0' && buffer[2] == '0' + i)
            return 0;
    }
    return kNoAnswer;
}

int ADAM4000T::CloseCom() {
    return CloseBus(-1);
}

int ADAM4000T::CloseBus(int drainMs) {
    // The worker may still send what is queued, so the port closes after it;
    // the owners, whose tasks come back meanwhile, already see a closed bus.
    Closing = true;
    Modules.clear();
    // A negative value leaves the waiting time to the default of CloseWorker; 0 hands back the
    // unsent tasks without waiting for them to be sent.
    if (drainMs < 0)
        CloseWorker();
    else
        CloseWorker(drainMs);
    if (Port)
        ClosePort();
    Closing = false;
    PortName = AnsiString();
    WriteLog(MsgClosing);
    return 0;
}

int ADAM4000T::ProcessTask(ADAMComTaskT* task) {
    if (task == nullptr || task->answerLength > kMaxAnswer)
        return kBadArgument;
    if (!IsOpen())
        return kNotReady;
    const AnsiString bare = task->command;
    // The command must be complete before it is queued, since the worker may take the task at
    // once.
    task->command += Terminator;
    task->answer = AnsiString();
    const int result = QueueTask(task, kQueueLockWaitMs);
    // Not queued: a retry must not send two terminators.
    if (result != 0)
        task->command = bare;
    return result;
}

int ADAM4000T::Transfer(ComTaskT& base) {
    auto& task = static_cast<ADAMComTaskT&>(base);
    // A negative length would become a huge size in the cast for Read below.
    if (task.answerLength > kMaxAnswer || task.answerLength < 0)
        return kBadArgument;
    const auto stop = [this] { return StopRequested(); };
    Port->PurgeRx();
    const std::string& command = task.command.bytes();
    std::size_t written = 0;
    if (!Port->Write(command.data(), command.size(), written) || written != command.size()) {
        Port->PurgeTx();
        return kLockBusy;
    }
    // One byte more than the longest answer, so that even after 256 bytes a zero is left for
    // strlen to stop at.
    char buffer[kMaxAnswer + 1];
    std::memset(buffer, 0, sizeof buffer);
    std::size_t got = 0;
    // A read cut short by the close counts as no answer.
    if (!Port->Read(buffer, static_cast<std::size_t>(task.answerLength), got, stop) ||
        StopRequested())
        return kNoAnswer;
    task.answer = AnsiString(buffer, static_cast<int>(std::strlen(buffer)));
    return 0;
}

void ADAM4000T::Bookkeeping(ComTaskT& task) {
    const int result = task.GetResult();
    if (result == kNoAnswer || result == kLockBusy)
        ++Failed;
    else
        ++Succeeded;
}

// The task has gone back to its owner by now, and the owner may have closed the bus itself; the
// IsOpen check then avoids a second close. True ends ProcessResults, whose queues CloseBus has
// already emptied.
bool ADAM4000T::AfterHandBack(int result) {
    if ((result == kNoAnswer || result == kLockBusy) && IsOpen()) {
        // The line is broken: what is still queued comes back unsent at once.
        CloseBus(0);
        // ProcessResults skips AfterResults in this case, so the marks are brought up to date
        // here; the next summary does not count these transfers again.
        LoggedSucceeded = Succeeded;
        LoggedFailed = Failed;
        return true;
    }
    return false;
}

// Logs only what was added since the last summary: with 7 succeeded and 5 of them logged, the line
// reports 2.
void ADAM4000T::AfterResults() {
    if (Succeeded != LoggedSucceeded)
        WriteLog(IntToStr(Succeeded - LoggedSucceeded) + " " + MsgSucceeded);
    if (Failed != LoggedFailed)
        WriteLog(IntToStr(Failed - LoggedFailed) + " " + MsgFailed);
    LoggedSucceeded = Succeeded;
    LoggedFailed = Failed;
}

// ---------------------------------------------------------------- module map

int ADAM4000T::ClearDeviceMap() {
    Modules.clear();
    return 0;
}

int ADAM4000T::AddDeviceToMap(unsigned int address, const AnsiString& type) {
    const ADAMTypeT* row = GetAdamType(type);
    if (row == nullptr || address >= 256)
        return kBadArgument;
    auto it = Modules.find(static_cast<int>(address));
    // Comparing pointers is enough, because GetAdamType returns the same row for the same name. An
    // address mapped to another type does not stop here and gets the new type.
    if (it != Modules.end() && it->second == row)
        return kNotReady;
    Modules[static_cast<int>(address)] = row;
    return 0;
}

int ADAM4000T::RemoveDeviceFromMap(int address, const AnsiString& type) {
    if (GetAdamType(type) == nullptr)
        return kBadArgument;
    auto it = Modules.find(address);
    if (it == Modules.end())
        return kBadArgument;
    if (!(it->second->name == type))
        return kNotReady;
    Modules.erase(it);
    return 0;
}

// Either list may be null when the caller needs only the other or the count. Entries are appended
// to both in step, so equal indexes belong together if the lists had equal lengths before.
int ADAM4000T::GetMap(TStringList* addresses, TStringList* types) const {
    for (const auto& [address, row] : Modules) {
        if (addresses != nullptr)
            addresses->Add(IntToStr(address));
        if (types != nullptr)
            types->Add(UnicodeString(row->name));
    }
    return static_cast<int>(Modules.size());
}

bool ADAM4000T::IsDeviceValid(int address, const AnsiString& type) const {
    auto it = Modules.find(address);
    return it != Modules.end() && it->second->name == type;
}

const ADAMTypeT* ADAM4000T::GetAdamType(const AnsiString& type) const {
    for (const ADAMTypeT& row : Types)
        if (row.name == type)
            return &row;
    return nullptr;
}

AnsiString ADAM4000T::GetTypeName(unsigned int index) const {
    return index < Types.size() ? Types[index].name : AnsiString();
}

int ADAM4000T::GetTypeNumChannels(const AnsiString& type) const {
    const ADAMTypeT* row = GetAdamType(type);
    return row ? row->channels : kBadArgument;
}

// As a 32-bit unsigned number, -100 becomes 4294967196. A caller must compare with that value or
// check the index against GetTypeCount; a test for a negative result never succeeds.
unsigned int ADAM4000T::GetTypeNumChannels(unsigned int index) const {
    return index < Types.size() ? static_cast<unsigned int>(Types[index].channels)
                                : static_cast<unsigned int>(kBadArgument);
}

AnsiString ADAM4000T::GetTypeFeature(const AnsiString& type) const {
    const ADAMTypeT* row = GetAdamType(type);
    return row ? AnsiString(*row->feature) : AnsiString();
}
