#pragma once
// An output file that appears complete or not at all. Bytes go to a file without a
// name in the target's folder (where the file system allows it; elsewhere to a
// hidden temporary file there); commit() flushes them to the disc and then gives the
// file the target's name, so that even a power cut leaves the target whole or as it
// was. Until then a file already at the target stays as it was, and an output that
// is never committed leaves nothing behind. A hidden temporary file (where the file
// system takes no unnamed files, and an unnamed file in the moment between getting
// a hidden name and the rename) is locked while its output lives, and every output
// made in a folder first removes those that no output holds any more: the
// leftovers of a killed program. A large
// file's bytes are handed to the disc while it is written (EarlyWriteback), so that
// the flush at the end costs little more than the last batch.
// On Windows the file always has a hidden temporary name; it is held open without
// letting others open it exclusively, which is how a later pass tells a live
// output's file from a leftover, and it is moved over the target (replacing it in
// one step) while still open. A target another program holds open (a spreadsheet)
// is refused at the commit with a message that says so.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "binfile/byte_sink.hpp"
#include "binfile/early_writeback.hpp"
#include "runtime/read_only_file.hpp"
#include "runtime/run_error.hpp"
#include "runtime/unique_fd.hpp"

namespace kalvenor {

class AtomicOutput final : public ByteSink {
  public:
    // The reason given when the target is the input.
    static constexpr std::string_view kItIsTheInput = "It is the input file";
    // The reason given when another program holds the target open (Windows).
    static constexpr std::string_view kHeldByAnotherProgram = msg::kHeldByAnotherProgram;

    // Creates the file with the permissions a new file gets (0666 less the umask).
    // Fails with "Cannot create file \"<target>\". <reason>", also when a file the
    // user may not write is already at the target, and with "... It is the input
    // file" when the target leads to the file `input` (a link, a bind mount): the
    // corrected copy must never take the place of what it was made from.
    // The clean-up of leftovers in the target's folder leaves `input` and the files
    // in `keep` alone whatever their names: a call's own inputs (a data file named
    // like a leftover) are no leftovers.
    explicit AtomicOutput(std::filesystem::path target,
                          std::optional<FileIdentity> input = std::nullopt,
                          std::span<const FileIdentity> keep = {});
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;
    ~AtomicOutput();

    // Appends bytes; "Stream write error" when the system does not take them all.
    void write(const void* data, std::size_t n) override;

    // Flushes the file to the disc ("Stream write error" when that fails), puts it at
    // the target ("Cannot create file \"<target>\". <reason>" when that fails, the
    // input check above included, made again now for links made meanwhile) and
    // flushes the folder. A folder that cannot be written out ("Stream write error",
    // an I/O error) leaves the file in place, but maybe not across a power cut.
    void commit();

    const std::filesystem::path& target() const { return target_; }

  private:
    void refuse_the_input() const;
    void create_named_temporary();
    void remove_leftovers(std::span<const FileIdentity> keep) const;

    std::filesystem::path target_;
    std::optional<FileIdentity> input_;
    std::filesystem::path temporary_;  // empty while the file has no name
    UniqueFd fd_;
    std::uint64_t written_ = 0;
    EarlyWriteback writeback_;
    bool committed_ = false;
};

}  // namespace kalvenor
