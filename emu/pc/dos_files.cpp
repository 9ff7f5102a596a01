/*
 * Gives the emulated program the scenario's files to read and host files to write, each under a
 * small integer handle. Open finds a scenario file by name whatever its case, and keeps a pointer
 * to its bytes, a read position, the mode and any offset where reads fail. Read and Gets take
 * characters one at a time through NextChar, which applies text mode's CR-LF and Ctrl-Z rules.
 * Create opens a host file, and Write flushes it after each call. Both kinds share the handles 5
 * to 19, and Close or the destructor closes the host files.
 */
#include "emu/pc/dos_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kelvaro::emu {
namespace {

// Handles 0 to 4 are the standard devices; a process has 20.
constexpr int kFirstFileHandle = 5;
// Handles run from kFirstFileHandle up to one below this, so at most 15 files are open at once.
constexpr int kHandleCount = 20;
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = 0x1A;

bool SameName(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  // The lengths are compared first so std::equal never reads past the end of b; toupper gets
  // unsigned char values so bytes above 127 are not negative.
  return a.size() == n && std::equal(a.begin(), a.end(), b, [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

int DosFiles::Open(const char* name, bool text) {
  if (name == nullptr) return -1;
  for (const auto& [file, content] : scenario_.files) {
    if (!SameName(file, name)) continue;
    const int handle = FreeHandle();
    if (handle < 0) return -1;  // too many open files
    OpenFile f;
    // The open file points into the scenario's bytes, so the scenario must outlive every handle.
    f.content = &content;
    f.text = text;
    if (const auto bad = scenario_.read_errors.find(file); bad != scenario_.read_errors.end()) {
      f.bad_at = bad->second;
    }
    open_[handle] = f;
    return handle;
  }
  return -1;
}

DosFiles::OpenFile* DosFiles::Find(int handle) {
  const auto it = open_.find(handle);
  return it == open_.end() ? nullptr : &it->second;
}

long DosFiles::Length(int handle) const {
  const auto it = open_.find(handle);
  return it == open_.end() ? -1 : static_cast<long>(it->second.content->size());
}

int DosFiles::Seek(int handle, long offset) {
  OpenFile* f = Find(handle);
  if (f == nullptr || offset < 0) return -1;
  // A position past the end is allowed: the next read gives 0 bytes, or fails if the bad spot lies
  // at or before it.
  f->position = static_cast<std::size_t>(offset);
  return 0;
}

bool DosFiles::NextChar(OpenFile& f, char& c, bool& failed) {
  const Bytes& bytes = *f.content;
  const auto readable = [&](std::size_t at) {
    if (f.bad_at && at >= *f.bad_at) failed = true;
    return !failed;
  };
  if (f.position >= bytes.size()) {
    // Past the end nothing is read, unless the bad spot lies before it.
    if (f.bad_at && f.position >= *f.bad_at) failed = true;
    return false;
  }
  if (!readable(f.position)) return false;
  c = static_cast<char>(bytes[f.position]);
  if (f.text && c == kCtrlZ) return false;
  // A CR followed by LF comes out as one LF and both bytes are used up: "A\r\nB" reads as 'A',
  // '\n', 'B'. A lone CR, or a CR that is the last byte, comes out as it is.
  if (f.text && c == kCr && f.position + 1 < bytes.size()) {
    if (!readable(f.position + 1)) return false;
    if (bytes[f.position + 1] == kLf) {
      c = kLf;
      ++f.position;
    }
  }
  ++f.position;
  return true;
}

long DosFiles::Read(int handle, void* buffer, long bytes) {
  OpenFile* f = Find(handle);
  if (f == nullptr || bytes < 0 || (buffer == nullptr && bytes > 0)) return -1;
  auto* out = static_cast<char*>(buffer);
  const std::size_t start = f->position;
  bool failed = false;
  long n = 0;
  char c = 0;
  while (n < bytes && NextChar(*f, c, failed)) out[n++] = c;
  // A failed read gives back nothing: the position returns to where the call began, so the same
  // read fails again, and the error flag stays set.
  if (failed) {
    f->error = true;
    f->position = start;
    return -1;
  }
  return n;
}

bool DosFiles::Error(int handle) {
  OpenFile* f = Find(handle);
  return f != nullptr && f->error;
}

bool DosFiles::Gets(int handle, char* line, int capacity) {
  OpenFile* f = Find(handle);
  if (f == nullptr || line == nullptr || capacity < 1) return false;
  const std::size_t start = f->position;
  bool failed = false;
  int n = 0;
  char c = 0;
  // One byte is kept for the terminator, and the LF that ends a line is kept in it.
  while (n < capacity - 1 && NextChar(*f, c, failed)) {
    line[n++] = c;
    if (c == kLf) break;
  }
  if (failed) {
    f->position = start;
    f->error = true;
    return false;
  }
  line[n] = '\0';
  // At the end of the file with nothing read this is false; a capacity of 1 gives an empty string
  // and true.
  return n > 0 || capacity == 1;
}

void DosFiles::Close(int handle) {
  open_.erase(handle);
  if (const auto w = written_.find(handle); w != written_.end()) {
    std::fclose(w->second);
    written_.erase(w);
  }
}

DosFiles::~DosFiles() {
  for (const auto& [handle, file] : written_) std::fclose(file);
}

int DosFiles::FreeHandle() const {
  int handle = kFirstFileHandle;
  while (open_.count(handle) != 0 || written_.count(handle) != 0) ++handle;
  // With 5 and 6 held the result is 7; once 5 to 19 are all held it is -1.
  return handle < kHandleCount ? handle : -1;
}

int DosFiles::Create(const char* name) {
  if (name == nullptr || *name == '\0') return -1;
  const int handle = FreeHandle();
  if (handle < 0) return -1;
  // "wb" empties a host file that already exists.
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return -1;
  written_[handle] = file;
  return handle;
}

long DosFiles::Write(int handle, const void* bytes, long length) {
  const auto w = written_.find(handle);
  if (w == written_.end() || length < 0) return -1;
  const std::size_t n = std::fwrite(bytes, 1, static_cast<std::size_t>(length), w->second);
  // The flush keeps the host file current for each write; when it fails the result is -1, though
  // fwrite may already have written some bytes.
  if (std::fflush(w->second) != 0) return -1;
  return static_cast<long>(n);
}

}  // namespace kelvaro::emu
