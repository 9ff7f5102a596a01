// Commands to a drive over the SG_IO pass-through of its node.
#pragma once

#include <cstdint>

#include "core/command/request.h"

namespace kelvaro::linux_edition {

// The time-out of a request that asks for the transport's default (0 ms),
// as the Windows pass-through gives it.
inline constexpr std::uint32_t kDefaultTimeoutMs = 60000;

// Result of a request the kernel did not carry out or that did not complete
// (refused, timed out, lost): no sense belongs to it.
inline constexpr int kSgNotCompleted = -2;

// Sends one CDB on `fd` (path for messages). 0 good; 2 CHECK CONDITION or
// another non-zero status, with the sense in gSns; kSgNotCompleted otherwise.
int SendSgIo(int fd, int node, const std::uint8_t* cdb, int cdb_length, int dir, void* buffer,
             std::uint32_t length, std::uint32_t timeout_ms);

// ExecCmdApi of the Linux edition.
int ExecSgIo(TagCmdIrp* irp);

}  // namespace kelvaro::linux_edition
