// Test support for the installer's windowed tests (tests only): one windowed session for the
// whole test program, its dialogs taking their layouts from the current resource library.
// Include it in one translation unit of the test program and register it there:
//
//   const auto* const s_pEnvironment =
//       ::testing::AddGlobalTestEnvironment(new InstallerWindowedEnvironment("my_test"));
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "installer/KrgResourceLibrary.h"
#include "platform/ui/UiSession.h"
#include "platform/ui/wx/WindowedSession.h"
#include "platform/ui/wx/WxTestDriver.h"

class InstallerWindowedEnvironment : public ::testing::Environment {
public:
    explicit InstallerWindowedEnvironment(std::string in_ProgramName)
        : m_ProgramName(std::move(in_ProgramName)) {}

    void SetUp() override {
        plat::ui::testing::PrepareWindowedTestProcess();
        // The toolkit keeps argv for the life of the session.
        m_Argv[0] = m_ProgramName.data();
        plat::Result<std::unique_ptr<plat::ui::UiSession>> session =
            plat::ui::StartWindowedSession(1, m_Argv, &KrgResourceLibrary::CurrentDialogLayout);
        ASSERT_TRUE(session) << session.Message();
        m_pSession = std::move(session).Value();
    }
    void TearDown() override { m_pSession.reset(); }

private:
    std::string m_ProgramName;
    char* m_Argv[2] = {nullptr, nullptr};
    std::unique_ptr<plat::ui::UiSession> m_pSession;
};
