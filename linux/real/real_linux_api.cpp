#include "linux/real/real_linux_api.h"

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

namespace kelvaro::linux_edition {

void RealLinuxApi::WriteStdout(const char* bytes, std::size_t length) {
  std::fwrite(bytes, 1, length, stdout);
  // The progress line and the questions must show before the next wait.
  std::fflush(stdout);
}

const char* RealLinuxApi::GetEnv(const char* name) {
  return std::getenv(name);
}

bool RealLinuxApi::StdinIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

bool RealLinuxApi::ReadTerminalLine(std::string& line) {
  return static_cast<bool>(std::getline(std::cin, line));
}

int RealLinuxApi::Open(const char* path, unsigned flags) {
  int f = (flags & kOpenReadWrite) != 0 ? O_RDWR : O_RDONLY;
  if ((flags & kOpenNonBlock) != 0) f |= O_NONBLOCK;
  if ((flags & kOpenExclusive) != 0) f |= O_EXCL;
  const int fd = ::open(path, f | O_CLOEXEC);
  return fd >= 0 ? fd : -errno;
}

void RealLinuxApi::Close(int fd) {
  ::close(fd);
}

int RealLinuxApi::FileSize(int fd, std::uint64_t* size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -errno;
  if (!S_ISREG(st.st_mode)) return -EINVAL;
  *size = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

long RealLinuxApi::Read(int fd, void* buffer, std::size_t bytes) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, bytes);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -errno;
  }
}

int RealLinuxApi::SgIo(int fd, SgIoRecord& record) {
  sg_io_hdr_t hdr{};
  hdr.interface_id = 'S';
  switch (record.dxfer_direction) {
    case kSgDxferToDev:
      hdr.dxfer_direction = SG_DXFER_TO_DEV;
      break;
    case kSgDxferFromDev:
      hdr.dxfer_direction = SG_DXFER_FROM_DEV;
      break;
    default:
      hdr.dxfer_direction = SG_DXFER_NONE;
      break;
  }
  hdr.cmd_len = record.cmd_len;
  hdr.mx_sb_len = record.mx_sb_len;
  hdr.dxfer_len = record.dxfer_len;
  hdr.dxferp = record.dxferp;
  hdr.cmdp = const_cast<unsigned char*>(record.cmdp);
  hdr.sbp = record.sbp;
  hdr.timeout = record.timeout;
  if (::ioctl(fd, SG_IO, &hdr) != 0) return -errno;
  record.status = hdr.status;
  record.sb_len_wr = hdr.sb_len_wr;
  record.host_status = hdr.host_status;
  record.driver_status = hdr.driver_status;
  record.resid = hdr.resid;
  record.duration = hdr.duration;
  return 0;
}

std::string RealLinuxApi::ReadMounts() {
  std::ifstream in("/proc/self/mounts");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::uint64_t RealLinuxApi::MonotonicMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

void RealLinuxApi::SleepMs(std::uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace kelvaro::linux_edition
