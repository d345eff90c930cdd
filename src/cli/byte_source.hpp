#pragma once
// Where the CSV reader takes its bytes from, a block at a time, so that
// import reads no further into its input than it needs: an open file
// descriptor, or text in memory (the --columns list, the tests).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tabulon::cli {

class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // Up to n bytes (n > 0) into buf; 0 only at the end of the input.
    // Throws CommandFailure when the input cannot be read.
    std::size_t Read(char* buf, std::size_t n) {
        const std::size_t got = ReadSome(buf, n);
        count_ += got;
        return got;
    }
    // The bytes read so far: 0 after the end for an input of none.
    std::uint64_t count() const { return count_; }

  private:
    virtual std::size_t ReadSome(char* buf, std::size_t n) = 0;
    std::uint64_t count_ = 0;
};

// Text in memory, handed out at most `chunk` bytes at a time, so that the
// tests can end a block at every place in the text.
class StringSource : public ByteSource {
  public:
    explicit StringSource(std::string_view text, std::size_t chunk = SIZE_MAX)
        : text_(text), chunk_(chunk) {}

  private:
    std::size_t ReadSome(char* buf, std::size_t n) override;
    std::string_view text_;
    std::size_t chunk_;
};

// An open file descriptor, read as it comes (left open here); a failed
// read is a CommandFailure naming the input as `shown`.
class DescriptorSource : public ByteSource {
  public:
    DescriptorSource(int fd, std::string shown) : fd_(fd), shown_(std::move(shown)) {}

  private:
    std::size_t ReadSome(char* buf, std::size_t n) override;
    int fd_;
    std::string shown_;
};

}  // namespace tabulon::cli
