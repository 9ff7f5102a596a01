// One row of the update definition, and one image file of the release: the
// records the build makes from the release record (releases/*.json) and the
// programs carry as constants.
#pragma once

#include <cstdint>

namespace kelvaro {

// One kind of drive the release applies to. Text fields are fixed-width
// bytes, not necessarily zero-terminated when every byte is used.
struct DefinitionRow {
  char fw_file[128];       // gFwFileA: the firmware file's name
  char oem_str[16];        // gOemStr: the OEM mark; its first 8 bytes are used
  char vender[8];          // gVenderA: inquiry vendor, bytes 8-15
  char product_id[16];     // gProductIdA: inquiry product, bytes 16-31
  char enter_key[64];      // gEnterKeyA: the DVD-ROM's expected model text
  char revision[4];        // gRevisionA: the DVD-ROM firmware's revision d.dd
  char ref_cpu[8];         // gRefCpuA: the DVD-ROM's expected CPU-type text
  int upg_type;            // gUpgTypeA: 0 kernel and normal part, 1 normal only
  std::int32_t fw_size;    // gFwSizeA: image size in bytes
  int model;               // gModelA: model code; bits 12-15 the family
  int caution;             // gCautionA: ask before a one-way update
  std::uint32_t rel_date;  // gRelDateA: earliest image date, 0xYYYYMMDD
};

// The same bytes in every build, the 16-bit DOS program's included: a test
// build of it reads rows written by the host.
static_assert(sizeof(DefinitionRow) == 264);

// An image file an update sends, as the build found it: its name, size and
// SHA-256.
struct ReleaseFile {
  char name[13];  // 8.3, zero-terminated
  std::uint32_t size;
  std::uint8_t sha256[32];
};

}  // namespace kelvaro
