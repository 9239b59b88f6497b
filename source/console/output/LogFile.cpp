// The log file and its one rotation.
#include "output/LogFile.h"

#include "platform/FileAccess.h"

#include <cerrno>
#include <cstring>

namespace vorlik {

const char* const LogFile::kName = "vorlik.log";
const char* const LogFile::kRotatedName = "vorlik.log.1";

LogFile::~LogFile() {
    close();
}

bool LogFile::fail(const char* what, std::string* error) {
    const int code = errno;
    *error = std::string(what) + " " + kName;
    if (code != 0)
        *error += std::string(" (") + std::strerror(code) + ")";
    close();
    return false;
}

bool LogFile::open(std::string* error) {
    if (file)
        return true;
    errno = 0;
    // Binary, so a line is the same bytes on every platform. A pipe under the
    // name is refused without waiting for a reader.
    platform::OpenFailure why;
    file = platform::openForAppending(kName, &why);
    if (why == platform::OpenFailure::NotPlainFile) {
        *error = std::string(kName) + " is a pipe, which would hold the console up";
        return false;
    }
    if (why == platform::OpenFailure::Outside) {
        *error = std::string(kName) + " leads outside the working folder: not written through";
        return false;
    }
    if (!file)
        return fail("cannot open", error);
    if (std::fseek(file, 0, SEEK_END) != 0 || (size = std::ftell(file)) < 0)
        return fail("cannot open", error);
    return true;
}

bool LogFile::rotate(std::string* error) {
    if (std::fflush(file) != 0)
        return fail("cannot write", error);
    std::fclose(file);
    file = nullptr;
    errno = 0;
    std::remove(kRotatedName); // rename does not replace a file on every platform
    if (std::rename(kName, kRotatedName) != 0)
        return fail("cannot rotate", error);
    size = 0;
    return open(error);
}

bool LogFile::write(const std::string& text, std::string* error) {
    if (!file)
        return false;
    // A text that ends its line itself (print("...\n") does) gets no second break.
    const bool ended = !text.empty() && text.back() == '\n';
    const long length = static_cast<long>(text.size()) + (ended ? 0 : 1);
    if (size > 0 && length > kCap - size && !rotate(error))
        return false;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        (!ended && std::fputc('\n', file) == EOF))
        return fail("cannot write", error);
    size += length;
    return true;
}

bool LogFile::flush(std::string* error) {
    if (!file)
        return false;
    errno = 0;
    if (std::fflush(file) != 0)
        return fail("cannot write", error);
    return true;
}

void LogFile::close() {
    if (file)
        std::fclose(file);
    file = nullptr;
    size = 0;
}

} // namespace vorlik
