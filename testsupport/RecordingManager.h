// The instrument manager's window for instrument tests: records every request
// an instrument sends it and answers each with 0, or with what `answer`
// gives when a test sets it.
#pragma once

#include "VAZInstrument.h"

#include <functional>
#include <utility>
#include <vector>

class RecordingManager : public TForm {
public:
    RecordingManager() : TForm(nullptr) {}
    UnicodeString ClassName() const override { return "RecordingManager"; }

    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (msg == WM_INSTRUMENT_REQUEST) {
            requests.push_back({wParam, lParam});
            result = answer ? answer(wParam, lParam) : 0;
            return;
        }
        TForm::Dispatch(msg, wParam, lParam, result);
    }
    // How many requests of a code came in.
    int Count(WPARAM code) const {
        int n = 0;
        for (const auto& r : requests)
            n += r.first == code ? 1 : 0;
        return n;
    }

    std::vector<std::pair<WPARAM, LPARAM>> requests;
    // The answer to a request (code, argument); unset answers 0.
    std::function<LRESULT(WPARAM, LPARAM)> answer;
};
