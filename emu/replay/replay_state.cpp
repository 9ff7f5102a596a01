#include "emu/replay/replay_state.h"

#include <algorithm>
#include <cstring>

#include "emu/report/byte_text.h"

namespace kelvaro::emu {
namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t length) {
  return HexOf(std::string(reinterpret_cast<const char*>(bytes), length));
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  return Hex(bytes.data(), bytes.size());
}

// The kernel refused it, or no drive took it: the drives never saw it.
bool ReachedNoDrive(const TraceEntry& e) {
  return e.status == "refused" || e.status == "not-sent";
}

// A day: no wait of the program comes near it.
constexpr std::uint64_t kLongerThanAnyWaitMs = 24ull * 3600 * 1000;

CommandReply Dead() {
  CommandReply r;
  r.status = CommandReply::Status::kTimeout;
  r.duration_ms = CommandReply::kNever;
  return r;
}

}  // namespace

// Answers every command from the trace; once the program strays from it,
// the drive answers nothing more (each command times out), so the run ends
// soon and the first difference stays the one reported.
class ReplayDrive final : public DriveModel {
 public:
  ReplayDrive(ReplayState& state, std::string at, std::unique_ptr<DriveModel> model)
      : state_(state), at_(std::move(at)), model_(std::move(model)) {}

  CommandReply Execute(const std::uint8_t* cdb, std::size_t cdb_length, DataDir dir,
                       std::uint8_t* data, std::uint32_t length, std::uint64_t now_ms) override {
    if (state_.difference_) return Dead();
    const TraceEntry* e = state_.Next();
    const std::size_t index = state_.next_ - 1;
    if (e == nullptr) {
      state_.Differ(state_.trace_.commands.size(), "command", "none (the trace ends)",
                    Hex(cdb, cdb_length));
      return Dead();
    }
    if (e->at != at_) return Differ(index, "at", e->at, at_);
    if (Hex(e->cdb) != Hex(cdb, cdb_length))
      return Differ(index, "cdb", Hex(e->cdb), Hex(cdb, cdb_length));
    if (e->dir != DataDirName(dir)) return Differ(index, "dir", e->dir, DataDirName(dir));
    if (e->length != length) {
      return Differ(index, "length", std::to_string(e->length), std::to_string(length));
    }
    if (dir == DataDir::kOut && data != nullptr) {
      if (e->data && Hex(*e->data) != Hex(data, length)) {
        return Differ(index, "data", Hex(*e->data), Hex(data, length));
      }
      if (e->data_sha256 && *e->data_sha256 != Sha256Hex(data, length)) {
        return Differ(index, "data_sha256", *e->data_sha256, Sha256Hex(data, length));
      }
    }

    // The scenario's model carries the command out too, so that it keeps
    // up with the drive's state and can give long data the trace only
    // fingerprinted.
    CommandReply reply = model_->Execute(cdb, cdb_length, dir, data, length, now_ms);
    if (e->status == "timeout" || e->status == "failed") return Dead();
    if (e->status == "aborted") {
      // The program gave up on it while the drive still worked: it ends
      // later than any wait of the program, and only the abort ends it.
      reply.status = CommandReply::Status::kGood;
      reply.sense = {};
      reply.duration_ms = kLongerThanAnyWaitMs;
      return reply;
    }
    reply.status = e->status == "check-condition" ? CommandReply::Status::kCheckCondition
                                                  : CommandReply::Status::kGood;
    reply.sense = {};
    std::copy_n(e->sense.begin(), std::min(e->sense.size(), reply.sense.size()),
                reply.sense.begin());
    if (e->duration_ms) reply.duration_ms = *e->duration_ms;
    if (dir == DataDir::kIn && data != nullptr) {
      if (e->data) {
        const std::size_t n = std::min<std::size_t>(e->data->size(), length);
        std::memcpy(data, e->data->data(), n);
        reply.transferred = static_cast<std::uint32_t>(n);
      } else if (e->data_sha256 && *e->data_sha256 != Sha256Hex(data, length)) {
        return Differ(index, "data_sha256 (from the scenario's drive)", *e->data_sha256,
                      Sha256Hex(data, length));
      }
    }
    return reply;
  }

  DriveRecord State() const override { return model_->State(); }

 private:
  CommandReply Differ(std::size_t index, std::string field, std::string expected, std::string got) {
    state_.Differ(index, std::move(field), std::move(expected), std::move(got));
    return Dead();
  }

  ReplayState& state_;
  std::string at_;
  std::unique_ptr<DriveModel> model_;
};

ReplayState::ReplayState(CommandTraceFile trace) : trace_(std::move(trace)) {}

std::unique_ptr<DriveModel> ReplayState::Wrap(std::string at, std::unique_ptr<DriveModel> model) {
  return std::make_unique<ReplayDrive>(*this, std::move(at), std::move(model));
}

DriveFactory ReplayState::Factory() {
  return [this](const DriveSpec& spec, const std::map<std::string, Bytes>& files) {
    return Wrap(spec.at.text, MakeDrive(spec, files));
  };
}

const TraceEntry* ReplayState::Next() {
  while (next_ < trace_.commands.size() && ReachedNoDrive(trace_.commands[next_])) ++next_;
  if (next_ >= trace_.commands.size()) return nullptr;
  return &trace_.commands[next_++];
}

std::size_t ReplayState::left_over() const {
  std::size_t n = 0;
  for (std::size_t i = next_; i < trace_.commands.size(); ++i) {
    n += ReachedNoDrive(trace_.commands[i]) ? 0 : 1;
  }
  return n;
}

void ReplayState::Differ(std::size_t index, std::string field, std::string expected,
                         std::string got) {
  if (difference_) return;
  difference_ = ReplayDifference{index, std::move(field), std::move(expected), std::move(got)};
}

}  // namespace kelvaro::emu
