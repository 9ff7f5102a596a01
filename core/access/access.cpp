#include "core/access/access.h"

namespace kelvaro {

Access gAccess;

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
int ExecCmdApi(TagCmdIrp* irp) {
  return gAccess.transport->ExecCmdApi(irp);
}
int GetErrInfo() {
  return gAccess.transport->GetErrInfo();
}
int ChkCmdEnd() {
  return gAccess.transport->ChkCmdEnd();
}
void EndPostedCmd() {
  gAccess.transport->EndPostedCmd();
}

std::uint32_t startTime = 0;
std::uint32_t lapTime = 0;
std::uint32_t stopTime = 0;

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

void ResetTimingState() {
  startTime = 0;
  lapTime = 0;
  stopTime = 0;
}

}  // namespace kelvaro
