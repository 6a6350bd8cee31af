// The behaviours of the two builds: the current one with every flag off,
// the earlier one with each of its differences switched on.
#include "core/behaviours.h"

#include <cstddef>
#include <iterator>

namespace tavo {

namespace {

// Converts to any member's type: T{AnyMember{}...} compiles for as many
// values as the aggregate T has members, and for no more.
struct AnyMember {
    template <class T>
    constexpr operator T() const {
        return T{};
    }
};

template <class T, class... Members>
constexpr int member_count() {
    if constexpr (requires { T{Members{}..., AnyMember{}}; })
        return member_count<T, Members..., AnyMember>();
    else
        return static_cast<int>(sizeof...(Members));
}

constexpr bool listed_once() {
    for (std::size_t a = 0; a < std::size(kBehaviourFlags); ++a)
        for (std::size_t b = a + 1; b < std::size(kBehaviourFlags); ++b)
            if (kBehaviourFlags[a].flag == kBehaviourFlags[b].flag) return false;
    return true;
}

// The program's name and the flags, each listed once.
static_assert(listed_once(), "no flag is listed twice in kBehaviourFlags");
static_assert(member_count<Behaviours>() == 1 + static_cast<int>(std::size(kBehaviourFlags)),
              "every flag of Behaviours is listed in kBehaviourFlags");

}  // namespace

Behaviours tavo_behaviours() { return Behaviours{}; }

Behaviours beta_behaviours() {
    Behaviours b;
    b.program_name = "tavo-beta";
    for (const BehaviourFlag& f : kBehaviourFlags) b.*f.flag = true;
    return b;
}

}  // namespace tavo
