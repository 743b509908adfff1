// KorvelTrainer: the central manager on four simulated front ends.
#include "trainerprogram.h"

int main(int argc, char** argv) {
    KorvelStartT start;
    for (int i = 1; i < argc; ++i)
        start.Args.push_back(UnicodeString(argv[i]));
    return RunKorvelTrainer(start);
}
