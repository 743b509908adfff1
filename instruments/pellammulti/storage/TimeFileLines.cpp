/*
 * Finds where the whole lines of a time file end by searching backwards from a given position, and
 * shows the warning for a file whose last line is incomplete.
 */
#include "TimeFileLines.h"

#include "Dialogs.h"
#include "MultiText.h"
#include "UnicodeString.h"

#include <algorithm>

long LineEndBefore(std::FILE* f, long limit) {
    char chunk[4096];
    for (long end = limit; end > 0;) {
        // Blocks are read from the back: a limit of 10000 gives 5904 to 10000, then 1808 to 5904,
        // then 0 to 1808.
        const long begin = std::max(0L, end - static_cast<long>(sizeof chunk));
        const std::size_t n = static_cast<std::size_t>(end - begin);
        // A failed seek or short read also answers 0, just like a file without a line end.
        if (std::fseek(f, begin, SEEK_SET) != 0 || std::fread(chunk, 1, n, f) != n)
            return 0;
        for (std::size_t i = n; i-- > 0;)
            if (chunk[i] == '\n')
                return begin + static_cast<long>(i) + 1;
        end = begin;
    }
    return 0;
}

void ShowTimeFileEndedEarly(HWND owner, const UnicodeString& fileName) {
    MessageBox(owner,
               MultiTr("Die Datei endet vorzeitig (ihre letzte Zeile ist unvollstaendig):") + "\n" +
                   fileName + "\n" +
                   MultiTr("Angezeigt werden die Daten bis zur letzten vollstaendigen Zeile."),
               MultiTr("Warnung"), MB_OK | MB_ICONWARNING);
}
