// libkelvaro-sgio.so: preloaded into kelvaro.exe's Wine process only, it
// makes the empty files that stand for the scenario's drive letters look
// like Linux SCSI CD-ROM block devices and answers the ioctls Wine's
// pass-through sends to them from the emulated drives (sgio_drives.h).
//
// KELVARO_SGIO_DEVICES names the files: "D=/path/d;E=/path/e". Wine's
// server opens a file and hands the descriptor to the program, so a device
// is known by its file's device and inode numbers, never by path or
// descriptor number. Everything else goes to the C library unchanged.
//
// Built for i386 with 64-bit time and file offsets, the C library's headers
// give these functions the names the 32-bit Wine calls
// (__fstat64_time64, __ioctl_time64, ...), so the same definitions
// intercept both Wine builds.
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/wine/sgio/sgio_drives.h"

#define KELVARO_EXPORT __attribute__((visibility("default")))

namespace {

#if defined(__i386__)
constexpr char kStat[] = "__stat64_time64";
constexpr char kLstat[] = "__lstat64_time64";
constexpr char kFstat[] = "__fstat64_time64";
constexpr char kFstatat[] = "__fstatat64_time64";
constexpr char kIoctl[] = "__ioctl_time64";
#else
constexpr char kStat[] = "stat";
constexpr char kLstat[] = "lstat";
constexpr char kFstat[] = "fstat";
constexpr char kFstatat[] = "fstatat";
constexpr char kIoctl[] = "ioctl";
#endif

// The major number of Linux SCSI CD-ROM devices (sr).
constexpr unsigned kScsiCdromMajor = 11;

using StatFn = int (*)(const char*, struct stat*);
using FstatFn = int (*)(int, struct stat*);
using FstatatFn = int (*)(int, const char*, struct stat*, int);
using IoctlFn = int (*)(int, unsigned long, ...);

template <typename Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

StatFn RealStat() {
  static const StatFn fn = Next<StatFn>(kStat);
  return fn;
}
StatFn RealLstat() {
  static const StatFn fn = Next<StatFn>(kLstat);
  return fn;
}
FstatFn RealFstat() {
  static const FstatFn fn = Next<FstatFn>(kFstat);
  return fn;
}
FstatatFn RealFstatat() {
  static const FstatatFn fn = Next<FstatatFn>(kFstatat);
  return fn;
}
IoctlFn RealIoctl() {
  static const IoctlFn fn = Next<IoctlFn>(kIoctl);
  return fn;
}

struct DeviceFile {
  char letter;
  dev_t dev;
  ino_t ino;
};

std::vector<DeviceFile> ReadDeviceFiles() {
  std::vector<DeviceFile> files;
  const char* list = std::getenv("KELVARO_SGIO_DEVICES");
  if (list == nullptr) return files;
  std::string text = list;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find(';', from);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(from, end - from);
    from = end + 1;
    if (entry.size() < 3 || entry[1] != '=') continue;
    struct stat st {};
    if (RealStat()(entry.substr(2).c_str(), &st) == 0) {
      files.push_back({entry[0], st.st_dev, st.st_ino});
    }
  }
  return files;
}

// The drive letter whose device file `st` describes, or 0.
char LetterOf(const struct stat& st) {
  static const std::vector<DeviceFile> files = ReadDeviceFiles();
  for (const DeviceFile& f : files) {
    if (f.dev == st.st_dev && f.ino == st.st_ino) return f.letter;
  }
  return 0;
}

// What a device file looks like: a block device of the SCSI CD-ROM driver.
int AsDevice(int result, struct stat* st) {
  if (result != 0 || st == nullptr) return result;
  const char letter = LetterOf(*st);
  if (letter != 0) {
    st->st_mode = (st->st_mode & ~static_cast<mode_t>(S_IFMT)) | S_IFBLK;
    st->st_rdev = makedev(kScsiCdromMajor, static_cast<unsigned>(letter - 'A'));
    st->st_size = 0;
  }
  return result;
}

char LetterOfDescriptor(int fd) {
  struct stat st {};
  if (RealFstat()(fd, &st) != 0) return 0;
  return LetterOf(st);
}

__attribute__((destructor)) void AtProcessEnd() {
  kelvaro::sgio::WriteFinalState();
}

}  // namespace

extern "C" {

KELVARO_EXPORT int stat(const char* path, struct stat* st) noexcept {
  return AsDevice(RealStat()(path, st), st);
}

KELVARO_EXPORT int lstat(const char* path, struct stat* st) noexcept {
  return AsDevice(RealLstat()(path, st), st);
}

KELVARO_EXPORT int fstat(int fd, struct stat* st) noexcept {
  return AsDevice(RealFstat()(fd, st), st);
}

KELVARO_EXPORT int fstatat(int dirfd, const char* path, struct stat* st, int flags) noexcept {
  return AsDevice(RealFstatat()(dirfd, path, st, flags), st);
}

KELVARO_EXPORT int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  const char letter = LetterOfDescriptor(fd);
  if (letter == 0) return RealIoctl()(fd, request, argument);
  return kelvaro::sgio::DeviceIoctl(letter, request, argument);
}

}  // extern "C"
