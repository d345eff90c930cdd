#pragma once
// The card directories the benchmarks work on: temporary, removed at the
// end, every file written whole and synced so that no write-back of it is
// left to fall on a figure.

#include <string>

namespace tabulon::bench {

// Held by the last card only, in its twelfth field.
inline constexpr const char* kNeedle = "QUOKKA-LAST";

enum class Order { Reverse, Random, Sorted };

// `count` cards whose names are distinct, in `order` in the file, every
// field used, the last card alone holding kNeedle.
std::string MakeCards(int count, Order order);

class CardDir {
  public:
    // An empty directory; with `count`, also the record file of MakeCards,
    // a counter and titles.
    CardDir();
    explicit CardDir(int count, Order order = Order::Random);
    ~CardDir();
    CardDir(const CardDir&) = delete;
    CardDir& operator=(const CardDir&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    // The whole file, synced.
    void Write(const std::string& name, const std::string& bytes) const;
    void Remove(const std::string& name) const;
    // Write-back still pending on the disk (from earlier work here or
    // elsewhere on the machine) is done before a timing starts.
    void Settle() const;

  private:
    std::string path_;
    int fd_ = -1;
};

[[noreturn]] void Fail(const std::string& what);

}  // namespace tabulon::bench
