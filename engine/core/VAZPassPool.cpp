#include "VAZPassPool.h"

VAZPassPoolT::VAZPassPoolT(unsigned int threads) {
    if (threads > 1)
        workers_.reserve(threads - 1);
    for (unsigned int i = 1; i < threads; ++i)
        workers_.emplace_back([this](std::stop_token stop) { Work(stop); });
}

VAZPassPoolT::~VAZPassPoolT() {
    for (std::jthread& worker : workers_)
        worker.request_stop();
    // The workers wait on start_ with their stop tokens, so the requests
    // wake them; the jthreads join as they go.
    workers_.clear();
}

void VAZPassPoolT::Drain() {
    // Pieces are few (a handful per thread), so one lock per piece costs
    // nothing next to the piece itself.
    for (;;) {
        TaskT task;
        void* context;
        unsigned int piece;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (next_ >= pieces_)
                return;
            piece = next_++;
            task = task_;
            context = context_;
        }
        try {
            task(context, piece);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
        }
    }
}

void VAZPassPoolT::Work(std::stop_token stop) {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!start_.wait(lock, stop, [&] { return job_ != seen; }))
                return;
            seen = job_;
        }
        Drain();
        const std::lock_guard<std::mutex> lock(mutex_);
        if (--working_ == 0)
            done_.notify_one();
    }
}

void VAZPassPoolT::Run(unsigned int pieces, TaskT task, void* context) {
    if (pieces == 0)
        return;
    // One piece is done sooner here than by waking the workers for it.
    if (workers_.empty() || pieces == 1) {
        for (unsigned int i = 0; i < pieces; ++i)
            task(context, i);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        task_ = task;
        context_ = context;
        pieces_ = pieces;
        next_ = 0;
        failure_ = nullptr;
        working_ = static_cast<unsigned int>(workers_.size());
        ++job_;
    }
    start_.notify_all();
    Drain();
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return working_ == 0; });
        failure = failure_;
        failure_ = nullptr;
    }
    if (failure)
        std::rethrow_exception(failure);
}
