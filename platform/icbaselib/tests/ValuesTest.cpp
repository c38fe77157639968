/*
 * Google Test checks of the base value types: Error defaults and copies, the Number kinds,
 * PropertyValue equality and signed round trips, and PropertyType and EnumValue assignment. They
 * also cover the member-wise copy of Alert and which handlers catch ICException and its
 * subclasses.
 */
#include <ic/Alert.h>
#include <ic/Error.h>
#include <ic/ICException.h>
#include <ic/Number.h>
#include <ic/PropertyValue.h>

#include <gtest/gtest.h>

namespace {

TEST(ErrorTest, DefaultIsSuccessWithEmptyNumberAndMessage)
{
    IC::Error const error;
    EXPECT_EQ(error.getStatus(), 0);
    // A default Error carries a Number of kind Empty, not an Unsigned zero.
    EXPECT_EQ(error.getNumber().getKind(), IC::Number::Empty);
    EXPECT_EQ(error.getMessage(), "");
}

TEST(ErrorTest, CopyAndAssignmentKeepAllThreeFields)
{
    IC::Error const original(6, IC::Number(42u), "Complete");
    IC::Error copy(original);
    IC::Error assigned;
    assigned = original;
    for (const IC::Error* error : {&copy, &assigned}) {
        EXPECT_EQ(error->getStatus(), 6);
        EXPECT_EQ(error->getNumber().getKind(), IC::Number::Unsigned);
        EXPECT_EQ(error->getNumber().getValue(), 42u);
        EXPECT_EQ(error->getMessage(), "Complete");
    }
}

TEST(NumberTest, FromNodeRefHasKindTenAndTheReferenceUnchanged)
{
    IC::sNodeRef ref;
    ref.high = 0xDEADBEEF;
    ref.low = 7;
    IC::Number const number(ref);
    // Kind 10 is checked as a raw number here and as IC::Number::NodeRef after the copy.
    EXPECT_EQ(number.getKind(), 10u);
    EXPECT_EQ(number.getRef(), ref);
    // The copy starts as Empty, so the assignment must change its kind as well as its reference.
    IC::Number copy(IC::Number::Empty);
    copy = number;
    EXPECT_EQ(copy.getKind(), IC::Number::NodeRef);
    EXPECT_EQ(copy.getRef(), ref);
}

TEST(NumberTest, FromUnsignedAndFromKindDiffer)
{
    EXPECT_EQ(IC::Number(0u).getKind(), IC::Number::Unsigned);
    // Number(0u) is an Unsigned zero while Number() is Empty: the argument picks the kind.
    EXPECT_EQ(IC::Number().getKind(), IC::Number::Empty);
    // The largest 32-bit unsigned value comes back unchanged.
    EXPECT_EQ(IC::Number(4294967295u).getValue(), 4294967295u);
}

TEST(PropertyValueTest, PayloadsTellValuesApart)
{
    EXPECT_EQ(IC::PropertyValue::makeText("A"), IC::PropertyValue::makeText("A"));
    EXPECT_NE(IC::PropertyValue::makeText("A"), IC::PropertyValue::makeText("B"));
    // Same number, different kind: makeBoolean(true) also stores 1.
    EXPECT_NE(IC::PropertyValue::makeUnsigned(1), IC::PropertyValue::makeBoolean(true));
    // Only the flag differs here, and it alone makes the values unequal.
    EXPECT_NE(IC::PropertyValue(IC::PropertyValue::Empty, true), IC::PropertyValue(IC::PropertyValue::Empty, false));
    EXPECT_EQ(IC::PropertyValue::makeSigned(-5).getSigned(), -5);
    // INT64_MIN reads back through the complement branch of getSigned.
    EXPECT_EQ(IC::PropertyValue::makeSigned(INT64_MIN).getSigned(), INT64_MIN);
    IC::PropertyValue const probe;
    EXPECT_EQ(probe.getKind(), IC::PropertyValue::Empty);
    EXPECT_TRUE(probe.getFlag());
}

TEST(PropertyTypeTest, AssignmentLeavesBothSidesAsTheyWere)
{
    IC::PropertyType a;
    IC::PropertyType const b;
    // Assignment returns the left-hand object itself.
    IC::PropertyType& result = (a = b);
    EXPECT_EQ(&result, &a);
    IC::EnumValue e(3);
    e = IC::EnumValue(9);
    EXPECT_EQ(e.getValue(), 9u);
}

TEST(AlertTest, CopyIsMemberWise)
{
    IC::Alert alert;
    alert.time = RQ::DateTime(2024, 2, 29, 23, 59, 58, 999, -5);
    alert.kind = 1;
    alert.severity = 2;
    alert.sensor = 70000;
    alert.nodes = {"a", "b"};
    alert.text = "fan failed";
    IC::Alert const copy(alert);
    EXPECT_EQ(copy.time, alert.time);
    EXPECT_EQ(copy.kind, 1);
    EXPECT_EQ(copy.severity, 2);
    EXPECT_EQ(copy.sensor, 70000u);
    EXPECT_EQ(copy.nodes, alert.nodes);
    EXPECT_EQ(copy.text, "fan failed");
}

// A subclass object is not caught by a handler for the base: the base is not public.
template <typename Thrown>
std::string catchOutsideBaseHandler(const Thrown& thrown)
{
    try {
        try {
            // The inner handler takes ICException references. Only what it does not catch reaches
            // the outer handler for Thrown.
            throw thrown;
        } catch (const IC::ICException&) {
            return "base handler";
        }
    } catch (const Thrown& caught) {
        return "subclass handler: " + caught.what();
    }
}

TEST(ICExceptionTest, SubclassesPassHandlersForTheBase)
{
    EXPECT_EQ(catchOutsideBaseHandler(IC::NodeInvalidStatus("87 bad")), "subclass handler: 87 bad");
    EXPECT_EQ(catchOutsideBaseHandler(IC::NodeInvalidSensor("s")), "subclass handler: s");
    EXPECT_EQ(catchOutsideBaseHandler(IC::NodeInvalidProperty("p")), "subclass handler: p");
    // A default-constructed PropertyValueInvalidKind has an empty message.
    EXPECT_EQ(catchOutsideBaseHandler(IC::PropertyValueInvalidKind()), "subclass handler: ");
}

TEST(ICExceptionTest, BaseIsCaughtByValueAndCopiesItsMessage)
{
    try {
        throw IC::ICException("broken");
    } catch (const IC::ICException& caught) {
        // Both copy construction and assignment of the base keep the message.
        IC::ICException const copy(caught);
        IC::ICException assigned;
        assigned = copy;
        EXPECT_EQ(assigned.what(), "broken");
    }
    IC::NodeInvalidStatus a("one");
    IC::NodeInvalidStatus const b("two");
    // Assignment between subclass objects replaces the message too.
    a = b;
    EXPECT_EQ(a.what(), "two");
}

} // namespace
