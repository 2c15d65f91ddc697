#pragma once
// One call made to a stand-in service, as the service recorded it: for tests and the state dump.
#include <string>

namespace game {

struct ServiceCall {
    std::string name;     // the operation
    std::string argument; // what it was given, in words ("" for none); a secret is never written here
    bool operator==(const ServiceCall&) const = default;
};

} // namespace game
