// The clipboard of this process: text and pictures. Another program holding
// it is simulated with SetBusy, so the retry logic of its users can be
// tested.
#pragma once

#include "Controls.h"

#include <optional>

constexpr unsigned CF_TEXT = 1;
constexpr unsigned CF_BITMAP = 2;
constexpr unsigned CF_UNICODETEXT = 13;
// The vector picture (TMetafile, held as SVG).
constexpr unsigned CF_ENHMETAFILE = 14;

// The clipboard cannot be opened (another program holds it).
class EClipboardException : public Exception {
    using Exception::Exception;
};

// The desktop's clipboard, shared with other programs, while the desktop
// runs (the desktop unit sets DesktopClipboardText): text put on the clipboard goes
// there too, and text is read from there. Unset (headless), the clipboard is
// this process's own.
class TClipboardText {
public:
    virtual ~TClipboardText() = default;
    // False when the desktop's clipboard holds no text.
    virtual bool Get(UnicodeString& text) = 0;
    virtual void Set(const UnicodeString& text) = 0;
};
extern TClipboardText* DesktopClipboardText;

class TClipboard {
public:
    // Opens are counted; only the first takes the clipboard. Throws
    // EClipboardException while it is busy.
    void Open();
    // Undoes one Open; extra closes are harmless.
    void Close();
    bool IsOpen() const { return openCount_ > 0; }
    // Empties it (opening it for the call when not open).
    void Clear();

    UnicodeString AsText() const;
    // Replaces the content with the text (opening it for the call).
    void SetAsText(const UnicodeString& text);
    void SetTextBuf(const char16_t* text) {
        SetAsText(text ? UnicodeString(text) : UnicodeString());
    }
    // Copies at most size - 1 characters and a terminating zero into buffer;
    // returns the number of characters copied.
    int GetTextBuf(char16_t* buffer, int size) const;

    // Replaces the content with a copy of the picture.
    void Assign(const TBitmap& bitmap);
    void Assign(const TPngImage& png);
    // Replaces the content with a copy of the vector picture.
    void Assign(const TMetafile& picture);
    // False when no picture is held.
    bool GetBitmap(TBitmap& bitmap) const;
    // False when no vector picture is held.
    bool GetMetafile(TMetafile& picture) const;
    bool HasFormat(unsigned format) const;

    // For tests: the next `attempts` opens fail as if another program held
    // the clipboard (-1: until called again with 0).
    void SetBusy(int attempts) { busy_ = attempts; }
    // For tests: empties it, closes it and clears the busy state.
    void Reset();

private:
    // Opens around a single operation when the caller has not.
    class Scope;
    bool TakeBusy();

    int openCount_ = 0;
    int busy_ = 0;
    std::optional<UnicodeString> text_;
    TBitmap bitmap_;
    bool hasBitmap_ = false;
    TMetafile metafile_;
    bool hasMetafile_ = false;
};

TClipboard* Clipboard();
