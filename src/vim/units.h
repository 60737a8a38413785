// The three units the Vim engine counts in, as distinct types: a code-point position of the
// snapshot (Cp), a UTF-16 position of the edit control (U16) and a display column (Col). A
// value of one never turns into another without a call that says how (Snapshot::ToUtf16,
// Snapshot::Index, Snapshot::Column, Snapshot::At), so the compiler refuses a mix-up.
#pragma once

#include <compare>
#include <cstdint>
#include <ostream>

namespace tamsor::vim {

template <class Tag, class Rep>
class Unit {
public:
    using rep = Rep;
    constexpr Unit() = default;
    /// From a bare number (a literal, a count); never from another unit.
    constexpr Unit(Rep value) : value_(value) {}  // NOLINT(google-explicit-constructor)

    constexpr Rep get() const { return value_; }

    friend constexpr bool operator==(Unit, Unit) = default;
    friend constexpr auto operator<=>(Unit, Unit) = default;

    /// A unit moved by a distance; the distance between two of the same unit.
    friend constexpr Unit operator+(Unit a, Rep d) { return Unit(a.value_ + d); }
    friend constexpr Unit operator-(Unit a, Rep d) { return Unit(a.value_ - d); }
    friend constexpr Rep operator-(Unit a, Unit b) { return a.value_ - b.value_; }
    constexpr Unit& operator+=(Rep d) {
        value_ += d;
        return *this;
    }
    constexpr Unit& operator-=(Rep d) {
        value_ -= d;
        return *this;
    }

    friend std::ostream& operator<<(std::ostream& out, Unit u) { return out << u.value_; }

private:
    Rep value_ = 0;
};

struct CpTag;
struct U16Tag;
struct ColTag;

/// A code-point position in the snapshot, 0 … n.
using Cp = Unit<CpTag, std::int64_t>;
/// A position in the edit control, in UTF-16 units (every line break one unit).
using U16 = Unit<U16Tag, std::int32_t>;
/// A display column within a row (tabs to the next multiple of 8, wide characters two).
using Col = Unit<ColTag, std::int64_t>;

}  // namespace tamsor::vim
