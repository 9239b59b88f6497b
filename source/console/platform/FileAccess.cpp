// Reading a plain file through a buffer, the same on every platform.
#include "platform/FileAccess.h"

#include <cstring>

namespace vorlik {
namespace platform {

// Hands out a file's bytes from a block that refill() loads with fread; get() and readLine() share
// its position, so calls to them may be mixed. Bytes from pos_ up to end_ are unread, and refill()
// runs once the two meet. End of file and a read error both surface as EOF, which failed() tells
// apart.
InputFile::~InputFile() {
    if (file_)
        std::fclose(file_);
}

OpenFailure InputFile::open(const char* path) {
    OpenFailure why = OpenFailure::CannotOpen;
    if (!file_)
        file_ = openForReading(path, false, &why);
    return file_ ? OpenFailure::None : why;
}

OpenFailure InputFile::openBeneath(const char* path) {
    OpenFailure why = OpenFailure::CannotOpen;
    if (!file_)
        file_ = openForReading(path, true, &why);
    return file_ ? OpenFailure::None : why;
}

int InputFile::refill() {
    if (!file_ || failed_)
        return EOF;
    if (!buffer_)
        buffer_.reset(new char[kBufferBytes]);
    pos_ = 0;
    end_ = std::fread(buffer_.get(), 1, kBufferBytes, file_);
    if (end_ == 0) {
        failed_ = std::ferror(file_) != 0; // a directory opens on some systems but fails to read
        return EOF;
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
}

InputFile::Line InputFile::readLine(std::string* line, std::size_t max) {
    line->clear();
    lineEnded_ = false;
    bool tooLong = false, any = false;
    for (;;) {
        if (pos_ == end_) {
            int c = refill();
            if (c == EOF)
                break;
            // refill() has already consumed the byte it returns; stepping back lets memchr and
            // append see it.
            --pos_; // seen again below, with the rest of the buffer
        }
        any = true;
        const char* start = buffer_.get() + pos_;
        const char* stop = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        const std::size_t n = (stop ? stop : buffer_.get() + end_) - start;
        // tooLong stays set until the line ends: with max 70000, a 100000-byte line read from a
        // fresh buffer keeps 65536 bytes, then drops the other 34464.
        if (!tooLong && line->size() + n <= max)
            line->append(start, n);
        else
            tooLong = true;
        pos_ += n;
        if (stop) {
            ++pos_;
            lineEnded_ = true;
            break;
        }
    }
    // An empty line still counts through its '\n' and is Kept.
    if (!any)
        return Line::End;
    if (tooLong) {
        line->clear();
        return Line::TooLong;
    }
    return Line::Kept;
}

bool readFile(const char* path, std::string* bytes) {
    InputFile file;
    if (file.open(path) != OpenFailure::None)
        return false;
    bytes->clear();
    for (int c; (c = file.get()) != EOF;)
        *bytes += static_cast<char>(c);
    // After a read error, bytes holds only the part read before it.
    return !file.failed();
}

} // namespace platform
} // namespace vorlik
