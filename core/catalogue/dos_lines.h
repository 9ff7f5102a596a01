// The lines the DOS program words itself where a step names both a catalogue
// message and its own line: the other editions show the message, the DOS
// program prints the line. This is the DOS program's wording beside its
// catalogue (dos_texts.cpp); a line with fields is a format. Each is a
// literal, so the linker keeps one copy of a text several units print.
#pragma once

namespace kelvaro {

// clang-format off
inline constexpr const char* kDosInquiryWasFailed = "\nInquiry command was failed.";
inline constexpr const char* kDosInquiryDataFailed = "\nFailed to get the Inquiry Data.";
inline constexpr const char* kDosKernelInquiryFailed = "\nFailed to execute Inquiry Command for kernel mode.";
// Fields: the file name, the drive's and the file's hardware revision.
inline constexpr const char* kDosHardwareMismatch = "\nHardware Revision is not macthed. \nFilename = %.12s [FW = %.8s : File = %.8s]";
// Fields: the drive's and the file's kernel model name.
inline constexpr const char* kDosKernelModelMismatch = "\nModel name of kernel is not macthed.\nCurrent FW = %.8s : File = %.8s";
inline constexpr const char* kDosNormalModelMismatch = "\nModel name of normal part is not macthed.";
inline constexpr const char* kDosFirmwareAlreadyLatest = "\nFirmware is already latest.";
inline constexpr const char* kDosNeedNewerProgram = "\nIf you want to update the current firmware, \nthen you need to update this utility software.";
// Fields: the sense key, ASC and ASCQ.
inline constexpr const char* kDosUnknownError = "\nError : Unknown Error is occurred. %02x - %02x - %02x";
inline constexpr const char* kDosBinaryLoadFailed = "\nFailed to load binary.";
inline constexpr const char* kDosNormalLoadFailed = "\nFailed to load binary normal file.";
// Field: the piece's offset in the normal part.
inline constexpr const char* kDosNormalPieceLoadFailed = "\nFailed to load binary normal file (offset=%06lxh).";
inline constexpr const char* kDosNormalPieceSendFailed = "\nFailed to update. (offset = %06lx)";
inline constexpr const char* kDosStillInKernel = "\nThe drive is still in its kernel mode: the firmware was not updated.";
inline constexpr const char* kDosKernelSwitchFailed = "\nFailed to move the kernel mode.";
inline constexpr const char* kDosNormalSwitchFailed = "\nFailed to move the normal mode.";
inline constexpr const char* kDosUpdateModeFailed = "\nFailed to move the update mode.";
inline constexpr const char* kDosNowUpdating = "\nNow updating the firmware....\nDO NOT turn off power, DO NOT restart the PC !!!";
inline constexpr const char* kDosNoStartCharacter = "\r\nStart Charactor is not found.";
inline constexpr const char* kDosFirmwareLoaded = "\r\nF/W file load success.";

// The kernel part goes in four pieces; a piece that cannot be loaded or sent
// has its own line.
inline constexpr int kDosKernelPieces = 4;
inline constexpr const char* kDosKernelLoadFailed[kDosKernelPieces] = {
    "\nFailed to load binary kernel file.",
    "\nFailed to load binary kernel file.(offset = 08000h)",
    "\nFailed to load binary kernel file.(offset = 10000h)",
    "\nFailed to load binary kernel file.(offset = 18000h)",
};
inline constexpr const char* kDosKernelSendFailed[kDosKernelPieces] = {
    "\nFailed to update. (offset = 00000h)",
    "\nFailed to update. (offset = 08000h)",
    "\nFailed to update. (offset = 10000h)",
    "\nFailed to update. (offset = 18000h)",
};
// clang-format on

}  // namespace kelvaro
