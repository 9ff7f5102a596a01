// Commands to the drives on the IDE channels with the ATAPI PACKET protocol,
// by programmed I/O through the controller's ports.
#pragma once

#include <cstdint>

#include "core/command/command_result.h"

namespace kelvaro {
struct TagCmdIrp;
}

namespace kelvaro::dos {

// The task file written before the PACKET command.
struct TaskFile {
  std::uint8_t features;
  std::uint8_t sector_count;
  std::uint8_t sector_number;
  std::uint8_t count_low;  // the most bytes the drive may move in one block
  std::uint8_t count_high;
  std::uint8_t drive_head;
};

// The time-out (ms) of the command being carried out: its request's.
extern std::uint32_t gCmdTimeout;

// Command block base of a drive number (0 primary master .. 3 secondary
// slave).
std::uint16_t PortBase(int drive);

// The task file of a request: drive/head for the position, the block limit
// by the command.
TaskFile TaskFileOf(const TagCmdIrp& irp);

// 0, or 2 when the packet was not delivered (no drive, refused, time-out).
int PacketWrite(const TaskFile& task, const std::uint8_t* cdb, std::uint16_t base);
// One command's data phase and end, timed by gCmdTimeout.
CmdResult AtapiPioIn(const TaskFile& task, const std::uint8_t* cdb, std::uint8_t* buffer,
                     std::uint32_t length, std::uint16_t base);
CmdResult AtapiPioOut(const TaskFile& task, const std::uint8_t* cdb, const std::uint8_t* buffer,
                      std::uint32_t length, std::uint16_t base);
CmdResult AtapiNoXfr(const TaskFile& task, const std::uint8_t* cdb, std::uint16_t base);

// Moves `count` bytes through the data port as 16-bit words; an odd count
// ends with a word whose high byte is 0 (out) or dropped (in). Both return
// `count`.
std::uint32_t PioOut(std::uint32_t count, const std::uint8_t* buffer, std::uint16_t port);
std::uint32_t PioInOdd(std::uint32_t count, std::uint8_t* buffer, std::uint16_t port);

// One request to the drive at IDE position DevId (0 to 3).
CmdResult AtapiCommand(TagCmdIrp* irp);

// ExecCmdApi of the DOS edition: every failure ends the run, where the
// run's steps let a command's failure end it at all.
CmdStatus DosExecCmdApi(TagCmdIrp* irp);

}  // namespace kelvaro::dos
