// The kernel's key codes (linux/input-event-codes.h) of a PC keyboard,
// mapped onto USB usages.
#include "linux/keys.h"

#include <array>
#include <cstdint>

namespace screen::native {
namespace {

struct Pair {
  std::uint8_t evdev;
  std::uint8_t usage;
};

// Every evdev code a 104/105-key keyboard sends, with its usage.
constexpr Pair KEYS[] = {
    {1, 41},  // Esc
    {2, 30},    {3, 31},    {4, 32},    {5, 33},   {6, 34},    {7, 35},   {8, 36},
    {9, 37},    {10, 38},   {11, 39},              // 1..9, 0
    {12, 45},   {13, 46},   {14, 42},   {15, 43},  // - = Backspace Tab
    {16, 20},   {17, 26},   {18, 8},    {19, 21},  {20, 23},   {21, 28},  {22, 24},
    {23, 12},   {24, 18},   {25, 19},               // Q..P
    {26, 47},   {27, 48},   {28, 40},   {29, 224},  // [ ] Enter LeftCtrl
    {30, 4},    {31, 22},   {32, 7},    {33, 9},   {34, 10},   {35, 11},  {36, 13},
    {37, 14},   {38, 15},                                     // A..L
    {39, 51},   {40, 52},   {41, 53},   {42, 225}, {43, 49},  // ; ' ` LeftShift backslash
    {44, 29},   {45, 27},   {46, 6},    {47, 25},  {48, 5},    {49, 17},  {50, 16},  // Z..M
    {51, 54},   {52, 55},   {53, 56},   {54, 229},  // , . / RightShift
    {55, 85},   {56, 226},  {57, 44},   {58, 57},   // KP* LeftAlt Space CapsLock
    {59, 58},   {60, 59},   {61, 60},   {62, 61},  {63, 62},   {64, 63},  {65, 64},
    {66, 65},   {67, 66},   {68, 67},  // F1..F10
    {69, 83},   {70, 71},              // NumLock ScrollLock
    {71, 95},   {72, 96},   {73, 97},   {74, 86},  {75, 92},   {76, 93},  {77, 94},
    {78, 87},   {79, 89},   {80, 90},   {81, 91},  {82, 98},   {83, 99},  // the keypad
    {86, 100},  {87, 68},   {88, 69},  // the ISO key beside Left Shift, F11, F12
    {96, 88},   {97, 228},  {98, 84},   {99, 70},  {100, 230},  // KPEnter RCtrl KP/ SysRq RAlt
    {102, 74},  {103, 82},  {104, 75},  {105, 80}, {106, 79},  {107, 77}, {108, 81},
    {109, 78},  {110, 73},  {111, 76},   // Home Up PgUp Left Right End Down PgDn Insert Delete
    {117, 103}, {119, 72},               // KP= Pause
    {125, 227}, {126, 231}, {127, 101},  // LeftMeta RightMeta Compose (the menu key)
};

constexpr std::array<std::uint8_t, 128> table() {
  std::array<std::uint8_t, 128> usages{};
  for (const Pair& pair : KEYS) usages[pair.evdev] = pair.usage;
  return usages;
}

constexpr std::array<std::uint8_t, 128> USAGES = table();

}  // namespace

int usage_of_key(int evdev_code) {
  if (evdev_code < 0 || evdev_code >= static_cast<int>(USAGES.size())) return 0;
  return USAGES[static_cast<std::size_t>(evdev_code)];
}

}  // namespace screen::native
