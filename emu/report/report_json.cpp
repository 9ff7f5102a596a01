/*
 * Serialises a RunRecord into an indented JSON report. Keys appear in the order they are set,
 * because ordered_json keeps insertion order. Byte strings the program wrote appear both as hex
 * and as UTF-8 decoded in the run's code page. Optional values become JSON null, while the
 * trailer, PC, Linux and abort entries are left out entirely when absent. StyleOfFlags turns a
 * box's flag value into the style number stored beside the raw flags.
 */
#include "emu/report/report_json.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "emu/report/text_decoding.h"

namespace kelvaro::emu {
namespace {

using Json = nlohmann::ordered_json;

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  return HexOf(std::string(bytes.begin(), bytes.end()));
}

template <typename T>
Json OrNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Formats the three sense bytes as uppercase hex joined by slashes, so {0x05, 0x24, 0x00} gives
// "05/24/00". The eight characters and the terminator fit the 16-byte buffer.
Json SenseJson(const std::optional<std::array<std::uint8_t, 3>>& sense) {
  if (!sense) return nullptr;
  char text[16];
  std::snprintf(text, sizeof text, "%02X/%02X/%02X", (*sense)[0], (*sense)[1], (*sense)[2]);
  return text;
}

}  // namespace

// Only these exact flag values map to a style. Any other combination, including one with extra
// bits set, yields -1, which the report writes as null.
int StyleOfFlags(unsigned flags) {
  switch (flags) {
    case 0x21:
      return 1;
    case 0x24:
      return 2;
    case 0x10:
      return 16;
    case 0x40:
      return 17;
    case 0x30:
      return 18;
    default:
      return -1;
  }
}

std::string ReportJson(const RunRecord& record) {
  Json report;
  report["exit_code"] = record.exit_code;
  // The raw bytes are kept as hex beside the decoded text, because decoding turns invalid
  // sequences into U+FFFD and the original bytes would be lost.
  report["console_hex"] = HexOf(record.console);
  report["console"] = DecodeConsoleText(record.console, record.codepage);

  Json boxes = Json::array();
  for (const BoxRecord& box : record.boxes) {
    Json b;
    b["caption"] = DecodeConsoleText(box.caption, record.codepage);
    const int style = StyleOfFlags(box.flags);
    b["style"] = style >= 0 ? Json(style) : Json(nullptr);
    b["flags"] = box.flags;
    b["text"] = DecodeConsoleText(box.text, record.codepage);
    b["text_hex"] = HexOf(box.text);
    b["answer"] = box.answer;
    b["at_ms"] = box.at_ms;
    boxes.push_back(b);
  }
  report["boxes"] = boxes;

  Json commands = Json::array();
  for (const CommandRecord& c : record.commands) {
    Json j;
    j["at"] = c.at;
    j["transport"] = c.transport;
    j["cdb"] = HexBytes(c.cdb);
    j["dir"] = c.dir;
    j["length"] = c.length;
    j["timeout_ms"] = OrNull(c.timeout_ms);
    j["status"] = c.status;
    j["sense"] = SenseJson(c.sense);
    j["at_ms"] = c.at_ms;
    // An empty data vector means no short data-out block was kept, so it is written as null rather
    // than as an empty string.
    j["data_hex"] = c.data.empty() ? Json(nullptr) : Json(HexBytes(c.data));
    commands.push_back(j);
  }
  report["commands"] = commands;

  Json drives = Json::array();
  for (const DriveRecord& d : record.drives) {
    Json j;
    j["at"] = d.at;
    j["mode"] = d.mode;
    // Drive strings are always decoded as code page 437, whatever the run's console code page is.
    j["revision"] = DecodeConsoleText(d.revision, 437);
    j["date"] = DecodeConsoleText(d.date, 437);
    j["normal_size"] = OrNull(d.normal_size);
    j["normal_sha256"] = OrNull(d.normal_sha256);
    j["kernel_sha256"] = OrNull(d.kernel_sha256);
    j["rom_sha256"] = OrNull(d.rom_sha256);
    // Unlike the nullable digests above, this key is absent, not null, when there is no trailer.
    if (d.trailer_hex) j["trailer_hex"] = *d.trailer_hex;
    drives.push_back(j);
  }
  report["drives"] = drives;
  report["answers_exhausted"] = record.answers_exhausted;
  report["virtual_ms"] = record.virtual_ms;

  Json controls = Json::array();
  for (const McnRecord& m : record.media_change_controls) {
    controls.push_back(Json{{"at", m.at}, {"prevent", m.prevent}, {"at_ms", m.at_ms}});
  }
  report["media_change_controls"] = controls;
  Json states = Json::array();
  for (const ExecutionStateRecord& e : record.execution_states) {
    states.push_back(Json{{"flags", e.flags}, {"at_ms", e.at_ms}});
  }
  report["execution_states"] = states;
  report["held_at_exit"] = Json{{"handles", record.handles_at_exit},
                                {"memory_blocks", record.memory_blocks_at_exit},
                                {"registry_keys", record.registry_keys_at_exit}};
  report["aspi_blocks_reused_while_pending"] = record.aspi_blocks_reused;
  if (record.pc) {
    report["pc"] = Json{{"timer_divisor", record.pc->timer_divisor},
                        {"timer_mode", record.pc->timer_mode},
                        {"int8_restored", record.pc->int8_restored},
                        {"fast_timer_ticks", record.pc->fast_timer_ticks},
                        {"far_alloc_peak", record.pc->far_alloc_peak},
                        {"stray_eois", record.pc->stray_eois}};
  }
  // Only Linux runs get the stderr and SG_IO keys; other runs leave them out instead of writing
  // nulls.
  if (record.linux_run) {
    report["stderr_hex"] = HexOf(record.linux_run->stderr_bytes);
    report["stderr"] = DecodeConsoleText(record.linux_run->stderr_bytes, record.codepage);
    report["sgio_elsewhere"] = record.linux_run->sgio_elsewhere;
  }
  if (record.aborted) report["aborted"] = *record.aborted;
  // Indents by two spaces and adds a newline after the closing brace.
  return report.dump(2) + "\n";
}

}  // namespace kelvaro::emu
