// Files of the current directory, and the drive letters' devices with their
// SCSI pass-through, address, capability and media-change controls.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "emu/windows/emulated_windows.h"
#include "win32/records.h"

namespace kelvaro::emu {

using namespace win32;

namespace {

// TimeOutValue in a pass-through request is in seconds and the clock counts milliseconds, so a
// value of 30 becomes 30000 ms.
constexpr Dword kSecondsToMs = 1000;

// "\\.\X:" names the device of drive letter X.
bool DeviceLetter(const char* name, char& letter) {
  // Only exactly six characters pass: the four-character prefix, one character for the drive and a
  // colon. "\\.\d:" yields 'D', while "\\.\D:\" and "\\.\CdRom0" are rejected.
  if (std::strlen(name) != 6 || std::strncmp(name, "\\\\.\\", 4) != 0 || name[5] != ':') {
    return false;
  }
  // The letter is uppercased so that drives_.AtLetter and the TargetId arithmetic see one case.
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[4])));
  return true;
}

const Bytes* FindFile(const std::map<std::string, Bytes>& files, const std::string& name) {
  // The lookup is a linear scan that compares names case-insensitively. If two names differ only
  // in case, the first one in the map's sorted order wins.
  for (const auto& [file, content] : files) {
    if (file.size() == name.size() &&
        std::equal(file.begin(), file.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        })) {
      // The pointer refers into the scenario's map, and file handles keep it, so the map must
      // outlive every open file handle.
      return &content;
    }
  }
  return nullptr;
}

DataDir DirOf(std::uint8_t data_in) {
  // The request's DataIn byte becomes the drive's direction. kScsiIoctlDataUnspecified and any
  // unknown value become kNone, which PassThrough treats as no transfer.
  switch (data_in) {
    case kScsiIoctlDataIn:
      return DataDir::kIn;
    case kScsiIoctlDataOut:
      return DataDir::kOut;
    default:
      return DataDir::kNone;
  }
}

}  // namespace

Handle EmulatedWindows::CreateFileA(const char* name, Dword access, Dword, Dword disposition,
                                    Dword) {
  // Share mode and flags are ignored. A null name or any disposition other than OPEN_EXISTING
  // gives ERROR_INVALID_PARAMETER.
  if (name == nullptr || disposition != kOpenExisting) {
    last_error_ = kErrorInvalidParameter;
    return InvalidHandleValue();
  }
  char letter = 0;
  // Device paths are tried before the scenario's files, so a file named like a device path is
  // never opened as a file.
  if (DeviceLetter(name, letter)) {
    // Only the NT family opens drives by their device path.
    if (scenario_.os.dos || scenario_.os.platform != kVerPlatformWin32Nt ||
        drives_.AtLetter(letter) == nullptr) {
      last_error_ = kErrorFileNotFound;
      return InvalidHandleValue();
    }
    // Access 0 still opens for a non-administrator. Such a handle can query capabilities or the
    // address, but PassThrough later refuses it.
    if (scenario_.not_administrator && (access & (kGenericRead | kGenericWrite)) != 0) {
      last_error_ = kErrorAccessDenied;  // a volume opens for reading or writing to administrators
      return InvalidHandleValue();
    }
    // The handle keeps the access mask so that PassThrough can check it on each request.
    return NewHandle(DeviceObject{letter, access});
  }
  const Bytes* content = FindFile(scenario_.files, name);
  if (content == nullptr) {
    last_error_ = kErrorFileNotFound;
    return InvalidHandleValue();
  }
  if ((access & kGenericWrite) != 0) {
    last_error_ = kErrorAccessDenied;  // the firmware files are read-only here
    return InvalidHandleValue();
  }
  // The default is one past the size. A read never moves the position beyond the size, so with
  // this default no read ever reaches the error offset.
  std::size_t read_error_at = content->size() + 1;
  // Entries are matched by comparing addresses, so a read_errors key finds its file whatever case
  // the program used in the name. If several entries match, the last one wins.
  for (const auto& [file, offset] : scenario_.read_errors) {
    if (FindFile(scenario_.files, name) == &scenario_.files.at(file)) read_error_at = offset;
  }
  // Reading starts at offset 0.
  return NewHandle(FileObject{content, 0, read_error_at});
}

bool EmulatedWindows::CloseHandle(Handle handle) {
  // Every kind of object closes here. Erasing a global memory block runs GlobalBlock's destructor,
  // which offers its bytes to the pool. An unknown or already closed handle gives
  // ERROR_INVALID_HANDLE.
  if (objects_.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0) {
    return Fail(kErrorInvalidHandle);
  }
  return true;
}

Dword EmulatedWindows::GetFileSize(Handle file, Dword* size_high) {
  FileObject* f = Get<FileObject>(file);
  if (f == nullptr) {
    last_error_ = kErrorInvalidHandle;
    return kInvalidFileSize;
  }
  // The high dword is always set to zero.
  if (size_high != nullptr) *size_high = 0;
  return static_cast<Dword>(f->content->size());
}

bool EmulatedWindows::ReadFile(Handle file, void* buffer, Dword bytes, Dword* read) {
  FileObject* f = Get<FileObject>(file);
  if (f == nullptr) return Fail(kErrorInvalidHandle);
  // n is the request clipped to what remains. At the end of the file n is 0, and the call succeeds
  // with 0 bytes read, which is how Windows signals end of file.
  std::size_t n = std::min<std::size_t>(bytes, f->content->size() - f->position);
  // Example: a 100-byte file with its error at 40, position 30, asking for 20 bytes. n is 20 and
  // 30+20 > 40, so n becomes 10 and the call succeeds with 10 bytes. The next read starts at 40
  // and fails, and so does every later read, because the position stays at 40. A zero-byte read at
  // 40 fails too.
  if (f->position + n > f->read_error_at || (n == 0 && f->position >= f->read_error_at)) {
    // The bytes before the bad spot are delivered; the read that reaches it
    // fails.
    if (f->position >= f->read_error_at) return Fail(30);  // ERROR_READ_FAULT
    n = f->read_error_at - f->position;
  }
  // The copy is skipped when n is 0, so a zero-byte read leaves the buffer untouched.
  if (n != 0) std::memcpy(buffer, f->content->data() + f->position, n);
  f->position += n;
  if (read != nullptr) *read = static_cast<Dword>(n);
  return true;
}

bool EmulatedWindows::DeviceIoControl(Handle device, Dword code, void* in, Dword in_size, void* out,
                                      Dword out_size, Dword* returned) {
  DeviceObject* d = Get<DeviceObject>(device);
  if (d == nullptr) return Fail(kErrorInvalidHandle);
  // The drive is found again by letter on each call. CreateFileA hands out device handles only for
  // letters that had an attached drive.
  AttachedDrive* drive = drives_.AtLetter(d->letter);
  // This is zeroed first so that every failing path reports 0 bytes returned.
  if (returned != nullptr) *returned = 0;

  switch (code) {
    case kIoctlScsiGetCapabilities: {
      // The capability query needs neither access rights nor a drive.
      if (out == nullptr || out_size < sizeof(IoScsiCapabilities)) {
        return Fail(kErrorInvalidParameter);
      }
      IoScsiCapabilities caps{};
      caps.Length = sizeof caps;
      // These are fixed answers: a 64 KiB maximum transfer, 17 physical pages, an alignment mask
      // of 1 (buffers must start at even addresses) and programmed I/O.
      caps.MaximumTransferLength = 0x10000;
      caps.MaximumPhysicalPages = 17;
      caps.AlignmentMask = 1;
      caps.AdapterUsesPio = 1;
      std::memcpy(out, &caps, sizeof caps);
      if (returned != nullptr) *returned = sizeof caps;
      return true;
    }
    case kIoctlScsiGetAddress: {
      // A drive on IEEE 1394 (SBP-2) has no SCSI address.
      if (drive->spec->ieee1394) return Fail(kErrorNotSupported);
      if (out == nullptr || out_size < sizeof(ScsiAddress)) return Fail(kErrorInvalidParameter);
      ScsiAddress address{};
      address.Length = sizeof address;
      address.PortNumber = 1;
      address.PathId = 0;
      // The target alternates with the letter: D: gives 0, E: gives 1, F: gives 0 again.
      address.TargetId = static_cast<std::uint8_t>((d->letter - 'D') % 2);
      address.Lun = 0;
      std::memcpy(out, &address, sizeof address);
      if (returned != nullptr) *returned = sizeof address;
      return true;
    }
    case kIoctlStorageMcnControl: {
      // Only the first input byte is read, and any nonzero value is recorded as true, together
      // with the drive's at.text and the current time. No drive state changes.
      if (in == nullptr || in_size < 1) return Fail(kErrorInvalidParameter);
      record_.media_change_controls.push_back(
          {drive->spec->at.text, *static_cast<std::uint8_t*>(in) != 0, clock_.now()});
      return true;
    }
    case kIoctlScsiPassThroughDirect:
      // Access and size checks for this code are done inside PassThrough.
      return PassThrough(*d, in, in_size, out, out_size, returned);
    default:
      // Any IOCTL not handled above fails with ERROR_INVALID_PARAMETER.
      return Fail(kErrorInvalidParameter);
  }
}

bool EmulatedWindows::PassThrough(DeviceObject& device, void* in, Dword in_size, void* out,
                                  Dword out_size, Dword* returned) {
  // Both GENERIC_READ and GENERIC_WRITE are required. A handle opened read-only is accepted by
  // CreateFileA but refused here with ERROR_ACCESS_DENIED.
  if ((device.access & (kGenericRead | kGenericWrite)) != (kGenericRead | kGenericWrite)) {
    return Fail(kErrorAccessDenied);
  }
  // The output buffer must hold a whole ScsiPassThroughDirect, because the result is written back
  // over its start.
  if (in == nullptr || out == nullptr || in_size < sizeof(ScsiPassThroughDirect) ||
      out_size < sizeof(ScsiPassThroughDirect)) {
    return Fail(kErrorInvalidParameter);
  }
  ScsiPassThroughDirect request;
  std::memcpy(&request, in, sizeof request);
  // Length must match exactly and the CDB must be 1 to 16 bytes. A data buffer is needed whenever
  // a length is given, unless the direction is unspecified. The sense area must fit inside out.
  // Example: offset 80 with 32 sense bytes needs an out_size of at least 112; the sum is taken in
  // 64 bits so it cannot wrap.
  if (request.Length != sizeof(ScsiPassThroughDirect) || request.CdbLength == 0 ||
      request.CdbLength > 16 ||
      (request.DataTransferLength != 0 && request.DataBuffer == nullptr &&
       request.DataIn != kScsiIoctlDataUnspecified) ||
      static_cast<std::uint64_t>(request.SenseInfoOffset) + request.SenseInfoLength > out_size) {
    return Fail(kErrorInvalidParameter);
  }

  AttachedDrive* drive = drives_.AtLetter(device.letter);
  const DataDir dir = DirOf(request.DataIn);
  // With no data direction the drive is given a length of 0, whatever DataTransferLength says.
  const std::uint32_t length = dir == DataDir::kNone ? 0 : request.DataTransferLength;
  // The start time is taken before Execute so that the clock can later be set to start plus the
  // reply's duration, or start plus the time-out.
  const std::uint64_t start = clock_.now();
  const CommandReply reply =
      drives_.Execute(*drive, "spti", request.Cdb, request.CdbLength, dir,
                      static_cast<std::uint8_t*>(request.DataBuffer), length);
  // Example: a TimeOutValue of 10 gives 10000 ms, which is stored on the command's record as 32
  // bits.
  const std::uint64_t limit_ms = static_cast<std::uint64_t>(request.TimeOutValue) * kSecondsToMs;
  drives_.LastCommand().timeout_ms = static_cast<std::uint32_t>(limit_ms);

  // A reply slower than the limit counts as a time-out even though the drive answered. With
  // TimeOutValue 5 and a duration of 7000 ms, the call fails with ERROR_SEM_TIMEOUT, the clock
  // moves only to start+5000, and out is left untouched.
  if (reply.status == CommandReply::Status::kTimeout || reply.duration_ms > limit_ms) {
    // The port driver gives up on the command once its time-out has passed.
    drives_.LastCommand().status = "timeout";
    drives_.LastCommand().sense.reset();
    // AdvanceTo also settles any ASPI work that falls due by then.
    AdvanceTo(start + limit_ms);
    // The scenario's console event can still follow a command that timed out, after the clock has
    // moved.
    AfterCommand(request.Cdb, request.CdbLength);
    return Fail(kErrorSemTimeout);
  }
  AdvanceTo(start + reply.duration_ms);

  auto* answer = static_cast<std::uint8_t*>(out);
  // The result starts as a copy of the request, so the CDB, buffer pointer and offsets come back
  // as the program set them. Only the status, the sense length and, for data-in, the transfer
  // length change.
  ScsiPassThroughDirect result = request;
  if (reply.status == CommandReply::Status::kCheckCondition) {
    // 0x02 is the SCSI CHECK CONDITION status.
    result.ScsiStatus = 0x02;
    // Sense data is clipped to the room the program gave. Eighteen sense bytes with
    // SenseInfoLength 14 copy 14 bytes and report 14.
    const std::size_t n = std::min<std::size_t>(request.SenseInfoLength, reply.sense.size());
    std::memcpy(answer + request.SenseInfoOffset, reply.sense.data(), n);
    result.SenseInfoLength = static_cast<std::uint8_t>(n);
    // For data-out and no-data requests, the DataTransferLength the program asked for is returned
    // unchanged.
    if (dir == DataDir::kIn) result.DataTransferLength = reply.transferred;
  } else {
    result.ScsiStatus = 0;
    result.SenseInfoLength = 0;
    if (dir == DataDir::kIn) result.DataTransferLength = reply.transferred;
  }
  std::memcpy(answer, &result, sizeof result);
  if (returned != nullptr) *returned = sizeof result;
  // The command has reached the drive: an event that follows it finds the
  // program about to see the request come back.
  AfterCommand(request.Cdb, request.CdbLength);
  return true;
}

}  // namespace kelvaro::emu
