// libkelvaro-sgio-linux.so: libkelvaro-sgio.so for the Linux program, which
// calls the C library itself rather than through Wine. Beside the device
// files' stat and ioctl calls it stands in for the rest of the Linux PC a
// scenario describes:
//  - open: a node the user may not open fails with EACCES, an exclusive open
//    of a drive that is mounted or held with EBUSY, as the kernel answers;
//  - fopen of the mount table (/proc/self/mounts, /proc/mounts): the file
//    KELVARO_SGIO_MOUNTS names instead, with the scenario's mounted drives;
//  - isatty(0), isatty(1), isatty(2): whether the scenario's person sits at
//    a terminal, and whether standard output and error are terminals;
//  - open of a firmware file the scenario's user may not read: EACCES;
//  - the power supplies (/sys/class/power_supply): the folder
//    KELVARO_SGIO_POWER names instead, with the scenario's battery;
//  - clock_gettime(CLOCK_MONOTONIC), nanosleep and relative clock_nanosleep:
//    kelvaro-emu's emulated time, so minutes of waiting take no real time.
// It is preloaded into the Linux program's process only, and does this only
// for a scenario with "os": "linux"; otherwise every call goes on unchanged.
#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/wine/sgio/device_files.h"
#include "tests/wine/sgio/next_symbol.h"
#include "tests/wine/sgio/sgio_drives.h"

#define KELVARO_EXPORT __attribute__((visibility("default")))

namespace {

using kelvaro::sgio::NextSymbol;

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using FopenFn = FILE* (*)(const char*, const char*);
using OpendirFn = DIR* (*)(const char*);
using IsattyFn = int (*)(int);
using ClockGettimeFn = int (*)(clockid_t, struct timespec*);
using NanosleepFn = int (*)(const struct timespec*, struct timespec*);
using ClockNanosleepFn = int (*)(clockid_t, int, const struct timespec*, struct timespec*);

// Sets the drives up as the program starts, so that their final state is
// written however the run ends.
__attribute__((constructor)) void AtProcessStart() {
  kelvaro::sgio::SetUpDrives();
}

bool TakesMode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// Whether opening `path` must fail, and with which errno.
bool OpenRefused(const char* path, int flags) {
  const std::string& device = kelvaro::sgio::DeviceAtPath(path);
  if (device.empty()) return false;
  int error = 0;
  if (!kelvaro::sgio::LinuxOpenError(device, (flags & O_EXCL) != 0, error) || error == 0) {
    return false;
  }
  errno = error;
  return true;
}

// Whether an open of `path` relative to `dirfd` must fail (errno set). The
// program opens everything from the current directory or by a full path.
bool Refused(int dirfd, const char* path, int flags) {
  if (path == nullptr || (path[0] != '/' && dirfd != AT_FDCWD)) return false;
  if (kelvaro::sgio::LinuxFileUnreadable(path)) {
    errno = EACCES;
    return true;
  }
  return OpenRefused(path, flags);
}

mode_t ModeArgument(int flags, va_list args) {
  return TakesMode(flags) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

bool IsMountTable(const char* path) {
  return path != nullptr &&
         (std::strcmp(path, "/proc/self/mounts") == 0 || std::strcmp(path, "/proc/mounts") == 0);
}

constexpr char kPowerSupplies[] = "/sys/class/power_supply";

// The scenario's power supplies in place of the machine's: `path` under
// /sys/class/power_supply, moved to KELVARO_SGIO_POWER's folder, or null.
const char* PowerPath(const char* path) {
  const char* folder = std::getenv("KELVARO_SGIO_POWER");
  const std::size_t n = sizeof kPowerSupplies - 1;
  if (folder == nullptr || *folder == '\0' || path == nullptr ||
      std::strncmp(path, kPowerSupplies, n) != 0 || (path[n] != '\0' && path[n] != '/')) {
    return nullptr;
  }
  thread_local std::string moved;
  moved = std::string(folder) + (path + n);
  return moved.c_str();
}

// The file to open in place of `path`.
const char* Substitute(const char* path) {
  const char* table = std::getenv("KELVARO_SGIO_MOUNTS");
  if (IsMountTable(path) && table != nullptr && *table != '\0') return table;
  const char* power = PowerPath(path);
  return power != nullptr ? power : path;
}

bool IsMonotonic(clockid_t clock) {
  return clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW ||
         clock == CLOCK_MONOTONIC_COARSE || clock == CLOCK_BOOTTIME;
}

std::uint64_t Microseconds(const struct timespec& t) {
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(t.tv_nsec) / 1000u;
}

bool BadDuration(const struct timespec* t) {
  return t == nullptr || t->tv_sec < 0 || t->tv_nsec < 0 || t->tv_nsec >= 1000000000L;
}

}  // namespace

extern "C" {

KELVARO_EXPORT int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (Refused(AT_FDCWD, path, flags)) return -1;
  static const OpenFn real = NextSymbol<OpenFn>("open");
  return real(path, flags, mode);
}

KELVARO_EXPORT int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (Refused(AT_FDCWD, path, flags)) return -1;
  static const OpenFn real = NextSymbol<OpenFn>("open64");
  return real(path, flags, mode);
}

KELVARO_EXPORT int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (Refused(dirfd, path, flags)) return -1;
  static const OpenatFn real = NextSymbol<OpenatFn>("openat");
  return real(dirfd, path, flags, mode);
}

KELVARO_EXPORT int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  if (Refused(dirfd, path, flags)) return -1;
  static const OpenatFn real = NextSymbol<OpenatFn>("openat64");
  return real(dirfd, path, flags, mode);
}

// The checked forms that _FORTIFY_SOURCE builds call.
KELVARO_EXPORT int __open_2(const char* path, int flags) {
  if (Refused(AT_FDCWD, path, flags)) return -1;
  static const OpenFn real = NextSymbol<OpenFn>("__open_2");
  return real(path, flags);
}

KELVARO_EXPORT int __open64_2(const char* path, int flags) {
  if (Refused(AT_FDCWD, path, flags)) return -1;
  static const OpenFn real = NextSymbol<OpenFn>("__open64_2");
  return real(path, flags);
}

KELVARO_EXPORT FILE* fopen(const char* path, const char* mode) {
  static const FopenFn real = NextSymbol<FopenFn>("fopen");
  return real(Substitute(path), mode);
}

KELVARO_EXPORT FILE* fopen64(const char* path, const char* mode) {
  static const FopenFn real = NextSymbol<FopenFn>("fopen64");
  return real(Substitute(path), mode);
}

KELVARO_EXPORT DIR* opendir(const char* path) {
  static const OpendirFn real = NextSymbol<OpendirFn>("opendir");
  const char* power = PowerPath(path);
  return real(power != nullptr ? power : path);
}

KELVARO_EXPORT int isatty(int fd) {
  bool terminal = false;
  if (kelvaro::sgio::LinuxIsTerminal(fd, terminal)) {
    if (!terminal) errno = ENOTTY;
    return terminal ? 1 : 0;
  }
  static const IsattyFn real = NextSymbol<IsattyFn>("isatty");
  return real(fd);
}

KELVARO_EXPORT int clock_gettime(clockid_t clock, struct timespec* t) {
  std::uint64_t ms = 0;
  if (IsMonotonic(clock) && kelvaro::sgio::LinuxClockMs(ms)) {
    t->tv_sec = static_cast<time_t>(ms / 1000);
    t->tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    return 0;
  }
  static const ClockGettimeFn real = NextSymbol<ClockGettimeFn>("clock_gettime");
  return real(clock, t);
}

KELVARO_EXPORT int nanosleep(const struct timespec* request, struct timespec* remaining) {
  if (!BadDuration(request) && kelvaro::sgio::LinuxSleepUs(Microseconds(*request))) {
    if (remaining != nullptr) *remaining = timespec{};
    return 0;
  }
  static const NanosleepFn real = NextSymbol<NanosleepFn>("nanosleep");
  return real(request, remaining);
}

KELVARO_EXPORT int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request,
                                   struct timespec* remaining) {
  if ((flags & TIMER_ABSTIME) == 0 && !BadDuration(request) &&
      kelvaro::sgio::LinuxSleepUs(Microseconds(*request))) {
    if (remaining != nullptr) *remaining = timespec{};
    return 0;
  }
  static const ClockNanosleepFn real = NextSymbol<ClockNanosleepFn>("clock_nanosleep");
  return real(clock, flags, request, remaining);
}

}  // extern "C"
