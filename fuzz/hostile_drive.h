// A drive whose every answer comes from the fuzz input: for each command it
// may answer as the emulated QUORLEN drive beneath it does, report a command
// it carried out as failed, fail or never complete one it did not carry out,
// take as long as it likes, or send data-in bytes of the input's choosing
// (in length and content) with or without carrying the command out.
#pragma once

#include <memory>

#include "emu/drives/drive_model.h"
#include "fuzz/fuzz_input.h"

namespace kelvaro::fuzz {

class HostileDrive final : public emu::DriveModel {
 public:
  // `forged` outlives the drive: it tells the run's checks, once the run is
  // over, whether the drive sent data-in bytes of its own making since the
  // last WRITE BUFFER it received, or reported good a WRITE BUFFER that it
  // did not carry out (a piece it dropped stays dropped). A program that
  // trusts what a drive reports cannot see through such answers after the
  // re-flash, so a success it reports then says nothing about the program.
  HostileDrive(std::unique_ptr<emu::DriveModel> honest, FuzzInput& input, bool& forged)
      : honest_(std::move(honest)), input_(input), forged_since_last_write_(forged) {
    forged = false;
  }

  emu::CommandReply Execute(const std::uint8_t* cdb, std::size_t cdb_length, emu::DataDir dir,
                            std::uint8_t* data, std::uint32_t length,
                            std::uint64_t now_ms) override;
  emu::DriveRecord State() const override { return honest_->State(); }

 private:
  emu::CommandReply Sense();
  void Forge(std::uint8_t* data, std::uint32_t length, emu::CommandReply& reply);

  std::unique_ptr<emu::DriveModel> honest_;
  FuzzInput& input_;
  bool& forged_since_last_write_;
  int long_answers_ = 0;        // commands so far that never completed or took long
  bool dropped_write_ = false;  // a WRITE BUFFER reported good but not carried out
};

}  // namespace kelvaro::fuzz
