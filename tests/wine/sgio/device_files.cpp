#include "tests/wine/sgio/device_files.h"

#include <dlfcn.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <vector>

#include "tests/wine/sgio/next_symbol.h"

namespace kelvaro::sgio {
namespace {

// The major number of Linux SCSI CD-ROM devices (sr).
constexpr unsigned kScsiCdromMajor = 11;

struct DeviceFile {
  std::string name;
  dev_t dev;
  ino_t ino;
};

std::vector<DeviceFile> ReadDeviceFiles() {
  std::vector<DeviceFile> files;
  const char* list = std::getenv("KELVARO_SGIO_DEVICES");
  if (list == nullptr) return files;
  const std::string text = list;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find(';', from);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(from, end - from);
    from = end + 1;
    const std::size_t eq = entry.find('=');
    if (eq == 0 || eq == std::string::npos || eq + 1 == entry.size()) continue;
    struct stat st {};
    if (RealStat()(entry.substr(eq + 1).c_str(), &st) == 0) {
      files.push_back({entry.substr(0, eq), st.st_dev, st.st_ino});
    }
  }
  return files;
}

const std::string kNone;

// The minor number of a device: the letter's place in the alphabet, or the
// node's number.
unsigned MinorOf(const std::string& name) {
  if (name.size() == 1) return static_cast<unsigned>(name[0] - 'A');
  return static_cast<unsigned>(std::atoi(name.c_str() + 2));
}

// The memory devices a Linux run's links may lead to, as the kernel numbers
// them (major 1): the run's own files stand in for them.
constexpr unsigned kMemoryMajor = 1;
bool MemoryMinor(const std::string& name, unsigned& minor) {
  if (name == "null") {
    minor = 3;
  } else if (name == "zero") {
    minor = 5;
  } else {
    return false;
  }
  return true;
}

}  // namespace

const std::string& DeviceOf(const struct stat& st) {
  static const std::vector<DeviceFile> files = ReadDeviceFiles();
  for (const DeviceFile& f : files) {
    if (f.dev == st.st_dev && f.ino == st.st_ino) return f.name;
  }
  return kNone;
}

const std::string& DeviceOfDescriptor(int fd) {
  struct stat st {};
  if (RealFstat()(fd, &st) != 0) return kNone;
  return DeviceOf(st);
}

const std::string& DeviceAtPath(const char* path) {
  struct stat st {};
  if (path == nullptr || RealStat()(path, &st) != 0) return kNone;
  return DeviceOf(st);
}

void AsDevice(struct stat& st) {
  const std::string& name = DeviceOf(st);
  if (name.empty()) return;
  unsigned minor = 0;
  if (MemoryMinor(name, minor)) {
    st.st_mode = (st.st_mode & ~static_cast<mode_t>(S_IFMT)) | S_IFCHR;
    st.st_rdev = makedev(kMemoryMajor, minor);
  } else {
    st.st_mode = (st.st_mode & ~static_cast<mode_t>(S_IFMT)) | S_IFBLK;
    st.st_rdev = makedev(kScsiCdromMajor, MinorOf(name));
  }
  st.st_size = 0;
}

}  // namespace kelvaro::sgio
