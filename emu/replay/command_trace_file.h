// A command trace as kelvaro --trace wrote it, read back for a replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvaro::emu {

struct TraceEntry {
  std::size_t line = 0;  // 1-based line of the trace file
  std::uint32_t index = 0;
  std::string at;
  std::vector<std::uint8_t> cdb;
  std::string dir;
  std::uint32_t length = 0;
  std::optional<std::uint32_t> timeout_ms;
  std::string status;
  std::vector<std::uint8_t> sense;
  std::optional<std::uint32_t> duration_ms;
  std::optional<std::vector<std::uint8_t>> data;
  std::optional<std::string> data_sha256;
};

struct CommandTraceFile {
  std::string edition;
  std::vector<TraceEntry> commands;
  std::optional<int> exit_code;  // the outcome line's
};

// Reads a trace; throws std::runtime_error naming the line that is wrong.
CommandTraceFile ReadCommandTrace(const std::string& path);

}  // namespace kelvaro::emu
