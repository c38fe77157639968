// The reader on the registry and event-log service of Wine, whose event logs hold no records:
// every subkey of the services key (ours among them) is examined and none is yielded.
#include "../EventLogReader.h"
#include "RegistryFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(WineEventLog, NoLogHoldsRecords)
{
    recordlogtest::TestKey ours(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\EventLog\\QvRecordLogTest");
    RQ::EventLogReader reader;
    EXPECT_FALSE(reader.nextLog());
    EXPECT_FALSE(reader.nextLog());
}

} // namespace
