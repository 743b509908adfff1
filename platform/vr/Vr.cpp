/*
 * Implements a number field, a text field, a glyph button and a lock that lets a program notice
 * its own running instance. The fields can be driven by calls that stand for a user's actions, and
 * the number field also has entry points for real desktop input. In the number field both ways
 * meet in UserSetsText, which takes over the text and fires OnChange, and in Commit, which limits
 * and rounds the value on Enter or on leaving; values set by the program go through Assign and
 * fire no OnChange. Focus moves through the parent form where there is one, and otherwise the
 * field fires its own enter and exit events.
 */
#include "Vr.h"

#include "SysUtils.h"
#include "RuntimeDir.h"
#include "TextFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counts a user action for the duration of a scope, also when a handler throws.
class UserInputScope {
public:
    explicit UserInputScope(int& depth) : depth_(depth) { ++depth_; }
    ~UserInputScope() { --depth_; }
    UserInputScope(const UserInputScope&) = delete;
    UserInputScope& operator=(const UserInputScope&) = delete;

private:
    // Refers to the field's own counter, which must outlive the scope. A counter and not a flag,
    // because scopes nest: Enter sent through VrStrEdit::UserKey opens a second one in KeyDown,
    // and closing that must not end the outer one.
    int& depth_;
};

// A field the user leaves when the focus moves on: it commits first.
void LeaveActiveField(TForm* form, TWinControl* next) {
    TWinControl* active = form->ActiveControl();
    if (!active || active == next)
        return;
    // UserExit also clears the form's active control, so the old field has finished before the
    // next one is given the focus.
    if (auto* num = dynamic_cast<VAzNumEdit*>(active))
        num->UserExit();
    else if (auto* str = dynamic_cast<VrStrEdit*>(active))
        str->UserExit();
}

// true when the form's focus machinery ran the handler; false when the
// caller must run it itself (no form, or the field cannot take the focus).
bool FocusThroughForm(TWinControl* field) {
    TForm* form = GetParentForm(field);
    if (!form || !field->CanFocus())
        return false;
    // The field already has the focus, so it is not entered a second time.
    if (form->ActiveControl() == field)
        return true;
    LeaveActiveField(form, field);
    field->SetFocus();
    return true;
}

// Returns true when the form took the focus away. When the field was not the active control it
// returns false, and UserExit fires OnExit itself.
bool UnfocusThroughForm(TWinControl* field) {
    TForm* form = GetParentForm(field);
    if (!form || form->ActiveControl() != field)
        return false;
    form->SetActiveControl(nullptr);
    return true;
}

void PaintEditBox(TCanvas& canvas, const TControl& control, const UnicodeString& text, TColor color,
                  bool rightAligned) {
    TRect r = control.ClientRect();
    canvas.Brush.Color = control.Enabled() ? color : clBtnFace;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(r);
    canvas.Pen.Color = clGray;
    canvas.FrameRect(r);
    if (text.IsEmpty())
        return;
    canvas.Font = control.Font();
    if (!control.Enabled())
        canvas.Font.Color = clGrayText;
    // A clear brush keeps the text from painting a background over the box.
    canvas.Brush.Style = bsClear;
    TSize size = canvas.TextExtent(text);
    // Leaves 3 pixels at the side the text is aligned to. In a box 121 wide, a right-aligned text
    // of 40 starts at 121 - 40 - 3 = 78.
    int x = rightAligned ? r.Width() - size.cx - 3 : 3;
    canvas.TextRect(r, x, (r.Height() - size.cy) / 2, text);
}

} // namespace

// ------------------------------------------------------------- VAzNumEdit

VAzNumEdit::VAzNumEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 121, 21);
    color_ = clWindow;
    TabStop = true;
    text_ = Format(value_);
}

double VAzNumEdit::Clamp(double value) const {
    // Not std::clamp: a minimum above the maximum must not be undefined.
    value = std::max(value, min_);
    // The maximum is applied last and wins: with a minimum of 10 and a maximum of 5, a value of 7
    // becomes 10 and then 5. NaN would pass through both steps, so callers test for a finite value
    // first.
    return std::min(value, max_);
}

UnicodeString VAzNumEdit::Format(double value) const {
    if (fullPrecision_)
        return FloatToStr(value, UserFormatSettings());
    return FloatToStrF(value, ffFixed, 18, decimals_, UserFormatSettings());
}

double VAzNumEdit::Round(double value) const {
    if (fullPrecision_)
        return value;
    // The value is what the text says, so a stored text reads back unchanged.
    double rounded = value;
    // With two decimals 1.239 becomes the text for 1.24, and that is read back as the value. If
    // the text cannot be read back, the value is kept unrounded.
    if (!TryStrToFloat(Format(value), rounded, UserFormatSettings()) || !std::isfinite(rounded))
        return value;
    return rounded;
}

// The path for values set by the program. A value that is not finite leaves the old one in place,
// but the text is still rebuilt from it, so half-typed input is replaced. enterValue_ is not
// touched, so Escape still goes back to the value from when the field was entered.
void VAzNumEdit::Assign(double value) {
    if (std::isfinite(value))
        value_ = Round(Clamp(value));
    committed_ = value_;
    const UnicodeString text = Format(value_);
    // Caret and selection are positions in the old text and are dropped only when the text
    // changes.
    if (text != text_)
        selStart_ = selLength_ = 0;
    text_ = text;
    Invalidate();
}

void VAzNumEdit::SelectAll() {
    selStart_ = 0;
    selLength_ = text_.Length();
    Invalidate();
}

void VAzNumEdit::SetValue(double value) {
    Assign(value);
}

void VAzNumEdit::SetMinValue(double value) {
    if (!std::isfinite(value))
        return;
    min_ = value;
    // Applies the new limit to the current value at once: a value of 3 becomes 5 when the minimum
    // is set to 5.
    Assign(value_);
}

void VAzNumEdit::SetMaxValue(double value) {
    if (!std::isfinite(value))
        return;
    max_ = value;
    Assign(value_);
}

void VAzNumEdit::SetupValues(double maxValue, double value, double minValue) {
    if (std::isfinite(maxValue))
        max_ = maxValue;
    if (std::isfinite(minValue))
        min_ = minValue;
    // Both limits are in place before the value is limited, once. Set one at a time, each setter
    // would first force the old value into a half-changed range.
    Assign(value);
}

void VAzNumEdit::SetDecimals(int decimals) {
    decimals_ = std::clamp(decimals, 0, 15);
    // Rounding changes the stored value and not only its display. 2.76 set to one decimal becomes
    // 2.8, and going back to two decimals gives 2.80.
    Assign(value_);
}

void VAzNumEdit::SetFullPrecision(bool full) {
    fullPrecision_ = full;
    Assign(value_);
}

void VAzNumEdit::SetText(const UnicodeString& text) {
    double v = 0.0;
    // Text that is not a number is ignored, and the old value and text stay.
    if (TryStrToFloat(text, v, UserFormatSettings()))
        Assign(v);
}

void VAzNumEdit::UserEnter() {
    if (!Enabled())
        return;
    // Saved before the enter handlers run, so Escape undoes what they set as well.
    enterValue_ = value_;
    if (!FocusThroughForm(this))
        Fire(OnEnter);
}

// Stands for typing over the whole text: the characters that get through replace it and are not
// inserted at the caret. Backspace only removes characters of this call, so "12", a backspace and
// "3" leave "13". The value is not limited until Commit.
void VAzNumEdit::UserTypes(const UnicodeString& text) {
    if (!Enabled() || Destroying())
        return;
    std::u16string typed;
    for (int i = 1; i <= text.Length(); ++i) {
        char16_t key = text[i];
        KeyPress(key);
        // KeyPress, or a handler it calls, sets the key to 0 to swallow it.
        if (key == 0)
            continue;
        if (key == u'\b') {
            if (!typed.empty())
                typed.pop_back();
            continue;
        }
        typed += key;
    }
    UserSetsText(UnicodeString(typed));
}

void VAzNumEdit::UserKey(std::uint16_t key, TShiftState shift) {
    if (!Enabled() || Destroying())
        return;
    std::uint16_t down = key;
    KeyDown(down, shift);
    // KeyDown may have changed its copy of the key, so KeyUp starts again from the original.
    std::uint16_t up = key;
    KeyUp(up, shift);
}

void VAzNumEdit::UserExit() {
    // Commits before the focus goes, so OnExit sees the final value.
    Commit();
    if (!UnfocusThroughForm(this))
        Fire(OnExit);
}

void VAzNumEdit::DesktopFocusEntered() {
    enterValue_ = value_;
    // With everything selected, the first character typed replaces the old number.
    SelectAll();
}

void VAzNumEdit::DesktopTyped(char16_t ch) {
    if (!Enabled() || Destroying())
        return;
    std::u16string text(text_.c_str(), static_cast<size_t>(text_.Length()));
    // Selection start and length are forced into the text, so the erase and replace below stay in
    // range. With "1234", start 1 and length 2, typing 9 gives "194" with the caret at 2.
    size_t start = std::min(static_cast<size_t>(std::max(selStart_, 0)), text.size());
    size_t length = std::min(static_cast<size_t>(std::max(selLength_, 0)), text.size() - start);
    if (ch == u'\b') {
        // With nothing selected, Backspace takes the character before the caret; at the start of
        // the text it removes nothing.
        if (length == 0 && start > 0) {
            --start;
            length = 1;
        }
        text.erase(start, length);
    } else {
        text.replace(start, length, 1, ch);
        ++start;
    }
    UserSetsText(UnicodeString(text));
    // Must follow UserSetsText, which resets the caret and fires OnChange. A handler may have
    // shortened the text, so the caret is limited to its present length.
    selStart_ = static_cast<int>(std::min(start, static_cast<size_t>(text_.Length())));
    selLength_ = 0;
}

void VAzNumEdit::DesktopFocusLeaving() {
    Commit();
}

void VAzNumEdit::KeyPress(char16_t& key) {
    TWinControl::KeyPress(key);
    const char16_t sep = UserFormatSettings().DecimalSeparator;
    // Point and comma both become the user's decimal separator, so either key works. This must
    // come before the test below, which accepts only the separator.
    if (key == u'.' || key == u',')
        key = sep;
    bool accepted = (key >= u'0' && key <= u'9') || key == u'-' || key == u'+' || key == u'e' ||
                    key == u'E' || key == sep || key == u'\b';
    if (!accepted)
        key = 0;
}

void VAzNumEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    if (key == VK_ESCAPE) {
        // Set directly because UserSetsText returns early when the text is already the same, and
        // so that OnChange sees the restored value.
        value_ = committed_ = enterValue_;
        UserSetsText(Format(value_));
    } else if (key == VK_RETURN) {
        Commit();
    }
}

void VAzNumEdit::UserSetsText(const UnicodeString& text) {
    if (text == text_)
        return;
    text_ = text;
    selStart_ = selLength_ = 0;
    double v = 0.0;
    // Unfinished input such as a lone "-" leaves the last value standing. No limits apply yet:
    // with a minimum of 10, the 5 on the way to 50 must not be altered.
    if (TryStrToFloat(text_, v, UserFormatSettings()) && std::isfinite(v))
        value_ = v;
    Invalidate();
    Fire(OnChange);
}

void VAzNumEdit::Commit() {
    double v = 0.0;
    if (TryStrToFloat(text_, v, UserFormatSettings()) && std::isfinite(v))
        value_ = Round(Clamp(v));
    else
        value_ = Round(Clamp(committed_));
    // Updated before UserSetsText, whose OnChange handler may already look at the field.
    committed_ = value_;
    UserSetsText(Format(value_));
}

void VAzNumEdit::Paint(TCanvas& canvas) {
    PaintEditBox(canvas, *this, text_, color_, Alignment == taRightJustify);
}

// -------------------------------------------------------------- VrStrEdit

VrStrEdit::VrStrEdit(TComponent* AOwner) : TEdit(AOwner) {}

void VrStrEdit::SetValidChars(const UnicodeString& chars) {
    validChars_ = chars;
}

bool VrStrEdit::IsValidChar(char16_t c) const {
    if (!validChars_.IsEmpty())
        return validChars_.Pos(UnicodeString(c, 1)) > 0;
    // The range is one of code page bytes; characters outside the code page
    // come out as '?'.
    const std::string byte = Utf16ToCp1252(std::u16string(1, c));
    if (byte.size() != 1 || (byte[0] == '?' && c != u'?'))
        return false;
    const unsigned code = static_cast<unsigned char>(byte[0]);
    // The euro sign, code 128, is accepted, while ÿ, code 255, is just outside the range.
    return code >= 32 && code <= 254;
}

void VrStrEdit::UserEnter() {
    if (!Enabled())
        return;
    if (!FocusThroughForm(this))
        Fire(OnEnter);
}

void VrStrEdit::UserTypes(const UnicodeString& chars) {
    UserInputScope scope(userInput_);
    TypeText(chars);
}

void VrStrEdit::UserKey(std::uint16_t key, TShiftState shift) {
    if (!Enabled() || Destroying())
        return;
    UserInputScope scope(userInput_);
    std::uint16_t down = key;
    KeyDown(down, shift);
    std::uint16_t up = key;
    KeyUp(up, shift);
}

void VrStrEdit::UserExit() {
    if (!UnfocusThroughForm(this))
        Fire(OnExit);
}

void VrStrEdit::KeyPress(char16_t& key) {
    TEdit::KeyPress(key);
    // Control characters such as Backspace are below the space and pass unchecked.
    if (key >= u' ' && !IsValidChar(key))
        key = 0;
}

void VrStrEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
    TEdit::KeyDown(key, shift);
    if (key == VK_RETURN && !ReadOnly) {
        // KeyDown can be called without UserKey, so it marks the line break as user input itself.
        UserInputScope scope(userInput_);
        SetSelText("\r\n");
        Modified = true;
    }
}

void VrStrEdit::TextChanged() {
    // Only a change made during a user action reaches TEdit's own handling; other changes just set
    // the selection start again.
    if (userInput_ > 0) {
        TEdit::TextChanged();
        return;
    }
    SetSelStart(SelStart());
}

// -------------------------------------------------------- VAzBitmapButton

VAzBitmapButton::VAzBitmapButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 23, 22);
    color_ = clBtnFace;
}

void VAzBitmapButton::Click() {
    if (Enabled())
        TGraphicControl::Click();
}

void VAzBitmapButton::Paint(TCanvas& canvas) {
    PaintBox(canvas, color_, true, true);
    if (Glyph.Width() <= 0 || Glyph.Height() <= 0)
        return;
    // At least one part, so that the division below cannot be by zero.
    const int parts = std::max(1, NumGlyphs);
    const int w = Glyph.Width() / parts;
    TBitmap face;
    face.SetSize(std::max(1, w), Glyph.Height());
    // The whole glyph is drawn onto a bitmap one part wide, which cuts off all but the first
    // picture. A glyph 32 wide with two parts gives a face of 16, placed at x = 3 in a button 23
    // wide.
    face.Canvas().Draw(0, 0, Glyph);
    canvas.Draw((Width() - face.Width()) / 2, (Height() - face.Height()) / 2, face);
}

void FillGlyphArea(VAzBitmapButton* button, int x, int y, TColor color) {
    if (button == nullptr || x < 0 || y < 0 || button->Glyph.Width() <= x ||
        button->Glyph.Height() <= y)
        return;
    TCanvas& canvas = button->Glyph.Canvas();
    const TColor old = canvas.Pixel(x, y);
    // Nothing is filled when the area already has the colour or the pixel reads as clNone.
    if (old == color || old == clNone)
        return;
    canvas.Brush.Color = color;
    canvas.Brush.Style = bsSolid;
    canvas.FloodFill(x, y, old, fsSurface);
    button->Invalidate();
}

// ------------------------------------------------------------- TVrRunOnce

namespace {

std::string SafeName(const UnicodeString& text) {
    std::string name = text.ToUtf8();
    for (char& c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A slash becomes an underscore, so the result is a single file name: "A/B" gives "A_B".
        // Bytes from 0x80 up are kept, which leaves UTF-8 letters whole.
        if (!(std::isalnum(u) || c == '-' || c == '_' || c == '.' || u >= 0x80))
            c = '_';
    }
    return name;
}

} // namespace

TVrRunOnce::TVrRunOnce(TComponent* AOwner) : TComponent(AOwner) {}

TVrRunOnce::~TVrRunOnce() {
    // Closing the descriptor releases the lock; the file itself stays in the folder.
    if (fd_ >= 0)
        close(fd_);
}

UnicodeString TVrRunOnce::LockFileName() const {
    UnicodeString dir =
        LockDirectory.IsEmpty() ? UnicodeString::FromUtf8(UserRuntimeDirectory()) : LockDirectory;
    std::string name = SafeName(Identifier.IsEmpty() ? UnicodeString("PxRunOnce") : Identifier);
    if (!ClassText.IsEmpty())
        name.append("_").append(SafeName(ClassText));
    return dir + "/" + UnicodeString(name.c_str()) + ".lock";
}

// Returns true when this object holds the lock; calling it again then only writes the window id
// anew. False with an empty Failure means another holder was found, and false with a text in
// Failure means the lock could not be tried or taken.
bool TVrRunOnce::Check(HWND ownWindow) {
    Failure = UnicodeString();
    if (fd_ < 0) {
        std::string refusal;
        std::string dir =
            LockDirectory.IsEmpty() ? UserRuntimeDirectory(&refusal) : NativePath(LockDirectory);
        if (dir.empty()) {
            Failure = UnicodeString::FromUtf8(refusal.empty() ? "no lock folder" : refusal);
            return false;
        }
        // The default folder was checked to be private; a folder set by the
        // program only has to exist.
        struct stat st {};
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            Failure = UnicodeString::FromUtf8(dir + ": not a folder");
            return false;
        }
        const std::string path = NativePath(LockFileName());
        // O_CLOEXEC keeps programs started from here from inheriting the descriptor and holding
        // the lock after this one ends. O_NOFOLLOW refuses a symbolic link in the file's place.
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            Failure = UnicodeString::FromUtf8(path + ": " + std::strerror(errno));
            return false;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved at once, because pread and close can overwrite errno.
            const int lockError = errno;
            char buf[32] = {};
            // Reads one byte less than the zeroed buffer holds, so strtoul finds an end to the
            // text.
            const ssize_t n = lockError == EWOULDBLOCK ? pread(fd, buf, sizeof(buf) - 1, 0) : -1;
            close(fd);
            if (lockError != EWOULDBLOCK) {
                Failure = UnicodeString::FromUtf8(path + ": " + std::strerror(lockError));
                return false;
            }
            // Stays 0 when the holder has not written its id yet.
            HWND existing = 0;
            if (n > 0)
                existing = static_cast<HWND>(std::strtoul(buf, nullptr, 10));
            if (OnExists)
                OnExists(this, existing);
            return false;
        }
        // Stored only once the lock is held, so a descriptor of 0 or more means ownership.
        fd_ = fd;
    }
    // The holder publishes its window id for the next instance.
    const std::string id = std::to_string(ownWindow) + "\n";
    // When this fails a later instance reads id 0 and still learns that one runs.
    const bool published = ftruncate(fd_, 0) == 0 &&
                           pwrite(fd_, id.data(), id.size(), 0) == static_cast<ssize_t>(id.size());
    static_cast<void>(published);
    return true;
}
