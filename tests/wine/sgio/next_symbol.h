// The C library's own functions behind the ones the test library stands in
// for. Built for i386 with 64-bit time and file offsets, the C library's
// headers give these functions the names the 32-bit Wine calls
// (__fstat64_time64, __ioctl_time64, ...), so the same definitions intercept
// both Wine builds.
#pragma once

#include <dlfcn.h>
#include <sys/stat.h>

namespace kelvaro::sgio {

#if defined(__i386__)
inline constexpr char kStatName[] = "__stat64_time64";
inline constexpr char kLstatName[] = "__lstat64_time64";
inline constexpr char kFstatName[] = "__fstat64_time64";
inline constexpr char kFstatatName[] = "__fstatat64_time64";
inline constexpr char kIoctlName[] = "__ioctl_time64";
#else
inline constexpr char kStatName[] = "stat";
inline constexpr char kLstatName[] = "lstat";
inline constexpr char kFstatName[] = "fstat";
inline constexpr char kFstatatName[] = "fstatat";
inline constexpr char kIoctlName[] = "ioctl";
#endif

template <typename Fn>
Fn NextSymbol(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

using StatFn = int (*)(const char*, struct stat*);
using FstatFn = int (*)(int, struct stat*);

inline StatFn RealStat() {
  static const StatFn fn = NextSymbol<StatFn>(kStatName);
  return fn;
}
inline FstatFn RealFstat() {
  static const FstatFn fn = NextSymbol<FstatFn>(kFstatName);
  return fn;
}

}  // namespace kelvaro::sgio
