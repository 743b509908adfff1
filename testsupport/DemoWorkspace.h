// The shipped training workspace (manager/trainer/demo/TrainerDemo.pws) read
// as the tests of the demo's instruments look at it: each section's keys and
// values, the keys in file order, and the instrument sections in file order.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

using DemoSectionT = std::map<std::string, std::string>;

struct DemoWorkspaceT {
    std::map<std::string, DemoSectionT> sections;
    // "Instrument <n>" sections in file order.
    std::vector<std::string> instruments;
    // The keys of each section in file order.
    std::map<std::string, std::vector<std::string>> order;
};

inline DemoWorkspaceT ReadDemoWorkspace() {
    DemoWorkspaceT demo;
    std::ifstream file(PX_TESTSUPPORT_DIR "/../manager/trainer/demo/TrainerDemo.pws");
    std::string line, current;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            current = line.substr(1, line.size() - 2);
            if (current.rfind("Instrument ", 0) == 0)
                demo.instruments.push_back(current);
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        demo.sections[current][line.substr(0, eq)] = line.substr(eq + 1);
        demo.order[current].push_back(line.substr(0, eq));
    }
    return demo;
}
