// A reader given a FIFO must refuse it at once: one that opens it as a file
// waits there for a writer. The reader runs in a thread of its own; when it
// has not answered within the deadline, writers open and close the FIFO
// until the reader goes on, so that the test reports the fault instead of
// hanging.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <unistd.h>

// The reader's answer, or none when it was still waiting at the deadline.
inline std::optional<int> AnswerWithin(const std::string& fifo, std::function<int()> read,
                                       std::chrono::seconds deadline = std::chrono::seconds(30)) {
    std::future<int> answer = std::async(std::launch::async, std::move(read));
    if (answer.wait_for(deadline) == std::future_status::ready)
        return answer.get();
    do {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    } while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    answer.get();
    return std::nullopt;
}
