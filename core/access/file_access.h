// The files of the current directory as the edition reads them: the firmware
// images, the HEX files and the release's files whose digests are checked.
#pragma once

#include <cstdint>

namespace kelvaro {

class Sha256;

inline constexpr int kFileUnreadable = -1;
inline constexpr int kFileTooLarge = -2;

inline constexpr int kTextEnd = 0;
inline constexpr int kTextLine = 1;
inline constexpr int kTextLineTooLong = 2;

class FileAccess {
 public:
  // Reads the whole file `name` of the current directory into `buffer`,
  // sharing it for reading. 0 with its length in `size`; kFileUnreadable
  // when it cannot be opened, sized or read; kFileTooLarge (nothing read)
  // when it is longer than `capacity`.
  virtual int ReadWholeFile(const char* name, unsigned char* buffer, std::uint32_t capacity,
                            std::uint32_t* size) = 0;

  // Reads `length` bytes from `offset` of the file `name` into `buffer`;
  // `file_length` receives the length from the file's directory entry (also
  // when the read then fails). 0, or kFileUnreadable when the file cannot be
  // opened, its length not had, the position not set, or fewer bytes read.
  virtual int ReadFilePart(const char* name, std::uint32_t offset, std::uint32_t length,
                           unsigned char* buffer, std::uint32_t* file_length) = 0;

  // Reads the whole file `name` of the current directory, a piece of at
  // most `piece_size` bytes at a time through `piece`, into `digest`. 0, or
  // kFileUnreadable when it cannot be opened or read to its end.
  virtual int DigestFile(const char* name, unsigned char* piece, std::uint32_t piece_size,
                         Sha256& digest) = 0;

  // A text file of the current directory, read line by line as the C
  // run-time's text mode does (a CR LF line end arrives as LF). Open gives
  // 0, or the cause number (1 to 14) of why it failed.
  virtual int OpenTextFile(const char* name) = 0;
  // The next line, without its line end, into `line` (zero-terminated):
  // kTextLine, kTextLineTooLong when it has `capacity` - 1 characters or
  // more (the rest of it is skipped), kTextEnd at the end of the file, or
  // minus the cause number when reading failed.
  virtual int ReadTextLine(char* line, int capacity) = 0;
  virtual void CloseTextFile() = 0;

 protected:
  // Never destroyed through this interface: the edition owns it.
  ~FileAccess() = default;
};

}  // namespace kelvaro
