#include "PathRules.h"

#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace PathRules {

bool IsDrivePath(const UnicodeString& path) {
    return path.Length() >= 2 && path[2] == u':';
}

bool IsRootedPath(const UnicodeString& path) {
    return IsDrivePath(path) || (!path.IsEmpty() && (path[1] == u'\\' || path[1] == u'/'));
}

bool HasControlCharacters(const UnicodeString& path) {
    for (char16_t c : path.u16())
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return true;
    return false;
}

bool IsBareFileName(const UnicodeString& name) {
    if (name.IsEmpty() || name == "." || name == ".." || HasControlCharacters(name))
        return false;
    for (char16_t c : name.u16())
        if (std::u16string_view(u"/\\:*?\"<>|").find(c) != std::u16string_view::npos)
            return false;
    return true;
}

namespace {

std::u16string CurrentDirectory() {
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (buf.size() > (1u << 20))
            return u"/";
        buf.resize(buf.size() * 2);
    }
    return Utf8ToUtf16(buf.data());
}

// The parts of a "/" path with "." and ".." resolved; ".." at the top is
// dropped.
std::vector<std::u16string> ResolvedParts(const std::u16string& s) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(u'/', start);
        if (end == std::u16string::npos)
            end = s.size();
        std::u16string part = s.substr(start, end - start);
        if (part == u"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    return parts;
}

} // namespace

UnicodeString ExpandPath(const UnicodeString& path) {
    if (path.IsEmpty() || IsDrivePath(path))
        return path;
    std::u16string s = SlashPath(path).u16();
    if (s[0] != u'/')
        s = CurrentDirectory() + u"/" + s;
    const bool trailing = s.back() == u'/';
    std::u16string out;
    for (const auto& p : ResolvedParts(s))
        out += u"/" + p;
    if (out.empty() || trailing)
        out += u"/";
    return UnicodeString(std::move(out));
}

UnicodeString ExpandBelow(const UnicodeString& base, const UnicodeString& path) {
    if (base.IsEmpty() || IsRootedPath(path))
        return path;
    std::u16string out = SlashPath(base).u16();
    while (out.size() > 1 && out.back() == u'/')
        out.pop_back();
    const std::u16string s = SlashPath(path).u16();
    for (const auto& p : ResolvedParts(s))
        out += (out.empty() || out.back() != u'/' ? u"/" : u"") + p;
    if (!s.empty() && s.back() == u'/' && (out.empty() || out.back() != u'/'))
        out += u"/";
    return UnicodeString(std::move(out));
}

} // namespace PathRules
