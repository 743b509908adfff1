// Base class of every processing module of the stream engine: the module
// graph (parents, children, the deletion cascade), rates and multipliers that
// flow from parent to child, the typed output buffers that children read, the
// sliding-window ring buffer and a diagnostic dump file.
//
// Everything runs on the caller's thread (the manager's main thread); the
// class starts no thread and takes no lock. The one exception is a pass run
// with several pass threads (RunPass): the modules that only process signals
// and hang below one root alone are then processed ahead on a small pool.
#pragma once

#include "Windows.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

// Data type of an output buffer. In a required-outputs set (unsigned char)
// bit i stands for data type i. Values outside 0 to 7 are refused with -100
// wherever a data type is passed.
enum VAZDataTypeT : int {
    VAZ_DT_DIGITAL = 0,        // 16-bit words of a digital input (bit lines, pulses)
    VAZ_DT_INT16 = 1,          // 16-bit signed samples
    VAZ_DT_FLOAT = 2,          // float samples
    VAZ_DT_DOUBLE = 3,         // double samples
    VAZ_DT_COMPLEX_FLOAT = 4,  // std::complex<float>
    VAZ_DT_COMPLEX_DOUBLE = 5, // std::complex<double>
    VAZ_DT_FRAME_DOUBLE = 6,   // one double per frame, times the output-buffer multiplier
    VAZ_DT_FRAME_COMPLEX = 7,  // one std::complex<double> per frame, likewise
};

constexpr int VAZ_NUM_DATA_TYPES = 8;

// The bit of a data type in a required-outputs set.
constexpr unsigned char VAZDataTypeBit(VAZDataTypeT type) {
    return static_cast<unsigned char>(1u << static_cast<unsigned>(type));
}

// What the ring buffer keeps of the parent's output: nothing, its float
// buffer (2), its double buffer (3) or its 16-bit digital buffer (0).
enum RingBufferUsageT : int {
    RB_NONE = 0,
    RB_FLOAT = 1,
    RB_DOUBLE = 2,
    RB_INT16 = 3,
};

// Module type numbers. Every module class sets its number in its constructor;
// the base uses it (0: the channel input, never deleted by the disconnect
// cascade; 500 and above: frequency domain) and instruments and factories
// find modules of one kind by it.
namespace VAZModuleType {
constexpr unsigned int VAZInput = 0;
constexpr unsigned int VAZGate = 10;
constexpr unsigned int TVRDTrig = 20;
constexpr unsigned int TVRATrig = 21;
constexpr unsigned int TVRTRMS = 100;
constexpr unsigned int VAZIvTRMS = 102;
constexpr unsigned int VAZIvVDV = 103;
constexpr unsigned int TVRTRMSExp = 104;
constexpr unsigned int VAZPeakPos = 110;
constexpr unsigned int VAZPeakNeg = 111;
constexpr unsigned int VAZPeakAbs = 112;
constexpr unsigned int VAZPeakToPeak = 113;
constexpr unsigned int VAZIvPeakPos = 114;
constexpr unsigned int VAZIvPeakNeg = 115;
constexpr unsigned int VAZIvPeakAbs = 116;
constexpr unsigned int VAZIvPeakToPeak = 117;
constexpr unsigned int VAZPeakExp = 118;
constexpr unsigned int VAZPeakRect = 119;
constexpr unsigned int VAZMean = 120;
constexpr unsigned int VAZIvMean = 121;
constexpr unsigned int VAZAvgV = 130;
constexpr unsigned int VAZInt = 200;
constexpr unsigned int VAZDiff = 210;
constexpr unsigned int TVRTPFIR = 300;
constexpr unsigned int TVRTPFIRd = 301;
constexpr unsigned int TVRTPIIR = 305;
constexpr unsigned int TVRTPIIRd = 306;
constexpr unsigned int TVRHPFIR = 310;
constexpr unsigned int TVRHPIIR = 315;
constexpr unsigned int TVRDCRemover = 316;
constexpr unsigned int TVRHPCancelIIR = 317;
constexpr unsigned int VAZResonance = 321;
constexpr unsigned int TVRIIR8041 = 330;
constexpr unsigned int TVRIIRWeight = 331;
constexpr unsigned int TVRIIRHilbert = 332;
constexpr unsigned int TVRFIRWeight = 333;
constexpr unsigned int VAZSpeed = 400;
constexpr unsigned int VAZVector = 410;
constexpr unsigned int VAZDown = 420;
constexpr unsigned int VAZDigitalDown = 421;
constexpr unsigned int VAZAngleResample = 422;
constexpr unsigned int VAZTrackingBP = 423;
constexpr unsigned int VAZTrackingTP = 424;
constexpr unsigned int VAZRect = 430;
constexpr unsigned int VAZSlowMin = 470;
constexpr unsigned int VAZSlowMax = 471;
constexpr unsigned int VAZSlowMean = 472;
constexpr unsigned int VAZSlowRMSMean = 473;
constexpr unsigned int VAZSlowCalc = 480;
// The instruments' endpoint module has two numbers: one in the time domain,
// one in the frequency domain.
constexpr unsigned int VAZEndpointTime = 499;
constexpr unsigned int VAZEndpointFreq = 999;
// First number of the frequency-domain modules.
constexpr unsigned int FirstFrequencyDomain = 500;
constexpr unsigned int TVRFFT = 500;
constexpr unsigned int TVRFFTPro = 501;
constexpr unsigned int TVRFFTPad = 502;
constexpr unsigned int VAZMag = 505;
constexpr unsigned int VAZPhase = 506;
constexpr unsigned int VAZWeightF = 507;
constexpr unsigned int VAZWeight8041 = 508;
constexpr unsigned int VAZIntF = 510;
constexpr unsigned int VAZAvgF = 511;
constexpr unsigned int VAZPeakPosF = 512;
constexpr unsigned int TVRTRMSF = 513;
constexpr unsigned int VAZDiffF = 514;
constexpr unsigned int VAZDivF = 515;
constexpr unsigned int VAZMulF = 516;
constexpr unsigned int VAZNorm2F = 517;
constexpr unsigned int VAZRegTrans = 518;
constexpr unsigned int VAZEstTrans = 519;
constexpr unsigned int VAZIvAvgF = 520;
constexpr unsigned int VAZIvPeakPosF = 521;
constexpr unsigned int VAZIvTRMSF = 522;
constexpr unsigned int VAZAvgMag = 530;
constexpr unsigned int VAZPeakPosMag = 531;
constexpr unsigned int VAZIvAvgMag = 532;
constexpr unsigned int VAZIvPeakPosMag = 533;
constexpr unsigned int TVRPSD = 540;
constexpr unsigned int VAZMagMax = 600;
constexpr unsigned int VAZMagMaxf = 601;
constexpr unsigned int VAZSubOctave = 700;
constexpr unsigned int VAZWeightFBase = 1000;
constexpr unsigned int VAZStreamCollector = 1000;
} // namespace VAZModuleType

// Module domain, the result of GetModuleDomain.
constexpr int VAZ_DOMAIN_TIME = 0;
constexpr int VAZ_DOMAIN_ANGLE = 1;
constexpr int VAZ_DOMAIN_FREQUENCY = 2;

// Validity state of a module (see IsValid).
constexpr int VAZ_VALIDITY_UNKNOWN = 0;
constexpr int VAZ_VALIDITY_VALID = 1;
constexpr int VAZ_VALIDITY_INVALID = 2;

// The window message with which modules notify their manager window;
// wParam carries the code, lParam the argument.
constexpr UINT VAZ_WM_NOTIFY = WM_USER + 1;

namespace UTF {
class ofstream;
}

class VAZModule {
public:
    // One connected child, in connection order.
    struct ModuleInfo {
        VAZModule* module = nullptr;
        // Bit i set: the child reads this module's output buffer of data type i.
        unsigned char requiredOutputs = 0;
        // True when this module is an additional parent of the child.
        bool secondary = false;
    };

    VAZModule();
    VAZModule(const VAZModule&) = delete;
    VAZModule& operator=(const VAZModule&) = delete;

    // ---- Virtual operations, in declaration order ----
    // Frees buffers, ring arrays, the child list nodes (not the children) and
    // closes the dump file. Neither disconnects nor deletes another module.
    virtual ~VAZModule();
    // Tears down the whole subtree below this module; returns 1.
    virtual int DisconnectAllChildModules();
    // Removes one child; 1 when the caller should now delete this module,
    // 0 when it stays, -100 for a null or unconnected child.
    virtual int DisconnectMe(VAZModule* child);
    // Detaches this module from all its parents; returns 0.
    virtual int DisconnectFromParent();
    // Pass counting and dump; -2 while not all parents have delivered.
    virtual int SignalProcessing();
    // Resets the pass counter; returns 0.
    virtual int Synchronize();
    virtual int SetParent(VAZModule* parent);
    virtual int SetSampleRate(double rate);
    virtual int SetFrameRate(double rate);
    virtual int SetFreqAccuracy(double accuracy);
    virtual int SetSIMultiplier(double multiplier);
    virtual int SetOBMultiplier(unsigned int multiplier);
    virtual int SetRBProcessTime_sec(double seconds);
    virtual double GetAngleRate() const;
    // The response of the whole chain from the input to this module at
    // frequency f; overrides add (delays) or multiply (amplitude) their own
    // contribution to the parent's value.
    virtual double GetPhaseShift(double f);
    virtual double GetPhaseDelay(double f);
    virtual double GetGroupDelay(double f);
    virtual double GetAmplitudeResponse(double f);
    virtual int GetModuleDomain();
    virtual bool IsValid();
    // Asked of the parent when a child connects; may change the set. 0
    // refuses, 1 accepts, 2 accepts and asks for PostConnectChildModule.
    virtual int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs);
    virtual int PostConnectChildModule(VAZModule* child);
    virtual int TriggerConnectedModules();
    virtual unsigned int CalcOutBufferSize();
    virtual int OBResizeAction();
    // Called whenever the ring has been (re)sized and filled with zeros (or,
    // with RBRingOnDemand, left unmade).
    virtual void RBResizeAction();
    // Ring-buffer actions: store n parent values at src into the ring at
    // ringPos ...
    virtual int RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n);
    virtual int RBFilledWriteAction_d(const double* src, double* ringPos, unsigned int n);
    virtual int RBFilledWriteAction_i(const std::int16_t* src, std::int16_t* ringPos,
                                      unsigned int n);
    // ... and process n values just read from the ring (entering), with the
    // values one window earlier (leaving), into the output buffer at dest
    // (dest may be null when this module keeps no buffer of the type).
    virtual int RBFilledReadAction_f(const float* entering, const float* leaving, float* dest,
                                     unsigned int n);
    virtual int RBFilledReadAction_d(const double* entering, const double* leaving, double* dest,
                                     unsigned int n);
    virtual int RBFilledReadAction_i(const std::int16_t* entering, const std::int16_t* leaving,
                                     std::int16_t* dest, unsigned int n);

    // ---- Graph ----
    int ConnectChildModule(VAZModule* child, unsigned char requiredOutputs, bool secondary = false);
    // Appends to the parent list (no null or duplicate check); returns 0.
    int AddParent(VAZModule* parent);
    VAZModule* GetParent() const;
    const std::vector<VAZModule*>& GetParentList() const;
    unsigned int GetNumConnected() const;
    // Appends every direct child of the type not yet in modules; returns 0.
    int GetConnectedModules(unsigned int type, std::vector<VAZModule*>& modules);
    const std::list<ModuleInfo>& GetConnectedModuleList() const;
    int DistributeSIMultiplier();
    // Synchronize on this module and, depth first in connection order, on
    // every child that reads an output and is not an additional parent of
    // it. The order is worked out once per graph version and kept.
    int DistributeSynchronize();

    // The graph's version: it changes with every connection, disconnection,
    // module made or destroyed, type, output-buffer or ring change and sync
    // state change, so that lists worked out from the graph are kept for as
    // long as it stands. Never 0.
    static std::uint64_t GraphVersion();
    static void NoteGraphChange();

    // The roots of the chains that the running pass runs, in order, each
    // with its values of the pass published: a module below one of them may
    // work ahead on the values of those after it (set by VAZPassRootsT;
    // empty outside such a pass). Per thread: a pass thread sees the roots
    // of the piece it runs, and the walk after a piece-wise pass sees none,
    // as everything that could work ahead has run.
    static const std::vector<VAZModule*>& PassRoots();

    // ---- Pass threads ----
    // The threads a pass may use, the caller's included: 1 (the default) runs
    // every chain on the caller's thread; more start a pool of that many less
    // one workers, which live until the count is set again. -100 outside 1
    // to kMaxPassThreads; only between passes.
    static constexpr unsigned int kMaxPassThreads = 64;
    static int SetPassThreads(unsigned int threads);
    static unsigned int GetPassThreads();
    // Runs the chains below roots, root after root, as the roots of the pass
    // (VAZPassRootsT); afterChain, when given, is called with each root once
    // its chain has run. The roots must have published their values. With
    // several pass threads, the modules that only process signals (filters,
    // decimators, detectors, the FFT and its running average) and hang below
    // one root alone, on a path of such modules, are processed first on the
    // pool, root by root; the walk
    // then runs every other module in today's order and finds their outputs
    // ready. Returns when all is done; outputs are those of one thread.
    static void RunPass(const std::vector<VAZModule*>& roots,
                        void (*afterChain)(VAZModule*) = nullptr);

    int SetType(unsigned int type);
    unsigned int GetType() const;

    // ---- Manager window ----
    int SetManagerHandle(HWND handle);
    bool HaveManager() const;
    HWND GetManagerHandle() const;
    // Sends VAZ_WM_NOTIFY synchronously and returns the window's answer;
    // -102 without a manager window.
    int MessageToManager(int code, void* argument);

    // ---- Rates and native types ----
    double GetSampleRate() const;
    double GetParentsSampleRate() const;
    double GetFrameRate() const;
    double GetFreqAccuracy() const;
    double GetSIMultiplier() const;
    VAZDataTypeT GetNativeInput() const;
    VAZDataTypeT GetNativeOutput() const;
    // Without a parent: this module's own native input.
    VAZDataTypeT GetParentsNativeOutput() const;
    int SetNativeInput(VAZDataTypeT type);
    int SetNativeOutput(VAZDataTypeT type);
    // The phase delay at f reduced into one period, in samples.
    double GetSampleShiftInPeriod(double f);

    // ---- Diagnostic dump file ----
    int StartOutput();
    int StopOutput();
    bool IsOutputActive() const;
    // The dump file's name: "VAZ<type>-<address>.txt" (working directory).
    std::string DumpFileName() const;

    // ---- Output buffers ----
    int ResizeOutBuffers();
    int ReconfigureOutBuffers();
    int AddOutBuffer(VAZDataTypeT type);
    int RemoveOutBuffers(unsigned char types);
    int UpdateRequiredOutputs(VAZModule* child, unsigned char requiredOutputs);
    unsigned char GetOBConfiguration() const;
    unsigned int GetRequiredCount(VAZDataTypeT type) const;
    void* GetOutBuffer(VAZDataTypeT type);
    void* GetOutBuffer(VAZDataTypeT type, unsigned int& numValuesAvailable);
    void* GetParentsOutBuffer(VAZDataTypeT type);
    int SetOBNumValuesAvailable(unsigned int n);
    unsigned int GetOBNumValuesAvailable() const;
    // 0 without a parent.
    unsigned int GetParentsOBNumValuesAvailable() const;
    unsigned int GetOBSize() const;
    unsigned int GetParentsOBSize() const;
    double GetOBMultiplier() const;
    // Fills every other kept buffer from the native one by conversion.
    int CopyFromOutBuffer(unsigned char nativeType);
    int CopyFromOutBuffer(unsigned char nativeType, unsigned int count);

    // ---- Ring buffer ----
    int SetRBUsage(RingBufferUsageT usage);
    RingBufferUsageT GetRBUsage() const;
    int SetRBReadRequested(bool requested);
    double GetRBProcessTime() const;
    unsigned int GetRBProcessSize() const;
    unsigned int GetRBSize() const;
    bool GetRBOverrun() const;
    int ResizeRingBuffer();
    int ProcessRB(RingBufferUsageT usage,
                  unsigned int largestCount = std::numeric_limits<unsigned int>::max());
    int ReadRB(RingBufferUsageT usage, unsigned int count);
    // The ring's contents in time order, oldest first; size (when not null)
    // receives the ring size. Null when no ring of that type exists.
    float* BuildLinearMemory_f(unsigned int* size = nullptr);
    double* BuildLinearMemory_d(unsigned int* size = nullptr);
    std::int16_t* BuildLinearMemory_i(unsigned int* size = nullptr);
    // The newest count values of the float ring in time order (count limited
    // to the ring size), in place: first[0, firstCount) and then the ring's
    // start, second[0, taken - firstCount). Returns the count taken; 0 (and
    // null pieces) without a float ring. Nothing is copied.
    unsigned int NewestRBValues_f(unsigned int count, const float*& first,
                                  unsigned int& firstCount, const float*& second) const;

    // Samples delivered since the start (used by the channel input).
    std::int64_t SampleCount = 0;

protected:
    std::list<ModuleInfo> ConnectedModules;
    int Validity = VAZ_VALIDITY_UNKNOWN;

    // Output buffers, indexed by data type; empty when not needed.
    std::unique_ptr<std::byte[]> OutBuffers[VAZ_NUM_DATA_TYPES];
    unsigned int OBNumValuesAvailable = 0;
    unsigned int OBMultiplier = 1;
    unsigned int OBSize = 0;
    unsigned int RequiredCounts[VAZ_NUM_DATA_TYPES] = {};

    RingBufferUsageT RBUsage = RB_FLOAT;
    unsigned int RBSize = 0;
    unsigned int RBProcessSize = 0;
    double RBProcessTime = 0.0;
    unsigned int ParentValuesConsumed = 0;
    unsigned int RBReadIndex = 0;
    unsigned int RBWriteIndex = 0;
    bool RBWrapped = false;
    bool RBOverrun = false;
    bool RBReadRequested = true;
    bool RBLinearValid = false;
    // Set by a module that can keep its window without the ring's values for
    // a while: ResizeRingBuffer then leaves the ring unmade (empty), and the
    // module makes it with MakeRBRing once it needs it.
    bool RBRingOnDemand = false;
    std::vector<float> RBRing_f, RBLinear_f;
    std::vector<double> RBRing_d, RBLinear_d;
    std::vector<std::int16_t> RBRing_i, RBLinear_i;
    // The ring of the current usage at the ring size, all zeros; the read and
    // write positions stay as they are.
    void MakeRBRing();

    double SampleRate = 100.0;
    double FrameRate = 1.0;
    double FreqAccuracy = 1.0;
    double SIMultiplier = 1.0;

    // Narrow text stream of the dump file; made by the first StartOutput.
    std::unique_ptr<UTF::ofstream> DumpStream;
    bool DumpActive = false;

    VAZDataTypeT NativeInput = VAZ_DT_INT16;
    VAZDataTypeT NativeOutput = VAZ_DT_INT16;
    unsigned int Type = 0;
    HWND ManagerHandle = 0;
    std::vector<VAZModule*> Parents;
    unsigned int PassCounter = 0;

private:
    // Set while DisconnectAllChildModules runs: a cascade from below then
    // only removes entries and never asks the caller to delete this module.
    bool DisconnectingAll = false;

    // The modules DistributeSynchronize reaches, in its order (a module
    // reached on two paths stands twice), and the graph version they were
    // gathered at (0: never).
    std::vector<VAZModule*> SyncWalk;
    std::uint64_t SyncWalkVersion = 0;
    void GatherSyncWalk(std::vector<VAZModule*>& walk);

    // A pass run ahead (RunPass): the plan that puts this module among those
    // processed ahead, the pass in which it was, and how often it triggered
    // its children then; what the plan's walk over the graph counted of it.
    // Each is only touched by the thread that runs its root's piece.
    std::uint64_t AheadPlan = 0;
    std::uint64_t AheadPass = 0;
    unsigned int AheadTriggers = 0;
    // A multiplier change made ahead that the children outside the plan
    // have still to take (they may hang below other roots as well).
    bool AheadSIPending = false;
    // On a root: what the walk owes to modules outside the plan below the
    // children processed ahead, in one thread's order (a module to process,
    // or the children of an ahead module to hand a multiplier change), and
    // the pass it was noted in.
    struct OwedCallT {
        VAZModule* head;
        VAZModule* module;
        bool multiplier;
    };
    std::vector<OwedCallT> AheadOwed;
    std::uint64_t AheadOwedPass = 0;
    void RunAhead();
    static void PayOwed(const OwedCallT& owed);
    std::uint64_t PlanSeen = 0;
    unsigned int PlanIncoming = 0;
    static bool ProcessesAlone(unsigned int type);
    static void PlanAhead(const std::vector<VAZModule*>& roots);
    static void MarkAhead(VAZModule* parent, std::uint64_t plan);
    static void RunAheadPiece(void* context, unsigned int piece);

    std::list<ModuleInfo>::iterator FindChild(VAZModule* child);
    // Disconnects from every parent, last first, deleting parents that ask
    // for it (each at most once).
    void LeaveParents();
    std::size_t BufferLength(int type) const;
    void AllocateBuffer(int type);
};

// Names the roots of the pass that runs while the object lives (see
// VAZModule::PassRoots); the roots must stay as they are until then.
class VAZPassRootsT {
public:
    explicit VAZPassRootsT(std::vector<VAZModule*> roots);
    ~VAZPassRootsT();
    VAZPassRootsT(const VAZPassRootsT&) = delete;
    VAZPassRootsT& operator=(const VAZPassRootsT&) = delete;
};
