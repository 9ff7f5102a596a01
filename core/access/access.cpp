/*
 * Holds the current run's platform parts in one global and forwards each free function to the
 * bound transport or clock. The forwarders call through the pointers directly, so they are used
 * only between BindAccess and UnbindAccess, which returns every part to null.
 */
#include "core/access/access.h"

namespace kelvaro {

// With constinit, the parts are null from program start, before any constructor runs.
constinit Access gAccess{};

void BindAccess(const Access& parts) {
  gAccess = parts;
}
void UnbindAccess() {
  gAccess = Access{};
}

int InitCmdApi() {
  return gAccess.transport->InitCmdApi();
}
void EndCmdApi() {
  gAccess.transport->EndCmdApi();
}
int EnumDevice() {
  return gAccess.transport->EnumDevice();
}
CmdStatus ExecCmdApi(TagCmdIrp* irp) {
  return gAccess.transport->ExecCmdApi(irp);
}
CmdStatus GetErrInfo() {
  return gAccess.transport->GetErrInfo();
}
PostedState ChkCmdEnd() {
  return gAccess.transport->ChkCmdEnd();
}
void EndPostedCmd() {
  gAccess.transport->EndPostedCmd();
}

void GetStartTime() {
  gAccess.clock->GetStartTime();
}
std::uint32_t ReportTime() {
  return gAccess.clock->ReportTime();
}
void EndTime() {
  gAccess.clock->EndTime();
}
void WaitTime(long ms) {
  gAccess.clock->WaitTime(ms);
}
void Sleep(std::uint32_t ms) {
  gAccess.clock->Sleep(ms);
}

// Zeroes the three gRun readings that the clock's timing services set.
void ResetTimingState() {
  gRun.startTime = 0;
  gRun.lapTime = 0;
  gRun.stopTime = 0;
}

}  // namespace kelvaro
