#include "Clipboard.h"

#include <algorithm>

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
    if (busy_ > 0)
        --busy_;
    return true;
}

void TClipboard::Open() {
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
    text_.reset();
    hasBitmap_ = false;
    bitmap_.SetSize(0, 0);
}

UnicodeString TClipboard::AsText() const {
    return text_ ? *text_ : UnicodeString();
}

void TClipboard::SetAsText(const UnicodeString& text) {
    Scope scope(*this);
    Clear();
    text_ = text;
}

int TClipboard::GetTextBuf(char16_t* buffer, int size) const {
    if (!buffer || size <= 0)
        return 0;
    UnicodeString text = AsText();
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

bool TClipboard::GetBitmap(TBitmap& bitmap) const {
    if (!hasBitmap_)
        return false;
    bitmap.Assign(bitmap_);
    return true;
}

bool TClipboard::HasFormat(unsigned format) const {
    switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT:
        return text_.has_value();
    case CF_BITMAP:
        return hasBitmap_;
    default:
        return false;
    }
}

void TClipboard::Reset() {
    busy_ = 0;
    openCount_ = 0;
    text_.reset();
    hasBitmap_ = false;
    bitmap_.SetSize(0, 0);
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}
