// The speed history of one measurement and its drawing reader.
#include "FrequencyHistory.h"

#include "FennicSpeedForm.h"

#include <cmath>

void FrequencyHistoryDeleter::operator()(FrequencyHistoryT* history) const {
    delete history;
}

FrequencyHistoryT::FrequencyHistoryT(double width, double tolerance)
    : BinWidth(width), BinTolerance(tolerance) {}

void FrequencyHistoryT::AddEntry(double speed, double time) {
    Speeds.push_back(speed);
    Times.push_back(time);
}

void FrequencyHistoryT::Add(double speed, double time) {
    // A bin speed that is not finite (no width, a broken speed) would make
    // every later comparison false and grow the history each cycle.
    const double bin = std::floor(speed / BinWidth) * BinWidth;
    if (!std::isfinite(bin))
        return;
    if (Speeds.empty()) {
        AddEntry(bin, time);
        return;
    }
    const double last = Speeds.back();
    if (last - BinTolerance <= bin && bin <= last + BinTolerance) {
        Times.back() = time;
        return;
    }
    // The previous entry ends where the new bin begins.
    Times.back() = time;
    AddEntry(bin, time);
}

FrequencyHistoryReaderT::FrequencyHistoryReaderT(const FrequencyHistoryT* history, double width)
    : History(history), Width(width), Tolerance(width * 1e-6) {}

void FrequencyHistoryReaderT::SeekBefore(double time, double& speed, double& entryTime) {
    const std::size_t n = History ? History->Count() : 0;
    std::size_t i = 0;
    while (i < n && History->Times[i] < time)
        ++i;
    if (i > 0 && i < n) {
        Index = static_cast<std::uint32_t>(i - 1);
        speed = History->Speeds[i - 1];
        entryTime = History->Times[i - 1];
        return;
    }
    Index = static_cast<std::uint32_t>(i);
    speed = 0.0;
    entryTime = 0.0;
}

bool FrequencyHistoryReaderT::Next(double& speed, double& entryTime) {
    const std::size_t n = History ? History->Count() : 0;
    if (n == 0) {
        speed = 0.0;
        entryTime = 0.0;
        return false;
    }
    const double c = std::floor(speed / Width) * Width;
    const double d = c + Width;
    for (;;) {
        if (Index < n)
            ++Index;
        if (Index >= n) {
            speed = History->Speeds.back();
            entryTime = History->Times.back();
            return false;
        }
        const double f = History->Speeds[Index];
        const double shifted = f + Tolerance;
        // A speed outside the current step (or a step that cannot be
        // computed) ends the skip.
        if (!(c <= shifted && shifted <= d)) {
            speed = f;
            entryTime = History->Times[Index];
            return true;
        }
    }
}
