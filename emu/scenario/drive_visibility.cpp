#include "emu/scenario/drive_visibility.h"

#include <cstring>

namespace kelvaro::emu {
namespace {

// Windows 95, 98 and Me: the program reaches drives through ASPI; the NT
// family, and any other version, through drive letters.
bool UsesAspi(const OsSpec& os) {
  return os.platform == 1 && (os.minor == 0 || os.minor == 10 || os.minor == 90);
}

bool AdapterIs(const std::array<std::uint8_t, 16>& id, const char* name) {
  return std::memcmp(id.data(), name, std::strlen(name)) == 0;
}

// Why the program does not probe ASPI adapter `ha`, target `target`; empty
// when it does. It searches the first 16 adapters, targets 0 and 1 on the
// IDE port drivers and 0 to 6 elsewhere, and after an "intelata" adapter no
// other kind.
std::string AspiMiss(const Scenario& s, int ha, int target) {
  if (!s.aspi || !s.aspi->dll) return "the scenario gives no ASPI manager (\"aspi\")";
  if (s.aspi->init_failed) return "the ASPI manager fails to start (\"init_failed\")";
  const auto& adapters = s.aspi->adapters;
  if (ha >= static_cast<int>(adapters.size())) {
    return "\"aspi.adapters\" names no host adapter " + std::to_string(ha);
  }
  if (ha >= 16) return "the program searches host adapters 0 to 15 only";
  const auto& id = adapters[static_cast<std::size_t>(ha)];
  const bool ide = AdapterIs(id, "ESDI_506") || AdapterIs(id, "intelata");
  if (!ide) {
    for (int before = 0; before < ha; ++before) {
      if (AdapterIs(adapters[static_cast<std::size_t>(before)], "intelata")) {
        return "after an \"intelata\" adapter the program searches no other kind";
      }
    }
  }
  const int last_target = ide ? 1 : 6;
  if (target > last_target) {
    return "the program searches targets 0 to " + std::to_string(last_target) + " on this adapter";
  }
  return "";
}

std::string SystemName(const OsSpec& os) {
  return os.name == "custom" ? "this Windows version" : "\"" + os.name + "\"";
}

}  // namespace

std::vector<std::string> UnseenDriveWarnings(const Scenario& s) {
  std::vector<std::string> out;
  for (const DriveSpec& d : s.drives) {
    using Kind = DriveAddress::Kind;
    std::string why;
    if (s.os.is_linux) {
      // The scenario parser lets only /dev/srN nodes stand on Linux.
    } else if (s.os.dos) {
      if (d.at.kind != Kind::kIde) why = "under DOS the program sees only \"ide0\" to \"ide3\"";
    } else if (UsesAspi(s.os)) {
      if (d.at.kind != Kind::kAspi) {
        why = "on " + SystemName(s.os) + " the program reaches drives through ASPI (\"ha0:t1\")";
      } else {
        why = AspiMiss(s, d.at.adapter, d.at.target);
      }
    } else if (d.at.kind != Kind::kLetter) {
      why = "on " + SystemName(s.os) + " the program sees drive letters only (\"D:\" to \"Z:\")";
    }
    if (!why.empty()) out.push_back("the drive at " + d.at.text + " is never seen: " + why);
  }
  return out;
}

}  // namespace kelvaro::emu
