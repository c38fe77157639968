#include <rqclient/PlatformUtilities.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The suite runs with QV_DATA_DIR=/var/tmp/qv-data: the folder comes back with its separator, and
// the same text at every call.
TEST(DataFolder, IsTheSettingWithASeparator)
{
    const char* first = RQ::PlatformUtilities::getOsteroDataDir();
#if defined(_WIN32)
    EXPECT_EQ(std::string(first), "/var/tmp/qv-data\\");
#else
    EXPECT_EQ(std::string(first), "/var/tmp/qv-data/");
#endif
    EXPECT_EQ(RQ::PlatformUtilities::getOsteroDataDir(), first);
}

} // namespace
