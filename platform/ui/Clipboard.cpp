/*
 * Holds the process's text, bitmap and vector picture, and passes text on to the desktop's
 * clipboard when one is installed. Each operation that replaces the content opens the clipboard
 * through a Scope, clears everything, then stores its one format. Reading does not open it, so a
 * busy clipboard can still be read.
 */
#include "Clipboard.h"

#include <algorithm>

TClipboardText* DesktopClipboardText = nullptr;

// Closes on every way out, exceptions included. If Open throws, the destructor does not run and
// the count stays balanced.
class TClipboard::Scope {
public:
    explicit Scope(TClipboard& c) : c_(c) { c_.Open(); }
    ~Scope() { c_.Close(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    TClipboard& c_;
};

bool TClipboard::TakeBusy() {
    if (busy_ == 0)
        return false;
    // SetBusy(2) makes two opens fail and the third succeed; a negative count is never used up.
    if (busy_ > 0)
        --busy_;
    return true;
}

void TClipboard::Open() {
    // A nested open skips the busy test, so SetAsText with its inner Clear uses up one attempt at
    // most, and a failure comes before any content is touched.
    if (openCount_ == 0 && TakeBusy())
        throw EClipboardException("Cannot open clipboard");
    ++openCount_;
}

void TClipboard::Close() {
    if (openCount_ > 0)
        --openCount_;
}

void TClipboard::Clear() {
    Scope scope(*this);
    if (DesktopClipboardText)
        DesktopClipboardText->Set(UnicodeString());
    text_.reset();
    hasBitmap_ = false;
    bitmap_.SetSize(0, 0);
    hasMetafile_ = false;
    metafile_.Assign(TMetafile());
}

UnicodeString TClipboard::AsText() const {
    UnicodeString shared;
    // The desktop's text takes precedence; text_ answers when there is none.
    if (DesktopClipboardText && DesktopClipboardText->Get(shared))
        return shared;
    return text_ ? *text_ : UnicodeString();
}

void TClipboard::SetAsText(const UnicodeString& text) {
    Scope scope(*this);
    Clear();
    text_ = text;
    if (DesktopClipboardText)
        DesktopClipboardText->Set(text);
}

int TClipboard::GetTextBuf(char16_t* buffer, int size) const {
    if (!buffer || size <= 0)
        return 0;
    UnicodeString text = AsText();
    // One place is kept for the zero: size 5 takes 4 characters of a longer text.
    int n = std::min(text.Length(), size - 1);
    std::copy(text.c_str(), text.c_str() + n, buffer);
    buffer[n] = 0;
    return n;
}

void TClipboard::Assign(const TBitmap& bitmap) {
    Scope scope(*this);
    Clear();
    bitmap_.Assign(bitmap);
    hasBitmap_ = true;
}

void TClipboard::Assign(const TPngImage& png) {
    Assign(png.Bitmap());
}

void TClipboard::Assign(const TMetafile& picture) {
    Scope scope(*this);
    Clear();
    metafile_.Assign(picture);
    hasMetafile_ = true;
}

bool TClipboard::GetMetafile(TMetafile& picture) const {
    if (!hasMetafile_)
        return false;
    picture.Assign(metafile_);
    return true;
}

bool TClipboard::GetBitmap(TBitmap& bitmap) const {
    if (!hasBitmap_)
        return false;
    bitmap.Assign(bitmap_);
    return true;
}

bool TClipboard::HasFormat(unsigned format) const {
    switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT: {
        UnicodeString shared;
        if (DesktopClipboardText && DesktopClipboardText->Get(shared))
            return true;
        return text_.has_value();
    }
    case CF_BITMAP:
        return hasBitmap_;
    case CF_ENHMETAFILE:
        return hasMetafile_;
    default:
        return false;
    }
}

void TClipboard::Reset() {
    // Works without Open, so a busy clipboard cannot make it throw; the desktop's text is left
    // alone.
    busy_ = 0;
    openCount_ = 0;
    text_.reset();
    hasBitmap_ = false;
    bitmap_.SetSize(0, 0);
    hasMetafile_ = false;
    metafile_.Assign(TMetafile());
}

TClipboard* Clipboard() {
    // Created at the first call and shared by all callers, who must not delete it.
    static TClipboard clipboard;
    return &clipboard;
}
