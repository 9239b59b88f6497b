// Failed authentications counted per address: after `failures` of them the
// address is locked out for `seconds`, and only that address. Internal to the
// remote part.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vorlik {
namespace remote {

class Lockout {
public:
    Lockout(int failures, double seconds)
        : limit_(failures < 1 ? 1 : failures), seconds_(seconds) {}
    bool locked(const std::string& address, double now) const;
    void checked(const std::string& address, bool passed, double now); // one check made
    std::uint64_t checks(const std::string& address) const;

private:
    struct Record {
        int failures = 0;
        double lockedUntil = 0.0;
        std::uint64_t checks = 0;
    };
    void forgetIdle(double now);

    int limit_;
    double seconds_;
    std::unordered_map<std::string, Record> records_;
};

} // namespace remote
} // namespace vorlik
