#include "foundation/KruException.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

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

// A program's last catch of std::exception catches it, with its text; the failure's status
// travels with it, through copies.
TEST(KruException, IsAStdExceptionThatCarriesItsStatus) {
    const plat::Status cause = plat::Status::Failure(plat::ErrorCode::InUse,
                                                     "cannot open /x/swap.dbf: the file is in use");
    try {
        throw KruException(KruExceptionCode::kTableOpenFailed, u"C:\\Data\\swap", cause);
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "C:\\Data\\swap");
        const auto* pKru = dynamic_cast<const KruException*>(&e);
        ASSERT_NE(nullptr, pKru);
        const KruException copy = *pKru;
        EXPECT_EQ(copy.GetStatus().Code(), plat::ErrorCode::InUse);
        EXPECT_EQ(copy.GetStatus().Message(), cause.Message());
    }
    const KruException bare(KruExceptionCode::kLibraryOpenFailed);
    EXPECT_EQ(std::string(bare.what()), "failure code 3");
    EXPECT_TRUE(bare.GetStatus().IsOk());
}
