// The remote console's frame reader and handshake, and the frames after it.
// The first byte picks the side: even, the bytes come to a server from a
// stranger (hello, proof, frames, as a server reads them); odd, a genuine
// handshake runs first and the bytes come as frames inside the session, to
// the server and to the client alike. Nothing may crash, read out of bounds,
// or open a frame that was not sealed for it.
#include "remote/Channel.h"
#include "remote/Frames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

using namespace vorlik::remote;

namespace {

const SecretKey& fuzzSecret() {
    static SecretKey key;
    if (key.empty()) {
        unsigned char bytes[32];
        for (int i = 0; i < 32; ++i)
            bytes[i] = static_cast<unsigned char>(i * 7 + 1);
        key.assign(bytes, sizeof bytes);
    }
    return key;
}

void strangerToServer(const std::string& bytes) {
    Session server(false);
    FrameReader reader(kMaxHandshakeFrame);
    reader.feed(bytes.data(), bytes.size());
    std::string frame, reply;
    int step = 0;
    while (reader.next(&frame) == FrameReader::Result::Frame) {
        if (step == 0 && !server.answerHello(frame, &reply))
            return;
        if (step == 1) {
            bool malformed = false;
            if (!server.checkClient(fuzzSecret(), frame, &reply, &malformed))
                return;
            // Nobody without the secret gets past its check.
            std::fprintf(stderr, "vorlik fuzz: a stranger's proof was accepted\n");
            std::abort();
        }
        ++step;
    }
}

void framesInSession(const std::string& bytes) {
    Session client(true), server(false);
    std::string serverHello, proof, reply;
    bool malformed = false;
    if (!server.answerHello(client.hello(), &serverHello) ||
        !client.proveToServer(fuzzSecret(), serverHello, &proof) ||
        !server.checkClient(fuzzSecret(), proof, &reply, &malformed) || !client.checkServer(reply))
        std::abort();
    FrameReader reader(kMaxMessage + 64);
    reader.feed(bytes.data(), bytes.size());
    std::string frame;
    Message message;
    while (reader.next(&frame) == FrameReader::Result::Frame) {
        const bool toServer = server.open(frame, &message);
        const bool toClient = client.open(frame, &message);
        if (toServer || toClient) {
            std::fprintf(stderr, "vorlik fuzz: a frame nobody sealed was opened\n");
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = sodium_init() >= 0;
    if (!ready || size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        strangerToServer(bytes);
    else
        framesInSession(bytes);
    return 0;
}
