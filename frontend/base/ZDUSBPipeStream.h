// Handles of the driver's continuous bulk-in streams: one pipe each, polled
// and read through the owning device object's control requests.
#pragma once

#include "ZDUSB.h"

#include <cstdint>

class ZDUSB_PipeStream {
public:
    ZDUSB_PipeStream() = default;
    ZDUSB_PipeStream(ZDUSB* owner, int pipe, std::uint32_t transferSize, std::uint32_t ringSize)
        : owner(owner), pipe(pipe), transferSize(transferSize), ringSize(ringSize) {}

    // Starts the driver's stream (two transfers in flight): 0, -200 (handle
    // closed), -105 (already running) or the request's failure.
    int Start();
    // Stops it: -105 when not running unless forced.
    int Stop(bool force = false);
    // The driver's overflow flag (0 or 1), or a negative result.
    int BufferOverflow();
    // Bytes waiting in the stream, or a negative result.
    int CurrentDataCount();
    // Takes up to length waiting bytes; bytesRead gets their number (0 when
    // nothing was waiting). -100 without buffer or with length 0.
    int Read(void* buffer, std::uint32_t length, std::uint32_t* bytesRead);

    bool IsRunning() const { return running; }

    ZDUSB* owner = nullptr;
    std::int32_t pipe = 0;
    std::uint32_t transferSize = 0; // bytes per driver transfer
    std::uint32_t ringSize = 0;     // size of the driver's ring for this stream
    bool running = false;
};
