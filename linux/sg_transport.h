// Commands to a drive over the SG_IO pass-through of its node.
#pragma once

#include <cstdint>
#include <string>

#include "core/command/command_result.h"
#include "core/command/request.h"

namespace kelvaro::linux_edition {

// The time-out of a request that asks for the transport's default (0 ms),
// as the Windows pass-through gives it.
inline constexpr std::uint32_t kDefaultTimeoutMs = 60000;

// Sends one CDB on `fd` (`place`, its node, names it in messages and the
// trace). A check condition leaves its sense in gCmd.gSns; no other failure
// leaves any.
CmdResult SendSgIo(int fd, const std::string& place, const std::uint8_t* cdb, int cdb_length,
                   int dir, void* buffer, std::uint32_t length, std::uint32_t timeout_ms);

// One request to a drive of the table (its node is held open).
CmdResult ExecSgIo(TagCmdIrp* irp);

}  // namespace kelvaro::linux_edition
