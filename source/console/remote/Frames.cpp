#include "remote/Frames.h"

namespace vorlik {
namespace remote {

FrameReader::Result FrameReader::next(std::string* frame) {
    if (buffered() < 4)
        return Result::More;
    const auto* at = reinterpret_cast<const unsigned char*>(buffer_.data() + start_);
    const std::uint32_t length = getU32(at);
    if (length > limit_)
        return Result::TooLong;
    if (buffered() < 4 + std::size_t(length))
        return Result::More;
    frame->assign(buffer_, start_ + 4, length);
    start_ += 4 + std::size_t(length);
    // Drop what was read once it is most of the buffer: no copy per frame.
    if (start_ > buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return Result::Frame;
}

bool FrameReader::ready() const {
    if (buffered() < 4)
        return false;
    const std::uint32_t length =
        getU32(reinterpret_cast<const unsigned char*>(buffer_.data() + start_));
    return length > limit_ || buffered() >= 4 + std::size_t(length);
}

std::string framed(const std::string& payload) {
    std::string out;
    out.reserve(4 + payload.size());
    putU32(&out, static_cast<std::uint32_t>(payload.size()));
    out += payload;
    return out;
}

void putU32(std::string* out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<char>((value >> shift) & 0xff));
}

void putU64(std::string* out, std::uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8)
        out->push_back(static_cast<char>((value >> shift) & 0xff));
}

std::uint32_t getU32(const unsigned char* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

std::uint64_t getU64(const unsigned char* bytes) {
    return (std::uint64_t(getU32(bytes)) << 32) | getU32(bytes + 4);
}

} // namespace remote
} // namespace vorlik
