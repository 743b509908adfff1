// Tasks for the device workers and the worker pattern the three device
// drivers share (radio transmitter, ADAM bus, e-mail sender).
//
// Threads: everything public runs on the user-interface thread except where
// a comment says "worker". One worker thread per device waits on a condition
// variable for tasks (a task queued while the worker goes idle is never lost)
// and transfers them one after another; finished tasks go to the result
// queue, which a 500 ms result timer on the main thread's loop empties,
// handing each task back on the user-interface thread.
//
// Locks: the task lock guards the task queue, the result lock the result
// queue. The worker never holds both; it holds neither while it transfers.
//
// Ownership: a task belongs to its owner until QueueTask succeeds; then the
// device holds it until it is handed back (state 4, HandBack called; the
// owner usually destroys it there). A task whose owner went away carries the
// cancelled flag; the device destroys it instead of handing it back.
#pragma once

#include "UnicodeString.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TStringList;
class TWindowTimer;

// Task states.
namespace ComTaskState {
constexpr int New = 0;
constexpr int Queued = 1;
constexpr int Transferring = 2;
constexpr int Transferred = 3; // waiting in the result queue
constexpr int HandedBack = 4;
} // namespace ComTaskState

class ComTaskT {
public:
    ComTaskT() = default;
    virtual ~ComTaskT();
    ComTaskT(const ComTaskT&) = delete;
    ComTaskT& operator=(const ComTaskT&) = delete;

    // Called by the device on the user-interface thread when the task is
    // finished (state 4 already set). The owner may destroy the task here.
    virtual void HandBack() = 0;

    int GetState() const { return State.load(); }
    int GetResult() const { return Result.load(); }
    bool IsCancelled() const { return Cancelled.load(); }
    void Cancel() { Cancelled.store(true); }

    // The owner's rule when it goes away: a task never queued (0) or handed
    // back (4) is destroyed at once; one in states 1..3 gets the cancelled
    // flag and the device destroys it later. Null does nothing.
    static void Release(ComTaskT* task);

    std::atomic<int> State{ComTaskState::New};
    std::atomic<int> Result{0};
    std::atomic<bool> Cancelled{false};
};

// The worker pattern, written once. A driver derives from it (or owns one
// through a derived class) and overrides Transfer and, where it needs to,
// the other hooks.
//
// A derived destructor must call CloseWorker before its own members go away:
// the worker calls the virtual Transfer.
class ComDeviceT {
public:
    ComDeviceT();
    virtual ~ComDeviceT();
    ComDeviceT(const ComDeviceT&) = delete;
    ComDeviceT& operator=(const ComDeviceT&) = delete;

    // Queues the task at the back: -100 for null; -105 when no worker runs
    // (the device is closed; nothing is queued); -102 when the task lock is
    // not had within lockWaitMs (the caller keeps the task). Else state 1,
    // the worker is woken, the result timer runs, 0.
    int QueueTask(ComTaskT* task, int lockWaitMs);

    // Starts the worker when none runs; 0. The stop flag is cleared.
    int StartWorker();
    // Lets the worker transfer what is queued for at most drainMs, then sets
    // the stop flag, wakes and joins the worker (it ends within 0.5 s), stops
    // the result timer and hands back what is left on this thread: first the
    // result queue, oldest first, with the result the worker gave; then the
    // task queue, front first, with result -103. Cancelled tasks are
    // destroyed. Without a worker only the hand-back runs. 0.
    int CloseWorker(int drainMs);
    // CloseWorker with the drain time of SetCloseDrainMs (2000 ms).
    int CloseWorker() { return CloseWorker(CloseDrainMs); }

    bool IsWorkerRunning() const { return static_cast<bool>(Worker); }
    // True while the worker has no task to transfer (also without worker).
    bool IsWorkerIdle() const { return Outstanding.load() == 0; }
    // The result timer's tick: hands back the finished tasks in the order
    // they were finished and stops the timer when the worker is idle and no
    // result is left. Tests may call it directly.
    void ProcessResults();
    bool IsResultTimerEnabled() const;

    int TaskQueueSize();
    int ResultQueueSize();

    // The log: at most 100 lines, newest first; each line is the time text,
    // a blank and the text. The external log (not owned, may be null) gets
    // the same lines; setting one copies the whole log into it.
    void WriteLog(const UnicodeString& text);
    int SetExternLog(TStringList* lines);
    const TStringList& GetLog() const { return *Log; }

    // Settings that tests shorten.
    void SetCloseDrainMs(int ms) { CloseDrainMs = ms; }
    void SetResultTimerInterval(unsigned ms);

    // Worker: true once CloseWorker asked the worker to end.
    bool StopRequested() const { return Stop.load(); }

protected:
    // Worker: transfers one task (not cancelled) and returns its result.
    // While it blocks it must poll StopRequested at least every 100 ms (or
    // use WorkerPause) and give up when it is set.
    virtual int Transfer(ComTaskT& task) = 0;
    // Worker: runs in every pass once a task waits (also right after a
    // wake-up), before the worker takes the front task (settings, queue
    // limits). Default: nothing.
    virtual void BeforeTake() {}
    // User-interface thread, in CloseWorker right after the worker ended and
    // before anything is handed back (close the port here, so hand-backs
    // see the device closed). Default: nothing.
    virtual void AfterWorkerStopped() {}
    // User-interface thread, in ProcessResults before a task is handed back
    // or destroyed (counters). Default: nothing.
    virtual void Bookkeeping(ComTaskT& task) { (void)task; }
    // User-interface thread, in ProcessResults after a task was handed back
    // or destroyed, with its noted result; true ends this tick at once (the
    // driver closed the device, which handed back the rest).
    virtual bool AfterHandBack(int result) {
        (void)result;
        return false;
    }
    // User-interface thread, at the end of every ProcessResults that was not
    // ended by AfterHandBack (logging the counts).
    virtual void AfterResults() {}

    // Worker: waits ms milliseconds of real time; false at once when the
    // stop flag is (or becomes) set.
    bool WorkerPause(int ms);
    // Worker (inside BeforeTake): runs fn on the task queue under the task
    // lock. The worker is between tasks, so every entry is waiting.
    void WithTaskQueue(const std::function<void(std::deque<ComTaskT*>&)>& fn);
    // Worker (inside BeforeTake): puts a task taken out of the task queue
    // with WithTaskQueue into the result queue as finished; its state is
    // left as it is.
    void PushResult(ComTaskT* task);

private:
    void WorkerLoop();
    void StopWorker();
    void HandBackOne(ComTaskT* task);
    void HandBackRest();

    std::timed_mutex TaskLock;
    std::timed_mutex ResultLock;
    std::condition_variable_any WakeWorker; // with TaskLock
    std::mutex PauseMutex;
    std::condition_variable PauseCv;
    std::deque<ComTaskT*> TaskQueue;   // front = oldest, being transferred
    std::deque<ComTaskT*> ResultQueue; // front = newest, back = oldest
    std::atomic<int> Outstanding{0};   // queued, not yet in the result queue
    std::atomic<bool> Stop{false};
    std::unique_ptr<std::thread> Worker;
    std::unique_ptr<TWindowTimer> ResultTimer;
    std::unique_ptr<TStringList> Log;
    TStringList* ExternLog = nullptr;
    int CloseDrainMs = 2000;
};
