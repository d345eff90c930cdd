/*
 * Makes card files in memory and lays them out in a temporary directory. MakeCards produces the
 * bytes of the record file; the counting constructor first lets the default one make and open the
 * directory, then hands those bytes, a counter and the titles to Write. Write, Remove and Settle
 * work through the one directory descriptor, open until the destructor. A failure while making or
 * writing ends the process through Fail.
 */
#include "bench_cards.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <vector>

#include "store/card_record.hpp"
#include "store/field_titles.hpp"

namespace tabulon::bench {

// perror adds the text for errno, so call this straight after the call that failed.
void Fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(3);
}

std::string MakeCards(int count, Order order) {
    std::vector<int> keys(static_cast<std::size_t>(count));
    std::iota(keys.begin(), keys.end(), 0);
    if (order == Order::Reverse) std::reverse(keys.begin(), keys.end());
    // The fixed seed repeats the same shuffle from run to run, so figures stay comparable.
    if (order == Order::Random) std::shuffle(keys.begin(), keys.end(), std::mt19937(20240611));
    std::string file;
    file.reserve(static_cast<std::size_t>(count) * kRecordSize);
    for (int i = 0; i < count; ++i) {
        const int key = keys[static_cast<std::size_t>(i)];
        const std::string n = std::to_string(key);
        CardRecord card;
        card.SetField(1, "Card " + n);
        // Zeros pad the number to five digits so that names sort in number order: 42 gives "Name
        // 00042", ahead of "Name 00100". The min keeps the unsigned subtraction from wrapping on
        // longer numbers.
        card.SetField(2, "Name " + std::string(5 - std::min<std::size_t>(5, n.size()), '0') + n);
        card.SetField(3, "555-" + n);
        card.SetField(4, n + " Station Road");
        card.SetField(5, "Riverside");
        card.SetField(6, "County " + std::to_string(key % 40));
        card.SetField(7, "Member");
        card.SetField(8, "Office " + n);
        card.SetField(9, "Works department");
        card.SetField(10, std::to_string(key % 1000));
        card.SetField(11, "19" + std::to_string(50 + key % 50));
        // Chosen by place in the file, not by key, so a search passes the other cards first in
        // whichever order.
        card.SetField(12, i == count - 1 ? kNeedle : "Regular");
        card.SetField(13, "A note that FIND never searches " + n);
        file.append(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
    }
    return file;
}

CardDir::CardDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tabulon-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
    path_ = tmpl;
    fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) Fail("open " + path_);
}

CardDir::CardDir(int count, Order order) : CardDir() {
    Write("zapis.dat", MakeCards(count, order));
    Write("data.idx", " " + std::to_string(count) + " \r\n");
    std::string titles;
    for (int i = 1; i <= kFieldCount; ++i) {
        std::string t = "Title " + std::to_string(i);
        t.resize(kTitleWidth, ' ');
        titles += t;
    }
    Write("setdata.dat", titles);
}

CardDir::~CardDir() {
    close(fd_);
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void CardDir::Write(const std::string& name, const std::string& bytes) const {
    const int fd = openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("create " + name);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        Fail("write " + name);
    if (fsync(fd) != 0 || close(fd) != 0) Fail("sync " + name);
}

void CardDir::Remove(const std::string& name) const {
    unlinkat(fd_, name.c_str(), 0);
}

void CardDir::Settle() const {
    // Flushes the whole file system that holds the directory, not just the files in it.
    syncfs(fd_);
}

}  // namespace tabulon::bench
