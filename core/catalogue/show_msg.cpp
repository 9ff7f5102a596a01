/*
 * Turns a catalogue code into text and routes it to the user. MessageFormat picks the edition's
 * format or the fallback line. Format fills the format's fields from gDrive, gRun, the edition
 * hooks and the loaded image. ShowMsgId then prints the text on the console or the error stream,
 * as IsFailureMessage decides, and opens a box through ShowMsgBox when the edition asks questions
 * and the style calls for one; the box's answer goes back to the caller.
 */
#include <cstdio>
#include <cstring>

#include "core/access/access.h"
#include "core/buffers.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/catalogue_tables.h"
#include "core/catalogue/message_ids.h"
#include "core/definition/definition.h"
#include "core/drive/drive_data.h"
#include "core/dvdrw/image_values.h"
#include "core/edition/edition_hooks.h"
#include "core/run/run_state.h"

namespace kelvaro {
namespace {

// Room for one formatted message. The longest English text with its fields
// takes about 300 bytes, a Japanese one more; the DOS program, which prints
// English only and whose stack shares one 64 KB segment, is built with 512.
#ifndef KELVARO_MESSAGE_BUFFER
#define KELVARO_MESSAGE_BUFFER 1024
#endif
// Every text is written with snprintf into a buffer of this size, so a longer text is cut short
// rather than run past the end.
constexpr int kTextBufferSize = KELVARO_MESSAGE_BUFFER;

// Stands in for the image when no image buffer exists, so that a message that
// names image fields never reads through a null pointer.
const unsigned char kNoImage[0x140] = {};

// The image offsets Format reads, up to 0x130, all lie inside kNoImage's 0x140 bytes.
const unsigned char* Image() {
  return gImage.pText != nullptr ? gImage.pText : kNoImage;
}

const char* Text(const unsigned char* bytes) {
  return reinterpret_cast<const char*>(bytes);
}

// Each case passes the fields that its catalogued format names. A code not listed here is copied
// through "%s", so a percent sign in its text is never taken as a field.
void Format(char (&out)[kTextBufferSize], int code, const char* format) {
  const unsigned char* image = Image();
  switch (code) {
    case kMsgLoadFailed:
      std::snprintf(out, sizeof out, format, gDrive.gFwFile);
      break;
    case kMsgUpdateAll:
      std::snprintf(out, sizeof out, format, gRun.gDevn);
      break;
    case kMsgAskUpdateDrive:
      std::snprintf(out, sizeof out, format, gRun.gDevId, gHooks->OfferedVersion(),
                    Text(gDrive.gInq + 8), Text(gDrive.gInq + 32));
      break;
    case kMsgStartDevice:
      // The message counts drives from one: gDevId 0 shows as "No.1".
      std::snprintf(out, sizeof out, format, gRun.gDevId + 1);
      break;
    case kMsgAlreadyVersion:
    case kMsgOneWay:
      std::snprintf(out, sizeof out, format, gHooks->OfferedVersion());
      break;
    case kMsgSomeUpdated:
      std::snprintf(out, sizeof out, format, gRun.gComplete);
      break;
    case kMsgConfirm:
      // The dated form adds inquiry byte 37 and the image text at 130h, the date field named in
      // Image. The edition chooses the form that matches its format's fields.
      if (gHooks->ConfirmShowsDates()) {
        std::snprintf(out, sizeof out, format, Text(gDrive.gInq + 8), Text(gDrive.gInq + 32),
                      Text(gDrive.gInq + 37), Text(image + 0x60), Text(image + 0x90),
                      Text(image + 0x130));
      } else {
        std::snprintf(out, sizeof out, format, Text(gDrive.gInq + 8), Text(gDrive.gInq + 32),
                      Text(image + 0x60), Text(image + 0x90));
      }
      break;
    default:
      std::snprintf(out, sizeof out, "%s", format);
      break;
  }
}

}  // namespace

// ShowMsgId sends these codes to PrintError instead of PrintText. Questions, progress lines and
// success texts fall to the default.
bool IsFailureMessage(int code) {
  switch (code) {
    case kMsgNoDriveInfo:
    case kMsgHardwareMismatch:
    case kMsgNormalModelMismatch:
    case kMsgDiscInserted:
    case kMsgBecomingReady:
    case kMsgUnknownError:
    case kMsgSenseDenied:
    case kMsgInquiryFailed:
    case kMsgLoadFailed:
    case kMsgNoMemory:
    case kMsgKernelSwitchFailed:
    case kMsgNormalSwitchFailed:
    case kMsgNoStartCharacter:
    case kMsgHexFailed:
    case kMsgPatchFailed:
    case kMsgUpdateModeFailed:
    case kMsgTransferFailed:
    case kMsgUpdateFailed:
    case kMsgVerifyError:
    case kMsgCurrentNotQuorlen:
    case kMsgFileNotQuorlen:
    case kMsgBadReferenceFile:
    case kMsgTerminated:
    case kMsgKernelModelMismatch:
    case kMsgBadKernelFile:
    case kMsgBadFirmwareFile:
    case kMsgKernelPartFailed:
    case kMsgNormalPartFailed:
    case kMsgCurrentNotSupported:
    case kMsgFileNotSupported:
    case kMsgAutoInsert:
    case kMsgFileNotMatching:
    case kMsgKernelInquiryFailed:
    case kMsgNotOnWin9x:
    case kMsgModelMismatch:
    case kMsgCpuMismatch:
    case kMsgCselDiffers:
    case kMsgBadDefinitionFile:
    case kMsgTooOld:
    case kMsgNotCorrectFirmware:
    case kMsgKernelLoadFailed:
    case kMsgNotMassProduction:
    case kMsgHwChangeFailed:
    case kMsgNoScrambleInfo:
    case kMsgScrambleMismatch:
    case kMsgExtRomLoadFailed:
    case kMsgExtRomPartFailed:
    case kMsgNoRamCrossFlash:
      return true;
    default:
      return false;
  }
}

const char* MessageFormat(int code) {
  const char* text = nullptr;
  // A negative or out-of-range code never reaches the hooks. A code whose edition text is null,
  // such as a "no text" code, also gets the fallback.
  if (code >= 0 && code < kMessageCodes) text = gHooks->CatalogueText(code);
  return text != nullptr ? text : kFallbackText;
}

int ShowMsgId(int code, int style) {
  char text[kTextBufferSize];
  const char* format = MessageFormat(code);
  // The fallback is recognised by its address, since MessageFormat returns that very array. It is
  // copied as plain text and never handed to Format.
  if (format == kFallbackText) {
    std::snprintf(text, sizeof text, "%s", format);
  } else {
    Format(text, code, format);
  }

  const auto print = IsFailureMessage(code) ? PrintError : PrintText;
  // An edition without boxes: every message is a console line and no
  // question waits for an answer.
  if (!gHooks->AsksQuestions()) {
    print(text);
    return 0;
  }
  // Question styles open only the box, with no console line. Error, information and warning styles
  // print the text first and then show the box. Any other style, kStyleConsole included, only
  // prints and answers 0.
  switch (style) {
    case kStyleOkCancel:
    case kStyleYesNo:
      return ShowMsgBox(text, style);
    case kStyleError:
    case kStyleInfo:
    case kStyleWarning:
      print(text);
      return ShowMsgBox(text, style);
    default:
      print(text);
      return 0;
  }
}

void PrintText(const char* text) {
  gAccess.console->WriteConsole(text, std::strlen(text));
}

void PrintError(const char* text) {
  gAccess.console->WriteErrorText(text, std::strlen(text));
}

unsigned MsgBoxFlags(int style) {
  switch (style) {
    case kStyleOkCancel:
      return 0x21;  // OK/Cancel, question icon
    case kStyleYesNo:
      return 0x24;  // Yes/No, question icon
    case kStyleError:
      return 0x10;  // OK, stop icon
    case kStyleInfo:
      return 0x40;  // OK, information icon
    case kStyleWarning:
      return 0x30;  // OK, exclamation icon
    default:
      return 0;
  }
}

int ShowMsgBox(const char* text, int style) {
  const unsigned flags = MsgBoxFlags(style);
  // A style with no flags opens nothing and answers 0, which equals none of the kAnswer values.
  if (flags == 0) return 0;
  return gAccess.console->MessageBox(text, kBoxCaption, flags);
}

}  // namespace kelvaro
