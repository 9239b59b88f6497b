#include "remote/Channel.h"

#include "remote/Frames.h"

#include <cstring>

namespace vorlik {
namespace remote {

namespace {

const char kMagic[4] = {'V', 'R', 'C', '1'};
constexpr std::size_t kHelloSize = 4 + crypto_kx_PUBLICKEYBYTES;
constexpr std::size_t kHeaderSize = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr std::size_t kProofSize = crypto_auth_BYTES + kHeaderSize;
const char kContext[crypto_kdf_CONTEXTBYTES] = {'v', 'o', 'r', 'l', 'i', 'k', 'r', 'c'};

bool isHello(const std::string& frame) {
    return frame.size() == kHelloSize && std::memcmp(frame.data(), kMagic, 4) == 0;
}

const unsigned char* bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

std::string authTag(const unsigned char key[32], const std::string& data) {
    unsigned char tag[crypto_auth_BYTES];
    crypto_auth(tag, bytes(data), data.size(), key);
    return std::string(reinterpret_cast<char*>(tag), sizeof tag);
}

} // namespace

SecretKey::~SecretKey() {
    if (bytes_)
        sodium_free(bytes_); // wipes first
}

bool SecretKey::assign(const unsigned char* data, std::size_t size) {
    if (bytes_)
        sodium_free(bytes_);
    size_ = 0;
    bytes_ = static_cast<unsigned char*>(sodium_malloc(size));
    if (!bytes_)
        return false;
    std::memcpy(bytes_, data, size);
    sodium_mprotect_readonly(bytes_);
    size_ = size;
    return true;
}

Session::Session(bool client) : client_(client) {
    crypto_kx_keypair(publicKey_, secretKey_);
    sodium_memzero(&keys_, sizeof keys_);
}

Session::~Session() {
    sodium_memzero(secretKey_, sizeof secretKey_);
    sodium_memzero(&keys_, sizeof keys_);
    sodium_memzero(&out_, sizeof out_);
    sodium_memzero(&in_, sizeof in_);
}

std::string Session::hello() {
    std::string frame(kMagic, 4);
    frame.append(reinterpret_cast<const char*>(publicKey_), sizeof publicKey_);
    transcript_ = frame;
    return frame;
}

bool Session::answerHello(const std::string& clientHello, std::string* serverHello) {
    if (client_ || !transcript_.empty() || !isHello(clientHello))
        return false;
    std::memcpy(peerKey_, clientHello.data() + 4, sizeof peerKey_);
    std::string mine(kMagic, 4);
    mine.append(reinterpret_cast<const char*>(publicKey_), sizeof publicKey_);
    transcript_ = clientHello + mine;
    *serverHello = mine;
    return true;
}

// Both sides: the kx keys and the secret, over the transcript, into one
// master key; each key of the session comes from it by its own number.
bool Session::derive(const SecretKey& secret) {
    unsigned char rx[crypto_kx_SESSIONKEYBYTES], tx[crypto_kx_SESSIONKEYBYTES];
    const int kx = client_
                       ? crypto_kx_client_session_keys(rx, tx, publicKey_, secretKey_, peerKey_)
                       : crypto_kx_server_session_keys(rx, tx, publicKey_, secretKey_, peerKey_);
    if (kx != 0)
        return false; // a peer key of low order
    // The client's tx is the server's rx: hash them in the client's order.
    const unsigned char* toServer = client_ ? tx : rx;
    const unsigned char* toClient = client_ ? rx : tx;
    unsigned char master[crypto_kdf_KEYBYTES];
    crypto_generichash_state state;
    crypto_generichash_init(&state, secret.data(),
                            secret.size() > crypto_generichash_KEYBYTES_MAX
                                ? crypto_generichash_KEYBYTES_MAX
                                : secret.size(),
                            sizeof master);
    crypto_generichash_update(&state, bytes(transcript_), transcript_.size());
    crypto_generichash_update(&state, toServer, crypto_kx_SESSIONKEYBYTES);
    crypto_generichash_update(&state, toClient, crypto_kx_SESSIONKEYBYTES);
    crypto_generichash_final(&state, master, sizeof master);
    crypto_kdf_derive_from_key(keys_.toServer, 32, 1, kContext, master);
    crypto_kdf_derive_from_key(keys_.toClient, 32, 2, kContext, master);
    crypto_kdf_derive_from_key(keys_.clientProof, 32, 3, kContext, master);
    crypto_kdf_derive_from_key(keys_.serverProof, 32, 4, kContext, master);
    sodium_memzero(master, sizeof master);
    sodium_memzero(rx, sizeof rx);
    sodium_memzero(tx, sizeof tx);
    sodium_memzero(&state, sizeof state);
    sodium_memzero(secretKey_, sizeof secretKey_); // forward secrecy: the exchange is done
    derived_ = true;
    return true;
}

std::string Session::clientTag() const {
    return authTag(keys_.clientProof, transcript_);
}

std::string Session::serverTag(const std::string& clientTag) const {
    return authTag(keys_.serverProof, transcript_ + clientTag);
}

bool Session::startStreams(const unsigned char* peerHeader, std::string* myHeader) {
    unsigned char header[kHeaderSize];
    const unsigned char* outKey = client_ ? keys_.toServer : keys_.toClient;
    const unsigned char* inKey = client_ ? keys_.toClient : keys_.toServer;
    if (crypto_secretstream_xchacha20poly1305_init_push(&out_, header, outKey) != 0)
        return false;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&in_, peerHeader, inKey) != 0)
        return false;
    myHeader->assign(reinterpret_cast<char*>(header), sizeof header);
    return true;
}

bool Session::proveToServer(const SecretKey& secret, const std::string& serverHello,
                            std::string* proof) {
    if (!client_ || derived_ || !isHello(serverHello) || transcript_.size() != kHelloSize)
        return false;
    std::memcpy(peerKey_, serverHello.data() + 4, sizeof peerKey_);
    transcript_ += serverHello;
    if (!derive(secret))
        return false;
    clientTag_ = clientTag();
    // The client's header goes now; the server's comes with its proof.
    unsigned char header[kHeaderSize];
    if (crypto_secretstream_xchacha20poly1305_init_push(&out_, header, keys_.toServer) != 0)
        return false;
    *proof = clientTag_ + std::string(reinterpret_cast<char*>(header), sizeof header);
    return true;
}

bool Session::checkClient(const SecretKey& secret, const std::string& proof, std::string* reply,
                          bool* malformed) {
    *malformed =
        client_ || derived_ || transcript_.size() != 2 * kHelloSize || proof.size() != kProofSize;
    if (*malformed || !derive(secret))
        return false;
    const std::string expected = clientTag();
    if (crypto_verify_32(bytes(proof), bytes(expected)) != 0)
        return false;
    std::string header;
    if (!startStreams(bytes(proof) + crypto_auth_BYTES, &header))
        return false;
    *reply = serverTag(proof.substr(0, crypto_auth_BYTES)) + header;
    ready_ = true;
    return true;
}

bool Session::checkServer(const std::string& proof) {
    if (!client_ || !derived_ || ready_ || proof.size() != kProofSize)
        return false;
    const std::string expected = serverTag(clientTag_);
    if (crypto_verify_32(bytes(proof), bytes(expected)) != 0)
        return false;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&in_, bytes(proof) + crypto_auth_BYTES,
                                                        keys_.toClient) != 0)
        return false;
    ready_ = true;
    return true;
}

std::string Session::seal(const Message& message) {
    std::string clear;
    clear.reserve(13 + message.data.size());
    putU64(&clear, sent_++);
    clear.push_back(static_cast<char>(message.type));
    putU32(&clear, message.id);
    clear += message.data;
    std::string sealed(clear.size() + crypto_secretstream_xchacha20poly1305_ABYTES, '\0');
    crypto_secretstream_xchacha20poly1305_push(&out_, reinterpret_cast<unsigned char*>(&sealed[0]),
                                               nullptr, bytes(clear), clear.size(), nullptr, 0, 0);
    return sealed;
}

bool Session::open(const std::string& payload, Message* message) {
    const std::size_t overhead = crypto_secretstream_xchacha20poly1305_ABYTES;
    if (!ready_ || payload.size() < overhead + 13 || payload.size() > kMaxMessage + overhead + 13)
        return false;
    std::string clear(payload.size() - overhead, '\0');
    unsigned char tag = 0;
    if (crypto_secretstream_xchacha20poly1305_pull(
            &in_, reinterpret_cast<unsigned char*>(&clear[0]), nullptr, &tag, bytes(payload),
            payload.size(), nullptr, 0) != 0)
        return false;
    // The stream's own chaining already refuses a frame out of place; the
    // counter says so in the clear text too.
    if (getU64(bytes(clear)) != received_++ || tag != 0)
        return false;
    message->type = static_cast<std::uint8_t>(clear[8]);
    message->id = getU32(bytes(clear) + 9);
    message->data.assign(clear, 13, std::string::npos);
    return true;
}

} // namespace remote
} // namespace vorlik
