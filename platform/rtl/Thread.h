// The class library's worker thread: derive, override Execute, start.
//
// Threads stop cooperatively: Terminate only sets a flag that Execute polls;
// nothing is ever killed. OnTerminate runs on the worker thread itself, right
// after Execute returns (there is no main-thread hand-over here), so a handler
// must only touch state that is safe from that thread.
//
// Starting: a thread created with createSuspended = false starts when the most
// derived constructor calls AfterConstruction(), so Execute never runs on a
// half-built object. Created suspended, it starts with Start() (or Resume()).
//
// FreeOnTerminate: the thread deletes itself after OnTerminate. Such a thread
// must not be deleted or waited for by anyone else once it has started.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThread {
public:
    explicit TThread(bool createSuspended);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a thread that has not run yet; throws Exception otherwise.
    void Start();
    void Resume() { Start(); }
    // Asks Execute to finish; returns at once.
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    // Blocks until the thread has ended (OnTerminate included) and returns
    // ReturnValue. A thread never started returns at once. Throws Exception
    // for a free-on-terminate thread and when called by the thread itself.
    int WaitFor();

    bool Started() const { return started_.load(); }
    bool Finished() const { return finished_.load(); }
    bool FreeOnTerminate() const { return freeOnTerminate_.load(); }
    void SetFreeOnTerminate(bool value) { freeOnTerminate_.store(value); }
    // The priority a thread asks for. Kept as a value only: raising a
    // thread above normal needs privileges a measuring station does not run
    // with here, and its timing does not depend on it.
    TThreadPriority Priority() const { return priority_.load(); }
    void SetPriority(TThreadPriority priority) { priority_.store(priority); }

    // What escaped Execute, if anything (the thread then ends normally).
    std::exception_ptr FatalException() const { return fatal_; }

    // Set before the thread starts; called on the worker thread.
    std::function<void(TThread*)> OnTerminate;

protected:
    virtual void Execute() = 0;
    // Starts the thread unless it was created suspended; call it last in the
    // constructor of the most derived class.
    void AfterConstruction();
    // For destructors of derived classes whose Execute uses their members:
    // asks a running thread to end and waits for it (not on the worker itself).
    void TerminateAndWait();

    int ReturnValue = 0;

private:
    void Run();
    bool OnWorkerThread() const;

    const bool createSuspended_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> freeOnTerminate_{false};
    std::atomic<TThreadPriority> priority_{tpNormal};
    std::exception_ptr fatal_;
    std::mutex startMutex_; // held while Start sets thread_
    std::mutex joinMutex_;  // one joiner at a time
    std::thread thread_;
};
