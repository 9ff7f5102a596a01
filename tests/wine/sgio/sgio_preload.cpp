// libkelvaro-sgio.so: preloaded into the program's process only, it makes
// the empty files that stand for the scenario's drives (device_files.h) look
// like Linux SCSI CD-ROM block devices and answers the ioctls sent to them
// from the emulated drives (sgio_drives.h): Wine's pass-through for the
// drive letters of kelvaro.exe, the Linux program's own SG_IO for its
// nodes. Everything else goes to the C library unchanged.
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <string>

#include "tests/wine/sgio/device_files.h"
#include "tests/wine/sgio/next_symbol.h"
#include "tests/wine/sgio/sgio_drives.h"

#define KELVARO_EXPORT __attribute__((visibility("default")))

namespace {

using kelvaro::sgio::NextSymbol;
using kelvaro::sgio::RealFstat;
using kelvaro::sgio::RealStat;

using FstatatFn = int (*)(int, const char*, struct stat*, int);
using IoctlFn = int (*)(int, unsigned long, ...);

kelvaro::sgio::StatFn RealLstat() {
  static const auto fn = NextSymbol<kelvaro::sgio::StatFn>(kelvaro::sgio::kLstatName);
  return fn;
}
FstatatFn RealFstatat() {
  static const auto fn = NextSymbol<FstatatFn>(kelvaro::sgio::kFstatatName);
  return fn;
}
IoctlFn RealIoctl() {
  static const auto fn = NextSymbol<IoctlFn>(kelvaro::sgio::kIoctlName);
  return fn;
}

int AsDevice(int result, struct stat* st) {
  if (result == 0 && st != nullptr) kelvaro::sgio::AsDevice(*st);
  return result;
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
  const std::string& device = kelvaro::sgio::DeviceOfDescriptor(fd);
  if (device.empty()) {
    if (request == SG_IO) {
      // A SCSI command to what is no drive of the scenario: noted, and
      // passed on (a FIFO or a plain file refuses it).
      char path[4096] = {};
      const std::string link = "/proc/self/fd/" + std::to_string(fd);
      const int saved = errno;
      if (readlink(link.c_str(), path, sizeof path - 1) > 0) kelvaro::sgio::NoteSgIoElsewhere(path);
      errno = saved;
    }
    return RealIoctl()(fd, request, argument);
  }
  const int result = kelvaro::sgio::DeviceIoctl(device, request, argument);
  kelvaro::sgio::SendDueSignal();
  return result;
}

}  // extern "C"
