#include "remote/Lockout.h"

namespace vorlik {
namespace remote {

namespace {
// Addresses remembered at most: past it those neither locked nor failing go.
constexpr std::size_t kMaxRecords = 4096;
} // namespace

bool Lockout::locked(const std::string& address, double now) const {
    auto found = records_.find(address);
    return found != records_.end() && found->second.lockedUntil > now;
}

void Lockout::checked(const std::string& address, bool passed, double now) {
    if (records_.size() >= kMaxRecords)
        forgetIdle(now);
    Record& record = records_[address];
    ++record.checks;
    if (passed) {
        record.failures = 0;
        return;
    }
    if (++record.failures >= limit_) {
        record.failures = 0;
        record.lockedUntil = now + seconds_;
    }
}

std::uint64_t Lockout::checks(const std::string& address) const {
    auto found = records_.find(address);
    return found == records_.end() ? 0 : found->second.checks;
}

void Lockout::forgetIdle(double now) {
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.lockedUntil <= now && it->second.failures == 0)
            it = records_.erase(it);
        else
            ++it;
    }
}

} // namespace remote
} // namespace vorlik
