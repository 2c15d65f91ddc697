#pragma once
// A random pick from a list, by the runtime's shared generator (so a seeded run picks the same).
#include "engine/core/Runtime.h"

#include <climits>
#include <vector>

namespace game {

class ListExtention {
  public:
    // The empty value of T (nullptr for pointers) for an empty list. Outside a runtime (a tool with no
    // generator) the first element.
    template <class T>
    static T GetRandom(const std::vector<T>& t) {
        if (t.empty()) return T{};
        np::Runtime* runtime = np::Runtime::Current();
        if (!runtime) return t.front();
        int count = t.size() > size_t(INT_MAX) ? INT_MAX : int(t.size());
        return t[size_t(runtime->random.Range(0, count))];
    }
};

} // namespace game
