/*
 * Hands the command line, minus the program name, to RunSensorSetup and returns its exit code.
 */
#include "SensorSetup.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<UnicodeString> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(std::string(argv[i]));
    }
    return RunSensorSetup(args, std::cout, std::cerr);
}
