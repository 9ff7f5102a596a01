// Small questions tests ask of a run's record.
#pragma once

#include <string>
#include <vector>

#include "emu/report/text_decoding.h"
#include "emu/run_record.h"

namespace kelvaro::test {

inline std::string CdbHex(const emu::CommandRecord& c) {
  return emu::HexOf(std::string(c.cdb.begin(), c.cdb.end()));
}

// The commands a drive received, as "cdb" hex strings.
inline std::vector<std::string> CdbsAt(const emu::RunRecord& r, const std::string& at) {
  std::vector<std::string> out;
  for (const auto& c : r.commands) {
    if (c.at == at) out.push_back(CdbHex(c));
  }
  return out;
}

// The commands whose CDB begins with `prefix` (hex), in order.
inline std::vector<const emu::CommandRecord*> With(const emu::RunRecord& r,
                                                   const std::string& prefix) {
  std::vector<const emu::CommandRecord*> out;
  for (const auto& c : r.commands) {
    if (CdbHex(c).rfind(prefix, 0) == 0) out.push_back(&c);
  }
  return out;
}

// What a person at the program's console sees: the console; for the Linux
// program its standard output and standard error in the order written.
inline const std::string& Shown(const emu::RunRecord& r) {
  return r.linux_run ? r.linux_run->terminal : r.console;
}

// The program said `text` where a person sees it.
inline bool Has(const emu::RunRecord& r, const std::string& text) {
  return Shown(r).find(text) != std::string::npos;
}

// The Linux program wrote `text` to its standard error.
inline bool HasError(const emu::RunRecord& r, const std::string& text) {
  return r.linux_run && r.linux_run->stderr_bytes.find(text) != std::string::npos;
}

inline int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t pos = text.find(part); pos != std::string::npos;
       pos = text.find(part, pos + part.size())) {
    ++n;
  }
  return n;
}

}  // namespace kelvaro::test
