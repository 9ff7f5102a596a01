#include "fuzz/hostile_drive.h"

#include <algorithm>

namespace kelvaro::fuzz {

using emu::CommandReply;
using emu::DataDir;

namespace {

constexpr std::uint8_t kWriteBuffer = 0x3B;

// Any command may never complete or take minutes, on every edition: the
// emulated PC passes a wait in emulated time, and the DOS edition's polling
// up to each timer tick. Each such wait still costs the DOS edition its
// ticks (about a thousand a second of the wait), and on the IDE ports a
// command that never completes leaves the drive busy, so that every later
// command waits out its own time-out; a run takes at most this many long
// answers, and later ones fail at once instead.
constexpr int kLongAnswers = 2;

// What the drive does with one command, chosen by a byte of the input.
enum class Answer {
  kHonest,             // as the emulated drive answers
  kDoneButFailed,      // carried out, reported as a check condition
  kDoneNeverComplete,  // carried out, never reported complete
  kRefused,            // not carried out, a check condition
  kLost,               // not carried out, never complete
  kSlow,               // carried out, taking up to about 4 minutes
  kGarbled,            // carried out, its data-in bytes and length forged
  kFake,               // not carried out, reported good with forged data-in
};

Answer AnswerOf(std::uint8_t byte) {
  // Half of the values answer honestly, so that runs reach the update's
  // later steps.
  if (byte < 0x80) return Answer::kHonest;
  return static_cast<Answer>(1 + (byte & 0x7F) % 7);
}

}  // namespace

CommandReply HostileDrive::Sense() {
  CommandReply reply;
  reply.status = CommandReply::Status::kCheckCondition;
  reply.sense = emu::SenseData(input_.Byte(), input_.Byte(), input_.Byte());
  return reply;
}

void HostileDrive::Forge(std::uint8_t* data, std::uint32_t length, CommandReply& reply) {
  if (length == 0 || data == nullptr) return;
  reply.transferred = std::min<std::uint32_t>(length, input_.Bytes16());
  const std::uint32_t changes = input_.Byte();
  for (std::uint32_t i = 0; i < changes; ++i) {
    const std::uint32_t at = input_.Bytes16() % length;
    data[at] = input_.Byte();
  }
  forged_since_last_write_ = true;
}

CommandReply HostileDrive::Execute(const std::uint8_t* cdb, std::size_t cdb_length, DataDir dir,
                                   std::uint8_t* data, std::uint32_t length, std::uint64_t now_ms) {
  const bool write_buffer = cdb_length != 0 && cdb[0] == kWriteBuffer;
  if (write_buffer) forged_since_last_write_ = dropped_write_;
  const auto honest = [&] { return honest_->Execute(cdb, cdb_length, dir, data, length, now_ms); };
  if (input_.empty()) return honest();
  const bool data_in = dir == DataDir::kIn;
  Answer answer = AnswerOf(input_.Byte());
  const bool is_long =
      answer == Answer::kDoneNeverComplete || answer == Answer::kLost || answer == Answer::kSlow;
  if (is_long && ++long_answers_ > kLongAnswers) {
    answer = answer == Answer::kLost ? Answer::kRefused : Answer::kDoneButFailed;
  }
  switch (answer) {
    case Answer::kHonest:
      return honest();
    case Answer::kDoneButFailed: {
      const CommandReply done = honest();
      CommandReply reply = Sense();
      reply.transferred = done.transferred;
      return reply;
    }
    case Answer::kDoneNeverComplete: {
      honest();
      CommandReply reply;
      reply.status = CommandReply::Status::kTimeout;
      reply.duration_ms = CommandReply::kNever;
      return reply;
    }
    case Answer::kRefused:
      return Sense();
    case Answer::kLost: {
      CommandReply reply;
      reply.status = CommandReply::Status::kTimeout;
      reply.duration_ms = CommandReply::kNever;
      return reply;
    }
    case Answer::kSlow: {
      CommandReply reply = honest();
      if (reply.status != CommandReply::Status::kTimeout) reply.duration_ms = input_.Bytes16() * 4u;
      return reply;
    }
    case Answer::kGarbled: {
      CommandReply reply = honest();
      if (data_in) Forge(data, length, reply);
      return reply;
    }
    case Answer::kFake: {
      CommandReply reply;
      if (data_in) Forge(data, length, reply);
      if (write_buffer) dropped_write_ = forged_since_last_write_ = true;
      return reply;
    }
  }
  return honest();
}

}  // namespace kelvaro::fuzz
