#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace piyomaru {

/// A file held in memory. Each read hands over at
/// most `chunkSize` bytes (or the sizes of `chunkCycle`, one after the
/// other); with `failAt` set, the read that would pass that offset fails
/// (and so does every read after it).
class MemoryByteSource : public ByteSource {
 public:
  static constexpr std::size_t kNoFailure = std::numeric_limits<std::size_t>::max();
  using Cycle = std::vector<std::size_t>;

  explicit MemoryByteSource(std::string bytes, std::size_t chunkSize = std::numeric_limits<std::size_t>::max(),
                            std::size_t failAt = kNoFailure, std::string errorText = "Input/output error")
      : ownBytes_(std::move(bytes)), bytes_(ownBytes_), chunkSize_(std::max<std::size_t>(chunkSize, 1)),
        failAt_(failAt), errorText_(std::move(errorText)) {}

  MemoryByteSource(std::string bytes, Cycle chunkCycle, std::size_t failAt = kNoFailure,
                   std::string errorText = "Input/output error")
      : ownBytes_(std::move(bytes)), bytes_(ownBytes_), ownCycle_(std::move(chunkCycle)), cycle_(&ownCycle_),
        failAt_(failAt), errorText_(std::move(errorText)) {}

  /// Reads `bytes` where they lie instead of copying them, as a file system
  /// in memory opens its files: they are shared with `owner`, or, when it is
  /// null, kept alive by the caller for as long as the source reads. The
  /// cycle is shared with its owner.
  MemoryByteSource(std::string_view bytes, std::shared_ptr<const std::string> owner,
                   std::shared_ptr<const Cycle> chunkCycle, std::size_t failAt, std::string errorText)
      : sharedBytes_(std::move(owner)), bytes_(bytes), sharedCycle_(std::move(chunkCycle)),
        cycle_(sharedCycle_.get()), failAt_(failAt), errorText_(std::move(errorText)) {}

  // The view of the bytes points into this object.
  MemoryByteSource(const MemoryByteSource&) = delete;
  MemoryByteSource& operator=(const MemoryByteSource&) = delete;

  ssize_t read(char* buffer, std::size_t size, std::string* error) override {
    ++readCalls_;
    if (pos_ >= failAt_) {
      *error = errorText_;
      return -1;
    }
    // Hand over what lies before the failing offset first; the next read fails.
    const std::size_t chunk = cycle_ == nullptr || cycle_->empty()
                                  ? chunkSize_
                                  : std::max<std::size_t>((*cycle_)[(readCalls_ - 1) % cycle_->size()], 1);
    std::size_t n = std::min({size, chunk, bytes_.size() - pos_, failAt_ - pos_});
    std::copy_n(bytes_.data() + pos_, n, buffer);  // an empty view may have no data at all
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  /// Starts the file over from its first byte.
  void rewind() {
    pos_ = 0;
    readCalls_ = 0;
  }

  /// Bytes handed over so far.
  std::size_t bytesServed() const { return pos_; }
  std::size_t readCalls() const { return readCalls_; }

 private:
  std::string ownBytes_;
  std::shared_ptr<const std::string> sharedBytes_;
  std::string_view bytes_;
  Cycle ownCycle_;
  std::shared_ptr<const Cycle> sharedCycle_;
  const Cycle* cycle_ = nullptr;
  std::size_t chunkSize_ = 1;
  std::size_t failAt_;
  std::string errorText_;
  std::size_t pos_ = 0;
  std::size_t readCalls_ = 0;
};

}  // namespace piyomaru
