// export beside an import that replaces the card files while export opens
// and reads them: every export is the old cards under the old titles or the
// new under the new, whole, never a mixture.

#include "cli/export_cards.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "store/card_record.hpp"
#include "store/field_titles.hpp"
#include "support/faulty_file_system.hpp"
#include "support/temp_dir.hpp"

namespace tabulon::cli {
namespace {

using test::FaultyFileSystem;
using test::FsCall;
using test::TempDir;

struct CardFiles {
    std::string records, titles;
};

// `cards` cards named tag0, tag1, ... under titles tag1 to tag13.
CardFiles Made(const std::string& tag, int cards) {
    CardFiles files;
    for (int i = 0; i < cards; ++i) {
        CardRecord card;
        for (int k = 1; k <= kFieldCount; ++k)
            card.SetField(k, k == 1 ? tag + std::to_string(i) : "");
        files.records.append(reinterpret_cast<const char*>(card.bytes.data()), kRecordSize);
    }
    FieldTitles titles;
    for (int k = 1; k <= kFieldCount; ++k) titles.SetTitle(k, tag + std::to_string(k));
    files.titles.assign(reinterpret_cast<const char*>(titles.bytes.data()), kTitlesSize);
    return files;
}

void Put(const TempDir& d, const CardFiles& files) {
    d.Write("zapis.dat", files.records);
    d.Write("setdata.dat", files.titles);
}

// The real calls, with `before` run ahead of each, given its number from 1.
class CallHook : public FileSystem {
  public:
    explicit CallHook(std::function<void(int)> before) : before_(std::move(before)) {}
    int OpenAt(int dirfd, const char* name, int flags, mode_t mode) override {
        return Next().OpenAt(dirfd, name, flags, mode);
    }
    ssize_t PRead(int fd, void* buf, std::size_t n, off_t offset) override {
        return Next().PRead(fd, buf, n, offset);
    }
    ssize_t PWrite(int fd, const void* buf, std::size_t n, off_t offset) override {
        return Next().PWrite(fd, buf, n, offset);
    }
    int FDataSync(int fd) override { return Next().FDataSync(fd); }
    int FSync(int fd) override { return Next().FSync(fd); }
    int Close(int fd) override { return Next().Close(fd); }
    off_t Size(int fd) override { return Next().Size(fd); }
    int RenameAt(int dirfd, const char* from, const char* to) override {
        return Next().RenameAt(dirfd, from, to);
    }
    int UnlinkAt(int dirfd, const char* name) override { return Next().UnlinkAt(dirfd, name); }
    int Stat(int fd, struct stat* st) override { return Next().Stat(fd, st); }
    int StatAt(int dirfd, const char* name, struct stat* st) override {
        return Next().StatAt(dirfd, name, st);
    }
    int calls() const { return calls_; }

  private:
    FileSystem& Next() {
        before_(++calls_);
        return PosixFileSystem();
    }
    std::function<void(int)> before_;
    int calls_ = 0;
};

struct Exported {
    int status = 0;
    std::string out;
};

Exported Export(const TempDir& d, FileSystem& fs, const TransferOptions& options = {}) {
    const int fd = memfd_create("export", MFD_CLOEXEC);
    Output output(fd);
    Exported e;
    e.status = ExportCards(d.fd(), fs, options, output);
    char buf[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t got = pread(fd, buf, sizeof buf, at);
        if (got <= 0) break;
        e.out.append(buf, static_cast<std::size_t>(got));
        at += got;
    }
    close(fd);
    return e;
}

// As an import does it: the new files written as work files, then each
// renamed over its name, the one at call `first`, the other at `second`.
TEST(ExportCards, BesideAnImportEachExportIsWhollyOldOrWhollyNew) {
    const CardFiles before = Made("old", 600);  // more than one read of cards
    const CardFiles after = Made("new", 300);
    TempDir d;
    Put(d, after);
    const std::string newExport = Export(d, PosixFileSystem()).out;
    Put(d, before);
    CallHook counting([](int) {});
    const std::string oldExport = Export(d, counting).out;
    const int calls = counting.calls();
    ASSERT_NE(oldExport, newExport);

    for (const bool titlesFirst : {false, true}) {
        for (int first = 1; first <= calls; ++first) {
            for (const int gap : {0, 1, 3, 30}) {
                SCOPED_TRACE(std::string(titlesFirst ? "titles" : "records") +
                             " renamed first, at call " + std::to_string(first) + ", the other " +
                             std::to_string(gap) + " calls later");
                Put(d, before);
                const char* one = titlesFirst ? "setdata.dat" : "zapis.dat";
                const char* other = titlesFirst ? "zapis.dat" : "setdata.dat";
                CallHook importing([&](int call) {
                    if (call == first) {
                        d.Write("zapis.dat.new", after.records);
                        d.Write("setdata.dat.new", after.titles);
                    }
                    const std::string work = ".new";
                    if (call == first) renameat(d.fd(), (one + work).c_str(), d.fd(), one);
                    if (call == first + gap)
                        renameat(d.fd(), (other + work).c_str(), d.fd(), other);
                });
                const Exported e = Export(d, importing);
                EXPECT_EQ(e.status, 0);
                EXPECT_TRUE(e.out == oldExport || e.out == newExport) << e.out.substr(0, 200);
            }
        }
    }
}

TEST(ExportCards, FilesReplacedAtEveryTryAreRefusedWithNothingWritten) {
    TempDir d;
    Put(d, Made("a", 3));
    CallHook replacing([&](int) {
        d.Write("zapis.dat.new", Made("a", 3).records);
        renameat(d.fd(), "zapis.dat.new", d.fd(), "zapis.dat");
    });
    const Exported e = Export(d, replacing);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.out, "");
}

// A work file no import is renaming: one an interrupted import left.
TEST(ExportCards, ALeftoverWorkFileIsNoImportUnderWay) {
    TempDir d;
    Put(d, Made("a", 3));
    const std::string expected = Export(d, PosixFileSystem()).out;
    d.Write("setdata.dat.new", Made("b", 0).titles);
    // Left long ago: the files are taken at once.
    const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(d.fd(), "setdata.dat.new", hourAgo, 0), 0);
    FaultyFileSystem fs;
    Exported e = Export(d, fs);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.out, expected);
    EXPECT_EQ(fs.calls(FsCall::Open), 2);
    // Left just now: after the tries, the files have stood still meanwhile.
    d.Write("setdata.dat.new", Made("b", 0).titles);
    e = Export(d, fs);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.out, expected);
    EXPECT_GT(fs.calls(FsCall::Open), 20);
}

}  // namespace
}  // namespace tabulon::cli
