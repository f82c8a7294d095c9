// The key table's data: the PC keyboard BIOS values of every key the window
// host can report (US layout), alone and with Shift, Ctrl and Alt.
#include "console/key_table.h"

#include <array>

namespace {

constexpr uint16_t ext(int code) { return static_cast<uint16_t>(code * 256); }

struct key_entry {
  int row;
  key_row values;
};

// Character keys other than letters: row (the character), scan, alone,
// Shift, Ctrl, Alt. Both characters of a key carry the same Ctrl and Alt.
constexpr key_entry character_keys[] = {
    {8, {14, 8, 8, 127, ext(14)}},
    {9, {15, 9, ext(15), ext(148), 0}},
    {13, {28, 13, 13, 10, 0}},
    {27, {1, 27, 27, 27, 0}},
    {32, {57, 32, 32, 32, 0}},
    {'1', {2, '1', '1', 0, ext(120)}},   {'!', {2, '!', '!', 0, ext(120)}},
    {'2', {3, '2', '2', ext(3), ext(121)}}, {'@', {3, '@', '@', ext(3), ext(121)}},
    {'3', {4, '3', '3', 0, ext(122)}},   {'#', {4, '#', '#', 0, ext(122)}},
    {'4', {5, '4', '4', 0, ext(123)}},   {'$', {5, '$', '$', 0, ext(123)}},
    {'5', {6, '5', '5', 0, ext(124)}},   {'%', {6, '%', '%', 0, ext(124)}},
    {'6', {7, '6', '6', 30, ext(125)}},  {'^', {7, '^', '^', 30, ext(125)}},
    {'7', {8, '7', '7', 0, ext(126)}},   {'&', {8, '&', '&', 0, ext(126)}},
    {'8', {9, '8', '8', 0, ext(127)}},   {'*', {9, '*', '*', 0, ext(127)}},
    {'9', {10, '9', '9', 0, ext(128)}},  {'(', {10, '(', '(', 0, ext(128)}},
    {'0', {11, '0', '0', 0, ext(129)}},  {')', {11, ')', ')', 0, ext(129)}},
    {'-', {12, '-', '-', 31, ext(130)}}, {'_', {12, '_', '_', 31, ext(130)}},
    {'=', {13, '=', '=', 0, ext(131)}},  {'+', {13, '+', '+', 0, ext(131)}},
    {'[', {26, '[', '[', 27, ext(26)}},  {'{', {26, '{', '{', 27, ext(26)}},
    {']', {27, ']', ']', 29, ext(27)}},  {'}', {27, '}', '}', 29, ext(27)}},
    {';', {39, ';', ';', 0, ext(39)}},   {':', {39, ':', ':', 0, ext(39)}},
    {'\'', {40, '\'', '\'', 0, ext(40)}}, {'"', {40, '"', '"', 0, ext(40)}},
    {'`', {41, '`', '`', 0, ext(41)}},   {'~', {41, '~', '~', 0, ext(41)}},
    {'\\', {43, '\\', '\\', 28, ext(43)}}, {'|', {43, '|', '|', 28, ext(43)}},
    {',', {51, ',', ',', 0, ext(51)}},   {'<', {51, '<', '<', 0, ext(51)}},
    {'.', {52, '.', '.', 0, ext(52)}},   {'>', {52, '>', '>', 0, ext(52)}},
    {'/', {53, '/', '/', 0, ext(53)}},   {'?', {53, '?', '?', 0, ext(53)}},
};

// Letter keys, row by row of the keyboard, with the scan code of the first.
struct letter_run {
  const char* letters;
  uint8_t first_scan;
};
constexpr letter_run letter_keys[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};

// Extended keys: row 256 + extended code, scan, alone, Shift, Ctrl, Alt.
constexpr key_entry extended_keys[] = {
    {256 + 59, {59, ext(59), ext(84), ext(94), ext(104)}},    // F1
    {256 + 60, {60, ext(60), ext(85), ext(95), ext(105)}},
    {256 + 61, {61, ext(61), ext(86), ext(96), ext(106)}},
    {256 + 62, {62, ext(62), ext(87), ext(97), ext(107)}},
    {256 + 63, {63, ext(63), ext(88), ext(98), ext(108)}},
    {256 + 64, {64, ext(64), ext(89), ext(99), ext(109)}},
    {256 + 65, {65, ext(65), ext(90), ext(100), ext(110)}},
    {256 + 66, {66, ext(66), ext(91), ext(101), ext(111)}},
    {256 + 67, {67, ext(67), ext(92), ext(102), ext(112)}},
    {256 + 68, {68, ext(68), ext(93), ext(103), ext(113)}},   // F10
    {256 + 133, {87, ext(133), ext(133), ext(137), ext(139)}}, // F11
    {256 + 134, {88, ext(134), ext(134), ext(138), ext(140)}}, // F12
    {256 + 71, {71, ext(71), ext(71), ext(119), ext(151)}},   // Home
    {256 + 72, {72, ext(72), ext(72), ext(141), ext(152)}},   // Up
    {256 + 73, {73, ext(73), ext(73), ext(132), ext(153)}},   // Page Up
    {256 + 75, {75, ext(75), ext(75), ext(115), ext(155)}},   // Left
    {256 + 77, {77, ext(77), ext(77), ext(116), ext(157)}},   // Right
    {256 + 79, {79, ext(79), ext(79), ext(117), ext(159)}},   // End
    {256 + 80, {80, ext(80), ext(80), ext(145), ext(160)}},   // Down
    {256 + 81, {81, ext(81), ext(81), ext(118), ext(161)}},   // Page Down
    {256 + 82, {82, ext(82), ext(82), ext(146), ext(162)}},   // Insert
    {256 + 83, {83, ext(83), ext(83), ext(147), ext(163)}},   // Delete
};

constexpr std::array<key_row, key_table_rows> build_key_table() {
  std::array<key_row, key_table_rows> table{};
  for (const key_entry& e : character_keys) table[e.row] = e.values;
  for (const letter_run& run : letter_keys) {
    for (int i = 0; run.letters[i]; ++i) {
      int lower = run.letters[i];
      int upper = lower - 'a' + 'A';
      uint8_t scan = static_cast<uint8_t>(run.first_scan + i);
      uint16_t ctrl = static_cast<uint16_t>(lower - 'a' + 1);
      table[lower] = {scan, uint16_t(lower), uint16_t(lower), ctrl, ext(scan)};
      table[upper] = {scan, uint16_t(upper), uint16_t(upper), ctrl, ext(scan)};
    }
  }
  for (const key_entry& e : extended_keys) table[e.row] = e.values;
  return table;
}

}  // namespace

constinit const std::array<key_row, key_table_rows> key_table = build_key_table();
