// The function tables must keep the positions a CMPI 2.0 CIM server expects: these checks pin
// the type codes and the slot of every member a server or provider calls.
#include <cmpi/CmpiMacros.h>

#include <gtest/gtest.h>

#include <cstddef>

// Defined in a C file, so the call proves the CMPI header compiles as C and that its status helper
// stores the return code it is given.
extern "C" int cmpiCompileCheckC(void);

namespace {

constexpr std::size_t kPtr = sizeof(void*);

// Slot n of a table that starts with one int (function-table version), then pointers.
constexpr std::size_t slotAfterVersion(std::size_t n)
{
    // The formula gives the version int a whole pointer-sized slot when pointers are wider. With a
    // 4-byte int and 8-byte pointers, slot 3 is at 8 + 3 * 8 = 32; with 4-byte pointers it is at
    // 16.
    return (sizeof(int) > kPtr ? sizeof(int) : kPtr) + n * kPtr;
}

// Slot n of a management-interface table: two ints and the name, then functions.
constexpr std::size_t miSlot(std::size_t n)
{
    // Rounds the two ints and the name pointer up to a pointer multiple. With 8-byte pointers, (8
    // + 8 + 7) / 8 * 8 = 16, so slot 4 is at 48; with 4-byte pointers and ints the header is 12.
    return (2 * sizeof(int) + kPtr + kPtr - 1) / kPtr * kPtr + n * kPtr;
}

// Every check but the last is a static_assert, so a changed code stops the build instead of
// failing at run time.
TEST(CmpiLayout, TypeCodesAreTheStandardValues)
{
    static_assert(CMPI_boolean == 2 && CMPI_char16 == 3);
    static_assert(CMPI_real32 == 8 && CMPI_real64 == 12);
    static_assert(CMPI_uint8 == 128 && CMPI_uint16 == 144 && CMPI_uint32 == 160 && CMPI_uint64 == 176);
    static_assert(CMPI_sint8 == 192 && CMPI_sint16 == 208 && CMPI_sint32 == 224 && CMPI_sint64 == 240);
    static_assert(CMPI_instance == 4096 && CMPI_ref == 4352 && CMPI_args == 4608);
    static_assert(CMPI_string == 5632 && CMPI_chars == 5888 && CMPI_dateTime == 6144);
    // Array codes add CMPI_ARRAY to the element code: 8192 + 5632 = 13824 for strings, and 8192 +
    // 144 = 8336 for uint16.
    static_assert(CMPI_ARRAY == 8192 && CMPI_stringA == 13824 && CMPI_uint16A == 8336);
    static_assert(CMPI_nullValue == 256 && CMPI_keyValue == 512 && CMPI_notFound == 1024);
    static_assert(CMPI_RC_ERR_NOT_SUPPORTED == 7 && CMPI_RC_ERR_METHOD_NOT_FOUND == 17);
    static_assert(CMPI_RC_DO_NOT_UNLOAD == 50 && CMPI_RC_ERR_INVALID_HANDLE == 60 && CMPI_RC_ERROR == 200);
    static_assert(CMPI_PredOp_NotLike == 10 && CMPI_PredOp_Not_Null == 11 && CMPI_PredOp_Null == 12 &&
                  CMPI_PredOp_And == 13 && CMPI_PredOp_Or == 14);
    // The only run-time check: the C-compiled helper must give 7, the value asserted for
    // CMPI_RC_ERR_NOT_SUPPORTED.
    EXPECT_EQ(cmpiCompileCheckC(), 7);
}

TEST(CmpiLayout, DataAndStatusRecords)
{
    static_assert(sizeof(CMPIValue) == (kPtr == 8 ? 16 : 8));
    static_assert(offsetof(CMPIData, state) == 2);
    // Either offset passes, matching the value record's size of 16 or 8 asserted above.
    static_assert(offsetof(CMPIData, value) == 8 || offsetof(CMPIData, value) == 4);
    static_assert(offsetof(CMPIStatus, msg) == kPtr);
    static_assert(offsetof(CMPIBroker, mft) == 4 * kPtr);
    // SUCCEED only records a pass; the checks above already ran at compile time.
    SUCCEED();
}

TEST(CmpiLayout, BrokerTablesKeepTheirSlots)
{
    // The broker table is measured with miSlot: its functions start after a header the size of a
    // management table's, 16 bytes with 8-byte pointers.
    static_assert(offsetof(CMPIBrokerFT, prepareAttachThread) == miSlot(0));
    static_assert(offsetof(CMPIBrokerFT, enumerateInstanceNames) == miSlot(4));
    static_assert(offsetof(CMPIBrokerFT, enumerateInstances) == miSlot(10));
    static_assert(offsetof(CMPIBrokerFT, invokeMethod) == miSlot(15));
    static_assert(offsetof(CMPIBrokerFT, getProperty) == miSlot(17));
    static_assert(offsetof(CMPIBrokerEncFT, newInstance) == slotAfterVersion(0));
    static_assert(offsetof(CMPIBrokerEncFT, newString) == slotAfterVersion(3));
    static_assert(offsetof(CMPIBrokerEncFT, toString) == slotAfterVersion(10));
    static_assert(offsetof(CMPIBrokerEncFT, trace) == slotAfterVersion(15));
    static_assert(offsetof(CMPIBrokerEncFT, getMessage2) == slotAfterVersion(19));
    // With 8-byte pointers, signalCondition sits at 8 + 19 * 8 = 160.
    static_assert(offsetof(CMPIBrokerExtFT, signalCondition) == slotAfterVersion(19));
    static_assert(offsetof(CMPIBrokerMemFT, freeSelectExp) == slotAfterVersion(13));
    SUCCEED();
}

TEST(CmpiLayout, ObjectTablesKeepTheirSlots)
{
    static_assert(offsetof(CMPIResultFT, returnDone) == slotAfterVersion(5));
    static_assert(offsetof(CMPIInstanceFT, setPropertyWithOrigin) == slotAfterVersion(9));
    static_assert(offsetof(CMPIObjectPathFT, getClassName) == slotAfterVersion(7));
    static_assert(offsetof(CMPIObjectPathFT, addKey) == slotAfterVersion(8));
    static_assert(offsetof(CMPIObjectPathFT, toString) == slotAfterVersion(18));
    static_assert(offsetof(CMPIArgsFT, getArgCount) == slotAfterVersion(5));
    static_assert(offsetof(CMPIArrayFT, setElementAt) == slotAfterVersion(5));
    static_assert(offsetof(CMPIEnumerationFT, toArray) == slotAfterVersion(4));
    static_assert(offsetof(CMPIContextFT, addEntry) == slotAfterVersion(5));
    static_assert(offsetof(CMPIDateTimeFT, isInterval) == slotAfterVersion(4));
    static_assert(offsetof(CMPIErrorFT, setMessageArguments) == slotAfterVersion(25));
    SUCCEED();
}

TEST(CmpiLayout, ManagementInterfaceTablesKeepTheirSlots)
{
    // miName follows exactly two ints; the functions then start at miSlot(0), after the name
    // rounded up to a pointer multiple.
    static_assert(offsetof(CMPIInstanceMIFT, miName) == 2 * sizeof(int));
    static_assert(offsetof(CMPIInstanceMIFT, cleanup) == miSlot(0));
    static_assert(offsetof(CMPIInstanceMIFT, execQuery) == miSlot(7));
    static_assert(offsetof(CMPIMethodMIFT, invokeMethod) == miSlot(1));
    static_assert(offsetof(CMPIAssociationMIFT, referenceNames) == miSlot(4));
    static_assert(offsetof(CMPIIndicationMIFT, disableIndications) == miSlot(6));
    static_assert(offsetof(CMPIPropertyMIFT, setPropertyWithOrigin) == miSlot(3));
    SUCCEED();
}

} // namespace
