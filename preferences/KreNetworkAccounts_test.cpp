// The engine layer's names: copies and constants of their own.

#include "preferences/KreNetworkAccounts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(EngineNamesTest, TheAdminNameIsACopyAndEveryOtherNameAConstantOfItsOwn) {
    wstring admin = GetAdminName();
    admin[0] = u'X';
    EXPECT_EQ(u"Admin", GetAdminName());
    EXPECT_EQ(u"Admin", AdminAccountName);

    EXPECT_STREQ(".dll", GetDllExtension());
    EXPECT_EQ(GetDllExtension(), GetDllExtension());
    // Two names with one text are two objects.
    EXPECT_STREQ("annotation", GetAnnotationButtonName());
    EXPECT_STREQ("annotation", GetAnnotationImageName());
    EXPECT_NE(GetAnnotationButtonName(), GetAnnotationImageName());

    // The names the product settings are read with, and both ends of the vocabulary.
    const std::pair<const char*, const char*> cases[] = {
        {GetUsersManualSection(), "UsersManual"},
        {GetTourGuideSection(), "TourGuide"},
        {GetPathKey(), "path"},
        {GetCursorExtension(), ".cur"},
        {GetCommandLinkStart(), "ql:cmd["},
        {GetCommandLinkEnd(), "]"},
        {GetHighlightCursorFile(), "Highlight.cur"},
    };
    for (const auto& [pName, pExpected] : cases) {
        EXPECT_STREQ(pExpected, pName);
    }
}
