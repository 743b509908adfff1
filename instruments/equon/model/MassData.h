// One entry of a mass list: a kind of piece the worker can mount.
#pragma once

#include "UnicodeString.h"

struct MassDataT {
    UnicodeString Name;
    // Mass of one piece, kg.
    double Mass = 0.0;
    // Mounting length one piece takes up, m.
    double Length = 0.0;
    // Pieces of this entry; only the copies the mass-list correction works
    // on fill it.
    unsigned int Count = 0;
};
