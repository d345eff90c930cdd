#include "console/console.hpp"

#include <gtest/gtest.h>

#include "console/headless_backend.hpp"

namespace tabulon {
namespace {

// Counts every picture sent, the same or not.
struct CountingBackend : HeadlessBackend {
    using HeadlessBackend::HeadlessBackend;
    int presents = 0;
    void Present(const Screen& screen) override {
        ++presents;
        HeadlessBackend::Present(screen);
    }
};

// A look for a key between pieces of work (once per card printed) sends the
// picture only when it has changed; a wait for a key always sends it.
TEST(Console, PollKeyShowsThePictureOnlyWhenItChanged) {
    CountingBackend backend("<idle><idle><idle><idle>x");
    Console c(backend);
    c.PollKey();
    c.PollKey();
    EXPECT_EQ(backend.presents, 1);
    c.WriteAt(3, 4, "A");
    c.PollKey();
    EXPECT_EQ(backend.presents, 2);
    EXPECT_EQ(backend.frames().back().at(3, 4).ch, 'A');
    c.HideCursor();
    c.PollKey();
    EXPECT_EQ(backend.presents, 3);
    c.NextKey();
    EXPECT_EQ(backend.presents, 4);
}

}  // namespace
}  // namespace tabulon
