/*
 * Tests mapProperty against FakeInstance, which fills a CMPIInstance function table with lambdas
 * over a std::map, so no CMPI server is needed. Parameterised cases check which source types and
 * values are accepted for each DataType and what type the target gets. A separate test covers a
 * missing property, a null value and data that is not an instance.
 */
#include <rqcommon/MapProperty.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// An instance that keeps its properties as CMPIData by name.
class FakeInstance {
public:
    FakeInstance()
    {
        ft_.ftVersion = 200;
        // The lambdas capture nothing, so they convert to the table's function pointers. They
        // reach the object through hdl.
        ft_.getProperty = [](const CMPIInstance* inst, const char* name, CMPIStatus* rc) {
            auto const& props = static_cast<FakeInstance*>(inst->hdl)->props;
            auto const found = props.find(name);
            if (rc != nullptr) {
                *rc = CMPIStatus{found == props.end() ? CMPI_RC_ERR_NO_SUCH_PROPERTY : CMPI_RC_OK, nullptr};
            }
            // A missing name gives a notFound state along with the NO_SUCH_PROPERTY status.
            return found == props.end() ? CMPIData{CMPI_null, CMPI_notFound, {}} : found->second;
        };
        ft_.setProperty = [](const CMPIInstance* inst, const char* name, const CMPIValue* value, CMPIType type) {
            // As a CMPI server takes it: a CMPI_chars value is the character pointer itself.
            CMPIData d{type, CMPI_goodValue, {}};
            // Reverses mapProperty's handover: for CMPI_chars, the value pointer is the character
            // pointer itself.
            if (type == CMPI_chars) {
                d.value.chars = const_cast<char*>(reinterpret_cast<char const*>(value));
            } else {
                d.value = *value;
            }
            static_cast<FakeInstance*>(inst->hdl)->props[name] = d;
            return CMPIStatus{CMPI_RC_OK, nullptr};
        };
        // hdl points back at this object, which is why copying is deleted: a copy would still
        // point at the original.
        inst_.hdl = this;
        inst_.ft = &ft_;
    }
    FakeInstance(const FakeInstance&) = delete;
    FakeInstance& operator=(const FakeInstance&) = delete;

    void put(const char* name, CMPIType type, CMPIValue value, CMPIValueState state = CMPI_goodValue)
    {
        props[name] = CMPIData{type, state, value};
    }
    CMPIInstance* instance() { return &inst_; }
    // The instance as an enumeration element hands it over.
    CMPIData asElement()
    {
        CMPIData d{CMPI_instance, CMPI_goodValue, {}};
        d.value.inst = &inst_;
        return d;
    }

    std::map<std::string, CMPIData> props;

private:
    CMPIInstanceFT ft_{};
    CMPIInstance inst_{};
};

// mapped is the expected result. targetType is the type the target should hold when the value is
// mapped.
struct MapCase {
    const char* name;
    CMPIType sourceType;
    CMPIValue value;
    RQ::DataType as;
    bool mapped;
    CMPIType targetType;
};

CMPIValue u32(CMPIUint32 v)
{
    // Zeroes the whole union before setting one member, so the unused bytes are defined.
    CMPIValue x{};
    x.uint32 = v;
    return x;
}

CMPIValue s32(CMPISint32 v)
{
    CMPIValue x{};
    x.sint32 = v;
    return x;
}

CMPIValue flag(bool v)
{
    CMPIValue x{};
    x.boolean = v ? 1 : 0;
    return x;
}

CMPIValue chars(const char* text)
{
    CMPIValue x{};
    x.chars = const_cast<char*>(text);
    return x;
}

class MapProperty : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapProperty, CopiesAsTheTypeWhenTheValueFits)
{
    FakeInstance upstream;
    FakeInstance target;
    upstream.put("P", GetParam().sourceType, GetParam().value);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    // Three views of the same expectation: the return value, the status code, and whether the
    // target got "P".
    EXPECT_EQ(RQ::mapProperty(upstream.asElement(), target.instance(), "P", GetParam().as, &status), GetParam().mapped);
    EXPECT_EQ(status.rc == CMPI_RC_OK, GetParam().mapped);
    EXPECT_EQ(target.props.count("P"), GetParam().mapped ? 1u : 0u);
    if (GetParam().mapped) {
        EXPECT_EQ(target.props["P"].type, GetParam().targetType);
        if (GetParam().targetType == CMPI_chars) {
            // chars values are compared by content, through the pointer stored on the target.
            EXPECT_STREQ(target.props["P"].value.chars, GetParam().value.chars);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapProperty,
    ::testing::Values(MapCase{"uint32ToUint16", CMPI_uint32, u32(2), RQ::DataTypeUint16, true, CMPI_uint16},
                      MapCase{"tooLargeForUint16", CMPI_uint32, u32(70000), RQ::DataTypeUint16, false, CMPI_null},
                      MapCase{"negativeForUint16", CMPI_sint32, s32(-1), RQ::DataTypeUint16, false, CMPI_null},
                      MapCase{"boolean", CMPI_boolean, flag(true), RQ::DataTypeBoolean, true, CMPI_boolean},
                      MapCase{"string", CMPI_chars, chars("Application"), RQ::DataTypeString, true, CMPI_chars},
                      MapCase{"numberIsNoString", CMPI_uint32, u32(2), RQ::DataTypeString, false, CMPI_null},
                      MapCase{"stringIsNoDateTime", CMPI_chars, chars("x"), RQ::DataTypeDateTime, false, CMPI_null},
                      MapCase{"stringIsNoReference", CMPI_chars, chars("x"), RQ::DataTypeReference, false, CMPI_null}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

TEST(MapPropertyInput, MissingNullOrNoInstanceIsNotMapped)
{
    FakeInstance upstream;
    FakeInstance target;
    // "Empty" exists but is null, while "Missing" does not exist. Both fail, and passing no status
    // is allowed.
    upstream.put("Empty", CMPI_string, CMPIValue{}, CMPI_nullValue);
    EXPECT_FALSE(RQ::mapProperty(upstream.asElement(), target.instance(), "Missing", RQ::DataTypeString, nullptr));
    EXPECT_FALSE(RQ::mapProperty(upstream.asElement(), target.instance(), "Empty", RQ::DataTypeString, nullptr));
    CMPIData notAnInstance{CMPI_uint32, CMPI_goodValue, u32(1)};
    CMPIStatus status{CMPI_RC_OK, nullptr};
    // Data that is not an instance is refused before any property is read.
    EXPECT_FALSE(RQ::mapProperty(notAnInstance, target.instance(), "P", RQ::DataTypeUint16, &status));
    EXPECT_EQ(status.rc, CMPI_RC_ERR_INVALID_PARAMETER);
    // No failing call left an entry on the target.
    EXPECT_TRUE(target.props.empty());
}

} // namespace
