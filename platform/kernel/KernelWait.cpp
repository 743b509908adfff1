// Events, waits and the kernel's work queue (bus worker thread or step mode).
#include "KernelCore.h"

#include "Clock.h"

#include <chrono>
#include <climits>

namespace {

std::atomic<KernelCore*> gCore{nullptr};

// A wait without time-out that nothing can satisfy for this long (real time,
// under a manual clock) is a hang: stop with a message instead.
constexpr std::int64_t kHangGuardUs = 10'000'000;

// A jump of a hand-driven clock delivers only its last second of frames.
constexpr std::uint32_t kManualJumpFrames = 1000;

bool TryConsume(KEVENT* event) {
    if (event->Header.SignalState != 0) {
        if (event->Header.Type == SynchronizationEvent) {
            event->Header.SignalState = 0;
        }
        return true;
    }
    return false;
}

std::int64_t RealMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

KernelCore* Core() {
    return gCore.load();
}
void SetCore(KernelCore* core) {
    gCore.store(core);
}

std::mutex& DispatcherLock() {
    static std::mutex lock;
    return lock;
}

std::condition_variable& DispatcherCondition() {
    static std::condition_variable condition;
    return condition;
}

void DispatcherNotify() {
    DispatcherCondition().notify_all();
}

int& ThreadRunDepth() {
    thread_local int depth = 0;
    return depth;
}

// ---------------------------------------------------------------------------
// Events

VOID KeInitializeEvent(PRKEVENT event, EVENT_TYPE type, BOOLEAN state) {
    std::lock_guard<std::mutex> lock(DispatcherLock());
    event->Header.Type = static_cast<UCHAR>(type);
    event->Header.SignalState = state ? 1 : 0;
}

LONG KeSetEvent(PRKEVENT event, KPRIORITY increment, BOOLEAN wait) {
    (void)increment;
    (void)wait;
    LONG previous;
    {
        std::lock_guard<std::mutex> lock(DispatcherLock());
        previous = event->Header.SignalState;
        event->Header.SignalState = 1;
    }
    DispatcherNotify();
    return previous;
}

VOID KeClearEvent(PRKEVENT event) {
    std::lock_guard<std::mutex> lock(DispatcherLock());
    event->Header.SignalState = 0;
}

LONG KeResetEvent(PRKEVENT event) {
    std::lock_guard<std::mutex> lock(DispatcherLock());
    LONG previous = event->Header.SignalState;
    event->Header.SignalState = 0;
    return previous;
}

LONG KeReadStateEvent(PRKEVENT event) {
    std::lock_guard<std::mutex> lock(DispatcherLock());
    return event->Header.SignalState;
}

VOID KeEnterCriticalRegion() {}
VOID KeLeaveCriticalRegion() {}

NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON waitReason, KPROCESSOR_MODE waitMode,
                               BOOLEAN alertable, PLARGE_INTEGER timeout) {
    (void)waitReason;
    (void)waitMode;
    (void)alertable;
    auto* event = static_cast<KEVENT*>(object);
    if (!event) {
        KernelStop("wait for a null object", 0xA);
    }
    const bool zero = timeout && timeout->QuadPart == 0;
    if (!zero && KeGetCurrentIrql() >= DISPATCH_LEVEL) {
        KernelStop("wait with a time-out at DISPATCH_LEVEL", 0xA, KeGetCurrentIrql());
    }
    std::unique_lock<std::mutex> lk(DispatcherLock());
    if (TryConsume(event)) {
        return STATUS_SUCCESS;
    }
    if (zero) {
        return STATUS_TIMEOUT;
    }
    const bool manual = ClockIsManual();
    std::int64_t deadline = LLONG_MAX;
    if (timeout) {
        const std::int64_t now = GetClock().MonotonicMicroseconds();
        if (timeout->QuadPart < 0) {
            deadline = now + (-timeout->QuadPart) / 10;
        } else {
            LARGE_INTEGER system;
            KeQuerySystemTime(&system);
            deadline = now + (timeout->QuadPart - system.QuadPart) / 10;
        }
    }
    std::int64_t quietSince = -1;
    for (;;) {
        if (TryConsume(event)) {
            return STATUS_SUCCESS;
        }
        KernelCore* core = Core();
        if (core && core->CanPumpHere() && !core->busQueue.empty()) {
            std::function<void()> item = std::move(core->busQueue.front());
            core->busQueue.pop_front();
            core->RunItem(lk, item);
            quietSince = -1;
            continue;
        }
        const std::int64_t now = GetClock().MonotonicMicroseconds();
        if (timeout && now >= deadline) {
            return STATUS_TIMEOUT;
        }
        const int depth = ThreadRunDepth();
        const bool quiet = !core || core->Quiescent(depth);
        if (manual && quiet) {
            if (timeout) {
                // Time does not pass by itself and nothing can happen.
                return STATUS_TIMEOUT;
            }
            const std::int64_t real = RealMicroseconds();
            if (quietSince < 0) {
                quietSince = real;
            } else if (real - quietSince > kHangGuardUs) {
                KernelStop("a wait without time-out can never be satisfied (nothing in the kernel "
                           "can make progress)",
                           0xDEAD0001u, reinterpret_cast<ULONG_PTR>(event));
            }
        } else {
            quietSince = -1;
        }
        if (core) {
            core->blockedDepth += depth;
        }
        std::int64_t slice = manual ? 2000 : 10000;
        if (!manual && timeout && deadline - now < slice) {
            slice = deadline - now;
        }
        DispatcherCondition().wait_for(lk, std::chrono::microseconds(slice));
        if (core) {
            core->blockedDepth -= depth;
        }
    }
}

// ---------------------------------------------------------------------------
// Work queue

void KernelCore::PostBus(std::function<void()> item) {
    {
        std::lock_guard<std::mutex> lock(DispatcherLock());
        busQueue.push_back(std::move(item));
    }
    DispatcherNotify();
}

void KernelCore::PostPnp(std::function<void()> item) {
    {
        std::lock_guard<std::mutex> lock(DispatcherLock());
        pnpQueue.push_back(std::move(item));
    }
    DispatcherNotify();
}

void KernelCore::RequestRetry() {
    {
        std::lock_guard<std::mutex> lock(DispatcherLock());
        if (retryQueued) {
            return;
        }
        retryQueued = true;
        busQueue.push_back([this] {
            {
                std::lock_guard<std::mutex> inner(DispatcherLock());
                retryQueued = false;
            }
            RetryAll();
        });
    }
    DispatcherNotify();
}

bool KernelCore::CanPumpHere() const {
    return mode == KernelRunModeT::Step || std::this_thread::get_id() == workerId;
}

bool KernelCore::FramesDue() const {
    if (mode != KernelRunModeT::Worker) {
        return false;
    }
    const std::int64_t elapsed = GetClock().MonotonicMicroseconds() - frameBaseUs;
    const std::uint32_t due = 1 + static_cast<std::uint32_t>(elapsed > 0 ? elapsed / 1000 : 0);
    return due > processedFrame;
}

bool KernelCore::Quiescent(int myDepth) const {
    if (!busQueue.empty()) {
        return false;
    }
    if (executing - blockedDepth - myDepth > 0) {
        return false;
    }
    if (mode == KernelRunModeT::Worker && (!pnpQueue.empty() || FramesDue())) {
        return false;
    }
    return true;
}

void KernelCore::RunItem(std::unique_lock<std::mutex>& lk, std::function<void()>& item) {
    ++executing;
    ++ThreadRunDepth();
    lk.unlock();
    try {
        item();
    } catch (...) {
        KernelStop("an exception escaped from kernel work");
    }
    item = nullptr;
    lk.lock();
    --ThreadRunDepth();
    --executing;
    DispatcherNotify();
}

void KernelCore::RunPending() {
    if (mode == KernelRunModeT::Worker) {
        WaitIdle(5000);
        return;
    }
    {
        std::unique_lock<std::mutex> lk(DispatcherLock());
        for (;;) {
            std::function<void()> item;
            if (!busQueue.empty()) {
                item = std::move(busQueue.front());
                busQueue.pop_front();
            } else if (!pnpQueue.empty()) {
                item = std::move(pnpQueue.front());
                pnpQueue.pop_front();
            } else {
                break;
            }
            RunItem(lk, item);
        }
    }
    FlushNotifications();
}

void KernelCore::DeliverFrame(std::uint32_t newFrame) {
    for (const auto& device : DeviceSnapshot()) {
        std::lock_guard<std::mutex> lock(device->modelMutex);
        if (device->connected.load() && device->attached.load()) {
            device->model->OnFrame(newFrame);
        }
    }
}

void KernelCore::AdvanceFrames(std::uint32_t frames) {
    if (mode != KernelRunModeT::Step) {
        throw std::logic_error("AdvanceFrames is for step mode; worker mode follows the clock");
    }
    for (std::uint32_t i = 0; i < frames; ++i) {
        std::uint32_t next = frame.load() + 1;
        if (next == 0) {
            next = 1;
        }
        frame.store(next);
        DeliverFrame(next);
        RequestRetry();
        RunPending();
    }
}

bool KernelCore::WaitIdle(std::uint32_t timeoutMs) {
    if (mode == KernelRunModeT::Step) {
        RunPending();
        return true;
    }
    std::unique_lock<std::mutex> lk(DispatcherLock());
    return DispatcherCondition().wait_for(lk, std::chrono::milliseconds(timeoutMs), [this] {
        // A worker blocked inside an item (waiting for a handle to close, say)
        // counts as idle: nothing can happen until someone else acts.
        return busQueue.empty() && pnpQueue.empty() && executing - blockedDepth == 0 &&
               !FramesDue();
    });
}

void KernelCore::WorkerLoop() {
    std::unique_lock<std::mutex> lk(DispatcherLock());
    bool flush = false;
    while (!stopping) {
        std::function<void()> item;
        if (!busQueue.empty()) {
            item = std::move(busQueue.front());
            busQueue.pop_front();
        } else if (!pnpQueue.empty()) {
            item = std::move(pnpQueue.front());
            pnpQueue.pop_front();
        }
        if (item) {
            RunItem(lk, item);
            flush = true;
            continue;
        }
        if (flush) {
            flush = false;
            std::function<void()> deliver = [this] { FlushNotifications(); };
            RunItem(lk, deliver);
            continue;
        }
        const std::int64_t elapsed = GetClock().MonotonicMicroseconds() - frameBaseUs;
        const std::uint32_t due = 1 + static_cast<std::uint32_t>(elapsed > 0 ? elapsed / 1000 : 0);
        if (due > processedFrame) {
            // One frame at a time, the transfers it completes and the work
            // they queue (a driver sending its transfers again) done before
            // the next, as a host controller serves its devices every frame
            // whatever the load of the system: frames this thread missed
            // because it got no processor for a while still happen one by
            // one, so that a device's few buffered blocks do not overflow
            // when the worker comes late. Only a jump of a hand-driven clock
            // delivers just its last second of frames.
            std::uint32_t next = processedFrame + 1;
            if (ClockIsManual() && due - next > kManualJumpFrames) {
                next = due - kManualJumpFrames;
            }
            processedFrame = next;
            std::function<void()> deliver = [this, next] {
                frame.store(next);
                DeliverFrame(next);
                RequestRetry();
            };
            RunItem(lk, deliver);
            continue;
        }
        DispatcherNotify();
        DispatcherCondition().wait_for(lk, std::chrono::milliseconds(1));
    }
}
