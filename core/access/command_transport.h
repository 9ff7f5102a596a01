// How drive commands reach the drives: the edition's transport (SCSI
// pass-through or ASPI, the IDE ports, SG_IO) and its drive search.
#pragma once

#include "core/command/command_result.h"

namespace kelvaro {

struct TagCmdIrp;

// InitCmdApi's result when the transport could not start and has said why:
// the run ends at once, with nothing done.
inline constexpr int kInitEndsRun = -3;

class CommandTransport {
 public:
  virtual int InitCmdApi() = 0;
  virtual void EndCmdApi() = 0;
  virtual int EnumDevice() = 0;
  virtual CmdStatus ExecCmdApi(TagCmdIrp* irp) = 0;
  // Brings the sense of the last failed command into gCmd.gSns and packs
  // gCmd.gErr; fails only where a command asks the drive for it.
  virtual CmdStatus GetErrInfo() = 0;
  // Completion of a command sent with gCmd.gNoWait.
  virtual PostedState ChkCmdEnd() = 0;
  // Ends a command sent with gCmd.gNoWait that is still running, so that nothing
  // the edition keeps for it is used again while the drive may answer it.
  virtual void EndPostedCmd() = 0;

 protected:
  // Never destroyed through this interface: the edition owns it.
  ~CommandTransport() = default;
};

// The shared modules reach the bound transport through these.
int InitCmdApi();
void EndCmdApi();
int EnumDevice();
CmdStatus ExecCmdApi(TagCmdIrp* irp);
CmdStatus GetErrInfo();
PostedState ChkCmdEnd();
void EndPostedCmd();

}  // namespace kelvaro
