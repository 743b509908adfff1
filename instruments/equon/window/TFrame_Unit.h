// The display-unit frame of the balancing window. The model passes its rows
// as integers (6 displacement, 7 velocity, 8 acceleration, ...).
#pragma once

class TFrame_Unit {
public:
    TFrame_Unit() = default;
};
