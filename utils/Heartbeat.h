// One window timer serving any number of periodic callbacks with a flag that
// toggles on every tick (what blinking indicators need), and the version
// queries of the library.
#pragma once

#include "UnicodeString.h"
#include "ExtCtrls.h"

#include <functional>
#include <list>
#include <memory>

// A callable bound to its object, handed the current phase.
using HeartBeatCallbackT = std::function<void(bool)>;

class HeartBeatT {
public:
    // Remaining lifetime of an entry that never expires.
    static constexpr int Unlimited = 2147483647;

    // Times in milliseconds: how long the flag stays false and true, the
    // lifetime for registrations asking for 0 or less, and the delay of the
    // first tick after the timer starts.
    HeartBeatT(int falseInterval, int trueInterval, int defaultLifetime, int startDelay);
    ~HeartBeatT();

    HeartBeatT(const HeartBeatT&) = delete;
    HeartBeatT& operator=(const HeartBeatT&) = delete;

    void start_timer();
    void stop_timer();

    // Unlimited registration; starts the timer for the first entry.
    int register_callback(HeartBeatCallbackT callback);
    // Registration for lifetime ms (the default lifetime when <= 0).
    int register_callback(HeartBeatCallbackT callback, int lifetime);
    void deregister_callback(int id);
    bool refresh_callback(int id, int lifetime);
    int register_or_refresh_callback(int id, HeartBeatCallbackT callback, int lifetime);

    // One pass over the entries, charging elapsed ms to the limited ones.
    void process_callbacks(int elapsed);
    // The timer's tick handler.
    void timer_callback(TObject* sender);

private:
    struct Entry {
        // Expiring: in its last call, no longer found by id but still counted.
        enum State { Active, Expiring, Removed };
        HeartBeatCallbackT callback;
        int remaining;
        int id;
        State state;
    };

    Entry* FindEntry(int id);
    // Entries not yet removed.
    int EntryCount() const;
    void SetTimerInterval(int ms);

    int falseInterval_;
    int trueInterval_;
    int defaultLifetime_;
    int startDelay_;
    std::unique_ptr<TTimer> timer_;
    bool phase_ = false;
    int nextId_ = 1;
    // A list keeps entries in place while callbacks register during a pass;
    // entries removed during a pass are only marked and dropped afterwards.
    std::list<Entry> entries_;
    int passDepth_ = 0;
};

// Code of the running system version (see Heartbeat.cpp).
int GetWinVersion();
// "major.minor" as major * 100 + the one digit after the dot; "1.12" gives
// 101. -100 for an empty or malformed text, or one out of the int range.
int GetIntVersion(UnicodeString version);
