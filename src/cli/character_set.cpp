/*
 * Turns bytes of a named character set into UTF-8 through two blocks of 64 KiB. ReadSome serves
 * the output block and, once that is used up, has Convert refill it; Convert in turn calls ReadRaw
 * when raw bytes run short. One iconv descriptor serves the whole input and carries its shift
 * state from block to block, so the bytes must pass through it in order.
 */
#include "cli/character_set.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/command_failure.hpp"

namespace tabulon::cli {
namespace {

constexpr std::size_t kBlock = 1 << 16;
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

}  // namespace

bool IsKnownCharacterSet(const std::string& name) {
    if (name.empty()) return false;
    const iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == kNoConverter) return false;
    iconv_close(cd);
    return true;
}

ConvertedSource::ConvertedSource(ByteSource& raw, const std::string& name)
    : raw_(raw), cd_(iconv_open("UTF-8", name.c_str())), in_(kBlock), out_(kBlock) {
    if (cd_ == kNoConverter) throw CommandFailure{"unknown character set '" + name + "'"};
}

ConvertedSource::~ConvertedSource() {
    iconv_close(cd_);
}

std::size_t ConvertedSource::ReadSome(char* buf, std::size_t n) {
    while (outPos_ == outEnd_) {
        // Asked when the block is used up, so the bytes that Convert left together with done_
        // still go out first.
        if (done_) return 0;
        Convert();
    }
    const std::size_t k = std::min(n, outEnd_ - outPos_);
    std::memcpy(buf, out_.data() + outPos_, k);
    outPos_ += k;
    return k;
}

void ConvertedSource::ReadRaw() {
    // An unconverted rest, such as the first two bytes of a three-byte character, moves to the
    // front so that the next read completes it.
    std::memmove(in_.data(), in_.data() + inPos_, inEnd_ - inPos_);
    inEnd_ -= inPos_;
    inPos_ = 0;
    const std::size_t got = raw_.Read(in_.data() + inEnd_, in_.size() - inEnd_);
    if (got == 0) rawEnded_ = true;
    inEnd_ += got;
}

void ConvertedSource::Convert() {
    char* to = out_.data();
    std::size_t room = out_.size();
    for (;;) {
        if (inPos_ == inEnd_ && !rawEnded_) ReadRaw();
        if (inPos_ == inEnd_ && rawEnded_) {
            // Once more with no input, to end a shift state.
            if (iconv(cd_, nullptr, nullptr, &to, &room) == kFailed && errno == E2BIG &&
                to != out_.data())
                break;  // what is there goes first
            done_ = true;
            break;
        }
        char* in = in_.data() + inPos_;
        std::size_t left = inEnd_ - inPos_;
        const std::size_t done = iconv(cd_, &in, &left, &to, &room);
        const int err = errno;
        // iconv lowers `left` by what it took even when it fails, so inPos_ now stands at the byte
        // that stopped it.
        inPos_ = inEnd_ - left;
        if (done != kFailed) {
            if (to != out_.data()) break;
            continue;
        }
        if (err == E2BIG) break;
        if (err == EINVAL && !rawEnded_) {  // a character cut at the end of the block
            ReadRaw();
            continue;
        }
        // EILSEQ, or EINVAL for a character cut short at the end: the byte
        // is marked and the conversion goes on after it.
        if (room == 0) break;
        *to++ = kNotValidMark;
        --room;
        ++inPos_;
        // Puts the descriptor back into its initial shift state, so that the bytes after the mark
        // are read afresh.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    outPos_ = 0;
    outEnd_ = static_cast<std::size_t>(to - out_.data());
}

}  // namespace tabulon::cli
