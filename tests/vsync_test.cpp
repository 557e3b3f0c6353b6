// How the library's Windows and web drivers pace vsync() on a display faster than the
// 70 Hz retrace the game is made for: whole refreshes, as many as come nearest 1/70 s.
#include <gtest/gtest.h>

#include <cmath>

extern "C" int _refreshes_per_vsync(int rate);

TEST(VsyncPacing, WholeRefreshesNearestTheRetraceKeepTheGameNearSeventyFrames)
{
    const int displays[][2] = {{60, 1}, {75, 1}, {90, 1}, {120, 2}, {144, 2}, {165, 2}, {240, 3}};
    for (const auto &d : displays) {
        EXPECT_EQ(_refreshes_per_vsync(d[0]), d[1]) << d[0] << " Hz";
        EXPECT_GE(d[0] / _refreshes_per_vsync(d[0]), 55) << d[0] << " Hz";
        EXPECT_LE(d[0] / _refreshes_per_vsync(d[0]), 90) << d[0] << " Hz";
    }
    EXPECT_EQ(_refreshes_per_vsync(0), 1);  // a rate not known yet: once, as before
    for (int rate = 1; rate <= 500; rate++) {
        int n = _refreshes_per_vsync(rate);
        auto off = [rate](int k) { return std::fabs(double(k) / rate - 1 / 70.0); };
        ASSERT_GE(n, 1) << rate << " Hz";
        ASSERT_LE(off(n), off(n + 1) + 1e-12) << rate << " Hz";
        ASSERT_LE(off(n), off(n > 1 ? n - 1 : n) + 1e-12) << rate << " Hz";
    }
}
