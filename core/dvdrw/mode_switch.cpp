/*
 * Sends the two mode switches to a DVD-RW drive, each as a 256-byte parameter block from
 * gImage.pParam written with WriteBuffer. The block starts with the model's 16-byte text from the
 * model table. MoveToKrnlModeRW enters the kernel. MoveToNrmlModeRW asks for the re-flash and,
 * where the edition judges the result, reads the sense and waits by interface. SwitchBackAndWait
 * adds the edition's pause after it.
 */
#include "core/dvdrw/mode_switch.h"

#include <cstring>

#include "core/access/clock.h"
#include "core/access/command_transport.h"
#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/dos_lines.h"
#include "core/catalogue/message_ids.h"
#include "core/command/command_set.h"
#include "core/command/request.h"
#include "core/command/sense_view.h"
#include "core/command/step_timeouts.h"
#include "core/command/vendor_buffers.h"
#include "core/definition/definition.h"
#include "core/drive/drive_data.h"
#include "core/dvdrw/model_table.h"
#include "core/edition/edition_hooks.h"
#include "core/run/run_state.h"

namespace kelvaro {
namespace {

constexpr int kParamBlockSize = 256;
constexpr int kModelTextSize = 16;

// Copies exactly 16 bytes with no terminator; with a null text those bytes stay zero.
void PutModelText(const char* text) {
  std::memset(gImage.pParam, 0, kModelTextSize);
  if (text != nullptr) std::memcpy(gImage.pParam, text, kModelTextSize);
}

}  // namespace

const char* KernelSwitchText(int model) {
  return DvdrwModelOf(model).kernel_switch_text;
}

const char* NormalSwitchText(int model) {
  return DvdrwModelOf(model).normal_switch_text;
}

CmdStatus MoveToKrnlModeRW(int model) {
  PutModelText(KernelSwitchText(model));
  const CmdStatus result =
      WriteBuffer(gRun.gDevId, kBufModeEnterKernel, kBufIdControl, 0, kParamBlockSize,
                  gImage.pParam, TimeoutFor(Step::kKernelSwitch));
  if (Failed(result)) {
    gHooks->Say(kMsgKernelSwitchFailed, kStyleConsole, kDosKernelSwitchFailed);
  }
  return result;
}

void SwitchBackAndWait() {
  const CmdStatus switched = MoveToNrmlModeRW(gDrive.gModel);
  const std::uint32_t pause = gHooks->PauseAfterSwitchBack(Failed(switched));
  if (pause != 0) WaitTime(pause);
}

CmdStatus MoveToNrmlModeRW(int model) {
  // The whole block is zeroed first, so bytes 16 to 255 go to the drive as zeros.
  std::memset(gImage.pParam, 0, kParamBlockSize);
  PutModelText(NormalSwitchText(model));
  const CmdStatus result =
      WriteBuffer(gRun.gDevId, kBufModeReflash, kBufIdControl, 0, kParamBlockSize, gImage.pParam,
                  gHooks->SwitchBackTimeout(model));
  // In editions that do not judge the switch, a failure is returned as it is, after the same fixed
  // 3 s pause.
  if (!gHooks->JudgesSwitchBack()) {
    // A refusal is returned as it is, and the drive gets a fixed pause.
    if (Failed(result)) {
      gHooks->Say(kMsgNormalSwitchFailed, kStyleConsole, kDosNormalSwitchFailed);
    }
    WaitTime(3000);
    return result;
  }

  if (Failed(result)) {
    // Judge the failure by this command's own sense, not by what an earlier
    // command left behind.
    GetErrInfo();
    const std::uint8_t key = LastSense().key;
    if (!gHooks->RefusedSwitchBackAccepted(gDrive.gOemId == kOemScsi, key)) {
      ShowMsgId(kMsgNormalSwitchFailed, kStyleConsole);
      return result;
    }
  }
  // SCSI-attached drives get 5 s and then a TestUnitReady and RequestSense whose results are
  // ignored; others get 3 s; either way the result is good.
  if (gDrive.gOemId == kOemScsi) {
    WaitTime(5000);
    TestUnitReady(gRun.gDevId, TimeoutFor(Step::kAfterJudgedSwitch));
    RequestSense(gRun.gDevId, gCmd.gSns, TimeoutFor(Step::kAfterJudgedSwitch));
  } else {
    WaitTime(3000);
  }
  return kCmdGood;
}

}  // namespace kelvaro
