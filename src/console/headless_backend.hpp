#pragma once
// The backend of the scenario tests: keys come from a script, the picture and
// the sounds are recorded. A wait with an empty script ends the scenario with
// ScriptEnded, so a test never hangs.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.hpp"

namespace tabulon {

// Not a std::exception, so the main loop's trap lets it through.
struct ScriptEnded {};

class HeadlessBackend : public Backend {
  public:
    HeadlessBackend() = default;
    explicit HeadlessBackend(std::string_view script) { Type(script); }

    // Appends keys in the ParseKeys script form; "<idle>" makes one poll find no key.
    void Type(std::string_view script);

    void Present(const Screen& screen) override;
    Keystroke ReadKey(bool wait) override;
    void Beep() override { sounds_ += 'B'; }
    void Alert() override { sounds_ += 'A'; }

    // Every sound so far, in order: 'B' for a beep, 'A' for an alert.
    const std::string& sounds() const { return sounds_; }
    // The pictures shown so far; the last one is what the user saw last.
    const std::vector<Screen>& frames() const { return frames_; }
    std::size_t keysLeft() const { return script_.size(); }

  private:
    std::deque<Keystroke> script_;
    std::vector<Screen> frames_;
    std::string sounds_;
};

}  // namespace tabulon
