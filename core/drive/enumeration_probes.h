// The two commands every enumeration over SCSI sends a candidate drive before
// ChkInq judges it: INQUIRY and the drive information block (READ BUFFER
// mode 2, buffer F1h).
#pragma once

#include <cstdint>

namespace kelvaro {

inline constexpr std::uint8_t kProbeInquiryCdb[6] = {0x12, 0x00, 0x00, 0x00, 0x60, 0x00};
inline constexpr std::uint8_t kProbeDriveInfoCdb[10] = {0x3C, 0x02, 0xF1, 0x00, 0x00,
                                                        0x00, 0x00, 0x00, 0x30, 0x00};
inline constexpr std::uint32_t kProbeInquiryLength = 96;
inline constexpr std::uint32_t kProbeDriveInfoLength = 48;

}  // namespace kelvaro
