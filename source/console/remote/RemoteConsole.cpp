// The server: one listening socket and its connections, all non-blocking,
// served from poll() on the console's thread between frames.
#include <vorlik/CVarTrie.h>
#include <vorlik/RemoteConsole.h>

#include "remote/Channel.h"
#include "remote/Frames.h"
#include "remote/Lockout.h"
#include "remote/Net.h"
#include "remote/SecretFile.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <list>

namespace vorlik {

namespace {

constexpr std::size_t kReadPerPoll = 256 * 1024; // one client's bytes read in one poll, at most
constexpr int kAcceptPerPoll = 64;
constexpr int kMessagesPerPoll = 16; // one client's commands run in one poll, at most

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One accepted client. The state goes Hello, Proof, Ready, and may turn to Closing from any of
// them. The struct has no destructor that closes `fd`, so whoever erases an entry must close its
// socket first.
struct Connection {
    enum class State { Hello, Proof, Ready, Closing };
    int fd = -1;
    std::string address; // the peer's address, which the lockout counts
    std::string peer;    // with its port, for the lines
    double opened = 0.0;
    State state = State::Hello;
    // Small until the client has proved the secret; handleProof() raises the limit, so a stranger
    // cannot have a large frame accepted.
    remote::FrameReader reader{remote::kMaxHandshakeFrame};
    remote::Session session{false};
    std::string out; // frames not yet sent
    // Bytes of `out` before this index are already sent; out.size() - outStart is what still
    // waits.
    std::size_t outStart = 0;
    // Set by queue() when too much waits. From then on nothing is queued or run for this client,
    // and poll() drops it at its end.
    bool overflowed = false;
};

} // namespace

struct RemoteConsole::Impl {
    Console* console;
    RemoteOptions options;
    remote::SecretKey secret;
    remote::Lockout lockout;
    int listener = -1;
    std::uint16_t boundPort = 0;
    std::list<Connection> connections;
    Counters counters;

    // `o` is moved from, so the lockout reads `options`; this works because members are
    // initialised in declaration order and `options` stands before `lockout`.
    Impl(Console* c, RemoteOptions o)
        : console(c), options(std::move(o)),
          lockout(options.lockoutFailures, options.lockoutSeconds) {}

    double now() const { return options.clock ? options.clock() : steadySeconds(); }
    // Without a log of the host's own, the line goes to the console only while that console is
    // still the global one; otherwise it is discarded.
    void log(const std::string& line) {
        if (options.log)
            options.log(line);
        else if (console && gConsole == console)
            console->addLine(line.c_str(), LINE_TEXT);
    }

    bool start();
    bool listenOn();
    void acceptAll();
    void readFrom(Connection& c);
    void runFrames(Connection& c);
    bool framesWaiting() const;
    void handle(Connection& c, const std::string& frame);
    void handleHello(Connection& c, const std::string& frame);
    void handleProof(Connection& c, const std::string& frame);
    void handleMessage(Connection& c, const remote::Message& message);
    void runCommand(Connection& c, const remote::Message& message);
    void sendNames(Connection& c, const remote::Message& message);
    void queue(Connection& c, const std::string& payload);
    void queueMessage(Connection& c, std::uint8_t type, std::uint32_t id, const std::string& data);
    void flush(Connection& c);
    void drop(Connection& c, const std::string& why);
    void closeAll();
    int pendingFrom(const std::string& address) const;
    int count(Connection::State state) const;
};

// sodium_init() comes first, as a new secret takes its random bytes from libsodium. The address is
// checked before the secret's file is touched, so a refused address leaves no new file behind.
bool RemoteConsole::Impl::start() {
    if (sodium_init() < 0) {
        log("remote console off: libsodium cannot start");
        return false;
    }
    if (!options.allowNetwork && !isLoopbackAddress(options.address)) {
        log("remote console off: " + options.address +
            " is not a loopback address; listening there must be allowed in the options");
        return false;
    }
    std::string line;
    remote::SecretStatus status = remote::loadSecret(options.secretFile, true, &secret, &line);
    if (!line.empty())
        log(line);
    if (status == remote::SecretStatus::Refused)
        return false;
    return listenOn();
}

bool RemoteConsole::Impl::listenOn() {
    sockaddr_storage address{};
    socklen_t size = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // inet_pton() returns 1 only for a numeric address of the family asked for, so a host name
    // fails both tests and is never looked up.
    if (inet_pton(AF_INET, options.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(options.port);
        size = sizeof *v4;
    } else if (inet_pton(AF_INET6, options.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(options.port);
        size = sizeof *v6;
    } else {
        log("remote console off: " + options.address + " is not a numeric address");
        return false;
    }
    listener = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int on = 1;
    if (listener >= 0)
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 64) != 0) {
        log("remote console off: cannot listen on " + options.address + " port " +
            std::to_string(options.port) + ": " + std::strerror(errno));
        if (listener >= 0)
            ::close(listener);
        listener = -1;
        return false;
    }
    // With port 0 the system picks one, so the real port is read back from the socket for port()
    // and the log.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    boundPort = remote::addressPort(reinterpret_cast<sockaddr*>(&address));
    log("remote console: listening on " + options.address + " port " + std::to_string(boundPort));
    return true;
}

// Everything short of Ready counts, a Closing entry too until poll() erases it. acceptAll()
// refuses at 2, so one address can hold two such connections and a third is closed.
int RemoteConsole::Impl::pendingFrom(const std::string& address) const {
    int n = 0;
    for (const Connection& c : connections)
        if (c.address == address && c.state != Connection::State::Ready)
            ++n;
    return n;
}

int RemoteConsole::Impl::count(Connection::State state) const {
    int n = 0;
    for (const Connection& c : connections)
        n += c.state == state;
    return n;
}

// A locked address, or one over the limits, is closed before any work: that
// is what keeps a flood of guesses cheap.
void RemoteConsole::Impl::acceptAll() {
    for (int i = 0; i < kAcceptPerPoll; ++i) {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&address), &size,
                           SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        const auto* peerAddress = reinterpret_cast<sockaddr*>(&address);
        const std::string ip = remote::addressText(peerAddress);
        const std::string peer = ip + ":" + std::to_string(remote::addressPort(peerAddress));
        ++counters.connections;
        const double t = now();
        // The lock is tested first, then all unfinished handshakes, then those of this address.
        // With the default maxPending of 8, five in Hello and three in Proof are enough to refuse
        // the next connection, whatever its address.
        const char* refusal = nullptr;
        if (lockout.locked(ip, t))
            refusal = "refused: too many failed authentications from this address";
        else if (count(Connection::State::Hello) + count(Connection::State::Proof) >=
                     options.maxPending ||
                 pendingFrom(ip) >= 2)
            refusal = "refused: too many connections authenticating";
        if (refusal) {
            if (lockout.locked(ip, t))
                ++counters.lockedOut;
            log("remote " + peer + ": " + refusal);
            ::close(fd);
            continue;
        }
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        connections.emplace_back();
        Connection& c = connections.back();
        c.fd = fd;
        c.address = ip;
        c.peer = peer;
        c.opened = t;
        log("remote " + peer + ": connected");
    }
}

// Reads what has come, while less than a poll's worth waits unread: a client
// that sends faster than its commands run is read no further until they have.
void RemoteConsole::Impl::readFrom(Connection& c) {
    char buffer[16384];
    // The bound is tested before each recv(), so up to one buffer more can come in: with 262143
    // bytes waiting, another 16384 are still taken.
    while (c.reader.buffered() < kReadPerPoll && c.state != Connection::State::Closing) {
        ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // 0 is the peer's orderly end, below 0 a broken connection. Unsent output is discarded,
        // and frames already buffered are not run, since runFrames() stops at Closing.
        if (got <= 0) {
            log("remote " + c.peer + ": disconnected");
            c.state = Connection::State::Closing;
            c.out.clear();
            c.outStart = 0;
            return;
        }
        c.reader.feed(buffer, std::size_t(got));
    }
}

// At most a few messages of one client a poll, so that a client that sends
// many commands at once cannot hold a frame up; the rest wait for the next.
void RemoteConsole::Impl::runFrames(Connection& c) {
    std::string frame;
    for (int n = 0; n < kMessagesPerPoll; ++n) {
        // Tested on each turn, because the frame just handled may have closed the connection or
        // overfilled its output.
        if (c.state == Connection::State::Closing || c.overflowed)
            return;
        remote::FrameReader::Result result = c.reader.next(&frame);
        if (result == remote::FrameReader::Result::More)
            return;
        if (result == remote::FrameReader::Result::TooLong) {
            drop(c, "a frame over the bound");
            return;
        }
        handle(c, frame);
    }
}

// Bytes already taken from the socket raise no POLLIN, so without this test poll() could sleep its
// whole timeout with commands at hand.
bool RemoteConsole::Impl::framesWaiting() const {
    for (const Connection& c : connections)
        if (c.state != Connection::State::Closing && !c.overflowed && c.reader.ready())
            return true;
    return false;
}

void RemoteConsole::Impl::handle(Connection& c, const std::string& frame) {
    switch (c.state) {
    case Connection::State::Hello:
        handleHello(c, frame);
        return;
    case Connection::State::Proof:
        handleProof(c, frame);
        return;
    case Connection::State::Ready: {
        remote::Message message;
        if (!c.session.open(frame, &message)) {
            drop(c, "a frame that fails authentication (replayed, reordered, altered or forged)");
            return;
        }
        handleMessage(c, message);
        return;
    }
    case Connection::State::Closing:
        return;
    }
}

void RemoteConsole::Impl::handleHello(Connection& c, const std::string& frame) {
    std::string reply;
    if (!c.session.answerHello(frame, &reply)) {
        drop(c, "not a remote console client");
        return;
    }
    queue(c, reply);
    c.state = Connection::State::Proof;
}

void RemoteConsole::Impl::handleProof(Connection& c, const std::string& frame) {
    // A connection opened before its address was locked gets no check either.
    if (lockout.locked(c.address, now())) {
        ++counters.lockedOut;
        drop(c, "refused: too many failed authentications from this address");
        return;
    }
    std::string reply;
    bool malformed = false;
    const bool passed = c.session.checkClient(secret, frame, &reply, &malformed);
    // A frame that is no proof at all ends the connection without counting as a check, so it is
    // not reported to the lockout.
    if (malformed) {
        drop(c, "not a remote console client");
        return;
    }
    ++counters.checks;
    lockout.checked(c.address, passed, now());
    if (!passed) {
        ++counters.failures;
        log("remote " + c.peer + ": authentication failed");
        // Queued before the state changes, because queue() ignores a Closing connection. It tries
        // to send at once, and poll() closes the socket at its end.
        queue(c, "DENY"); // in clear: the client can tell a wrong secret from a lost line
        c.state = Connection::State::Closing;
        return;
    }
    // This connection is still in Proof and not in the count: with maxClients 4 and four Ready,
    // the fifth is dropped here, though its check has passed and is no failure.
    if (count(Connection::State::Ready) >= options.maxClients) {
        drop(c, "refused: the server has as many clients as it takes");
        return;
    }
    ++counters.authenticated;
    log("remote " + c.peer + ": authenticated");
    queue(c, reply);
    c.state = Connection::State::Ready;
    c.reader.setLimit(remote::kMaxMessage + 64);
}

void RemoteConsole::Impl::handleMessage(Connection& c, const remote::Message& message) {
    if (message.type == remote::kRun)
        runCommand(c, message);
    else if (message.type == remote::kNames)
        sendNames(c, message);
    else
        drop(c, "a message of no known kind");
}

// Each line the console hands to `reply` goes out as one or more kLine messages, and one kEnd
// closes the answer. All carry message.id, which ties them to the request.
void RemoteConsole::Impl::runCommand(Connection& c, const remote::Message& message) {
    ++counters.commands;
    bool failed = false;
    // Only this client's line: a line with a break in it would be two commands.
    std::string line = message.data;
    for (char& ch : line)
        if (ch == '\n' || ch == '\r')
            ch = ' ';
    auto reply = [&](const ConsoleLine& shown) {
        // Tested before LINE_ERROR, so a hidden error line does not mark the command as failed.
        if (shown.flags & LINE_HIDDEN)
            return;
        if (shown.flags & LINE_ERROR)
            failed = true;
        // Long lines are cut into pieces, each with the flags, a byte that is 1 while more
        // follows, and the text. A line of 2 * kMaxLineChunk + 1 bytes gives three pieces with 1,
        // 1, 0; one of exactly kMaxLineChunk gives a single piece with 0. `at == 0` lets an empty
        // line through as one piece without text.
        for (std::size_t at = 0; at == 0 || at < shown.text.size(); at += remote::kMaxLineChunk) {
            std::string data;
            remote::putU32(&data, static_cast<std::uint32_t>(shown.flags));
            const bool more = at + remote::kMaxLineChunk < shown.text.size();
            data.push_back(more ? 1 : 0);
            data.append(shown.text, at, remote::kMaxLineChunk);
            queueMessage(c, remote::kLine, message.id, data);
        }
    };
    // The console's lines say where the command came from; a log of the
    // host's own gets the same line.
    if (options.log)
        options.log("remote " + c.peer + ": ] " + line);
    // Same test as in log(): a console that is no longer the global one is not touched, and the
    // client gets just the kEnd.
    if (console && gConsole == console)
        console->executeRemote(line, c.peer, reply);
    queueMessage(c, remote::kEnd, message.id, std::string(1, failed ? 1 : 0));
}

// A prefix with no node in the trie gives no kLine, just the kEnd. A name is cut at kMaxLineChunk
// rather than split, so its "more" byte is 0.
void RemoteConsole::Impl::sendNames(Connection& c, const remote::Message& message) {
    std::vector<std::string> names;
    if (TrieNode* start = gCVarTrie.find(message.data))
        for (TrieNode* leaf : gCVarTrie.collectLeaves(start))
            names.push_back(leaf->name);
    for (const std::string& name : names) {
        std::string data;
        remote::putU32(&data, LINE_TEXT);
        data.push_back(0);
        data += name.substr(0, remote::kMaxLineChunk);
        queueMessage(c, remote::kLine, message.id, data);
    }
    queueMessage(c, remote::kEnd, message.id, std::string(1, 0));
}

void RemoteConsole::Impl::queue(Connection& c, const std::string& payload) {
    if (c.state == Connection::State::Closing || c.overflowed)
        return;
    c.out += remote::framed(payload);
    // Sent first, so that only what the socket did not take counts against the limit. By default
    // exactly 4194304 bytes may wait; one more sets `overflowed`.
    flush(c);
    // A client that does not read is dropped; the server never waits for it.
    if (c.out.size() - c.outStart > options.maxQueuedBytes)
        c.overflowed = true;
}

void RemoteConsole::Impl::queueMessage(Connection& c, std::uint8_t type, std::uint32_t id,
                                       const std::string& data) {
    // Tested before seal(), so that no message is sealed which queue() would then throw away.
    if (c.state != Connection::State::Ready || c.overflowed)
        return;
    remote::Message message;
    message.type = type;
    message.id = id;
    message.data = data;
    queue(c, c.session.seal(message));
}

// Sends until the socket takes no more; the rest waits for the POLLOUT that poll() asks for.
void RemoteConsole::Impl::flush(Connection& c) {
    while (c.outStart < c.out.size()) {
        long sent = remote::sendSome(c.fd, c.out.data() + c.outStart, c.out.size() - c.outStart);
        if (sent < 0) {
            c.out.clear();
            c.outStart = 0;
            c.state = Connection::State::Closing;
            return;
        }
        if (sent == 0)
            break;
        c.outStart += std::size_t(sent);
    }
    if (c.outStart == c.out.size()) {
        c.out.clear();
        c.outStart = 0;
    } else if (c.outStart > (1u << 20)) {
        // The sent front is cut off only past 1 MiB, since each cut moves the whole rest. With
        // outStart at 1200000 of 1500000 bytes, 300000 stay and start at 0 again.
        c.out.erase(0, c.outStart);
        c.outStart = 0;
    }
}

// Only marks the connection: poll() closes the socket and erases the entry at its end, so callers
// up the stack can still use `c`. Emptying `out` keeps anything queued earlier from being sent.
void RemoteConsole::Impl::drop(Connection& c, const std::string& why) {
    ++counters.dropped;
    log("remote " + c.peer + ": closed: " + why);
    c.out.clear();
    c.outStart = 0;
    c.state = Connection::State::Closing;
}

// May be called again, as by stop() and then the destructor: by then the list is empty and the
// listener -1. The counters stay.
void RemoteConsole::Impl::closeAll() {
    for (Connection& c : connections)
        ::close(c.fd);
    connections.clear();
    if (listener >= 0)
        ::close(listener);
    listener = -1;
    boundPort = 0;
}

RemoteConsole::RemoteConsole(Console* console, RemoteOptions options)
    : impl(new Impl(console, std::move(options))) {
    if (!impl->start())
        impl->closeAll();
}

RemoteConsole::~RemoteConsole() {
    impl->closeAll();
}

bool RemoteConsole::listening() const {
    return impl->listener >= 0;
}

std::uint16_t RemoteConsole::port() const {
    return impl->boundPort;
}

void RemoteConsole::stop() {
    impl->closeAll();
}

const RemoteConsole::Counters& RemoteConsole::counters() const {
    return impl->counters;
}

std::uint64_t RemoteConsole::checks(const std::string& address) const {
    return impl->lockout.checks(address);
}

// One round serves the known connections, accepts new ones, then closes what is finished or late.
// A negative timeoutMs counts as 0; it does not wait forever as in ::poll().
void RemoteConsole::poll(int timeoutMs) {
    Impl& s = *impl;
    if (s.listener < 0)
        return;
    std::vector<pollfd> fds;
    // Slot 0 is the listener, and the slots after it follow the order of `connections`. The loop
    // below pairs them by position, so the list must not change in between.
    fds.push_back({s.listener, POLLIN, 0});
    // POLLOUT is asked for only with output waiting: an idle socket is nearly always writable and
    // would end the wait at once.
    for (Connection& c : s.connections)
        fds.push_back({c.fd, short(POLLIN | (c.out.size() > c.outStart ? POLLOUT : 0)), 0});
    // Frames read before and not yet run: no waiting for more.
    const int wait = s.framesWaiting() || timeoutMs < 0 ? 0 : timeoutMs;
    if (::poll(fds.data(), fds.size(), wait) < 0)
        return;
    // Only the connections polled above; those accepted now wait for the next poll.
    std::size_t i = 1;
    for (Connection& c : s.connections) {
        if (i >= fds.size())
            break;
        const short events = fds[i++].revents;
        if (events & POLLOUT)
            s.flush(c);
        if (events & (POLLIN | POLLHUP | POLLERR))
            s.readFrom(c);
        // Called whatever the events, since frames may be left from an earlier poll.
        s.runFrames(c);
    }
    if (fds[0].revents & POLLIN)
        s.acceptAll();
    const double t = s.now();
    for (auto it = s.connections.begin(); it != s.connections.end();) {
        Connection& c = *it;
        // A connection opened at 100.0 with the default 5 seconds survives at 105.0 and goes at
        // the first poll past it. Ready clients have no time limit here.
        if (c.state != Connection::State::Ready && c.state != Connection::State::Closing &&
            t - c.opened > s.options.authSeconds)
            s.drop(c, "no authentication in time");
        if (c.overflowed)
            s.drop(c, "too slow to read its output");
        // A closing connection's last frame (a refusal) was sent as it was queued.
        if (c.state == Connection::State::Closing) {
            ::close(c.fd);
            it = s.connections.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vorlik
