/*
 * Reads a trace that holds one JSON object per line. A line with "kelvaro_trace" sets the edition,
 * an "outcome" line sets the exit code, and every other non-empty line becomes one TraceEntry,
 * kept in file order. The helpers turn hex fields into bytes and absent or null numbers into empty
 * optionals. Errors are rethrown as std::runtime_error prefixed with the 1-based line number.
 */
#include "emu/replay/command_trace_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kelvaro::emu {
namespace {

using Json = nlohmann::json;

// Takes two hex digits per byte in either case, so "0aFf" gives {0x0A, 0xFF}. An odd length or any
// non-hex character throws, naming the line and the field.
std::vector<std::uint8_t> FromHex(const std::string& hex, std::size_t line, const char* field) {
  auto nibble = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::runtime_error("line " + std::to_string(line) + ": " + field + " is not hex");
  };
  if (hex.size() % 2 != 0) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + field + " is not hex");
  }
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
  }
  return out;
}

std::optional<std::uint32_t> OptionalU32(const Json& j, const char* name) {
  // A missing key and an explicit JSON null both count as absent. Any other value must convert to
  // an unsigned 32-bit number, or the library throws.
  if (!j.contains(name) || j[name].is_null()) return std::nullopt;
  return j[name].get<std::uint32_t>();
}

}  // namespace

CommandTraceFile ReadCommandTrace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the trace \"" + path + "\"");
  CommandTraceFile trace;
  std::string text;
  std::size_t line = 0;
  while (std::getline(in, text)) {
    ++line;
    // Blank lines are skipped but still counted, so the reported line numbers match the file.
    if (text.empty()) continue;
    try {
      const Json j = Json::parse(text);
      if (j.contains("kelvaro_trace")) {
        // A header without "edition" leaves the edition empty, and the check after the loop
        // rejects that.
        trace.edition = j.value("edition", "");
      } else if (j.contains("outcome")) {
        trace.exit_code = j["outcome"].at("exit_code").get<int>();
      } else {
        TraceEntry e;
        e.line = line;
        e.index = j.at("i").get<std::uint32_t>();
        e.at = j.at("at").get<std::string>();
        e.cdb = FromHex(j.at("cdb").get<std::string>(), line, "cdb");
        e.dir = j.at("dir").get<std::string>();
        e.length = j.at("length").get<std::uint32_t>();
        e.timeout_ms = OptionalU32(j, "timeout_ms");
        e.status = j.at("status").get<std::string>();
        if (j.contains("sense") && !j["sense"].is_null()) {
          e.sense = FromHex(j["sense"].get<std::string>(), line, "sense");
        }
        e.duration_ms = OptionalU32(j, "duration_ms");
        if (j.contains("data")) e.data = FromHex(j["data"].get<std::string>(), line, "data");
        if (j.contains("data_sha256")) e.data_sha256 = j["data_sha256"].get<std::string>();
        trace.commands.push_back(std::move(e));
      }
    } catch (const Json::exception& e) {
      throw std::runtime_error("line " + std::to_string(line) + ": " + e.what());
    }
  }
  // A file with no header line, or with an empty edition, is refused even when it holds commands.
  if (trace.edition.empty()) throw std::runtime_error("not a Kelvaro command trace");
  return trace;
}

}  // namespace kelvaro::emu
