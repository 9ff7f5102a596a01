#include "linux/trace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelvaro::linux_edition {

std::FILE* OpenTraceFile(const char* path, const char* mark, std::string& why) {
  // O_NOFOLLOW: a symbolic link in the last place is refused, not followed.
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a reader.
  const int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ELOOP) why = "is a symbolic link, which is not followed";
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "is not a regular file";
    ::close(fd);
    return nullptr;
  }
  if (st.st_size != 0) {
    const std::size_t length = std::strlen(mark);
    std::string head(length, '\0');
    const ssize_t n = ::pread(fd, head.data(), length, 0);
    if (n != static_cast<ssize_t>(length) || head != mark) {
      why = "holds something else";
      ::close(fd);
      return nullptr;
    }
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) ::close(fd);
  return file;
}

}  // namespace kelvaro::linux_edition
