#include "foundation/KruException.h"

#include <gtest/gtest.h>

TEST(KruException, CarriesCodeAndMessageThroughThrowAndCatch) {
    try {
        throw KruException(KruExceptionCode::kTableOpenFailed, u"C:\\Library\\Data\\swap.dbf");
    } catch (const KruException& e) {
        EXPECT_EQ(e.GetCode(), 9);
        EXPECT_EQ(e.GetMessage(), u"C:\\Library\\Data\\swap.dbf");
        return;
    }
    FAIL() << "not caught";
}

TEST(KruException, WithoutMessageTheMessageIsEmpty) {
    const KruException e(KruExceptionCode::kLibraryOpenFailed);
    EXPECT_EQ(e.GetCode(), 3);
    EXPECT_TRUE(e.GetMessage().empty());
}

TEST(KruException, CopyIsIndependentOfItsOriginal) {
    KruException original(KruExceptionCode::kSemaphoreFailed, u"5");
    KruException copy = original;
    EXPECT_EQ(copy.GetCode(), original.GetCode());
    EXPECT_EQ(copy.GetMessage(), u"5");

    copy = KruException(KruExceptionCode::kSemaphoreFailed, u"87");
    EXPECT_EQ(original.GetMessage(), u"5");
    wstring message = original.GetMessage();
    message += u"0";
    EXPECT_EQ(original.GetMessage(), u"5");
}

TEST(KruException, CodeTableHoldsTheThrownCodes) {
    EXPECT_EQ(KruExceptionCode::kLibraryOpenFailed, 3);
    EXPECT_EQ(KruExceptionCode::kNoDataFolder, 6);
    EXPECT_EQ(KruExceptionCode::kTableOpenFailed, 9);
    EXPECT_EQ(KruExceptionCode::kSemaphoreFailed, 12);
    EXPECT_EQ(KruExceptionCode::kMediaTablesMissing, 13);
}
