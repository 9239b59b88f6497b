// Colour escapes read into the text that shows and its colour runs.
#include "output/StyledText.h"

#include <algorithm>

namespace vorlik {

namespace {

const char kEsc = '\x1b';
const long kNumberCap = 1000000; // a longer number is as out of range as this one

// xterm's sixteen system colours.
const unsigned char kSystem[16][3] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},  {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
const unsigned char kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The colour the next characters take.
struct Pen {
    bool lineColor = true;
    int system = -1; // 0..7 while the colour is one of 30..37: bold brightens it
    bool bold = false;
    int rgb[3] = {0, 0, 0};

    void reset() { *this = Pen(); }
    void setRgb(int r, int g, int b) {
        lineColor = false;
        system = -1;
        rgb[0] = r, rgb[1] = g, rgb[2] = b;
    }
    void setSystem(int n) { // 0..15
        paletteColor(n, rgb);
        lineColor = false;
        system = n < 8 ? n : -1;
    }
    void setBold(bool on) {
        bold = on;
        if (system >= 0)
            paletteColor(on ? system + 8 : system, rgb);
    }
};

// A 38 (or 48, 58) and what follows it from params[i]: where the next code
// starts, and the colour in rgb when there is a valid one. params.size() when
// the colour is incomplete or out of range: the rest of the sequence goes.
std::size_t extendedColor(const std::vector<long>& params, std::size_t i, int rgb[3], bool* valid) {
    *valid = false;
    const std::size_t n = params.size();
    if (i + 1 >= n)
        return n;
    if (params[i + 1] == 5) {
        if (i + 2 >= n || params[i + 2] > 255)
            return n;
        paletteColor(static_cast<int>(params[i + 2]), rgb);
        *valid = true;
        return i + 3;
    }
    if (params[i + 1] == 2) {
        if (i + 4 >= n)
            return n;
        for (int c = 0; c < 3; ++c) {
            if (params[i + 2 + c] > 255)
                return n;
            rgb[c] = static_cast<int>(params[i + 2 + c]);
        }
        *valid = true;
        return i + 5;
    }
    return n;
}

void applySgr(const std::vector<long>& params, Pen* pen) {
    for (std::size_t i = 0; i < params.size();) {
        const long code = params[i];
        if (code == 38 || code == 48 || code == 58) {
            int rgb[3];
            bool valid;
            const std::size_t next = extendedColor(params, i, rgb, &valid);
            if (valid && code == 38)
                pen->setRgb(rgb[0], rgb[1], rgb[2]);
            i = next;
            continue;
        }
        if (code == 0) {
            pen->reset();
        } else if (code == 1) {
            pen->setBold(true);
        } else if (code == 22) {
            pen->setBold(false);
        } else if (code >= 30 && code <= 37) {
            pen->setSystem(static_cast<int>(code - 30) + (pen->bold ? 8 : 0));
            if (pen->bold)
                pen->system = static_cast<int>(code - 30);
        } else if (code >= 90 && code <= 97) {
            pen->setSystem(static_cast<int>(code - 90) + 8);
        } else if (code == 39) {
            pen->lineColor = true;
            pen->system = -1;
        }
        ++i;
    }
}

// Parameters "n;n;..." of [begin, end): an empty one is 0. False when a byte
// other than a digit or ';' is among them.
bool sgrParams(const std::string& s, std::size_t begin, std::size_t end, std::vector<long>* out) {
    out->assign(1, 0);
    for (std::size_t i = begin; i < end; ++i) {
        const char c = s[i];
        if (c == ';')
            out->push_back(0);
        else if (c >= '0' && c <= '9')
            out->back() = std::min(kNumberCap, out->back() * 10 + (c - '0'));
        else
            return false;
    }
    return true;
}

// The control sequence at s[at] = ESC, s[at + 1] = '[': the index of its final
// byte, or npos when it has none (the text ends, or a byte no sequence holds
// comes first). *paramsEnd: where its parameter bytes end.
std::size_t sequenceEnd(const std::string& s, std::size_t at, std::size_t* paramsEnd) {
    std::size_t i = at + 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3f)
        ++i;
    *paramsEnd = i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2f)
        ++i;
    if (i < s.size() && s[i] >= 0x40 && s[i] <= 0x7e)
        return i;
    return std::string::npos;
}

class Styler {
public:
    explicit Styler(StyledText* o) : out(o) {}

    void put(char c) {
        const StyledRun want = runOf(pen);
        if (out->runs.empty() || !sameColor(out->runs.back(), want)) {
            StyledRun run = want;
            run.begin = out->text.size();
            out->runs.push_back(run);
        }
        out->text.push_back(c);
        ++out->runs.back().length;
    }
    Pen pen;

private:
    static StyledRun runOf(const Pen& p) {
        StyledRun run;
        run.lineColor = p.lineColor;
        if (!p.lineColor) {
            run.r = static_cast<float>(p.rgb[0]) / 255.0f;
            run.g = static_cast<float>(p.rgb[1]) / 255.0f;
            run.b = static_cast<float>(p.rgb[2]) / 255.0f;
        }
        return run;
    }
    static bool sameColor(const StyledRun& a, const StyledRun& b) {
        if (a.lineColor || b.lineColor)
            return a.lineColor == b.lineColor;
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }
    StyledText* out;
};

} // namespace

void paletteColor(int n, int rgb[3]) {
    n = std::clamp(n, 0, 255);
    if (n < 16) {
        for (int c = 0; c < 3; ++c)
            rgb[c] = kSystem[n][c];
    } else if (n < 232) {
        const int i = n - 16;
        rgb[0] = kCubeLevels[i / 36];
        rgb[1] = kCubeLevels[i / 6 % 6];
        rgb[2] = kCubeLevels[i % 6];
    } else {
        rgb[0] = rgb[1] = rgb[2] = 8 + 10 * (n - 232);
    }
}

bool hasEscape(const std::string& text) {
    return text.find(kEsc) != std::string::npos;
}

StyledText parseStyled(const std::string& s) {
    StyledText out;
    out.text.reserve(s.size());
    Styler styler(&out);
    std::vector<long> params;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != kEsc) {
            styler.put(s[i]);
            continue;
        }
        if (i + 1 >= s.size() || s[i + 1] != '[')
            continue; // no sequence: the ESC goes, what follows shows
        std::size_t paramsEnd;
        const std::size_t end = sequenceEnd(s, i, &paramsEnd);
        if (end == std::string::npos)
            continue; // unfinished: it shows as text, without its ESC
        if (s[end] == 'm' && paramsEnd == end && sgrParams(s, i + 2, end, &params))
            applySgr(params, &styler.pen);
        i = end; // a whole sequence never shows
    }
    return out;
}

std::string plainText(const std::string& text) {
    if (!hasEscape(text))
        return text;
    return parseStyled(text).text;
}

} // namespace vorlik
