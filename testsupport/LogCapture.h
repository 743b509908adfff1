// Keeps the lines the process logs (MsgToLogger) while it lives, in UTF-8,
// so that a test can look for them; uninstalls the hook at the end.
#pragma once

#include "Logger.h"
#include "UnicodeString.h"

#include <string>
#include <vector>

struct LoggedLineT {
    int source;
    int level;
    std::string text;
};

class LogCaptureT {
public:
    LogCaptureT() {
        Lines().clear();
        InitLogger(reinterpret_cast<void*>(&Capture));
    }
    ~LogCaptureT() { InitLogger(nullptr); }
    LogCaptureT(const LogCaptureT&) = delete;
    LogCaptureT& operator=(const LogCaptureT&) = delete;

    static std::vector<LoggedLineT>& Lines() {
        static std::vector<LoggedLineT> lines;
        return lines;
    }
    // Lines that contain the text anywhere.
    static int Count(const std::string& part) {
        int n = 0;
        for (const LoggedLineT& line : Lines())
            n += line.text.find(part) != std::string::npos;
        return n;
    }

private:
    static void Capture(int source, int level, wchar_t* text) {
        Lines().push_back({source, level, text ? UnicodeString(text).ToUtf8() : std::string()});
    }
};
