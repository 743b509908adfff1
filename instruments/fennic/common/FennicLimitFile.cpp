#include "FennicLimitFile.h"

#include "UTFStreams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <type_traits>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Whitespace-separated tokens of the text, each with its 1-based line.
class TokenReaderT {
public:
    explicit TokenReaderT(std::string_view text) : text_(text) {}

    bool Next(std::string_view& token) {
        if (AtEnd())
            return false;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !IsSpace(text_[pos_]))
            ++pos_;
        token = text_.substr(start, pos_ - start);
        tokenLine_ = line_;
        return true;
    }
    unsigned Line() const { return tokenLine_; }
    // Line of the next token, or of the end.
    unsigned CurrentLine() {
        AtEnd();
        return line_;
    }
    // Skips white space; true when no token is left.
    bool AtEnd() {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
        return pos_ >= text_.size();
    }

private:
    static bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    std::string_view text_;
    std::size_t pos_ = 0;
    unsigned line_ = 1;
    unsigned tokenLine_ = 1;
};

// The whole token as a number (an optional "+" in front); a double must be
// finite.
template <class T> bool ParseToken(std::string_view token, T& value) {
    const char* begin = token.data();
    const char* end = token.data() + token.size();
    if (begin != end && *begin == '+')
        ++begin;
    auto [p, ec] = std::from_chars(begin, end, value);
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            return false;
    return ec == std::errc() && p == end;
}

void AppendNumber(std::string& out, double v) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%g", v);
    if (n > 0)
        out.append(buf, static_cast<std::size_t>(std::min(n, static_cast<int>(sizeof buf) - 1)));
}

int Fail(LimitFileStatusT* status, LimitFileProblem problem, unsigned line, int code) {
    if (status) {
        status->Problem = problem;
        status->Line = line;
    }
    return code;
}

} // namespace

std::string LimitFileText(int instrumentType, std::span<const LimitRowT> rows) {
    std::string out(kByteOrderMark);
    out += "Version\t1\n";
    out += "Instrument\t" + std::to_string(instrumentType) + "\n";
    for (const auto& row : rows) {
        AppendNumber(out, row.x1);
        out += '\t';
        AppendNumber(out, row.y1);
        out += row.on != 0 ? "\t1\n" : "\t0\n";
    }
    return out;
}

int WriteLimitFile(const UnicodeString& fileName, int instrumentType,
                   std::span<const LimitRowT> rows) {
    UTF::ofstream os(fileName, std::ios_base::out | std::ios_base::trunc);
    if (!os.is_open())
        return -102;
    const std::string text = LimitFileText(instrumentType, rows);
    os.write(text.data(), static_cast<std::streamsize>(text.size()));
    os.close();
    return os.fail() ? -102 : 0;
}

int ParseLimitFile(const std::string& text, std::span<const int> acceptedTypes,
                   std::vector<LimitRowT>& rows, LimitFileStatusT* status) {
    if (status)
        *status = {};
    if (std::string_view(text).substr(0, kByteOrderMark.size()) != kByteOrderMark)
        return Fail(status, LimitFileProblem::NoByteOrderMark, 1, -100);
    TokenReaderT reader(std::string_view(text).substr(kByteOrderMark.size()));

    std::string_view token;
    double version = 0;
    if (!reader.Next(token) || token != "Version")
        return Fail(status, LimitFileProblem::NoVersion, reader.Line(), -100);
    if (!reader.Next(token) || !ParseToken(token, version))
        return Fail(status, LimitFileProblem::NoVersion, reader.Line(), -100);
    if (version < 0.999 || version > 1.001)
        return Fail(status, LimitFileProblem::WrongVersion, reader.Line(), -100);

    int type = 0;
    if (!reader.Next(token) || token != "Instrument")
        return Fail(status, LimitFileProblem::NoInstrument, reader.Line(), -100);
    if (!reader.Next(token) || !ParseToken(token, type))
        return Fail(status, LimitFileProblem::NoInstrument, reader.Line(), -100);
    if (std::find(acceptedTypes.begin(), acceptedTypes.end(), type) == acceptedTypes.end())
        return Fail(status, LimitFileProblem::WrongInstrument, reader.Line(), -100);

    std::vector<LimitRowT> read;
    while (!reader.AtEnd()) {
        if (read.size() >= kLimitFileMaxPoints) {
            Fail(status, LimitFileProblem::TooManyPoints, reader.CurrentLine(), 0);
            break;
        }
        LimitRowT row;
        std::string_view tx, ty, ton;
        const unsigned line = reader.CurrentLine();
        const bool complete = reader.Next(tx) && reader.Next(ty) && reader.Next(ton);
        if (!complete || !ParseToken(tx, row.x1) || !ParseToken(ty, row.y1) ||
            !ParseToken(ton, row.on)) {
            Fail(status, LimitFileProblem::DamagedPoint, line, 0);
            break;
        }
        read.push_back(row);
    }
    rows = std::move(read);
    return 0;
}

int ReadLimitFile(const UnicodeString& fileName, std::span<const int> acceptedTypes,
                  std::vector<LimitRowT>& rows, LimitFileStatusT* status) {
    UTF::ifstream is(fileName);
    if (!is.is_open())
        return Fail(status, LimitFileProblem::NotOpened, 0, -103);
    // A limit file holds at most a hundred short lines; a huge foreign file
    // is judged by its beginning.
    std::string text(kMaxFileBytes, '\0');
    is.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(is.gcount()));
    return ParseLimitFile(text, acceptedTypes, rows, status);
}
