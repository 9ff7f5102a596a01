// kelvaro-hex2bin IN.hex OUT.bin SIZE
//
// Reads a DVD-ROM firmware HEX file as the updater reads it and writes the
// SIZE-byte image it gives: FFh where no record writes, reading over once
// the data records have supplied SIZE bytes. A file the updater would
// refuse writes nothing; one line on standard error names the bad line.
// The image is written whole or not at all: OUT.bin is left as it was when
// anything fails.
// Exit status: 0 written, 1 refused or an I/O failure, 2 wrong arguments.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/dvdrom/hex_reader.h"
#include "core/version.h"
#include "emu/host/whole_file_write.h"

namespace {

// The updater's limit for a line of a firmware file.
constexpr std::size_t kLineLimit = 1023;

// The largest image: the updater's 2 MiB work buffer.
constexpr std::uint32_t kMaxSize = 0x200000;

// The most of a HEX file read: far more than any file of a 2 MiB image
// needs (a record of one data byte per line is 13 characters and a line end),
// so that a device or a pipe with no end is not read for ever.
constexpr std::uint64_t kMaxInput = std::uint64_t{64} << 20;

constexpr std::size_t kPieceSize = std::size_t{64} * 1024;

const char kUsage[] = "usage: kelvaro-hex2bin IN.hex OUT.bin SIZE    (--help explains)\n";

const char kHelp[] =
    "usage: kelvaro-hex2bin IN.hex OUT.bin SIZE\n"
    "\n"
    "Reads a DVD-ROM firmware file in Intel HEX records the way Kelvaro reads it\n"
    "and writes the binary image it gives, so a firmware engineer sees exactly the\n"
    "bytes the updater would send to the drive.\n"
    "\n"
    "  IN.hex    the firmware file: data records (type 00), segment addresses\n"
    "            (type 02) and the end record (type 01); a type 04 record is refused,\n"
    "            as the updater refuses it. Lines of at most 1023 characters; the file\n"
    "            is read up to 64 MiB.\n"
    "  OUT.bin   the image, written whole or not at all: when anything fails it is\n"
    "            left as it was.\n"
    "  SIZE      the image size in bytes: the fw_size of the update definition's\n"
    "            row, 128 KiB (0x20000) for most DVD-ROM drives. 1 to 2097152 (0x200000,\n"
    "            the updater's image buffer), in decimal or with a 0x prefix. The image\n"
    "            starts as SIZE bytes of FFh; reading stops once the data records have\n"
    "            supplied SIZE bytes, and a record that would write outside the image\n"
    "            is refused.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version, which is the updater's\n"
    "\n"
    "Exit status: 0 the image was written; 1 the HEX file was refused (one line\n"
    "on standard error names the file, the line and why) or a file could not be\n"
    "read or written; 2 wrong arguments.\n";

// Why the line was refused.
void PrintRefusal(const char* file, const kelvaro::HexResult& result, std::uint32_t size) {
  std::fprintf(stderr, "%s: line %lu: ", file, result.line);
  switch (result.status) {
    case kelvaro::HexStatus::kNoStartCharacter:
      std::fprintf(stderr, "the line does not begin with ':'\n");
      break;
    case kelvaro::HexStatus::kNotHexadecimal:
      std::fprintf(stderr, "a field holds a character that is not a hexadecimal digit\n");
      break;
    case kelvaro::HexStatus::kLineTooShort:
      std::fprintf(stderr, "the line is shorter than its byte count needs\n");
      break;
    case kelvaro::HexStatus::kLineTooLong:
      std::fprintf(stderr, "the line is longer than %zu characters\n", kLineLimit);
      break;
    case kelvaro::HexStatus::kOutsideImage:
      std::fprintf(stderr, "its data would lie outside the %lu-byte image\n",
                   static_cast<unsigned long>(size));
      break;
    case kelvaro::HexStatus::kLinearAddress:
      std::fprintf(stderr, "a type 04 record (extended linear address) is not read\n");
      break;
    case kelvaro::HexStatus::kOk:
      break;
  }
}

// Reads the file piece by piece into the reader, until its end or until
// the reader is over. A small buffer used again and again is cheaper than
// the whole file's bytes in fresh memory. False, with `why`, when the file
// cannot be read or goes on past kMaxInput without the reader being over.
bool ReadFile(const char* path, kelvaro::HexTextReader& reader, std::string& why) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  std::vector<std::uint8_t> piece(kPieceSize);
  std::uint64_t total = 0;
  bool too_long = false;
  for (;;) {
    const std::size_t got = std::fread(piece.data(), 1, piece.size(), file);
    if (got == 0 || !reader.Feed(piece.data(), got)) break;
    total += got;
    if (total > kMaxInput) {
      too_long = true;
      break;
    }
  }
  const bool failed = std::ferror(file) != 0;
  const int cause = errno;
  std::fclose(file);
  if (failed) why = std::strerror(cause);
  if (too_long) why = "is longer than 64 MiB without giving the image";
  return !failed && !too_long;
}

// SIZE: 1 to kMaxSize bytes, in decimal or with a 0x prefix. Nothing else:
// a leading 0 is not octal, and no sign or space is read.
bool ParseSize(const char* text, std::uint32_t& size) {
  unsigned base = 10;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text += 2;
  }
  if (*text == '\0') return false;
  std::uint64_t value = 0;
  for (; *text != '\0'; ++text) {
    const char c = *text;
    unsigned digit = 16;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    if (digit >= base) return false;
    value = value * base + digit;
    if (value > kMaxSize) return false;
  }
  if (value == 0) return false;
  size = static_cast<std::uint32_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t size = 0;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kelvaro-hex2bin %s\n", kelvaro::kVersionText);
    return 0;
  }
  if (argc != 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!ParseSize(argv[3], size)) {
    std::fprintf(stderr,
                 "kelvaro-hex2bin: SIZE %s is not 1 to 2097152 (0x200000), in decimal or 0x hex\n",
                 argv[3]);
    return 2;
  }
  const char* in = argv[1];
  const char* out = argv[2];

  std::string why;
  if (!kelvaro::host::CanWriteFileAt(out, why)) {
    std::fprintf(stderr, "%s: cannot be written: %s\n", out, why.c_str());
    return 1;
  }

  std::vector<std::uint8_t> image(size, 0xFF);
  kelvaro::HexTextReader reader(kLineLimit, image.data(), size, size);
  // Data that type 04 would move above 64 KiB must not land at the bottom
  // of the image, as the updater refuses it.
  reader.RefuseLinearAddress();
  if (!ReadFile(in, reader, why)) {
    std::fprintf(stderr, "%s: cannot be read: %s\n", in, why.c_str());
    return 1;
  }
  const kelvaro::HexResult& result = reader.Finish();
  if (result.status != kelvaro::HexStatus::kOk) {
    PrintRefusal(in, result, size);
    return 1;
  }
  if (!kelvaro::host::WriteFileWhole(out, image.data(), image.size(), why)) {
    std::fprintf(stderr, "%s: cannot be written: %s\n", out, why.c_str());
    return 1;
  }
  return 0;
}
