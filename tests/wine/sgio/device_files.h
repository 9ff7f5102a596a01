// The files that stand for the emulated drives' devices, named by
// KELVARO_SGIO_DEVICES: "D=/path/d;E=/path/e" (drive letters under Wine) or
// "sr0=/dir/sr0;sr1=/dir/sr1" (the Linux program's nodes), and "null" or
// "zero" for the files that stand for /dev/null and /dev/zero in a Linux run. A device is
// known by its file's device and inode numbers, never by path or descriptor
// number: Wine's server opens the file and hands the descriptor on.
#pragma once

#include <sys/stat.h>

#include <string>

namespace kelvaro::sgio {

// The device name of the file `st` describes, or "" for any other file.
const std::string& DeviceOf(const struct stat& st);

// The device name of an open descriptor, or "".
const std::string& DeviceOfDescriptor(int fd);

// The device name of the file at `path` (symbolic links followed), or "".
const std::string& DeviceAtPath(const char* path);

// What a device file looks like to the program: a block device of the Linux
// SCSI CD-ROM driver (major 11), or the character device 1:3 (null) or 1:5
// (zero). Leaves any other file as it is.
void AsDevice(struct stat& st);

}  // namespace kelvaro::sgio
