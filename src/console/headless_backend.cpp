/*
 * Plays scripted keys from a queue and records each picture that differs from the one before it.
 */
#include "console/headless_backend.hpp"

namespace tabulon {

void HeadlessBackend::Type(std::string_view script) {
    for (auto& key : ParseKeys(script)) script_.push_back(key);
}

void HeadlessBackend::Present(const Screen& screen) {
    if (frames_.empty() || !(frames_.back() == screen)) frames_.push_back(screen);
}

Keystroke HeadlessBackend::ReadKey(bool wait) {
    // A wait passes over empty keystrokes, which only a poll may return, using one up each time.
    if (wait) {
        while (!script_.empty() && script_.front().empty()) script_.pop_front();
        if (script_.empty()) throw ScriptEnded();
    } else if (script_.empty()) {
        return {};
    }
    Keystroke key = script_.front();
    script_.pop_front();
    return key;
}

}  // namespace tabulon
