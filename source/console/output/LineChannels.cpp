// One table for the process: numbers are never taken back, so a line's
// number means the same name for as long as the line lives.
#include "output/LineChannels.h"

#include <mutex>
#include <unordered_map>

namespace vorlik {

namespace {

struct Table {
    std::mutex mutex;
    std::vector<std::string> names{std::string()}; // number 0 is no channel
    std::unordered_map<std::string, int> numbers;
};

Table& table() {
    static Table* t = new Table; // never destroyed: threads may print during exit
    return *t;
}

} // namespace

int channelNumber(const std::string& name) {
    if (name.empty())
        return 0;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto found = t.numbers.find(name);
    if (found != t.numbers.end())
        return found->second;
    const int number = static_cast<int>(t.names.size());
    t.names.push_back(name);
    t.numbers.emplace(name, number);
    return number;
}

int knownChannel(const std::string& name) {
    if (name.empty())
        return 0;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto found = t.numbers.find(name);
    return found == t.numbers.end() ? -1 : found->second;
}

std::string channelName(int number) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (number <= 0 || static_cast<std::size_t>(number) >= t.names.size())
        return std::string();
    return t.names[static_cast<std::size_t>(number)];
}

std::vector<std::string> channelNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while ((start = text.find_first_not_of(" ,", start)) != std::string::npos) {
        const std::size_t end = text.find_first_of(" ,", start);
        names.push_back(text.substr(start, end - start));
        start = end;
    }
    return names;
}

} // namespace vorlik
