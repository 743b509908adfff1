#include "Heartbeat.h"

#include "SysUtils.h"

#include <algorithm>
#include <climits>

HeartBeatT::HeartBeatT(int falseInterval, int trueInterval, int defaultLifetime, int startDelay)
    : falseInterval_(falseInterval), trueInterval_(trueInterval), defaultLifetime_(defaultLifetime),
      startDelay_(startDelay), timer_(std::make_unique<TTimer>(nullptr)) {
    timer_->SetEnabled(false);
    timer_->OnTimer = [this](TObject* sender) { timer_callback(sender); };
}

HeartBeatT::~HeartBeatT() = default;

void HeartBeatT::SetTimerInterval(int ms) {
    timer_->SetInterval(ms > 0 ? ms : 0);
}

void HeartBeatT::start_timer() {
    phase_ = false;
    SetTimerInterval(startDelay_);
    timer_->SetEnabled(true);
}

void HeartBeatT::stop_timer() {
    timer_->SetEnabled(false);
}

HeartBeatT::Entry* HeartBeatT::FindEntry(int id) {
    for (Entry& e : entries_) {
        if (e.id == id && e.state == Entry::Active) {
            return &e;
        }
    }
    return nullptr;
}

int HeartBeatT::EntryCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
        return e.state != Entry::Removed;
    }));
}

int HeartBeatT::register_callback(HeartBeatCallbackT callback) {
    const int id = nextId_++;
    entries_.push_back(Entry{std::move(callback), Unlimited, id, Entry::Active});
    if (EntryCount() == 1) {
        start_timer();
    }
    return id;
}

int HeartBeatT::register_callback(HeartBeatCallbackT callback, int lifetime) {
    const int id = register_callback(std::move(callback));
    // The entry just appended; a list keeps it in place.
    entries_.back().remaining = lifetime > 0 ? lifetime : defaultLifetime_;
    return id;
}

void HeartBeatT::deregister_callback(int id) {
    if (Entry* e = FindEntry(id)) {
        // During a pass the entry may be running its own callback: drop it
        // once the pass is over.
        if (passDepth_ > 0) {
            e->state = Entry::Removed;
        } else {
            entries_.remove_if([e](const Entry& x) { return &x == e; });
        }
    }
    if (EntryCount() == 0) {
        stop_timer();
    }
}

bool HeartBeatT::refresh_callback(int id, int lifetime) {
    if (id <= 0) {
        return false;
    }
    Entry* e = FindEntry(id);
    if (!e) {
        return false;
    }
    e->remaining = lifetime > 0 ? lifetime : defaultLifetime_;
    return true;
}

int HeartBeatT::register_or_refresh_callback(int id, HeartBeatCallbackT callback, int lifetime) {
    if (refresh_callback(id, lifetime)) {
        return id;
    }
    return register_callback(std::move(callback), lifetime);
}

void HeartBeatT::process_callbacks(int elapsed) {
    ++passDepth_;
    // Entries registered by a callback during this pass wait for the next one.
    const std::size_t count = entries_.size();
    auto it = entries_.begin();
    for (std::size_t k = 0; k < count; ++k, ++it) {
        Entry& e = *it;
        if (e.state != Entry::Active) {
            continue;
        }
        if (e.remaining == Unlimited) {
            if (e.callback) {
                e.callback(phase_);
            }
            continue;
        }
        const long long remaining = static_cast<long long>(e.remaining) - elapsed;
        if (remaining > 0) {
            // Kept below the unlimited mark, so negative intervals cannot turn
            // a limited entry into an unlimited one.
            e.remaining = static_cast<int>(std::min<long long>(remaining, Unlimited - 1));
            if (e.callback) {
                e.callback(phase_);
            }
            continue;
        }
        // Last call: the entry can no longer be found or refreshed, but still
        // counts so that a registration from this call does not restart the
        // timer in the middle of the pass.
        e.remaining = 0;
        e.state = Entry::Expiring;
        if (e.callback) {
            e.callback(false);
        }
        e.state = Entry::Removed;
    }
    --passDepth_;
    if (passDepth_ == 0) {
        entries_.remove_if([](const Entry& e) { return e.state == Entry::Removed; });
    }
}

void HeartBeatT::timer_callback(TObject* /*sender*/) {
    phase_ = !phase_;
    // Each tick charges the length of the phase that has just ended.
    int elapsed;
    if (phase_) {
        SetTimerInterval(trueInterval_);
        elapsed = falseInterval_;
    } else {
        SetTimerInterval(falseInterval_);
        elapsed = trueInterval_;
    }
    process_callbacks(elapsed);
    if (EntryCount() == 0) {
        stop_timer();
    }
}

int GetWinVersion() {
    // There is no Windows here. This platform reports itself as the newest
    // version the code table knows (6.2 of the NT family), so callers that
    // pick features by version take the modern path.
    return 12;
}

int GetIntVersion(UnicodeString version) {
    if (version.IsEmpty()) {
        return -100;
    }
    int major = 0;
    int minor = 0;
    const int dot = version.Pos(".");
    if (dot >= 2) {
        // Only the one character after the dot counts: stored versions
        // such as "99.99" rely on it.
        if (!TryStrToInt(version.SubString(1, dot - 1), major) ||
            !TryStrToInt(version.SubString(dot + 1, 1), minor)) {
            return -100;
        }
    } else if (!TryStrToInt(version, major)) {
        return -100;
    }
    const long long result = static_cast<long long>(major) * 100 + minor;
    if (result < INT_MIN || result > INT_MAX) {
        return -100;
    }
    return static_cast<int>(result);
}
