#include <gtest/gtest.h>
#include "main.h"
TEST(Smoke, Builds) {
    EXPECT_EQ(WIN_X_MITTE, 350);
}
