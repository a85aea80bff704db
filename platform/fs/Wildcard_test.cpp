#include "platform/fs/Wildcard.h"

#include <gtest/gtest.h>

namespace plat::fs {
namespace {

TEST(WildcardTest, DosRules) {
    struct Case {
        const char* m_pPattern;
        const char* m_pName;
        bool m_bMatches;
    };
    const Case cases[] = {
        {"*", "anything.txt", true},
        {"*.*", "book.dbf", true},
        {"*.*", "README", true},  // no dot, still matched
        {"*.*", ".", true},
        {"book.*", "book.dbf", true},
        {"book.*", "BOOK.CDX", true},
        {"book.*", "book", true},  // "x.*" matches "x"
        {"book.*", "books.dbf", false},
        {"book.*", "bookdbf", false},
        {"*.dbf", "TABLE.DBF", true},
        {"*.dbf", "table.dbf.bak", false},
        {"*.dbf", "dbf", false},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"b?ok", "BOOK", true},
        {"*tree*", "subtree.dbf", true},
        {"*tree*", "tre.dbf", false},
        {"caf\xC9*", "caf\xE9.txt", true},  // code page 1252 letters without regard to case
        {"*.", "README", true},             // "*." matches names without a dot
        {"*.", "read.me", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"MAC QUERY*", "mac query 2", true},
        {"", "", true},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesPattern(c.m_pPattern, c.m_pName), c.m_bMatches)
            << "pattern '" << c.m_pPattern << "' name '" << c.m_pName << "'";
    }
}

TEST(WildcardTest, ManyStarsStayFast) {
    // Backtracking to the last star only: this finishes at once.
    EXPECT_FALSE(MatchesPattern("*a*a*a*a*a*a*a*a*b", std::string(5000, 'a')));
}

}  // namespace
}  // namespace plat::fs
