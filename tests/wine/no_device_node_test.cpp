// The node behind every drive letter without a drive, in a folder of any
// path length: a build tree deep enough that the node's path does not fit a
// socket's address (107 bytes) must still get a node that nobody can open.
#include "tests/wine/no_device_node.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/wine/wine_runner.h"

namespace kelvaro::wine {
namespace {

namespace fs = std::filesystem;

// A fresh folder of the build tree, `extra` bytes of name below the tests'
// own folder.
fs::path FreshFolder(const std::string& name, std::size_t extra) {
  fs::path folder = fs::path(KELVARO_WINE_RUNNER_TESTS) / "no-device-nodes" / name;
  fs::remove_all(folder);
  while (extra > 0) {
    const std::size_t part = extra < 100 ? extra : 100;
    folder /= std::string(part, 'n');
    extra -= part;
  }
  fs::create_directories(folder);
  return folder;
}

// Opening the node fails with ENXIO, as it must for every letter without a
// drive, and it is a socket of the folder named.
void ExpectNoDevice(const fs::path& node) {
  struct stat st {};
  ASSERT_EQ(lstat(node.c_str(), &st), 0) << node;
  EXPECT_TRUE(S_ISSOCK(st.st_mode)) << node;
  for (const int flags : {O_RDONLY, O_RDWR | O_NONBLOCK}) {
    const int fd = open(node.c_str(), flags);
    const int error = errno;
    EXPECT_EQ(fd, -1) << node;
    if (fd >= 0) close(fd);
    EXPECT_EQ(error, ENXIO) << node;
  }
}

TEST(NoDeviceNode, OpensForNobodyWhateverTheLengthOfItsFolderPath) {
  // A short folder; one just past a socket address's room; one of several
  // hundred bytes, as a deep checkout's Wine prefixes have.
  for (const std::size_t extra : {std::size_t{0}, std::size_t{110}, std::size_t{400}}) {
    const fs::path folder = FreshFolder("length-" + std::to_string(extra), extra);
    const fs::path node = folder / kNoDeviceNode;
    SCOPED_TRACE(std::to_string(node.string().size()) + " bytes: " + node.string());
    MakeNoDeviceNode(node);
    ExpectNoDevice(node);
    // Made again for the next run: the same socket stays.
    struct stat first {};
    struct stat again {};
    ASSERT_EQ(lstat(node.c_str(), &first), 0);
    MakeNoDeviceNode(node);
    ASSERT_EQ(lstat(node.c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, first.st_ino);
    // Nothing else came to be in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
}

TEST(NoDeviceNode, TakesThePlaceOfAnythingElseThere) {
  const fs::path folder = FreshFolder("replaced", 200);
  const fs::path file = folder / "file";
  std::ofstream(file) << "a file an earlier run left";
  const fs::path link = folder / "link";
  fs::create_symlink("/dev/null", link);
  for (const fs::path& node : {file, link}) {
    SCOPED_TRACE(node.filename().string());
    MakeNoDeviceNode(node);
    ExpectNoDevice(node);
  }
}

TEST(NoDeviceNode, AMissingFolderIsAnError) {
  const fs::path folder = FreshFolder("missing", 150);
  EXPECT_THROW(MakeNoDeviceNode(folder / "not-there" / kNoDeviceNode), WineError);
  EXPECT_FALSE(fs::exists(folder / "not-there"));
}

}  // namespace
}  // namespace kelvaro::wine
