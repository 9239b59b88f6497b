/*
 * Brings the remote console's secret from its file into a SecretKey, making the file first when it
 * is missing and the caller allows it. loadSecret() opens the path and works on that descriptor:
 * safeFile() judges type, owner and mode, then readSecret() decodes the hexadecimal text. A file
 * just made by writeNew() is opened again and goes through the same checks as an old one. Small
 * guard structs close the descriptors and wipe the buffers on every return.
 */
#include "remote/SecretFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlik {
namespace remote {

namespace {

constexpr std::size_t kSecretBytes = 32;
constexpr std::size_t kMaxSecret = crypto_generichash_KEYBYTES_MAX;
constexpr std::size_t kMaxFile = 1024;

// Wipes the bytes it held, whatever way the function leaves.
struct Wiped {
    // One byte over the limit: with 1024 bytes read there is still room for 1, so a read() of 0
    // means the end of the file and not a full buffer, and a longer file shows itself at 1025.
    unsigned char bytes[kMaxFile + 1];
    ~Wiped() { sodium_memzero(bytes, sizeof bytes); }
};

struct Closer {
    int fd;
    ~Closer() {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string refused(const std::string& path, const std::string& why) {
    return "remote console off: the secret file " + path + " " + why;
}

// Only the owner may read or write it, and it must be the owner's own file:
// a file another user made could be a secret they know.
bool safeFile(int fd, const std::string& path, std::string* line) {
    struct stat st;
    // Asks about the open descriptor, not the path, so the file judged is the one read later, even
    // if the name is replaced in between.
    if (fstat(fd, &st) != 0) {
        *line = refused(path, std::string("cannot be read: ") + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *line = refused(path, "is not a regular file");
        return false;
    }
    if (st.st_uid != geteuid()) {
        *line = refused(path, "belongs to another user");
        return false;
    }
    // One bit for group or others is enough to refuse the file: 0640 fails on its group read bit,
    // while 0600 and 0400 pass.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        *line = refused(path, "may be read or changed by others: make it readable by its owner "
                              "only (chmod 600 " +
                                  path + ")");
        return false;
    }
    return true;
}

bool readSecret(int fd, const std::string& path, SecretKey* key, std::string* line) {
    Wiped text, secret;
    std::size_t size = 0;
    for (;;) {
        ssize_t got = ::read(fd, text.bytes + size, sizeof text.bytes - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *line = refused(path, std::string("cannot be read: ") + std::strerror(errno));
            return false;
        }
        if (got == 0)
            break;
        size += std::size_t(got);
        if (size > kMaxFile) {
            *line = refused(path, "is too long to be a secret");
            return false;
        }
    }
    std::size_t length = 0;
    const char* end = nullptr;
    // Given `end`, sodium_hex2bin() stops at a foreign character and still returns 0, so `end`
    // must be compared with the end of the text. 64 digits and a newline decode to 32 bytes.
    if (sodium_hex2bin(secret.bytes, sizeof secret.bytes, reinterpret_cast<char*>(text.bytes), size,
                       " \t\r\n", &length, &end) != 0 ||
        end != reinterpret_cast<char*>(text.bytes) + size || length < kMinSecret ||
        length > kMaxSecret) {
        *line = refused(path, "does not hold a secret of 32 to 64 bytes in hexadecimal");
        return false;
    }
    if (!key->assign(secret.bytes, length)) {
        *line = refused(path, "cannot be held: no locked memory");
        return false;
    }
    return true;
}

bool writeNew(const std::string& path, std::string* line) {
    // O_EXCL makes this fail when the name exists by now, so a secret already there is not
    // overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *line = refused(path, std::string("cannot be made: ") + std::strerror(errno));
        return false;
    }
    Closer closer{fd};
    Wiped secret, text;
    randombytes_buf(secret.bytes, kSecretBytes);
    sodium_bin2hex(reinterpret_cast<char*>(text.bytes), sizeof text.bytes, secret.bytes,
                   kSecretBytes);
    std::size_t size = 2 * kSecretBytes;
    // Takes the place of the terminating NUL at index 64, which makes 65 bytes to write.
    text.bytes[size++] = '\n';
    // The mode asked for at creation may have been narrowed by the umask, never widened.
    bool ok =
        fchmod(fd, 0600) == 0 && ::write(fd, text.bytes, size) == ssize_t(size) && fsync(fd) == 0;
    // A short write counts as a failure too. The file is removed because a partial one left behind
    // would be found and refused at the next start.
    if (!ok) {
        *line = refused(path, std::string("cannot be written: ") + std::strerror(errno));
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

} // namespace

SecretStatus loadSecret(const std::string& path, bool create, SecretKey* key, std::string* line) {
    bool created = false;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; safeFile() then refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        if (!writeNew(path, line))
            return SecretStatus::Refused;
        created = true;
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
        *line = errno == ENOENT ? refused(path, "does not exist")
                : errno == ELOOP
                    ? refused(path, "is a symbolic link")
                    : refused(path, std::string("cannot be opened: ") + std::strerror(errno));
        return SecretStatus::Refused;
    }
    Closer closer{fd};
    if (!safeFile(fd, path, line) || !readSecret(fd, path, key, line))
        return SecretStatus::Refused;
    if (created) {
        *line = "remote console: a new secret is in " + path +
                " (readable by its owner only): copy that file to the client";
        return SecretStatus::Created;
    }
    line->clear();
    return SecretStatus::Loaded;
}

} // namespace remote
} // namespace vorlik
