#include <rqproduct/Product.h>

#include <gtest/gtest.h>

// The setting names the identifier (the test sets it); surrounding blanks are not part of it.
TEST(Product, UidComesFromTheSetting)
{
    EXPECT_EQ(RQ::Product::getUid(), L"4C4C4544-0042-3510-8052-B4C04F384D32");
}
