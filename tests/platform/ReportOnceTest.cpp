// Faults said once: a key of a kind is first once, until its kind or every kind is forgotten.
#include "platform/ReportOnce.h"

#include <gtest/gtest.h>

using platform::firstReport;

TEST(ReportOnce, ForgettingAKindLeavesTheOtherKindsSaid) {
    ASSERT_TRUE(firstReport("asset", "a.png"));
    ASSERT_TRUE(firstReport("asset", "b.png"));
    ASSERT_TRUE(firstReport("assets", "a.png"));
    ASSERT_TRUE(firstReport("font", "a.png"));

    platform::forgetReports("asset");
    EXPECT_TRUE(firstReport("asset", "a.png"));
    EXPECT_TRUE(firstReport("asset", "b.png"));
    EXPECT_FALSE(firstReport("assets", "a.png")) << "a kind whose name starts alike";
    EXPECT_FALSE(firstReport("font", "a.png"));
}
