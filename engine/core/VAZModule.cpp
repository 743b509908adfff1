#include "VAZModule.h"

#include "UTFStreams.h"
#include "VAZPassPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr int kBadArgument = -100;
constexpr int kNoManager = -102;
constexpr int kNothingToRead = -103;
constexpr int kNotSupported = -105;
constexpr int kWaitingForParents = -2;

constexpr double kPi = 3.141592653589793;

bool IsDataType(int type) {
    return type >= 0 && type < VAZ_NUM_DATA_TYPES;
}

// Element size of each data type's buffer.
constexpr std::size_t kElementSize[VAZ_NUM_DATA_TYPES] = {
    sizeof(std::int16_t), sizeof(std::int16_t),        sizeof(float),
    sizeof(double),       sizeof(std::complex<float>), sizeof(std::complex<double>),
    sizeof(double),       sizeof(std::complex<double>)};

// Rounded to nearest (halves away from zero) and clipped to 16 bits; NaN
// gives 0.
std::int16_t ToInt16(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return static_cast<std::int16_t>(std::round(v));
}

// Only the main thread builds the graph; the pass threads read the version
// (a change while they run would be a module changing the graph from within
// its processing, which only costs the lists worked out from it).
std::atomic<std::uint64_t> graphVersion{1};

} // namespace

std::uint64_t VAZModule::GraphVersion() {
    return graphVersion.load(std::memory_order_relaxed);
}

void VAZModule::NoteGraphChange() {
    graphVersion.fetch_add(1, std::memory_order_relaxed);
}

namespace {
// The roots the main thread's pass names, and the roots each thread's
// filters see: the main thread's, or a piece of them on a pass thread.
std::vector<VAZModule*> passRoots;
const std::vector<VAZModule*> noRoots;
thread_local const std::vector<VAZModule*>* threadRoots = nullptr;
} // namespace

const std::vector<VAZModule*>& VAZModule::PassRoots() {
    return threadRoots != nullptr ? *threadRoots : noRoots;
}

VAZPassRootsT::VAZPassRootsT(std::vector<VAZModule*> roots) {
    passRoots = std::move(roots);
    threadRoots = &passRoots;
}

VAZPassRootsT::~VAZPassRootsT() {
    passRoots.clear();
    threadRoots = nullptr;
}

// ---------------------------------------------------------------------------
// Passes on several threads

namespace {

std::unique_ptr<VAZPassPoolT> passPool;

// What a pass processes ahead, kept while the graph and the roots stand:
// the roots in pieces, a few per thread, each run by one thread; the
// modules processed ahead carry the plan's id.
struct AheadPlanT {
    std::uint64_t id = 0;
    std::uint64_t version = 0;
    unsigned int threads = 0;
    std::vector<VAZModule*> roots;
    std::vector<std::vector<VAZModule*>> pieces;
    std::vector<VAZModule*> stack;
};
AheadPlanT aheadPlan;
std::uint64_t aheadPlans = 0;

// The pass whose modules ran ahead; walkingAhead while the main thread's walk
// of that pass runs (it then finds them done).
std::uint64_t aheadPass = 0;
bool walkingAhead = false;
// Set on a thread while it processes a piece ahead.
thread_local bool processingAhead = false;
// While a piece runs: the root whose chain runs, and the child of it whose
// subtree runs; what the walk owes to the modules outside the plan goes to
// the root's list, under that child.
thread_local VAZModule* owingRoot = nullptr;
thread_local VAZModule* owingHead = nullptr;

} // namespace

int VAZModule::SetPassThreads(unsigned int threads) {
    if (threads < 1 || threads > kMaxPassThreads)
        return kBadArgument;
    if (threads == GetPassThreads())
        return 0;
    passPool.reset();
    if (threads > 1)
        passPool = std::make_unique<VAZPassPoolT>(threads);
    aheadPlan = AheadPlanT{};
    return 0;
}

unsigned int VAZModule::GetPassThreads() {
    return passPool ? passPool->Threads() : 1;
}

bool VAZModule::ProcessesAlone(unsigned int type) {
    // Modules whose processing reads only their parent's output and their
    // own state, writes only their own, and ends by triggering their
    // children once: the filters, decimators and level detectors, the FFT
    // (its transform and window are shared read-only, its block is the
    // thread's scratch) and the running average of spectra (whose
    // multiplier change reaches the children outside the plan on the walk,
    // see DistributeSIMultiplier). The overlapping FFT stays on the walk: it
    // may trigger several times, and its sync partners read its position.
    namespace T = VAZModuleType;
    switch (type) {
    case T::TVRTRMS:
    case T::VAZIvTRMS:
    case T::VAZIvVDV:
    case T::TVRTRMSExp:
    case T::VAZPeakPos:
    case T::VAZPeakNeg:
    case T::VAZPeakAbs:
    case T::VAZPeakToPeak:
    case T::VAZIvPeakPos:
    case T::VAZIvPeakNeg:
    case T::VAZIvPeakAbs:
    case T::VAZIvPeakToPeak:
    case T::VAZPeakExp:
    case T::VAZPeakRect:
    case T::VAZMean:
    case T::VAZIvMean:
    case T::VAZInt:
    case T::VAZDiff:
    case T::TVRTPFIR:
    case T::TVRTPFIRd:
    case T::TVRTPIIR:
    case T::TVRTPIIRd:
    case T::TVRHPFIR:
    case T::TVRHPIIR:
    case T::TVRDCRemover:
    case T::TVRHPCancelIIR:
    case T::VAZResonance:
    case T::TVRIIR8041:
    case T::TVRIIRWeight:
    case T::TVRIIRHilbert:
    case T::TVRFIRWeight:
    case T::VAZDown:
    case T::VAZDigitalDown:
    case T::VAZRect:
    case T::TVRFFT:
    case T::VAZAvgF:
        return true;
    default:
        return false;
    }
}

void VAZModule::MarkAhead(VAZModule* parent, std::uint64_t plan) {
    for (ModuleInfo& info : parent->ConnectedModules) {
        VAZModule* child = info.module;
        if (info.requiredOutputs == 0 || info.secondary || !ProcessesAlone(child->Type) ||
            child->Parents.size() != 1 || child->Parents.front() != parent ||
            child->PlanIncoming != 1 || child->AheadPlan == plan)
            continue;
        child->AheadPlan = plan;
        MarkAhead(child, plan);
    }
}

void VAZModule::PlanAhead(const std::vector<VAZModule*>& roots) {
    AheadPlanT& plan = aheadPlan;
    const unsigned int threads = GetPassThreads();
    if (plan.id != 0 && plan.version == GraphVersion() && plan.threads == threads &&
        plan.roots == roots)
        return;
    plan.id = ++aheadPlans;
    plan.version = GraphVersion();
    plan.threads = threads;
    plan.roots = roots;

    // Every module the walk reaches, with the connections it is reached by:
    // one reached twice waits for, or reads, more than one path.
    const std::uint64_t id = plan.id;
    plan.stack.clear();
    for (VAZModule* root : roots) {
        if (root->PlanSeen != id) {
            root->PlanSeen = id;
            root->PlanIncoming = 0;
            plan.stack.push_back(root);
        }
    }
    while (!plan.stack.empty()) {
        VAZModule* m = plan.stack.back();
        plan.stack.pop_back();
        for (ModuleInfo& info : m->ConnectedModules) {
            if (info.requiredOutputs == 0)
                continue;
            VAZModule* child = info.module;
            if (child->PlanSeen != id) {
                child->PlanSeen = id;
                child->PlanIncoming = 0;
                plan.stack.push_back(child);
            }
            ++child->PlanIncoming;
        }
    }
    for (VAZModule* root : roots)
        if (root->PlanIncoming == 0)
            MarkAhead(root, id);

    // A few pieces per thread, so that a thread done early takes another;
    // neighbouring roots stay together, so that their filters share the
    // vector lanes.
    const std::size_t count = std::min<std::size_t>(roots.size(), 2u * threads);
    plan.pieces.assign(count, {});
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t from = roots.size() * k / count;
        const std::size_t to = roots.size() * (k + 1) / count;
        plan.pieces[k].assign(roots.begin() + static_cast<std::ptrdiff_t>(from),
                              roots.begin() + static_cast<std::ptrdiff_t>(to));
    }
}

void VAZModule::RunAheadPiece(void*, unsigned int piece) {
    const std::vector<VAZModule*>& roots = aheadPlan.pieces[piece];
    // The piece's roots are the pass roots that its filters see, so that
    // they share the lanes with the later roots of the same piece only.
    const std::vector<VAZModule*>* outer = threadRoots;
    threadRoots = &roots;
    processingAhead = true;
    const std::uint64_t plan = aheadPlan.id;
    for (VAZModule* root : roots) {
        if (root->PlanIncoming != 0)
            continue;
        // The root's children outside the plan are the walk's own.
        root->AheadOwed.clear();
        root->AheadOwedPass = aheadPass;
        owingRoot = root;
        for (ModuleInfo& info : root->ConnectedModules) {
            VAZModule* child = info.module;
            if (info.requiredOutputs == 0 || child->AheadPlan != plan)
                continue;
            owingHead = child;
            child->RunAhead();
        }
    }
    owingRoot = nullptr;
    owingHead = nullptr;
    processingAhead = false;
    threadRoots = outer;
}

void VAZModule::RunAhead() {
    AheadPass = aheadPass;
    AheadTriggers = 0;
    SignalProcessing();
    // A multiplier change after its last trigger (or without one).
    if (AheadSIPending && owingRoot != nullptr) {
        AheadSIPending = false;
        owingRoot->AheadOwed.push_back({owingHead, this, true});
    }
}

void VAZModule::PayOwed(const OwedCallT& owed) {
    if (!owed.multiplier) {
        owed.module->SignalProcessing();
        return;
    }
    for (ModuleInfo& below : owed.module->ConnectedModules)
        if (below.requiredOutputs != 0 && below.module->AheadPlan != aheadPlan.id)
            below.module->DistributeSIMultiplier();
}

void VAZModule::RunPass(const std::vector<VAZModule*>& roots, void (*afterChain)(VAZModule*)) {
    const VAZPassRootsT scope(roots);
    const bool ahead = passPool != nullptr && !roots.empty();
    if (ahead) {
        PlanAhead(roots);
        ++aheadPass;
        passPool->Run(static_cast<unsigned int>(aheadPlan.pieces.size()), &RunAheadPiece, nullptr);
        // The filters of the later roots ran ahead already: the walk groups
        // none of them again.
        threadRoots = nullptr;
        walkingAhead = true;
    }
    struct EndWalk {
        bool on;
        ~EndWalk() {
            if (on)
                walkingAhead = false;
        }
    } const endWalk{ahead};
    for (VAZModule* root : roots) {
        root->TriggerConnectedModules();
        if (afterChain != nullptr)
            afterChain(root);
    }
}

// ---------------------------------------------------------------------------
// Construction and destruction

VAZModule::VAZModule() {
    NoteGraphChange();
    ResizeOutBuffers();
}

// A list still naming this module is stale from here on.
VAZModule::~VAZModule() {
    NoteGraphChange();
}

// ---------------------------------------------------------------------------
// Graph

std::list<VAZModule::ModuleInfo>::iterator VAZModule::FindChild(VAZModule* child) {
    return std::find_if(ConnectedModules.begin(), ConnectedModules.end(),
                        [child](const ModuleInfo& info) { return info.module == child; });
}

int VAZModule::ConnectChildModule(VAZModule* child, unsigned char requiredOutputs, bool secondary) {
    // A module under itself would process forever.
    if (child == nullptr || child == this || FindChild(child) != ConnectedModules.end())
        return kBadArgument;

    const int hook = PreConnectChildModule(child, requiredOutputs);
    if (hook == 0)
        return kBadArgument;

    if (!secondary) {
        child->SetParent(this);
        child->SetManagerHandle(ManagerHandle);
        child->SetSampleRate(SampleRate);
        child->SetFrameRate(FrameRate);
        child->SetFreqAccuracy(FreqAccuracy);
        child->ResizeOutBuffers();
    }
    child->DistributeSIMultiplier();

    ConnectedModules.push_back(ModuleInfo{child, requiredOutputs, secondary});
    NoteGraphChange();

    const unsigned char before = GetOBConfiguration();
    for (int t = 0; t < VAZ_NUM_DATA_TYPES; ++t)
        if (requiredOutputs & (1u << t))
            ++RequiredCounts[t];
    if (GetOBConfiguration() != before)
        ReconfigureOutBuffers();

    if (hook == 2)
        PostConnectChildModule(child);
    return 0;
}

int VAZModule::AddParent(VAZModule* parent) {
    Parents.push_back(parent);
    NoteGraphChange();
    return 0;
}

VAZModule* VAZModule::GetParent() const {
    return Parents.empty() ? nullptr : Parents.front();
}

const std::vector<VAZModule*>& VAZModule::GetParentList() const {
    return Parents;
}

unsigned int VAZModule::GetNumConnected() const {
    return static_cast<unsigned int>(ConnectedModules.size());
}

int VAZModule::GetConnectedModules(unsigned int type, std::vector<VAZModule*>& modules) {
    for (const ModuleInfo& info : ConnectedModules) {
        if (info.module->GetType() != type)
            continue;
        if (std::find(modules.begin(), modules.end(), info.module) == modules.end())
            modules.push_back(info.module);
    }
    return 0;
}

const std::list<VAZModule::ModuleInfo>& VAZModule::GetConnectedModuleList() const {
    return ConnectedModules;
}

void VAZModule::LeaveParents() {
    // A parent can stand more than once in the list; once deleted, it must
    // not be asked again.
    std::vector<VAZModule*> deleted;
    while (!Parents.empty()) {
        VAZModule* parent = Parents.back();
        if (parent != nullptr &&
            std::find(deleted.begin(), deleted.end(), parent) == deleted.end()) {
            if (parent->DisconnectMe(this) == 1) {
                deleted.push_back(parent);
                delete parent;
            }
        }
        Parents.pop_back();
        NoteGraphChange();
    }
}

int VAZModule::DisconnectMe(VAZModule* child) {
    if (child == nullptr)
        return kBadArgument;
    auto it = FindChild(child);
    if (it == ConnectedModules.end())
        return kBadArgument;
    RemoveOutBuffers(it->requiredOutputs);
    ConnectedModules.erase(it);
    NoteGraphChange();

    if (DisconnectingAll || Type == VAZModuleType::VAZInput || !ConnectedModules.empty())
        return 0;
    LeaveParents();
    return 1;
}

int VAZModule::DisconnectFromParent() {
    LeaveParents();
    return 0;
}

int VAZModule::DisconnectAllChildModules() {
    DisconnectFromParent();
    const bool outer = DisconnectingAll;
    DisconnectingAll = true;
    while (!ConnectedModules.empty()) {
        ModuleInfo info = ConnectedModules.front();
        if (Type == VAZModuleType::VAZInput)
            RemoveOutBuffers(info.requiredOutputs);
        ConnectedModules.pop_front();
        NoteGraphChange();
        if (info.module->DisconnectAllChildModules() == 1)
            delete info.module;
    }
    DisconnectingAll = outer;
    return 1;
}

int VAZModule::DistributeSIMultiplier() {
    VAZModule* parent = GetParent();
    SetSIMultiplier(parent != nullptr ? parent->GetSIMultiplier() : 1.0);
    for (ModuleInfo& info : ConnectedModules) {
        if (info.requiredOutputs == 0)
            continue;
        // Ahead, only the children of the plan (this thread's alone); the
        // others take it when the walk reaches this module, before it
        // triggers them, which is before any of them runs.
        if (processingAhead && info.module->AheadPlan != aheadPlan.id)
            AheadSIPending = true;
        else
            info.module->DistributeSIMultiplier();
    }
    return 0;
}

void VAZModule::GatherSyncWalk(std::vector<VAZModule*>& walk) {
    walk.push_back(this);
    for (ModuleInfo& info : ConnectedModules)
        if (info.requiredOutputs != 0 && !info.secondary)
            info.module->GatherSyncWalk(walk);
}

int VAZModule::DistributeSynchronize() {
    // Synchronize changes no connection, so the walk gathered before the
    // calls is the walk the calls would take; a call that changes the
    // version (a sync hand-over) only has the walk gathered anew next time.
    if (SyncWalkVersion != graphVersion) {
        SyncWalk.clear();
        GatherSyncWalk(SyncWalk);
        SyncWalkVersion = graphVersion;
    }
    for (VAZModule* module : SyncWalk)
        module->Synchronize();
    return 0;
}

int VAZModule::SetType(unsigned int type) {
    Type = type;
    NoteGraphChange();
    return 0;
}

unsigned int VAZModule::GetType() const {
    return Type;
}

// ---------------------------------------------------------------------------
// Processing

int VAZModule::SignalProcessing() {
    Validity = VAZ_VALIDITY_UNKNOWN;
    ++PassCounter;
    if (PassCounter < Parents.size())
        return kWaitingForParents;

    if (DumpActive && DumpStream && OutBuffers[VAZ_DT_INT16]) {
        const auto* values = reinterpret_cast<const std::int16_t*>(OutBuffers[VAZ_DT_INT16].get());
        const unsigned int n = std::min(OBNumValuesAvailable, OBSize);
        for (unsigned int i = 0; i < n; ++i)
            *DumpStream << values[i] << '\n';
        *DumpStream << '\n';
        DumpStream->flush();
    }

    ParentValuesConsumed = 0;
    return 0;
}

int VAZModule::Synchronize() {
    PassCounter = 0;
    return 0;
}

int VAZModule::TriggerConnectedModules() {
    if (processingAhead) {
        // Only the children processed ahead; the walk runs the others, in
        // the order noted here, which is the order one thread runs them in.
        ++AheadTriggers;
        const std::uint64_t plan = aheadPlan.id;
        if (AheadSIPending && owingRoot != nullptr) {
            AheadSIPending = false;
            owingRoot->AheadOwed.push_back({owingHead, this, true});
        }
        for (ModuleInfo& info : ConnectedModules) {
            VAZModule* child = info.module;
            if (info.requiredOutputs == 0)
                continue;
            if (child->AheadPlan == plan)
                child->RunAhead();
            else if (owingRoot != nullptr)
                owingRoot->AheadOwed.push_back({owingHead, child, false});
        }
        return 0;
    }
    // A root whose piece ran ahead: its processed children's subtrees owe
    // the walk only the calls noted, not a walk of their own.
    const bool owed = walkingAhead && AheadOwedPass == aheadPass;
    std::size_t paid = 0;
    for (ModuleInfo& info : ConnectedModules) {
        if (info.requiredOutputs == 0)
            continue;
        VAZModule* child = info.module;
        if (walkingAhead && child->AheadPass == aheadPass && owed) {
            child->AheadPass = 0;
            for (; paid < AheadOwed.size() && AheadOwed[paid].head == child; ++paid)
                PayOwed(AheadOwed[paid]);
        } else if (walkingAhead && child->AheadPass == aheadPass) {
            // Processed ahead: what it triggered then is triggered now.
            child->AheadPass = 0;
            if (child->AheadSIPending) {
                child->AheadSIPending = false;
                for (ModuleInfo& below : child->ConnectedModules)
                    if (below.requiredOutputs != 0 && below.module->AheadPlan != aheadPlan.id)
                        below.module->DistributeSIMultiplier();
            }
            for (unsigned int k = child->AheadTriggers; k > 0; --k)
                child->TriggerConnectedModules();
        } else {
            child->SignalProcessing();
        }
    }
    return 0;
}

bool VAZModule::IsValid() {
    if (Validity != VAZ_VALIDITY_UNKNOWN)
        return Validity == VAZ_VALIDITY_VALID;
    Validity = VAZ_VALIDITY_VALID;
    for (VAZModule* parent : Parents) {
        if (parent != nullptr && !parent->IsValid()) {
            Validity = VAZ_VALIDITY_INVALID;
            break;
        }
    }
    return Validity == VAZ_VALIDITY_VALID;
}

int VAZModule::PreConnectChildModule(VAZModule*, unsigned char&) {
    return 1;
}

int VAZModule::PostConnectChildModule(VAZModule*) {
    return 0;
}

// ---------------------------------------------------------------------------
// Rates and multipliers

int VAZModule::SetParent(VAZModule* parent) {
    if (parent == nullptr)
        return kBadArgument;
    Parents.clear();
    return AddParent(parent);
}

int VAZModule::SetSampleRate(double rate) {
    if (!(rate >= 1.0 && rate <= 200000.0))
        return kBadArgument;
    if (rate != SampleRate) {
        SampleRate = rate;
        ResizeOutBuffers();
    }
    return 0;
}

int VAZModule::SetFrameRate(double rate) {
    if (!(rate >= 0.1 && rate <= 200.0))
        return kBadArgument;
    if (rate != FrameRate) {
        FrameRate = rate;
        ResizeOutBuffers();
        for (ModuleInfo& info : ConnectedModules)
            info.module->SetFrameRate(rate);
    }
    return 0;
}

int VAZModule::SetFreqAccuracy(double accuracy) {
    if (Type < VAZModuleType::FirstFrequencyDomain)
        return kNotSupported;
    if (!(accuracy > 0.0 && accuracy <= SampleRate / 2.0))
        return kBadArgument;
    if (accuracy != FreqAccuracy) {
        FreqAccuracy = accuracy;
        ResizeOutBuffers();
    }
    return 0;
}

int VAZModule::SetSIMultiplier(double multiplier) {
    if (!(multiplier > 0.0) || !std::isfinite(multiplier))
        return kBadArgument;
    SIMultiplier = multiplier;
    return 0;
}

int VAZModule::SetOBMultiplier(unsigned int multiplier) {
    if (multiplier == 0 || multiplier > 100)
        return kBadArgument;
    if (multiplier != OBMultiplier) {
        OBMultiplier = multiplier;
        ResizeOutBuffers();
    }
    return 0;
}

double VAZModule::GetAngleRate() const {
    return 0.0;
}

double VAZModule::GetPhaseShift(double f) {
    return GetPhaseDelay(f) * f * 2.0 * kPi;
}

double VAZModule::GetPhaseDelay(double f) {
    VAZModule* parent = GetParent();
    return parent != nullptr ? parent->GetPhaseDelay(f) : 0.0;
}

double VAZModule::GetGroupDelay(double f) {
    VAZModule* parent = GetParent();
    return parent != nullptr ? parent->GetGroupDelay(f) : 0.0;
}

double VAZModule::GetAmplitudeResponse(double f) {
    VAZModule* parent = GetParent();
    return parent != nullptr ? parent->GetAmplitudeResponse(f) * 1.0 : 1.0;
}

int VAZModule::GetModuleDomain() {
    return Type < VAZModuleType::FirstFrequencyDomain ? VAZ_DOMAIN_TIME : VAZ_DOMAIN_FREQUENCY;
}

double VAZModule::GetSampleRate() const {
    return SampleRate;
}

double VAZModule::GetParentsSampleRate() const {
    VAZModule* parent = GetParent();
    return parent != nullptr ? parent->GetSampleRate() : SampleRate;
}

double VAZModule::GetFrameRate() const {
    return FrameRate;
}

double VAZModule::GetFreqAccuracy() const {
    return FreqAccuracy;
}

double VAZModule::GetSIMultiplier() const {
    return SIMultiplier;
}

VAZDataTypeT VAZModule::GetNativeInput() const {
    return NativeInput;
}

VAZDataTypeT VAZModule::GetNativeOutput() const {
    return NativeOutput;
}

VAZDataTypeT VAZModule::GetParentsNativeOutput() const {
    VAZModule* parent = GetParent();
    return parent != nullptr ? parent->GetNativeOutput() : NativeInput;
}

int VAZModule::SetNativeInput(VAZDataTypeT type) {
    if (!IsDataType(type))
        return kBadArgument;
    NativeInput = type;
    return 0;
}

int VAZModule::SetNativeOutput(VAZDataTypeT type) {
    if (!IsDataType(type))
        return kBadArgument;
    NativeOutput = type;
    return 0;
}

double VAZModule::GetSampleShiftInPeriod(double f) {
    double delay = GetPhaseDelay(f);
    // Without a period to reduce into, the whole delay counts.
    if (f != 0.0 && std::isfinite(f)) {
        const double period = 1.0 / f;
        delay = std::fmod(delay, period);
        if (delay < 0.0)
            delay += period;
    }
    return delay * SampleRate;
}

// ---------------------------------------------------------------------------
// Manager window

int VAZModule::SetManagerHandle(HWND handle) {
    if (handle == 0)
        return kBadArgument;
    ManagerHandle = handle;
    return 0;
}

bool VAZModule::HaveManager() const {
    return ManagerHandle != 0;
}

HWND VAZModule::GetManagerHandle() const {
    return ManagerHandle;
}

int VAZModule::MessageToManager(int code, void* argument) {
    if (ManagerHandle == 0)
        return kNoManager;
    return static_cast<int>(SendMessageW(ManagerHandle, VAZ_WM_NOTIFY, static_cast<WPARAM>(code),
                                         reinterpret_cast<LPARAM>(argument)));
}

// ---------------------------------------------------------------------------
// Diagnostic dump

std::string VAZModule::DumpFileName() const {
    return "VAZ" + std::to_string(Type) + "-" +
           std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".txt";
}

int VAZModule::StartOutput() {
    // The stream is made on first use: most modules never dump.
    if (!DumpStream)
        DumpStream = std::make_unique<UTF::ofstream>();
    UTF::ofstream& out = *DumpStream;
    if (out.is_open())
        out.setstate(std::ios_base::failbit);
    else
        out.open(UnicodeString(DumpFileName()), std::ios_base::out | std::ios_base::trunc);
    out << "Angeschlossene Module:\n";
    for (const ModuleInfo& info : ConnectedModules)
        out << info.module->GetType() << '\n';
    out << '\n';
    out.flush();
    DumpActive = true;
    return 0;
}

int VAZModule::StopOutput() {
    if (DumpStream)
        DumpStream->close();
    DumpActive = false;
    return 0;
}

bool VAZModule::IsOutputActive() const {
    return DumpActive;
}

// ---------------------------------------------------------------------------
// Output buffers

unsigned int VAZModule::CalcOutBufferSize() {
    double size;
    if (GetModuleDomain() == VAZ_DOMAIN_TIME) {
        size = std::ceil(SampleRate / FrameRate) * OBMultiplier;
    } else {
        VAZModule* parent = GetParent();
        size = static_cast<double>(parent != nullptr ? parent->GetOBSize() : OBSize) * OBMultiplier;
    }
    if (!(size >= 1.0))
        return 1;
    if (size > static_cast<double>(std::numeric_limits<unsigned int>::max()))
        return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(size);
}

int VAZModule::OBResizeAction() {
    return 0;
}

std::size_t VAZModule::BufferLength(int type) const {
    return type >= VAZ_DT_FRAME_DOUBLE ? OBMultiplier : OBSize;
}

void VAZModule::AllocateBuffer(int type) {
    const std::size_t bytes = BufferLength(type) * kElementSize[type];
    // Zero-filled; the array of bytes provides the storage of the elements.
    OutBuffers[type].reset(new std::byte[bytes]());
}

int VAZModule::ResizeOutBuffers() {
    NoteGraphChange();
    for (auto& buffer : OutBuffers)
        buffer.reset();
    OBNumValuesAvailable = 0;
    OBSize = CalcOutBufferSize();
    for (int t = 0; t < VAZ_NUM_DATA_TYPES; ++t)
        if (RequiredCounts[t] != 0)
            AllocateBuffer(t);
    ResizeRingBuffer();
    OBResizeAction();
    return 0;
}

int VAZModule::ReconfigureOutBuffers() {
    NoteGraphChange();
    for (int t = 0; t < VAZ_NUM_DATA_TYPES; ++t) {
        if (RequiredCounts[t] != 0 && !OutBuffers[t])
            AllocateBuffer(t);
        else if (RequiredCounts[t] == 0)
            OutBuffers[t].reset();
    }
    return 0;
}

int VAZModule::AddOutBuffer(VAZDataTypeT type) {
    if (!IsDataType(type))
        return kBadArgument;
    ++RequiredCounts[type];
    ReconfigureOutBuffers();
    return 0;
}

int VAZModule::RemoveOutBuffers(unsigned char types) {
    NoteGraphChange();
    for (int t = 0; t < VAZ_NUM_DATA_TYPES; ++t) {
        if (!(types & (1u << t)))
            continue;
        if (RequiredCounts[t] != 0)
            --RequiredCounts[t];
        if (RequiredCounts[t] == 0)
            OutBuffers[t].reset();
    }
    return 0;
}

int VAZModule::UpdateRequiredOutputs(VAZModule* child, unsigned char requiredOutputs) {
    if (child == nullptr || ConnectedModules.empty())
        return kBadArgument;
    auto it = FindChild(child);
    if (it == ConnectedModules.end())
        return kBadArgument;
    for (int t = 0; t < VAZ_NUM_DATA_TYPES; ++t) {
        if ((it->requiredOutputs & (1u << t)) && RequiredCounts[t] != 0)
            --RequiredCounts[t];
        if (requiredOutputs & (1u << t))
            ++RequiredCounts[t];
    }
    it->requiredOutputs = requiredOutputs;
    NoteGraphChange();
    ReconfigureOutBuffers();
    return 0;
}

unsigned char VAZModule::GetOBConfiguration() const {
    unsigned char set = 0;
    for (int t = 0; t < VAZ_NUM_DATA_TYPES; ++t)
        if (RequiredCounts[t] != 0)
            set |= static_cast<unsigned char>(1u << t);
    return set;
}

unsigned int VAZModule::GetRequiredCount(VAZDataTypeT type) const {
    return IsDataType(type) ? RequiredCounts[type] : 0;
}

void* VAZModule::GetOutBuffer(VAZDataTypeT type) {
    return IsDataType(type) ? OutBuffers[type].get() : nullptr;
}

void* VAZModule::GetOutBuffer(VAZDataTypeT type, unsigned int& numValuesAvailable) {
    numValuesAvailable = OBNumValuesAvailable;
    return GetOutBuffer(type);
}

void* VAZModule::GetParentsOutBuffer(VAZDataTypeT type) {
    VAZModule* parent = GetParent();
    return parent != nullptr ? parent->GetOutBuffer(type) : nullptr;
}

int VAZModule::SetOBNumValuesAvailable(unsigned int n) {
    if (n > OBSize)
        return kBadArgument;
    OBNumValuesAvailable = n;
    return 0;
}

unsigned int VAZModule::GetOBNumValuesAvailable() const {
    return OBNumValuesAvailable;
}

unsigned int VAZModule::GetParentsOBNumValuesAvailable() const {
    VAZModule* parent = GetParent();
    return parent != nullptr ? parent->GetOBNumValuesAvailable() : 0;
}

unsigned int VAZModule::GetOBSize() const {
    return OBSize;
}

unsigned int VAZModule::GetParentsOBSize() const {
    VAZModule* parent = GetParent();
    return parent != nullptr ? parent->GetOBSize() : OBSize;
}

double VAZModule::GetOBMultiplier() const {
    return OBMultiplier;
}

int VAZModule::CopyFromOutBuffer(unsigned char nativeType) {
    return CopyFromOutBuffer(nativeType, OBNumValuesAvailable);
}

int VAZModule::CopyFromOutBuffer(unsigned char nativeType, unsigned int count) {
    if (!IsDataType(nativeType))
        return kBadArgument;
    if (count == 0 || !OutBuffers[nativeType])
        return 0;
    count = std::min(count, OBSize);

    auto* i16 = reinterpret_cast<std::int16_t*>(OutBuffers[VAZ_DT_INT16].get());
    auto* f32 = reinterpret_cast<float*>(OutBuffers[VAZ_DT_FLOAT].get());
    auto* f64 = reinterpret_cast<double*>(OutBuffers[VAZ_DT_DOUBLE].get());
    auto* c32 = reinterpret_cast<std::complex<float>*>(OutBuffers[VAZ_DT_COMPLEX_FLOAT].get());
    auto* c64 = reinterpret_cast<std::complex<double>*>(OutBuffers[VAZ_DT_COMPLEX_DOUBLE].get());
    auto* p64 = reinterpret_cast<double*>(OutBuffers[VAZ_DT_FRAME_DOUBLE].get());
    auto* pc64 = reinterpret_cast<std::complex<double>*>(OutBuffers[VAZ_DT_FRAME_COMPLEX].get());

    // Real natives share one pattern: every real or complex target takes the
    // value (complex with imaginary part 0), the per-frame targets the first.
    // One loop per target keeps the per-value work free of branches.
    auto fromReal = [&](auto* src, bool toInt16) {
        if (toInt16 && i16)
            for (unsigned int i = 0; i < count; ++i)
                i16[i] = ToInt16(static_cast<double>(src[i]));
        if (f32 && static_cast<void*>(f32) != static_cast<void*>(src))
            for (unsigned int i = 0; i < count; ++i)
                f32[i] = static_cast<float>(src[i]);
        if (f64 && static_cast<void*>(f64) != static_cast<void*>(src))
            for (unsigned int i = 0; i < count; ++i)
                f64[i] = static_cast<double>(src[i]);
        if (c32)
            for (unsigned int i = 0; i < count; ++i)
                c32[i] = std::complex<float>(static_cast<float>(src[i]), 0.0f);
        if (c64)
            for (unsigned int i = 0; i < count; ++i)
                c64[i] = std::complex<double>(static_cast<double>(src[i]), 0.0);
        if (p64)
            p64[0] = static_cast<double>(src[0]);
        if (pc64)
            pc64[0] = std::complex<double>(static_cast<double>(src[0]), 0.0);
    };

    switch (nativeType) {
    case VAZ_DT_INT16:
        fromReal(i16, false);
        break;
    case VAZ_DT_FLOAT:
        fromReal(f32, true);
        break;
    case VAZ_DT_DOUBLE:
        fromReal(f64, true);
        break;
    case VAZ_DT_COMPLEX_DOUBLE:
        if (f64)
            for (unsigned int i = 0; i < count; ++i)
                f64[i] = c64[i].real();
        if (c32)
            for (unsigned int i = 0; i < count; ++i)
                c32[i] = std::complex<float>(static_cast<float>(c64[i].real()),
                                             static_cast<float>(c64[i].imag()));
        if (p64)
            p64[0] = c64[0].real();
        if (pc64)
            pc64[0] = c64[0];
        break;
    default:
        // Digital, complex float and per-frame natives are converted by the
        // module classes that produce them.
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Ring buffer

int VAZModule::SetRBUsage(RingBufferUsageT usage) {
    if (usage < RB_NONE || usage > RB_INT16)
        return kBadArgument;
    RBUsage = usage;
    NoteGraphChange();
    return 0;
}

RingBufferUsageT VAZModule::GetRBUsage() const {
    return RBUsage;
}

int VAZModule::SetRBReadRequested(bool requested) {
    RBReadRequested = requested;
    return 0;
}

int VAZModule::SetRBProcessTime_sec(double seconds) {
    if (!(seconds >= 0.001 && seconds <= 100.0))
        return kBadArgument;
    RBProcessTime = seconds;
    ResizeRingBuffer();
    return 0;
}

double VAZModule::GetRBProcessTime() const {
    return RBProcessTime;
}

unsigned int VAZModule::GetRBProcessSize() const {
    return RBProcessSize;
}

unsigned int VAZModule::GetRBSize() const {
    return RBSize;
}

bool VAZModule::GetRBOverrun() const {
    return RBOverrun;
}

namespace {

// Gives the storage back (assigning {} would keep it).
template <class T> void Release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

// A ring of size zeros. Storage of another size is given back rather than
// reused: a ring sized while the rates of a new connection still change would
// otherwise keep the largest of its sizes, and so would its linear copy.
template <class T> void ZeroRing(std::vector<T>& ring, std::vector<T>& linear, unsigned int size) {
    if (ring.capacity() == size)
        ring.assign(size, T{});
    else
        std::vector<T>(size).swap(ring);
    if (linear.capacity() == size)
        linear.clear();
    else
        Release(linear);
}

} // namespace

int VAZModule::ResizeRingBuffer() {
    if (RBUsage == RB_NONE)
        return kNotSupported;
    NoteGraphChange();
    const double framePeriod = 1.0 / FrameRate;
    if (framePeriod > RBProcessTime)
        RBProcessTime = framePeriod;
    const unsigned int processSize =
        static_cast<unsigned int>(std::floor(RBProcessTime * SampleRate + 0.5));
    unsigned int size = OBSize + processSize;
    if (Type >= VAZModuleType::FirstFrequencyDomain && size > 1)
        size = 2 * OBSize + processSize - 2;

    // Only the ring of the current usage is kept, and none while the module
    // makes its ring on demand. The linear copy is made by its first use:
    // most modules never ask.
    const RingBufferUsageT kept = RBRingOnDemand ? RB_NONE : RBUsage;
    if (kept != RB_FLOAT) {
        Release(RBRing_f);
        Release(RBLinear_f);
    }
    if (kept != RB_DOUBLE) {
        Release(RBRing_d);
        Release(RBLinear_d);
    }
    if (kept != RB_INT16) {
        Release(RBRing_i);
        Release(RBLinear_i);
    }

    RBProcessSize = processSize;
    RBSize = size;
    RBReadIndex = 0;
    RBWriteIndex = 0;
    RBWrapped = false;
    RBOverrun = false;
    RBLinearValid = false;
    if (!RBRingOnDemand)
        MakeRBRing();
    RBResizeAction();
    return 0;
}

void VAZModule::MakeRBRing() {
    switch (RBUsage) {
    case RB_FLOAT:
        ZeroRing(RBRing_f, RBLinear_f, RBSize);
        break;
    case RB_DOUBLE:
        ZeroRing(RBRing_d, RBLinear_d, RBSize);
        break;
    case RB_INT16:
        ZeroRing(RBRing_i, RBLinear_i, RBSize);
        break;
    default:
        break;
    }
    RBLinearValid = false;
}

void VAZModule::RBResizeAction() {}

int VAZModule::ProcessRB(RingBufferUsageT usage, unsigned int largestCount) {
    VAZModule* parent = GetParent();
    if (parent == nullptr)
        return 0;
    const unsigned int available = parent->GetOBNumValuesAvailable();
    if (available <= ParentValuesConsumed)
        return 0;
    const unsigned int fresh = available - ParentValuesConsumed;
    const unsigned int n = std::min(largestCount, fresh);
    RBLinearValid = false;

    // The parent's buffer and this ring of the usage's element type.
    const void* source = nullptr;
    void* ring = nullptr;
    std::size_t ringLength = 0;
    switch (usage) {
    case RB_FLOAT:
        source = parent->GetOutBuffer(VAZ_DT_FLOAT);
        ring = RBRing_f.data();
        ringLength = RBRing_f.size();
        break;
    case RB_DOUBLE:
        source = parent->GetOutBuffer(VAZ_DT_DOUBLE);
        ring = RBRing_d.data();
        ringLength = RBRing_d.size();
        break;
    case RB_INT16:
        source = parent->GetOutBuffer(VAZ_DT_DIGITAL);
        ring = RBRing_i.data();
        ringLength = RBRing_i.size();
        break;
    default:
        return kBadArgument;
    }
    // A ring not (yet) sized for this usage, or a parent without the buffer,
    // cannot take values.
    if (source == nullptr || ringLength != RBSize || RBSize == 0 ||
        ParentValuesConsumed + n > parent->GetOBSize())
        return kBadArgument;

    unsigned int remaining = n;
    unsigned int written = 0;
    while (remaining > 0) {
        unsigned int room = RBWrapped ? RBReadIndex - RBWriteIndex : RBSize - RBWriteIndex;
        if (RBWrapped && remaining > room)
            RBOverrun = true;
        const unsigned int take = std::min(room, remaining);
        if (take == 0) {
            // The ring is full of unread values: the rest of this delivery is
            // dropped, so the pass still ends.
            ParentValuesConsumed += remaining;
            break;
        }
        switch (usage) {
        case RB_FLOAT:
            RBFilledWriteAction_f(static_cast<const float*>(source) + ParentValuesConsumed,
                                  static_cast<float*>(ring) + RBWriteIndex, take);
            break;
        case RB_DOUBLE:
            RBFilledWriteAction_d(static_cast<const double*>(source) + ParentValuesConsumed,
                                  static_cast<double*>(ring) + RBWriteIndex, take);
            break;
        default:
            RBFilledWriteAction_i(static_cast<const std::int16_t*>(source) + ParentValuesConsumed,
                                  static_cast<std::int16_t*>(ring) + RBWriteIndex, take);
            break;
        }
        ParentValuesConsumed += take;
        RBWriteIndex += take;
        remaining -= take;
        written += take;
        if (RBWriteIndex == RBSize) {
            RBWriteIndex = 0;
            RBWrapped = true;
        }
    }

    if (RBReadRequested && written > 0)
        ReadRB(usage, written);
    return 0;
}

int VAZModule::ReadRB(RingBufferUsageT usage, unsigned int count) {
    void* dest = nullptr;
    std::size_t ringLength = 0;
    switch (usage) {
    case RB_FLOAT:
        dest = OutBuffers[VAZ_DT_FLOAT].get();
        ringLength = RBRing_f.size();
        break;
    case RB_DOUBLE:
        dest = OutBuffers[VAZ_DT_DOUBLE].get();
        ringLength = RBRing_d.size();
        break;
    case RB_INT16:
        dest = OutBuffers[VAZ_DT_DIGITAL].get();
        ringLength = RBRing_i.size();
        break;
    default:
        return kBadArgument;
    }
    if (ringLength != RBSize || RBSize == 0)
        return count == 0 ? 0 : kNothingToRead;

    unsigned int remaining = count;
    while (remaining > 0) {
        unsigned int readable;
        if (RBWrapped) {
            readable = RBSize - RBReadIndex;
        } else {
            readable = RBWriteIndex - RBReadIndex;
            if (readable == 0)
                return kNothingToRead;
        }
        long long start = static_cast<long long>(RBReadIndex) - RBProcessSize;
        if (start < 0)
            start += RBSize;
        const auto windowStart = static_cast<unsigned int>(start);
        const unsigned int take = std::min({readable, RBSize - windowStart, remaining});
        const unsigned int position = count - remaining;
        // A piece that would not fit into the output buffer gets no
        // destination rather than writing past it.
        const bool fits = dest != nullptr && static_cast<std::size_t>(position) + take <= OBSize;

        switch (usage) {
        case RB_FLOAT:
            RBFilledReadAction_f(RBRing_f.data() + RBReadIndex, RBRing_f.data() + windowStart,
                                 fits ? static_cast<float*>(dest) + position : nullptr, take);
            break;
        case RB_DOUBLE:
            RBFilledReadAction_d(RBRing_d.data() + RBReadIndex, RBRing_d.data() + windowStart,
                                 fits ? static_cast<double*>(dest) + position : nullptr, take);
            break;
        default:
            RBFilledReadAction_i(RBRing_i.data() + RBReadIndex, RBRing_i.data() + windowStart,
                                 fits ? static_cast<std::int16_t*>(dest) + position : nullptr,
                                 take);
            break;
        }
        RBReadIndex += take;
        remaining -= take;
        if (RBReadIndex == RBSize) {
            RBReadIndex = 0;
            RBWrapped = false;
        }
    }
    return 0;
}

namespace {

// The ring in time order: from the write index (the oldest value) to the end,
// then from the start up to the write index.
template <class T>
T* BuildLinear(const std::vector<T>& ring, std::vector<T>& linear, unsigned int writeIndex,
               bool& valid, unsigned int* size) {
    if (size != nullptr)
        *size = static_cast<unsigned int>(ring.size());
    if (ring.empty())
        return nullptr;
    if (valid && linear.size() == ring.size())
        return linear.data();
    // Made on first use; every value is written below.
    linear.resize(ring.size());
    if (writeIndex != 0 && writeIndex < ring.size()) {
        auto out = std::copy(ring.begin() + writeIndex, ring.end(), linear.begin());
        std::copy(ring.begin(), ring.begin() + writeIndex, out);
    } else {
        std::copy(ring.begin(), ring.end(), linear.begin());
    }
    valid = true;
    return linear.data();
}

} // namespace

float* VAZModule::BuildLinearMemory_f(unsigned int* size) {
    return BuildLinear(RBRing_f, RBLinear_f, RBWriteIndex, RBLinearValid, size);
}

double* VAZModule::BuildLinearMemory_d(unsigned int* size) {
    return BuildLinear(RBRing_d, RBLinear_d, RBWriteIndex, RBLinearValid, size);
}

std::int16_t* VAZModule::BuildLinearMemory_i(unsigned int* size) {
    return BuildLinear(RBRing_i, RBLinear_i, RBWriteIndex, RBLinearValid, size);
}

unsigned int VAZModule::NewestRBValues_f(unsigned int count, const float*& first,
                                         unsigned int& firstCount, const float*& second) const {
    first = nullptr;
    second = nullptr;
    firstCount = 0;
    const auto size = static_cast<unsigned int>(RBRing_f.size());
    if (size == 0)
        return 0;
    // The same order as BuildLinearMemory_f: the oldest value sits at the
    // write index.
    const unsigned int taken = std::min(count, size);
    const unsigned int writeIndex = RBWriteIndex < size ? RBWriteIndex : 0;
    const unsigned int start = (writeIndex + (size - taken)) % size;
    first = RBRing_f.data() + start;
    firstCount = std::min(taken, size - start);
    second = RBRing_f.data();
    return taken;
}

int VAZModule::RBFilledWriteAction_f(const float*, float*, unsigned int) {
    return 0;
}
int VAZModule::RBFilledWriteAction_d(const double*, double*, unsigned int) {
    return 0;
}
int VAZModule::RBFilledWriteAction_i(const std::int16_t*, std::int16_t*, unsigned int) {
    return 0;
}
int VAZModule::RBFilledReadAction_f(const float*, const float*, float*, unsigned int) {
    return 0;
}
int VAZModule::RBFilledReadAction_d(const double*, const double*, double*, unsigned int) {
    return 0;
}
int VAZModule::RBFilledReadAction_i(const std::int16_t*, const std::int16_t*, std::int16_t*,
                                    unsigned int) {
    return 0;
}
