// UTF-8 decoding follows the well-formed byte sequences of the Unicode
// standard (table 3-7): the second byte's range depends on the first, which
// rules out overlong forms, surrogates and code points past U+10FFFF.
#include "text/Utf8.h"

#include <algorithm>
#include <cstring>

#include "text/UnicodeTables.h"

namespace vorlik {
namespace {

// Binary search over the half-open window [low, high) of range indexes. The window shrinks on each
// miss, so the loop ends, and a count of 0 gives false at once.
bool inRanges(const CodeRange* ranges, std::size_t count, char32_t codePoint) {
    std::size_t low = 0, high = count;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if (codePoint < ranges[middle].first)
            high = middle;
        else if (codePoint > ranges[middle].last)
            low = middle + 1;
        else
            return true;
    }
    return false;
}

bool continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

// *size is set to 1 before any check and to the full count only after the last byte has passed, so
// each early return tells the caller to step one byte. Callers rely on this to tell a bad byte
// (U+FFFD, size 1) from a U+FFFD written in the text, which is EF BF BD, size 3.
char32_t decodeUtf8(const char* text, std::size_t length, std::size_t at, std::size_t* size) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text) + at;
    std::size_t left = length - at;
    unsigned char lead = bytes[0];
    *size = 1;
    if (lead < 0x80)
        return lead;
    int count;
    char32_t codePoint;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // not overlong
        else if (lead == 0xED)
            high = 0x9F; // not a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // not overlong
        else if (lead == 0xF4)
            high = 0x8F; // not past U+10FFFF
    } else {
        return kReplacementCharacter; // a continuation byte, C0, C1 or F5..FF
    }
    // The length is tested first, so bytes[1] is not read when the sequence is cut short. Passing
    // here also covers the reads of bytes[2] and bytes[3] below.
    if (left < std::size_t(count) || bytes[1] < low || bytes[1] > high)
        return kReplacementCharacter;
    // Each continuation byte adds six bits: for E2 82 AC the lead leaves 0x2, then 0x2 << 6 | 0x02
    // is 0x82, and 0x82 << 6 | 0x2C is U+20AC.
    codePoint = (codePoint << 6) | (bytes[1] & 0x3F);
    for (int i = 2; i < count; ++i) {
        if (!continuation(bytes[i]))
            return kReplacementCharacter;
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    }
    *size = std::size_t(count);
    return codePoint;
}

void appendUtf8(std::string& text, char32_t codePoint) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        codePoint = kReplacementCharacter;
    if (codePoint < 0x80) {
        text += char(codePoint);
    } else if (codePoint < 0x800) {
        // U+00E9, for example, becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
        text += char(0xC0 | (codePoint >> 6));
        text += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += char(0xE0 | (codePoint >> 12));
        text += char(0x80 | ((codePoint >> 6) & 0x3F));
        text += char(0x80 | (codePoint & 0x3F));
    } else {
        text += char(0xF0 | (codePoint >> 18));
        text += char(0x80 | ((codePoint >> 12) & 0x3F));
        text += char(0x80 | ((codePoint >> 6) & 0x3F));
        text += char(0x80 | (codePoint & 0x3F));
    }
}

std::string repairUtf8(const std::string& text) {
    std::string out;
    // Enough for well-formed text; each bad byte grows from one byte to three, so the string may
    // still have to grow.
    out.reserve(text.size());
    for (std::size_t at = 0, size = 0; at < text.size(); at += size) {
        char32_t codePoint = decodeUtf8(text.data(), text.size(), at, &size);
        // Without the size test a genuine U+FFFD would still come out the same, but the test keeps
        // this branch to bad bytes and copies everything else byte for byte.
        if (codePoint == kReplacementCharacter && size == 1)
            appendUtf8(out, kReplacementCharacter);
        else
            out.append(text, at, size);
    }
    return out;
}

// Stops at the first bad byte. A U+FFFD that is itself encoded in the text is valid, and so is an
// empty text.
bool isValidUtf8(const std::string& text) {
    for (std::size_t at = 0, size = 0; at < text.size(); at += size)
        if (decodeUtf8(text.data(), text.size(), at, &size) == kReplacementCharacter && size == 1)
            return false;
    return true;
}

std::size_t nextCharacter(const std::string& text, std::size_t at) {
    if (at >= text.size())
        return text.size();
    std::size_t size = 0;
    decodeUtf8(text.data(), text.size(), at, &size);
    return at + size;
}

// Decodes from 4, 3 and 2 bytes back and accepts a start only if the character there ends exactly
// at `at`. For "a" and E2 82 AC with at = 4, four back gives "a" of size 1, three back gives size
// 3, so the result is 1.
std::size_t previousCharacter(const std::string& text, std::size_t at) {
    if (at > text.size())
        at = text.size();
    if (at == 0)
        return 0;
    // The longest well-formed character that ends at `at`, else one byte.
    for (std::size_t back = 4; back >= 2; --back) {
        if (at < back)
            continue;
        std::size_t size = 0;
        decodeUtf8(text.data(), text.size(), at - back, &size);
        if (size == back)
            return at - back;
    }
    // An ASCII character or a bad byte, both one byte long.
    return at - 1;
}

// A character that starts `back` bytes earlier holds text[at] only if its size is greater than
// `back`; as none is longer than 4 bytes, three steps suffice. In "a" and E2 82 AC with at = 3,
// the byte one back is a stray continuation, and two back has size 3, so the result is 1.
std::size_t characterStart(const std::string& text, std::size_t at) {
    if (at >= text.size())
        return at;
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        std::size_t size = 0;
        decodeUtf8(text.data(), text.size(), at - back, &size);
        if (size > back)
            return at - back;
    }
    return at;
}

namespace {
bool zeroWidthAt(const std::string& text, std::size_t at, std::size_t* size) {
    return cellWidth(decodeUtf8(text.data(), text.size(), at, size)) == 0;
}
} // namespace

std::size_t nextCluster(const std::string& text, std::size_t at) {
    // The first character is taken whatever its width, so the step moves on even when it starts on
    // a mark.
    at = nextCharacter(text, at);
    std::size_t size = 0;
    while (at < text.size() && zeroWidthAt(text, at, &size))
        at += size;
    return at;
}

std::size_t previousCluster(const std::string& text, std::size_t at) {
    std::size_t size = 0;
    at = previousCharacter(text, at);
    // Stops at 0 even on a mark, so marks that open the text form one step, the same one
    // nextCluster takes from 0.
    while (at > 0 && zeroWidthAt(text, at, &size))
        at = previousCharacter(text, at);
    return at;
}

Utf8Prefix utf8Prefix(const char* bytes, std::size_t length) {
    if (length == 0)
        return Utf8Prefix::Incomplete;
    std::size_t size = 0;
    // Complete means that one character takes all the bytes: "ab" decodes with size 1 of 2 and is
    // Bad. The size test lets an encoded U+FFFD count as a character.
    if (decodeUtf8(bytes, length, 0, &size) != kReplacementCharacter || size > 1)
        return size == length ? Utf8Prefix::Complete : Utf8Prefix::Bad;
    const unsigned char lead = static_cast<unsigned char>(bytes[0]);
    // Cut short, or bad: complete the bytes with the smallest continuation
    // bytes their lead allows and see whether the decoder takes them whole.
    const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // With as many bytes as the lead calls for, the decoder has already refused them, and no
    // further byte can help.
    if (lead < 0xC2 || lead > 0xF4 || length >= need)
        return Utf8Prefix::Bad;
    char padded[4] = {bytes[0], 0, 0, 0};
    for (std::size_t i = 1; i < need; ++i)
        padded[i] = i < length ? bytes[i] : static_cast<char>(0x80);
    // Padding E0 with 80 would make an overlong form and wrongly report Bad, so E0 alone is tried
    // as E0 A0 80. A second byte that has arrived is kept: E0 80 stays Bad.
    if (length < 2) // the second byte's range depends on the lead
        padded[1] = static_cast<char>(lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80);
    decodeUtf8(padded, need, 0, &size);
    return size == need ? Utf8Prefix::Incomplete : Utf8Prefix::Bad;
}

std::size_t utf8CutLength(const char* text, std::size_t length) {
    // Only the last three bytes can begin a character the cut splits.
    for (std::size_t back = 1; back <= 3 && back <= length; ++back) {
        const unsigned char byte = static_cast<unsigned char>(text[length - back]);
        // Only an incomplete last character is dropped: "a" and E2 82 cut to 1. Bad bytes stay, as
        // each is a character of its own.
        if ((byte & 0xC0) != 0x80) // a lead byte or ASCII: the last character's start
            return utf8Prefix(text + length - back, back) == Utf8Prefix::Incomplete ? length - back
                                                                                    : length;
    }
    // Three continuation bytes, or fewer that fill the text, leave no unfinished lead to drop.
    return length;
}

int cellWidth(char32_t codePoint) {
    if (codePoint < 0x300)
        return 1; // ASCII and Latin-1: no marks, nothing wide
    // Tested before the wide table, so a code point found in both takes no cell.
    if (inRanges(kZeroWidth, kZeroWidthCount, codePoint))
        return 0;
    if (inRanges(kWide, kWideCount, codePoint))
        return 2;
    return 1;
}

std::size_t cellCount(const std::string& text) {
    std::size_t cells = 0;
    for (std::size_t at = 0, size = 0; at < text.size(); at += size)
        cells += std::size_t(cellWidth(decodeUtf8(text.data(), text.size(), at, &size)));
    return cells;
}

std::size_t cellCount(const std::string& text, std::size_t from, std::size_t to) {
    std::size_t cells = 0;
    to = to < text.size() ? to : text.size();
    // The decoder gets `to` as the end of the text, so a character that `to` splits counts as bad
    // bytes, one U+FFFD each.
    for (std::size_t at = from, size = 0; at < to; at += size)
        cells += std::size_t(cellWidth(decodeUtf8(text.data(), to, at, &size)));
    return cells;
}

// Keeps the last decoded character of several bytes and reuses its code and cells when the same
// bytes follow. ASCII leaves that memory alone, and a bad byte, stored with size 1, is not reused,
// since what follows it could make it decode differently.
bool CellScanner::next(char32_t* codePoint, std::size_t* at, std::size_t* size, int* cells) {
    if (at_ >= length_)
        return false;
    *at = at_;
    const unsigned char lead = static_cast<unsigned char>(text_[at_]);
    if (lead < 0x80) {
        *codePoint = lead;
        *size = 1;
        *cells = 1;
    } else if (lastSize_ > 1 && at_ + lastSize_ <= length_ &&
               std::memcmp(text_ + at_, text_ + last_, lastSize_) == 0) {
        *codePoint = lastCode_; // the same character again
        *size = lastSize_;
        *cells = lastCells_;
    } else {
        *codePoint = decodeUtf8(text_, length_, at_, size);
        *cells = cellWidth(*codePoint);
        last_ = at_, lastSize_ = *size, lastCode_ = *codePoint, lastCells_ = *cells;
    }
    // The older record must be taken before the last one is overwritten; skipRepeats needs both.
    previousStart_ = lastStart_, previousRead_ = lastRead_, previousBad_ = lastBad_;
    lastStart_ = at_, lastRead_ = *cells;
    lastBad_ = *codePoint == kReplacementCharacter && *size == 1;
    ++read_;
    at_ += *size;
    return true;
}

// The text equals itself `period` bytes back from at_ on: compared in large
// blocks first, then byte by byte in the block that differs.
std::size_t CellScanner::copiesOf(std::size_t period) const {
    // The compared regions may overlap, which memcmp allows as it only reads. `period` must be
    // above 0 and at most at_.
    std::size_t end = at_;
    const std::size_t block = 4096;
    while (end < length_) {
        const std::size_t n = std::min(block, length_ - end);
        if (std::memcmp(text_ + end, text_ + end - period, n) == 0) {
            end += n;
            continue;
        }
        while (end < length_ && text_[end] == text_[end - period])
            ++end;
        break;
    }
    // A partial copy is dropped so that at_ stays on a character boundary: 7 matching bytes at
    // period 2 give 3 copies.
    return (end - at_) / period;
}

std::size_t CellScanner::skipRepeats() {
    // An equal byte after a bad one may begin a good character: in C3 C3 A9 the first C3 is bad,
    // the second starts U+00E9.
    if (read_ == 0 || lastBad_)
        return 0;
    // One character again and again; else two marks in turn.
    std::size_t period = at_ - lastStart_, copies = copiesOf(period);
    std::size_t cells = static_cast<std::size_t>(lastRead_);
    if (copies == 0 && read_ >= 2 && lastRead_ == 0 && previousRead_ == 0 && !previousBad_) {
        // The period now spans both marks, so that A B A B A B is stepped over in pairs after the
        // first two are read.
        period = at_ - previousStart_;
        copies = copiesOf(period);
        cells = 0;
    }
    if (copies == 0)
        return 0;
    at_ += copies * period;
    // The remembered starts move along with at_, so their distances to it, which serve as periods,
    // stay the same.
    lastStart_ += copies * period;
    previousStart_ += copies * period;
    return copies * cells;
}

void excessMarks(const char* text, std::size_t length, std::vector<ByteRange>* ranges) {
    ranges->clear();
    CellScanner scan(text, length);
    MarkRun run;
    char32_t c;
    std::size_t at, size;
    int cells;
    while (scan.next(&c, &at, &size, &cells)) {
        // Must see every character next gives, since one with cells resets the count. Marks
        // skipped below go uncounted, which is harmless: the run is already past its limit.
        if (run.drawn(cells))
            continue;
        scan.skipRepeats();
        const std::size_t end = scan.position();
        // Excess marks that differ arrive in separate steps, and touching ranges are joined. "a"
        // with ten two-byte marks U+0301 gives the single range [17, 21): eight marks are drawn up
        // to byte 17.
        if (!ranges->empty() && ranges->back().end == at)
            ranges->back().end = end;
        else
            ranges->push_back({at, end});
    }
}

// ASCII is settled without the table, and an underscore does not count as part of a word.
bool isWordCharacter(char32_t codePoint) {
    if (codePoint < 0x80)
        return (codePoint >= '0' && codePoint <= '9') || (codePoint >= 'a' && codePoint <= 'z') ||
               (codePoint >= 'A' && codePoint <= 'Z');
    return inRanges(kWordCharacters, kWordCharactersCount, codePoint);
}

} // namespace vorlik
