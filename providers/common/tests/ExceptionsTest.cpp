/*
 * Runs one typed test over both provider exception classes: each must derive from std::exception,
 * keep its message through copy and assignment after the source is destroyed, report it when
 * caught as std::exception, and give an empty message when built from a null C string.
 */
#include <providercommon/Exceptions.h>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

template <typename E>
class ProviderExceptions : public ::testing::Test {
};

using Classes = ::testing::Types<RQ::ProviderException, RQ::InstrumentationException>;
TYPED_TEST_SUITE(ProviderExceptions, Classes);

TYPED_TEST(ProviderExceptions, CopiesCarryTheMessage)
{
    static_assert(std::is_base_of<std::exception, TypeParam>::value, "caught as std::exception");
    auto original = std::make_unique<TypeParam>("Could not access Record Log");
    TypeParam copy(*original);
    TypeParam assigned{std::string("other")};
    assigned = *original;
    // Resetting the original first means the checks below read only text held by the copies.
    original.reset();
    EXPECT_STREQ(copy.what(), "Could not access Record Log");
    EXPECT_STREQ(assigned.what(), "Could not access Record Log");

    try {
        throw TypeParam(std::string("thrown"));
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "thrown");
    }
    EXPECT_STREQ(TypeParam(static_cast<const char*>(nullptr)).what(), "");
}

} // namespace
