#include "HVKHistory.h"

#include <iterator>

namespace {

constexpr double Tolerance = 0.000001;

// Lower bound over [from, end): the first index whose time + tolerance is not
// below s. time(i) gives the time of element i.
template <typename TimeOf>
std::size_t LowerBound(std::size_t from, std::size_t end, double s, TimeOf time) {
    std::size_t len = end > from ? end - from : 0;
    while (len > 0) {
        std::size_t half = len / 2;
        std::size_t mid = from + half;
        if (s > time(mid) + Tolerance) {
            from = mid + 1;
            len = len - half - 1;
        } else {
            len = half;
        }
    }
    return from;
}

} // namespace

void StreamPacketNumberMapT::NoteRecordCounter(std::uint64_t packetTime, std::uint32_t counter) {
    if (counter == 0)
        return;
    std::uint32_t& held = counters_[packetTime];
    if (held < counter)
        held = counter;
}

std::uint32_t StreamPacketNumberMapT::CounterAt(std::uint64_t packetTime) const {
    auto it = counters_.upper_bound(packetTime);
    if (it == counters_.begin())
        return 0;
    return std::prev(it)->second;
}

void HVKHistoryT::AddFrame(std::uint64_t position, double time, bool fullDescription, int file) {
    frameList.push_back({time, position, file});
    if (fullDescription)
        keyFrameList.push_back(frameList.size() - 1);
}

void HVKHistoryT::AddDataFrame(std::uint64_t position, double time, int file) {
    // Written so that a time that is not a number is never kept.
    if (!dataFrameList.empty() && !(time > dataFrameList.back().time + 1.0 + Tolerance))
        return;
    dataFrameList.push_back({time, position, file});
}

HVKHistoryT::FrameRefT HVKHistoryT::FindFrameFrom(FrameRefT from, double s) const {
    return LowerBound(from, frameList.size(), s,
                      [this](std::size_t i) { return frameList[i].time; });
}

HVKHistoryT::FrameRefT HVKHistoryT::FindKeyFrame(double s) const {
    std::size_t i = LowerBound(0, keyFrameList.size(), s,
                               [this](std::size_t k) { return frameList[keyFrameList[k]].time; });
    if (i > 0)
        --i;
    if (i >= keyFrameList.size())
        return FrameListEnd();
    return keyFrameList[i];
}

std::uint64_t HVKHistoryT::FindDataFrame(double& s, int* file) const {
    if (dataFrameList.empty())
        return 0;
    std::size_t i = LowerBound(0, dataFrameList.size(), s,
                               [this](std::size_t k) { return dataFrameList[k].time; });
    if (i > 0)
        --i;
    const FrameListElemT& elem = dataFrameList[i];
    s = elem.time;
    if (file)
        *file = elem.file;
    return elem.position;
}
