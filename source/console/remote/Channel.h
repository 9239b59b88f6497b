// The channel's cryptography, all of it libsodium's: an ephemeral key
// exchange (crypto_kx) per session, session keys bound to the shared secret
// and the whole handshake (keyed BLAKE2b, then crypto_kdf), a proof of the
// secret each way (crypto_auth, checked in constant time) that never carries
// the secret, and one secret stream per direction
// (crypto_secretstream_xchacha20poly1305) whose state chains every frame, with
// a frame counter inside as well. Internal to the remote part.
//
// The handshake, one frame each:
//   client hello   "VRC1", the client's public key          (36 bytes)
//   server hello   "VRC1", the server's public key          (36 bytes)
//   client proof   its tag over both hellos, its stream's header  (56 bytes)
//   server proof   its tag over both hellos and the client's tag, its header
// The client proves first: a stranger who connects to a server learns nothing
// that depends on the secret.
#pragma once

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlik {
namespace remote {

// The shared secret, in memory that is locked, guarded and wiped on release.
class SecretKey {
public:
    SecretKey() = default;
    ~SecretKey();
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    bool assign(const unsigned char* bytes, std::size_t size); // false: no memory
    const unsigned char* data() const { return bytes_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    unsigned char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

constexpr std::size_t kMinSecret = 32;

// What travels inside the stream.
enum MessageType : std::uint8_t {
    kRun = 1,   // client: a command line
    kNames = 2, // client: the names that begin with the data
    kLine = 3,  // server: a reply line: flags (4), more (1), text
    kEnd = 4,   // server: the reply is whole: status (1), 0 ok, 1 an error line
};

struct Message {
    std::uint8_t type = 0;
    std::uint32_t id = 0;
    std::string data;
};

// One side of a session: the handshake, then sealing and opening frames.
class Session {
public:
    explicit Session(bool client);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Client: its hello. Server: the reply to a client's hello (false: not one).
    std::string hello();
    bool answerHello(const std::string& clientHello, std::string* serverHello);
    // Client: from the server's hello, its proof (false: not a hello).
    bool proveToServer(const SecretKey& secret, const std::string& serverHello, std::string* proof);
    // Server: checks a client's proof; true with the server's proof to send.
    // `malformed` says the frame was not a proof at all (no check was made).
    bool checkClient(const SecretKey& secret, const std::string& proof, std::string* reply,
                     bool* malformed);
    // Client: checks the server's proof.
    bool checkServer(const std::string& proof);

    bool ready() const { return ready_; }
    std::string seal(const Message& message);                // the frame's payload
    bool open(const std::string& payload, Message* message); // false: the session must end

private:
    bool derive(const SecretKey& secret);
    bool startStreams(const unsigned char* peerHeader, std::string* myHeader);
    std::string clientTag() const;
    std::string serverTag(const std::string& clientTag) const;

    bool client_;
    bool ready_ = false;
    bool derived_ = false;
    unsigned char publicKey_[crypto_kx_PUBLICKEYBYTES];
    unsigned char secretKey_[crypto_kx_SECRETKEYBYTES];
    unsigned char peerKey_[crypto_kx_PUBLICKEYBYTES];
    std::string transcript_; // both hellos
    std::string clientTag_;  // the client's proof, bound into the server's
    struct Keys {
        unsigned char toServer[32], toClient[32], clientProof[32], serverProof[32];
    } keys_;
    crypto_secretstream_xchacha20poly1305_state out_, in_;
    std::uint64_t sent_ = 0, received_ = 0;
};

} // namespace remote
} // namespace vorlik
