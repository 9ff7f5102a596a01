/*
 * Loads a whole file into memory under a size cap and hands it out line by line, turning error
 * numbers into the file services' cause numbers. TextFile::Open calls ReadAll, which opens without
 * blocking, compares the size with the limit, reads until the buffer is full and clears the output
 * on any failure. Open then maps the negated error through FileErrorCause. ReadLine walks bytes_
 * from position_, and Close, which Open also calls first, resets both so a reopened file starts at
 * its beginning.
 */
#include "linux/text_file.h"

#include "core/access/file_access.h"
#include "linux/linux_state.h"

namespace kelvaro::linux_edition {
namespace {

// Firmware text files are a few megabytes; anything far larger is not one.
constexpr std::size_t kTextFileLimit = 64u << 20;

}  // namespace

// Any error number not listed, including 0, gives the general cause 1.
int FileErrorCause(int error) {
  switch (error) {
    case kErrNoEnt:
      return 2;
    case kErrMFile:
      return 4;
    case kErrAccess:
    case kErrPerm:
      return 5;
    case kErrIo:
      return 10;
    case kErrNoSpc:
      return 13;
    default:
      return 1;
  }
}

int ReadAll(const char* name, std::string& out, std::size_t limit) {
  out.clear();
  // Without blocking: a FIFO is refused (it has no size) instead of waited on.
  const int fd = Os().Open(name, kOpenReadOnly | kOpenNonBlock);
  if (fd < 0) return fd;
  std::uint64_t size = 0;
  int result = Os().FileSize(fd, &size);
  // An oversized file fails before any buffer is allocated: a 65 MiB file against the 64 MiB limit
  // returns -kErrNoMem.
  if (result == 0 && size > limit) result = -kErrNoMem;
  if (result == 0) {
    out.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < out.size()) {
      // A short read is normal, so the loop carries on from done until the size FileSize reported
      // is filled.
      const long n = Os().Read(fd, out.data() + done, out.size() - done);
      if (n < 0) {
        result = static_cast<int>(n);
        break;
      }
      if (n == 0) {
        result = -kErrIo;  // shorter than its directory entry says
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  Os().Close(fd);
  // A caller never sees part of a file.
  if (result != 0) out.clear();
  return result;
}

int TextFile::Open(const char* name, int* error) {
  Close();
  const int result = ReadAll(name, bytes_, kTextFileLimit);
  // Holds the positive error number, or 0 after success.
  if (error != nullptr) *error = -result;
  if (result != 0) return FileErrorCause(-result);
  open_ = true;
  return 0;
}

// A "\r\n" pair ends a line and a lone '\r' is kept. A last line without a newline is still
// returned. Bytes beyond capacity-1 are dropped, but the rest of the line is still consumed, so
// the next call starts on the next line.
int TextFile::ReadLine(char* line, int capacity) {
  if (!open_ || capacity <= 0) return kTextEnd;
  if (position_ >= bytes_.size()) return kTextEnd;
  int length = 0;
  bool too_long = false;
  while (position_ < bytes_.size()) {
    char c = bytes_[position_++];
    if (c == '\r' && position_ < bytes_.size() && bytes_[position_] == '\n') continue;
    if (c == '\n') break;
    if (length < capacity - 1) {
      line[length++] = c;
    } else {
      too_long = true;
    }
  }
  line[length] = '\0';
  // A line that exactly fills capacity-1 also reports too long: capacity 4 and "abc" give
  // kTextLineTooLong.
  return too_long || length >= capacity - 1 ? kTextLineTooLong : kTextLine;
}

void TextFile::Close() {
  bytes_.clear();
  position_ = 0;
  open_ = false;
}

}  // namespace kelvaro::linux_edition
