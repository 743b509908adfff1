// The test instrument plug-in's control block: what its windows received,
// and switches that make them misbehave. The tests reach it through the
// plug-in's extra export _TestPluginControl; the manager never calls it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TComInstrument;

struct TestPluginEventT {
    // Event kinds besides command codes.
    static constexpr int Created = -1;
    static constexpr int Destroyed = -2;
    static constexpr int Align = -404; // query 404, Arg the other window

    TComInstrument* Instrument = nullptr;
    int Code = 0;
    // The command's argument as text: a number, a count of list entries,
    // "numeric/graphic" for 105, "limit,kind" for 111.
    std::string Detail;
    // Command 101: "pass" and the values of a few keys of the reader.
    std::map<std::string, std::string> Values;
    void* Arg = nullptr;
};

struct TestPluginControlT {
    std::vector<TestPluginEventT> Events;
    // The next this many window constructions throw.
    int FailCreations = 0;
    // Runs for every command after it was recorded and before the window
    // handles it.
    std::function<void(TComInstrument* instrument, int code)> OnCommand;
    int Alive = 0;
};

using TestPluginControlFuncT = TestPluginControlT* (*)();
inline constexpr const char* TestPluginControlExport = "_TestPluginControl";
// The types the plug-in offers, in the order _GetInstrument answers them.
inline constexpr std::uint32_t TestPluginTypes[] = {450, 410};
