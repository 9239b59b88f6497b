// The client: one blocking connection, each wait bounded by the timeout.
#include <vorlik/RemoteConsole.h>

#include "remote/Channel.h"
#include "remote/Frames.h"
#include "remote/Net.h"
#include "remote/SecretFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorlik {

struct RemoteClient::Impl {
    int fd = -1;
    double timeout = 10.0;
    std::string error;
    std::unique_ptr<remote::Session> session;
    remote::FrameReader reader{remote::kMaxHandshakeFrame};
    std::uint32_t nextId = 1;

    bool fail(const std::string& why) {
        error = why;
        close();
        return false;
    }
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        session.reset();
    }
    bool open(const std::string& host, std::uint16_t port);
    bool sendAll(const std::string& bytes);
    bool readFrame(std::string* frame); // false: closed, timed out or over the bound
    bool handshake(const remote::SecretKey& secret);
    bool request(std::uint8_t type, const std::string& data,
                 const std::function<void(const std::string&, int)>& line, bool* failed);
};

bool RemoteClient::Impl::open(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return fail("cannot find the host " + host);
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0)
        return fail("cannot connect to " + host + " port " + service + ": " + std::strerror(errno));
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

bool RemoteClient::Impl::sendAll(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return fail("the connection was lost");
        at += std::size_t(sent);
    }
    return true;
}

bool RemoteClient::Impl::readFrame(std::string* frame) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
        remote::FrameReader::Result result = reader.next(frame);
        if (result == remote::FrameReader::Result::Frame)
            return true;
        if (result == remote::FrameReader::Result::TooLong)
            return fail("the server sent a frame over the bound");
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0)
            return fail("the server did not answer in time");
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) < 0 && errno != EINTR)
            return fail("the connection was lost");
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buffer[65536];
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return fail("the server closed the connection");
        reader.feed(buffer, std::size_t(got));
    }
}

bool RemoteClient::Impl::handshake(const remote::SecretKey& secret) {
    session.reset(new remote::Session(true));
    std::string frame, proof;
    if (!sendAll(remote::framed(session->hello())) || !readFrame(&frame))
        return false;
    if (!session->proveToServer(secret, frame, &proof))
        return fail("not a remote console server");
    if (!sendAll(remote::framed(proof)) || !readFrame(&frame))
        return error == "the server closed the connection"
                   ? fail("the server refused the connection (too many failures, or too many "
                          "clients)")
                   : false;
    if (frame == "DENY")
        return fail("authentication failed: the secret does not match the server's");
    if (!session->checkServer(frame))
        return fail("the server did not prove it holds the secret");
    reader.setLimit(remote::kMaxMessage + 64);
    return true;
}

bool RemoteClient::Impl::request(std::uint8_t type, const std::string& data,
                                 const std::function<void(const std::string&, int)>& line,
                                 bool* failed) {
    if (!session || !session->ready())
        return fail("not connected");
    if (data.size() > remote::kMaxMessage) {
        error = "a command is at most 64 KiB"; // refused here, and the session goes on
        return false;
    }
    remote::Message message;
    message.type = type;
    message.id = nextId++;
    message.data = data;
    if (!sendAll(remote::framed(session->seal(message))))
        return false;
    std::string frame, pending;
    for (;;) {
        if (!readFrame(&frame))
            return false;
        remote::Message reply;
        if (!session->open(frame, &reply) || reply.id != message.id)
            return fail("the server sent a frame that fails authentication");
        if (reply.type == remote::kEnd) {
            if (failed)
                *failed = !reply.data.empty() && reply.data[0] != 0;
            return true;
        }
        if (reply.type != remote::kLine || reply.data.size() < 5)
            return fail("the server sent a message of no known kind");
        pending.append(reply.data, 5, std::string::npos);
        if (reply.data[4] != 0)
            continue; // the line goes on in the next frame
        const auto* flags = reinterpret_cast<const unsigned char*>(reply.data.data());
        line(pending, int(remote::getU32(flags)));
        pending.clear();
    }
}

RemoteClient::RemoteClient() : impl(new Impl) {}
RemoteClient::~RemoteClient() {
    impl->close();
}

bool RemoteClient::connect(const std::string& host, std::uint16_t port,
                           const std::string& secretFile, double timeoutSeconds) {
    impl->close();
    impl->error.clear();
    impl->timeout = timeoutSeconds;
    impl->reader = remote::FrameReader(remote::kMaxHandshakeFrame);
    if (sodium_init() < 0)
        return impl->fail("libsodium cannot start");
    remote::SecretKey secret;
    std::string line;
    if (remote::loadSecret(secretFile, false, &secret, &line) == remote::SecretStatus::Refused)
        return impl->fail(line.substr(line.find("the secret file")));
    return impl->open(host, port) && impl->handshake(secret);
}

bool RemoteClient::run(const std::string& command,
                       const std::function<void(const std::string& text, int flags)>& line,
                       bool* failed) {
    return impl->request(remote::kRun, command, line, failed);
}

bool RemoteClient::names(const std::string& prefix, std::vector<std::string>* out) {
    // A registry has some thousands of names; past this many a server is not
    // listing names, and the rest are passed over.
    const std::size_t kMaxNames = 100000;
    out->clear();
    return impl->request(
        remote::kNames, prefix,
        [out](const std::string& name, int) {
            if (out->size() < kMaxNames)
                out->push_back(name);
        },
        nullptr);
}

void RemoteClient::close() {
    impl->close();
}

bool RemoteClient::connected() const {
    return impl->session && impl->session->ready();
}

const std::string& RemoteClient::error() const {
    return impl->error;
}

std::string RemoteClient::sealRun(const std::string& command) {
    if (!connected())
        return std::string();
    remote::Message message;
    message.type = remote::kRun;
    message.id = impl->nextId++;
    message.data = command;
    return remote::framed(impl->session->seal(message));
}

bool RemoteClient::sendRaw(const std::string& bytes) {
    return impl->fd >= 0 && impl->sendAll(bytes);
}

bool RemoteClient::serverClosed(double timeoutSeconds) {
    if (impl->fd < 0)
        return true;
    const double saved = impl->timeout;
    impl->timeout = timeoutSeconds;
    std::string frame;
    // Frames that still come (replies to what was sent before) are read past.
    bool closed = false;
    while (impl->readFrame(&frame)) {
    }
    closed = impl->error == "the server closed the connection";
    impl->timeout = saved;
    return closed;
}

} // namespace vorlik
