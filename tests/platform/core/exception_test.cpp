/*
 * Checks what an exception carries and how a null handle fails. Code, message and origin go in
 * through the constructor or through the throw macro, and are read back by the getters and what().
 * The BasePtr tests then show that misuse of a handle surfaces as the same Exception type, and
 * that copies refer to one object while each can be reset alone.
 */
#include <gtest/gtest.h>

#include "Corvane/BasePtr.h"
#include "Corvane/Exception.h"
#include "core/Throw.h"

using namespace Corvane;

TEST(Exception, CarriesCodeMessageAndOrigin) {
    const Exception e(42, "Source.cpp", "DoWork", "Jan  1 2026", "10:00:00", "Width out of range",
                      CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(e.GetError(), CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_STREQ(e.GetErrorMessage(), "Width out of range");
    // what() wraps the message in a prefix and the numeric code; file, line and function appear in
    // the full message checked below.
    EXPECT_STREQ(e.what(), "Corvane: Width out of range [-1009]");
    const std::string full = e.GetFullErrorMessage();
    EXPECT_NE(full.find("Source.cpp"), std::string::npos);
    EXPECT_NE(full.find("line 42"), std::string::npos);
    EXPECT_NE(full.find("DoWork"), std::string::npos);
}

TEST(Exception, NullTextsAreEmptyNotCrashes) {
    const Exception e(1, nullptr, nullptr, nullptr, nullptr, nullptr, CORVANE_ERR_ERROR);
    EXPECT_STREQ(e.GetErrorMessage(), "");
    EXPECT_EQ(e.GetError(), CORVANE_ERR_ERROR);
}

TEST(Exception, ThrowMacroFormatsAndIsCatchableAsStdException) {
    try {
        CORVANE_THROW(CORVANE_ERR_TIMEOUT, "waited " << 5 << " ms");
        FAIL() << "no throw";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Corvane: waited 5 ms [-1011]");
    }
}

TEST(BasePtr, NullPointerIsAnErrorNotACrash) {
    BasePtr<int> empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(empty == nullptr);
    // Zero compares as null, while the non-zero integers 7 and 3 below are refused with an
    // exception.
    EXPECT_TRUE(empty == 0);
    try {
        (void)empty.operator->();
        FAIL() << "no throw";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetError(), CORVANE_ERR_INVALID_HANDLE);
    }
    EXPECT_THROW(BasePtr<int>(7), Exception);
    EXPECT_THROW((void)(empty == 3), Exception);
}

TEST(BasePtr, CopiesShareThePointee) {
    BasePtr<int> a(std::make_shared<int>(5));
    BasePtr<int> b(a);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(*b.get(), 5);
    // Resetting one copy must leave the other holding the pointee.
    b = nullptr;
    EXPECT_FALSE(b);
    EXPECT_TRUE(a);
}
