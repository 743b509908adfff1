#include "Thread.h"

#include "Exceptions.h"

TThread::TThread(bool createSuspended) : createSuspended_(createSuspended) {}

TThread::~TThread() {
    std::lock_guard<std::mutex> join(joinMutex_);
    { std::lock_guard<std::mutex> start(startMutex_); }
    if (!thread_.joinable()) {
        return;
    }
    if (OnWorkerThread()) {
        // Freeing itself at the end of its run.
        thread_.detach();
    } else {
        terminated_.store(true);
        thread_.join();
    }
}

void TThread::AfterConstruction() {
    if (!createSuspended_ && !started_.load()) {
        Start();
    }
}

void TThread::Start() {
    std::lock_guard<std::mutex> lock(startMutex_);
    if (started_.exchange(true)) {
        throw Exception("Cannot start a thread that has already been started");
    }
    // The worker takes the lock before anything else, so thread_ is set before
    // the run can end and (free on terminate) delete this object. Nothing here
    // touches the object once the lock is released.
    thread_ = std::thread(&TThread::Run, this);
}

void TThread::Run() {
    { std::lock_guard<std::mutex> lock(startMutex_); }
    try {
        Execute();
    } catch (...) {
        fatal_ = std::current_exception();
    }
    // Read before the handler runs, as the handler may not change the outcome.
    const bool freeSelf = freeOnTerminate_.load();
    if (OnTerminate) {
        try {
            OnTerminate(this);
        } catch (...) {
            if (!fatal_) {
                fatal_ = std::current_exception();
            }
        }
    }
    finished_.store(true);
    if (freeSelf) {
        delete this;
    }
}

bool TThread::OnWorkerThread() const {
    return std::this_thread::get_id() == thread_.get_id();
}

int TThread::WaitFor() {
    if (FreeOnTerminate()) {
        throw Exception("Cannot wait for a thread that frees itself");
    }
    std::lock_guard<std::mutex> join(joinMutex_);
    { std::lock_guard<std::mutex> start(startMutex_); }
    if (thread_.joinable()) {
        if (OnWorkerThread()) {
            throw Exception("A thread cannot wait for itself");
        }
        thread_.join();
    }
    return ReturnValue;
}

void TThread::TerminateAndWait() {
    std::lock_guard<std::mutex> join(joinMutex_);
    { std::lock_guard<std::mutex> start(startMutex_); }
    if (thread_.joinable() && !OnWorkerThread()) {
        terminated_.store(true);
        thread_.join();
    }
}
