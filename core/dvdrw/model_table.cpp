/*
 * Maps a drive's model code to a row of switch texts, a switch-back time-out and behaviour flags.
 * The rows are contiguous ranges in increasing order from INT_MIN to INT_MAX, so DvdrwModelOf's
 * linear search finds exactly one row for any int. Codes below 0x1003 get no texts and all flags
 * false.
 */
#include "core/dvdrw/model_table.h"

#include <climits>

namespace kelvaro {
namespace {

// Each text is exactly 16 characters, the size PutModelText copies; two spaces pad the shorter
// product names.
constexpr const char* kV510 = "QUORLEN QRX-V510";
constexpr const char* kY610 = "QUORLEN QRY-Y610";
constexpr const char* kA50 = "QUORLEN  QRX-A50";
constexpr const char* kB10 = "QUORLEN  QRX-B10";
constexpr const char* kM20 = "QUORLEN  QRX-M20";

}  // namespace

// Rows in order of their codes; together they cover every int.
// clang-format off
const DvdrwModel kDvdrwModels[] = {
//  first    last     kernel text normal text  switch back  re-flash hw+kernel disc  kernel late   power
    {INT_MIN, 0x1002,  nullptr,   nullptr,     0,           false,   false,    false, false, false, false},
    {0x1003,  0x1003,  kV510,     kV510,       0,           false,   false,    false, true,  true,  false},
    {0x1004,  0x1004,  kY610,     kY610,       0,           false,   false,    false, false, false, false},
    {0x1005,  0x1005,  kA50,      kA50,        30000,       true,    false,    false, false, false, false},
    {0x1006,  0x1006,  nullptr,   nullptr,     100000,      true,    false,    false, false, false, true},
    {0x1007,  0x100A,  nullptr,   nullptr,     100000,      true,    false,    false, false, false, false},
    {0x100B,  0x100B,  kB10,      nullptr,     100000,      true,    false,    false, false, false, false},
    {0x100C,  0x103F,  nullptr,   nullptr,     0,           true,    false,    false, false, false, false},
    {0x1040,  0x1040,  nullptr,   nullptr,     0,           true,    true,     false, false, false, false},
    {0x1041,  0x1041,  kA50,      kM20,        30000,       true,    true,     true,  false, false, false},
    {0x1042,  0x1047,  nullptr,   nullptr,     100000,      true,    true,     false, false, false, false},
    {0x1048,  0x104F,  nullptr,   nullptr,     0,           true,    true,     false, false, false, false},
    {0x1050,  0x4000,  nullptr,   nullptr,     0,           true,    false,    false, false, false, false},
    {0x4001,  0x4001,  nullptr,   nullptr,     60000,       true,    false,    false, false, false, false},
    {0x4002,  INT_MAX, nullptr,   nullptr,     0,           true,    false,    false, false, false, false},
};
// clang-format on
const std::size_t kDvdrwModelCount = sizeof kDvdrwModels / sizeof kDvdrwModels[0];

// For example, 0x1044 falls in the 0x1042 to 0x1047 row: no texts, 100000 for the switch back, and
// the re-flash and hw+kernel columns true. 0x1041 is the one row whose two switch texts differ,
// kA50 for the kernel switch and kM20 for the normal one.
const DvdrwModel& DvdrwModelOf(int model) {
  for (std::size_t i = 0; i < kDvdrwModelCount; ++i) {
    if (model >= kDvdrwModels[i].first && model <= kDvdrwModels[i].last) return kDvdrwModels[i];
  }
  return kDvdrwModels[kDvdrwModelCount - 1];  // not reached: the rows cover every code
}

}  // namespace kelvaro
