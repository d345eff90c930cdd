#include "cli/character_set.hpp"

#include <iconv.h>

#include <cerrno>

#include "cli/command_failure.hpp"

namespace tabulon::cli {
namespace {

class Converter {
  public:
    explicit Converter(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

}  // namespace

bool IsKnownCharacterSet(const std::string& name) {
    return !name.empty() && Converter(name).ok();
}

std::string ConvertToUtf8(std::string_view text, const std::string& name) {
    Converter converter(name);
    if (!converter.ok()) throw CommandFailure{"unknown character set '" + name + "'"};
    std::string out(text.size() * 2 + 16, '\0');
    std::size_t used = 0;
    char* in = const_cast<char*>(text.data());  // iconv's interface; it only reads
    std::size_t inLeft = text.size();
    // Until the input is used up, then once more with none to end a shift state.
    for (bool ending = false;;) {
        char* to = out.data() + used;
        std::size_t room = out.size() - used;
        const std::size_t done =
            iconv(converter.get(), ending ? nullptr : &in, &inLeft, &to, &room);
        used = out.size() - room;
        if (done != static_cast<std::size_t>(-1)) {
            if (ending) break;
            if (inLeft == 0) ending = true;
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (ending) break;
        // EILSEQ, or EINVAL for a sequence cut short at the end: the byte is
        // marked and the conversion goes on after it.
        if (used == out.size()) out.resize(out.size() * 2);
        out[used++] = kNotValidMark;
        ++in;
        --inLeft;
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
        if (inLeft == 0) ending = true;
    }
    out.resize(used);
    return out;
}

}  // namespace tabulon::cli
