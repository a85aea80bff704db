// The book compiler's object: its book object and library entry.
#include "compiler/KrdBookCompiler.h"

#include <gtest/gtest.h>

namespace {

TEST(KrdBookCompilerTest, StartsEmptyWithTheContinueFlagSet) {
    KrdBookCompiler compiler(KrdBookCompiler::kOebSource);
    EXPECT_EQ(compiler.GetSourceKind(), KrdBookCompiler::kOebSource);
    EXPECT_EQ(compiler.GetLibrary(), nullptr);
    EXPECT_EQ(compiler.GetBook(), nullptr);
    EXPECT_TRUE(compiler.GetContinue());
}

}  // namespace
