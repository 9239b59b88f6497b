// The console's log file: every line it shows, appended as it arrives.
// Internal to the library; used on the console's thread only.
#pragma once

#include <cstdio>
#include <string>

namespace vorlik {

// "vorlik.log" in the working directory, opened for appending. Once a line
// would take it past kCap bytes it becomes "vorlik.log.1" (replacing the one
// before) and a new "vorlik.log" starts; a single line longer than the cap is
// still written whole. Each line is written byte for byte and ends in "\n"
// (its own, when its text ends in one).
class LogFile {
public:
    static const char* const kName;
    static const char* const kRotatedName;
    static const long kCap = 4L * 1024 * 1024;

    LogFile() = default;
    ~LogFile(); // closes the file
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool isOpen() const { return file != nullptr; }

    // Each false return leaves the file closed and says why in `error`.
    bool open(std::string* error);                           // appends to what is there
    bool write(const std::string& text, std::string* error); // one line; rotates first when due
    bool flush(std::string* error);                          // what write buffered reaches the file
    void close();

private:
    bool fail(const char* what, std::string* error);
    bool rotate(std::string* error);

    std::FILE* file = nullptr;
    long size = 0; // bytes in the file now
};

} // namespace vorlik
