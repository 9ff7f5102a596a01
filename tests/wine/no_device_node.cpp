#include "tests/wine/no_device_node.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "tests/wine/wine_runner.h"

namespace kelvaro::wine {
namespace {

namespace fs = std::filesystem;

bool IsSocket(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Binds a socket at `name` in the folder open at `dir`. A socket's address
// holds a path of at most 107 bytes, far less than a build tree may need, so
// the folder is named through its descriptor: the kernel follows
// /proc/self/fd/N to the folder itself, wherever that is. 0, or the errno.
int BindIn(int dir, const std::string& name) {
  const std::string path = "/proc/self/fd/" + std::to_string(dir) + "/" + name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return ENAMETOOLONG;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  const int error =
      bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
  close(fd);
  return error;
}

}  // namespace

void MakeNoDeviceNode(const fs::path& node) {
  if (IsSocket(node)) return;
  std::error_code removed;
  fs::remove(node, removed);
  if (removed) throw WineError("cannot remove " + node.string() + ": " + removed.message());
  const fs::path folder = node.has_parent_path() ? node.parent_path() : fs::path(".");
  const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    throw WineError("cannot open the folder of " + node.string() + ": " + std::strerror(errno));
  }
  const int error = BindIn(dir, node.filename().string());
  close(dir);
  if (error != 0) throw WineError("cannot make " + node.string() + ": " + std::strerror(error));
  if (!IsSocket(node)) throw WineError("no socket came to be at " + node.string());
}

}  // namespace kelvaro::wine
