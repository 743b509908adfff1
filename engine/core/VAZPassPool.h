// A small fixed pool of worker threads for the signal processing of one
// acquisition pass, as a signal library would run one call over several
// threads: Run hands out the numbered pieces of one job to the workers and
// the calling thread and returns when every piece is done. The pool is made
// when the engine is configured and its threads live as long as it; between
// jobs they sleep.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

class VAZPassPoolT {
public:
    using TaskT = void (*)(void* context, unsigned int piece);

    // threads counts the calling thread: threads - 1 workers are started.
    explicit VAZPassPoolT(unsigned int threads);
    ~VAZPassPoolT();
    VAZPassPoolT(const VAZPassPoolT&) = delete;
    VAZPassPoolT& operator=(const VAZPassPoolT&) = delete;

    unsigned int Threads() const { return static_cast<unsigned int>(workers_.size()) + 1; }

    // Runs task(context, i) once for every i in [0, pieces), each piece on
    // one thread, and returns when all are done; the first exception a piece
    // threw is thrown here once all have ended. Not reentrant.
    void Run(unsigned int pieces, TaskT task, void* context);

private:
    void Work(std::stop_token stop);
    // Takes pieces until none is left.
    void Drain();

    std::mutex mutex_;
    std::condition_variable_any start_;
    std::condition_variable done_;
    // Counts the jobs; a worker takes part in every job once.
    std::uint64_t job_ = 0;
    // Workers still in the current job.
    unsigned int working_ = 0;
    // The current job, written under the mutex before it starts.
    TaskT task_ = nullptr;
    void* context_ = nullptr;
    unsigned int pieces_ = 0;
    unsigned int next_ = 0;
    std::exception_ptr failure_;
    std::vector<std::jthread> workers_;
};
