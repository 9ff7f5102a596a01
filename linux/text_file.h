// Text files of the current directory read line by line, as the C run-time's
// text mode reads them, with the file services' cause numbers for what goes
// wrong.
#pragma once

#include <cstddef>
#include <string>

namespace kelvaro::linux_edition {

// The cause number (1 to 14) of an error number: 2 file not found, 5 access
// denied, 10 hardware I/O error ...
int FileErrorCause(int error);

class TextFile {
 public:
  // 0, or the cause number of why the file did not open or could not be
  // read (its error number in `error`).
  int Open(const char* name, int* error = nullptr);
  // As AccessLayer::ReadTextLine.
  int ReadLine(char* line, int capacity);
  void Close();

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  bool open_ = false;
};

// Reads the whole file `name` into `out`: 0, or minus the error number.
int ReadAll(const char* name, std::string& out, std::size_t limit);

}  // namespace kelvaro::linux_edition
