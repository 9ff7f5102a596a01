/*
 * Defines the shared command state gCmd and zeroes its drive table, sense, error and flags.
 */
#include "core/command/request.h"

#include <cstring>

namespace kelvaro {

constinit CommandState gCmd{};

void ResetCommandState() {
  std::memset(gCmd.drvid, 0, sizeof gCmd.drvid);
  std::memset(gCmd.gSns, 0, sizeof gCmd.gSns);
  gCmd.gErr = 0;
  gCmd.gStatus = 0;
  gCmd.gNoWait = 0;
}

}  // namespace kelvaro
