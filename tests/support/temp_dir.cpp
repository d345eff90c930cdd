/*
 * Makes a directory of its own for each object, holds a descriptor open on it, and handles files
 * in it by name until the destructor deletes the whole tree.
 */
#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tabulon::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tabulon-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs a writable buffer, and
    // path_ is set only once it has succeeded.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open temporary directory");
}

TempDir::~TempDir() {
    if (fd_ >= 0) close(fd_);
    std::error_code ec;
    // Without the owner's rights remove_all could not list or empty the directory, so they are
    // added back first. Errors go to ec rather than out of a destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

bool TempDir::Exists(const std::string& name) const {
    return std::filesystem::exists(File(name));
}

std::string TempDir::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

void TempDir::Remove(const std::string& name) const {
    std::filesystem::remove(File(name));
}

}  // namespace tabulon::test
