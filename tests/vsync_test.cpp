// How the library's Windows and web drivers pace vsync() on a display faster than the
// 70 Hz retrace the game is made for: whole refreshes, as many as come nearest 1/70 s.
#include <gtest/gtest.h>

#include <cmath>

extern "C" int _refreshes_per_vsync(int rate);

TEST(VsyncPacing, CommonDisplaysKeepTheGameNearSeventyFramesASecond)
{
    const struct { int rate, refreshes; } displays[] = {
        {60, 1}, {75, 1}, {90, 1}, {120, 2}, {144, 2}, {165, 2}, {240, 3}};
    for (const auto &d : displays) {
        EXPECT_EQ(_refreshes_per_vsync(d.rate), d.refreshes) << d.rate << " Hz";
        double frames = double(d.rate) / _refreshes_per_vsync(d.rate);
        EXPECT_GE(frames, 55.0) << d.rate << " Hz";
        EXPECT_LE(frames, 90.0) << d.rate << " Hz";
    }
    // A display whose rate is not known yet is waited for once, as before.
    EXPECT_EQ(_refreshes_per_vsync(0), 1);
}

TEST(VsyncPacing, NoOtherWholeNumberOfRefreshesComesNearerTheRetrace)
{
    for (int rate = 1; rate <= 500; rate++) {
        int n = _refreshes_per_vsync(rate);
        ASSERT_GE(n, 1) << rate << " Hz";
        auto off = [rate](int k) { return std::fabs(double(k) / rate - 1 / 70.0); };
        ASSERT_LE(off(n), off(n + 1) + 1e-12) << rate << " Hz";
        if (n > 1) {
            ASSERT_LE(off(n), off(n - 1) + 1e-12) << rate << " Hz";
        }
    }
}
