// The catalogue's message codes by name. Each code selects one text in every
// language and edition; the numbers are the catalogue's own and never change.
// A code marked "no text" shows the catalogue's fallback line.
#pragma once

namespace kelvaro {

enum MsgId : int {
  kMsgNoDriveInfo = 0,           // Failed to get a drive information.
  kMsgHardwareMismatch = 1,      // Hardware Revision is not matched.
  kMsgForcedContinue = 2,        // Continue because Force Update option is specified.
  kMsgNormalModelMismatch = 3,   // Model name of normal part is not matched.
  kMsgAlreadyLatestVersion = 4,  // FW is already latest version.
  kMsgDiscInserted = 5,          // Disc is inserted into DVD-RW. Please eject a disc.
  kMsgBecomingReady = 6,         // Error : Drive is now becoming ready. Please eject...
  kMsgUnknownError = 7,          // Error : Unknown Error is occurred.
  kMsgSenseDenied = 8,           // Error : Request Sense commnad has denyed.
  kMsgInquiryFailed = 9,         // Failed to execute Inquiry Command.
  kMsgKernelCurrent = 10,        // Need not to update the Kernel.
  kMsgLoadFailed = 11,           // Failed to load binary file. (File Name : %.12s)
  kMsgSuccess = 12,              // Success to update the firmware.
  kMsgNoMemory = 13,             // Memory allocation error.  Terminating program
  kMsgKernelSwitchFailed = 14,   // Failed to move to the kernel mode.
  kMsgNormalSwitchFailed = 15,   // Failed to move to the normal mode.
  kMsgNoStartCharacter = 16,     // Start Charactor is not fouund.
  kMsgFirmwareLoaded = 17,       // F/W file load success.
  kMsgNoText18 = 18,             // no text
  kMsgPatchLoaded = 19,          // G6 Patch load success.
  kMsgHexFailed = 20,            // Failed to load HEX file.
  kMsgPatchFailed = 21,          // Failed to load Patch file.
  kMsgUpdateModeFailed = 22,     // Failed to move to the update mode.
  kMsgTransferFailed = 23,       // Failed to transfer the FW code.
  kMsgUpdateFailed = 24,         // Failed to update FW.
  kMsgVerifyError = 25,          // Verify error occured.
  kMsgCurrentNotQuorlen = 26,    // Current Firmware is not Quorlen Model.
  kMsgFileNotQuorlen = 27,       // Selected Firmware File is not Quorlen Model Firmw...
  kMsgNoTarget = 28,             // Available target is not found.
  kMsgNoText29 = 29,             // no text
  kMsgBadReferenceFile = 30,     // Refernce file is illegal.
  kMsgUpdateAll = 31,            // %d target device(s) is found. Do you want to upda...
  kMsgAskUpdateDrive = 32,       // Do you want to update ID=%d drive to Ver%.4s ? Cu...
  kMsgCanceled = 33,             // The update operation is canceled by user.
  kMsgStartDevice = 34,          // Start updating the device No.%d.
  kMsgAllUpdated = 35,           // Update operation is completed.
  kMsgTerminated = 36,           // Update program is terminated by occuring an error.
  kMsgKernelModelMismatch = 37,  // Model name of kernel part is not macthed.
  kMsgNoText38 = 38,             // no text
  kMsgBadKernelFile = 39,        // Selected file is illegal kernel file.
  kMsgBadFirmwareFile = 40,      // Selected file is illegal fw file.
  kMsgKernelPartFailed = 41,     // Failed to update the kernel part.
  kMsgNormalPartFailed = 42,     // Failed to update the normal part.
  kMsgNoText43 = 43,             // no text
  kMsgRebooting = 44,            // Now internal rebooting with new firmware....
  kMsgAlreadyVersion = 45,       // FW is already Ver%.4s.
  kMsgOneWay = 46,               // After you change the firmware to ver%.4s,  you ca...
  kMsgRetry = 47,                // Failed to move to the normal mode. Do you retry t...
  kMsgIntelDriver = 48,          // Detect the Intel's IDE driver.
  kMsgCurrentNotSupported = 49,  // Current Firmware is not supported by this program.
  kMsgFileNotSupported = 50,     // Selected Firmware File is not supported by this p...
  kMsgBusReset = 51,             // Bus Reset executing...
  kMsgIeee1394 = 52,             // Detect the IEEE1394 interface.
  kMsgAutoInsert = 53,           // \"Auto insert notification\" is enabled at the ta...
  kMsgAlreadyLatest = 54,        // FW is already latest.
  kMsgNeedNewerProgram = 55,     // FW is already latest. If you want to update the c...
  kMsgNeedKernelUpdate = 56,     // If you want to update the current firmware,  then...
  kMsgFileNotMatching = 57,      // Firmware File is not match the current firmware.
  kMsgSomeUpdated = 58,          // %ddrive(s) have been updated successfully.
  kMsgRebootNow = 59,            // Please reboot your PC now... (Yes or No)
  kMsgNoneUpdated = 60,          // No drive have been accomplished to update.
  kMsgNowUpdating = 61,          // Now updating the firmware. Please do not turn off...
  kMsgKernelInquiryFailed = 62,  // Failed to execute Inquiry Command for kernel mode.
  kMsgNotOnWin9x = 63,           // This program does not support updating this model...
  kMsgModelMismatch = 64,        // Model code is not matched.
  kMsgCpuMismatch = 65,          // CPU type is not matched.
  kMsgCselDiffers = 66,          // CSEL polality of current FW differ from new FW.
  kMsgBadDefinitionFile = 67,    // Definition file is illegal.
  kMsgCselDiffersAsk = 68,       // CSEL polality of current FW differ from new FW. D...
  kMsgTooOld = 69,               // Selected file is too old fw file.
  kMsgPowerOffOnce = 70,         // If you have updated from an earlier version than...
  kMsgNotCorrectFirmware = 71,   // The firmware of target drive is not correct F/W....
  kMsgKernelLoadFailed = 72,     // Failed to load kernel binary file.
  kMsgNotMassProduction = 73,    // This drive has written an older revision F/W than...
  kMsgHwChangeFailed = 74,       // HW change command failed !
  kMsgDlrRemovedAsk = 75,        // FW of not supporting DL+R is tried to be written...
  kMsgDlrAddedAsk = 76,          // FW of supporting DL+R is tried to be written to H...
  kMsgNoScrambleInfo = 77,       // Failed to get an information of microcode scramble.
  kMsgScrambleMismatch = 78,     // The F/W scramble mode mismatches the choosen F/W...
  kMsgNoText79 = 79,             // no text
  kMsgExtRomLoadFailed = 80,     // Failed to load external rom binary file.
  kMsgExtRomPartFailed = 81,     // Failed to update the external ROM part.
  kMsgConfirm = 82,              // Do you want to update the F/W From : %.24s %.5s (...
  kMsgNoRamCrossFlash = 83,      // This program prohibits user from cross-reflashing...
};

inline constexpr int kMessageCodes = 84;  // codes 0 .. 83

}  // namespace kelvaro
