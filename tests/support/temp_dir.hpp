#pragma once
// A temporary card directory for a test, removed with everything in it.

#include <string>

namespace tabulon::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    int fd() const { return fd_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    bool Exists(const std::string& name) const;
    std::string Read(const std::string& name) const;  // whole file as bytes; "" when missing
    void Write(const std::string& name, const std::string& bytes) const;
    void Remove(const std::string& name) const;

  private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace tabulon::test
