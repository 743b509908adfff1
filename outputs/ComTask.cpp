/*
 * Moves tasks from the user-interface thread to a worker thread and back. QueueTask appends to
 * TaskQueue, WorkerLoop calls the device's Transfer for the front task and puts it into
 * ResultQueue, and the timer's ProcessResults hands it back to its owner. TaskLock and ResultLock
 * guard the two queues, while Outstanding counts tasks from queueing until they reach ResultQueue.
 * A derived device must call CloseWorker in its own destructor, as the worker uses its overrides.
 */
#include "ComTask.h"

#include "Classes.h"
#include "DateUtils.h"
#include "OutputResults.h"
#include "Windows.h"

#include <chrono>
#include <vector>

using namespace OutputResult;

namespace {

constexpr int kLogLines = 100;
// The timer's wait for the result lock; on time-out the tick or turn is skipped.
constexpr auto kTimerLockWait = std::chrono::milliseconds(100);

// The newest line stands at index 0, so the 101st line pushes out the oldest one at the end.
void AddLogLine(TStringList& log, const UnicodeString& line) {
    log.Insert(0, line);
    while (log.Count() > kLogLines)
        log.Delete(log.Count() - 1);
}

} // namespace

ComTaskT::~ComTaskT() = default;

// A task that is queued, in transfer or waiting for its hand-back is still referenced by the
// device. It is only marked here, and HandBackOne deletes it later. The caller must not use the
// pointer after this call in either case.
void ComTaskT::Release(ComTaskT* task) {
    if (task == nullptr)
        return;
    const int state = task->GetState();
    if (state == ComTaskState::New || state == ComTaskState::HandedBack)
        delete task;
    else
        task->Cancel();
}

ComDeviceT::ComDeviceT()
    : ResultTimer(std::make_unique<TWindowTimer>()), Log(std::make_unique<TStringList>()) {
    ResultTimer->SetEnabled(false);
    ResultTimer->SetInterval(500);
    ResultTimer->OnTimer = [this](TWindowTimer*) { ProcessResults(); };
}

ComDeviceT::~ComDeviceT() {
    // Last resort only: the derived destructor has closed the worker already.
    StopWorker();
    ExternLog = nullptr;
    HandBackRest();
}

int ComDeviceT::QueueTask(ComTaskT* task, int lockWaitMs) {
    if (task == nullptr)
        return kBadArgument;
    if (!Worker)
        return kNotReady;
    std::unique_lock lock(TaskLock, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(lockWaitMs < 0 ? 0 : lockWaitMs)))
        return kLockBusy;
    // State, queue entry and count change under one lock, so the worker cannot finish a task
    // before it is counted. When the lock is not had in time, the task is untouched and remains
    // with the caller.
    task->State.store(ComTaskState::Queued);
    TaskQueue.push_back(task);
    Outstanding.fetch_add(1);
    lock.unlock();
    WakeWorker.notify_all();
    if (!ResultTimer->Enabled())
        ResultTimer->SetEnabled(true);
    return 0;
}

int ComDeviceT::StartWorker() {
    if (Worker)
        return 0;
    // StopWorker leaves the flag set; a new thread would end at once without this.
    Stop.store(false);
    Worker = std::make_unique<std::thread>([this] { WorkerLoop(); });
    return 0;
}

void ComDeviceT::WorkerLoop() {
    while (!Stop.load()) {
        {
            std::unique_lock lock(TaskLock);
            // Checked under the lock QueueTask appends under, so a task
            // queued while the worker goes idle wakes it.
            WakeWorker.wait(lock, [this] { return Stop.load() || !TaskQueue.empty(); });
            if (Stop.load())
                return;
        }
        // Every pass, also the first after a wake-up, sees the newest
        // settings and queue before it takes a task.
        BeforeTake();
        ComTaskT* task = nullptr;
        {
            std::lock_guard lock(TaskLock);
            // BeforeTake runs without TaskLock and may change the queue through WithTaskQueue, so
            // the earlier check no longer counts.
            if (TaskQueue.empty())
                continue;
            // The task stays at the front during its transfer, so TaskQueueSize includes it and
            // changes made through WithTaskQueue must leave it in place.
            task = TaskQueue.front();
            task->State.store(ComTaskState::Transferring);
        }
        // A cancelled task is not sent but still takes the way through ResultQueue, where
        // HandBackOne deletes it.
        const int result = task->IsCancelled() ? kNotReady : Transfer(*task);
        task->Result.store(result);
        task->State.store(ComTaskState::Transferred);
        {
            std::lock_guard lock(TaskLock);
            // From here until PushResult the task is in neither queue; Outstanding still counts
            // it, which keeps the timer and the drain wait going.
            TaskQueue.pop_front();
        }
        PushResult(task);
    }
}

void ComDeviceT::PushResult(ComTaskT* task) {
    {
        std::lock_guard lock(ResultLock);
        ResultQueue.push_front(task);
        // Under the result lock, so the timer never sees an idle worker and
        // an empty result queue while a finished task is on its way.
        Outstanding.fetch_sub(1);
    }
    {
        // Pairs with CloseWorker's drain wait: no wake-up slips between its
        // check and its wait.
        std::lock_guard lock(PauseMutex);
    }
    PauseCv.notify_all();
}

void ComDeviceT::WithTaskQueue(const std::function<void(std::deque<ComTaskT*>&)>& fn) {
    std::lock_guard lock(TaskLock);
    fn(TaskQueue);
}

bool ComDeviceT::WorkerPause(int ms) {
    std::unique_lock lock(PauseMutex);
    // A fixed end time keeps early wake-ups from lengthening the pause.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Stop.load()) {
        if (PauseCv.wait_until(lock, until) == std::cv_status::timeout)
            return !Stop.load();
    }
    return false;
}

void ComDeviceT::HandBackOne(ComTaskT* task) {
    if (task->IsCancelled()) {
        delete task;
        return;
    }
    task->State.store(ComTaskState::HandedBack);
    task->HandBack();
}

void ComDeviceT::ProcessResults() {
    std::size_t count = 0;
    {
        std::unique_lock lock(ResultLock, std::defer_lock);
        if (!lock.try_lock_for(kTimerLockWait))
            return;
        // The count is taken once, so tasks that finish during this pass wait for the next tick
        // and cannot prolong it.
        count = ResultQueue.size();
    }
    for (std::size_t i = 0; i < count; ++i) {
        ComTaskT* task = nullptr;
        {
            std::unique_lock lock(ResultLock, std::defer_lock);
            if (!lock.try_lock_for(kTimerLockWait))
                continue;
            if (ResultQueue.empty())
                break;
            task = ResultQueue.back();
            ResultQueue.pop_back();
        }
        // Read before the hand-back, because HandBackOne may delete the task.
        const int result = task->GetResult();
        Bookkeeping(*task);
        HandBackOne(task);
        if (AfterHandBack(result))
            return;
    }
    AfterResults();
    std::unique_lock lock(ResultLock, std::defer_lock);
    if (!lock.try_lock_for(kTimerLockWait))
        return;
    if (!Worker || (Outstanding.load() == 0 && ResultQueue.empty()))
        ResultTimer->SetEnabled(false);
}

void ComDeviceT::StopWorker() {
    if (!Worker)
        return;
    Stop.store(true);
    {
        // Taking the locks orders the flag before the worker's checks.
        std::lock_guard lock(TaskLock);
    }
    WakeWorker.notify_all();
    { std::lock_guard lock(PauseMutex); }
    PauseCv.notify_all();
    // Waits until a running Transfer has returned. Its task still reaches ResultQueue and keeps
    // its own result.
    Worker->join();
    Worker.reset();
}

int ComDeviceT::CloseWorker(int drainMs) {
    if (Worker) {
        if (drainMs > 0) {
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(drainMs);
            // The lock must be released before StopWorker, which takes PauseMutex itself. The wait
            // ends early once Outstanding is 0.
            std::unique_lock lock(PauseMutex);
            PauseCv.wait_until(lock, until, [this] { return Outstanding.load() == 0; });
        }
        StopWorker();
        AfterWorkerStopped();
    }
    ResultTimer->SetEnabled(false);
    HandBackRest();
    return 0;
}

// Needs a stopped worker, since it empties both queues and resets the count. The tasks are copied
// out first, so that HandBack runs without a lock and owners may call the device again. Finished
// tasks go first, oldest first, with their own results; the others get kUnsent.
void ComDeviceT::HandBackRest() {
    std::vector<ComTaskT*> finished;
    std::vector<ComTaskT*> unsent;
    {
        std::lock_guard lock(ResultLock);
        finished.assign(ResultQueue.rbegin(), ResultQueue.rend());
        ResultQueue.clear();
    }
    {
        std::lock_guard lock(TaskLock);
        unsent.assign(TaskQueue.begin(), TaskQueue.end());
        TaskQueue.clear();
        Outstanding.store(0);
    }
    for (ComTaskT* task : finished)
        HandBackOne(task);
    for (ComTaskT* task : unsent) {
        task->Result.store(kUnsent);
        HandBackOne(task);
    }
}

bool ComDeviceT::IsResultTimerEnabled() const {
    return ResultTimer->Enabled();
}

void ComDeviceT::SetResultTimerInterval(unsigned ms) {
    ResultTimer->SetInterval(ms);
}

int ComDeviceT::TaskQueueSize() {
    std::lock_guard lock(TaskLock);
    return static_cast<int>(TaskQueue.size());
}

int ComDeviceT::ResultQueueSize() {
    std::lock_guard lock(ResultLock);
    return static_cast<int>(ResultQueue.size());
}

void ComDeviceT::WriteLog(const UnicodeString& text) {
    const UnicodeString line = TimeToStr(Now()) + " " + text;
    AddLogLine(*Log, line);
    if (ExternLog != nullptr)
        AddLogLine(*ExternLog, line);
}

// Replaces the content of the given list with the present log; WriteLog then adds to both. The
// list must outlive its use here or be detached with null.
int ComDeviceT::SetExternLog(TStringList* lines) {
    ExternLog = lines;
    if (ExternLog != nullptr)
        ExternLog->Assign(*Log);
    return 0;
}
