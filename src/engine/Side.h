// The two sides of a comparison.
#pragma once

#include <array>
#include <cstdint>

namespace brisvane {

// The values are the side numbers the file table and stored settings keep
// (1 left, 2 right).
enum class Side : std::uint8_t { Left = 1, Right = 2 };

constexpr std::array<Side, 2> kBothSides{Side::Left, Side::Right};

constexpr Side otherSide(Side side) { return side == Side::Left ? Side::Right : Side::Left; }

// The stored form: 1 for the left side, 2 for the right.
constexpr int sideNumber(Side side) { return static_cast<int>(side); }
constexpr Side sideFromNumber(int number) { return number == 2 ? Side::Right : Side::Left; }

} // namespace brisvane
