// The wire: every frame is its length (4 bytes, big-endian) and that many
// bytes. Internal to the remote part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlik {
namespace remote {

constexpr std::size_t kMaxHandshakeFrame = 1024; // before authentication
constexpr std::size_t kMaxMessage = 64 * 1024;   // a message's clear text after it
constexpr std::size_t kMaxLineChunk = 60 * 1024; // a reply line longer than this goes in pieces

// Cuts a byte stream into frames, refusing one longer than the limit as soon
// as its length is read (the rest is never buffered).
class FrameReader {
public:
    explicit FrameReader(std::size_t limit) : limit_(limit) {}
    void setLimit(std::size_t limit) { limit_ = limit; }
    void feed(const char* bytes, std::size_t size) { buffer_.append(bytes, size); }
    enum class Result { Frame, More, TooLong };
    Result next(std::string* frame);
    std::size_t buffered() const { return buffer_.size() - start_; }
    bool ready() const; // next() would not say More

private:
    std::string buffer_;
    std::size_t start_ = 0;
    std::size_t limit_;
};

std::string framed(const std::string& payload); // the length, then the payload

void putU32(std::string* out, std::uint32_t value);
void putU64(std::string* out, std::uint64_t value);
std::uint32_t getU32(const unsigned char* bytes);
std::uint64_t getU64(const unsigned char* bytes);

} // namespace remote
} // namespace vorlik
