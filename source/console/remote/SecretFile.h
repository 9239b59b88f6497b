// The secret's file: made on first start with a fresh random secret, readable
// by its owner only, and refused when anyone else could read it. Internal to
// the remote part.
#pragma once

#include "remote/Channel.h"

#include <string>

namespace vorlik {
namespace remote {

enum class SecretStatus { Loaded, Created, Refused };

// Reads the secret (hex, 32 to 64 bytes) from `path`; with `create`, a missing
// file is made first. `line` says what happened (where a new secret is, or
// why the file was refused), never the secret.
SecretStatus loadSecret(const std::string& path, bool create, SecretKey* key, std::string* line);

} // namespace remote
} // namespace vorlik
