// An engine context: the settings and the error state shared by the tables opened in it.
// A context belongs to one thread; the data layer keeps one per thread. Tables keep a
// reference to their context, so a context must outlive the tables opened in it.
#pragma once

#include <string>

#include "platform/Status.h"
#include "platform/xbase/Settings.h"

namespace plat::xbase {

class Context {
public:
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Settings& GetSettings() { return m_Settings; }
    const Settings& GetSettings() const { return m_Settings; }

    // The text of the last failure (it names the file at fault); empty when cleared.
    const std::string& LastError() const { return m_LastError; }
    // 0 when no failure is recorded, -1 after a failure.
    int ErrorCode() const { return m_LastError.empty() ? 0 : -1; }
    void ClearError() { m_LastError.clear(); }
    // The last failure as a status, for an internal that learns of a failure from a public
    // call of the engine (whose answer is a number with the text here): its text, with the
    // code and host error number of the status it was recorded from (Io for a text alone).
    Status LastFailure() const;

    // Records a failure and returns false, so that callers can write `return Fail(...)`.
    bool Fail(std::string in_Text);
    // Records a failed status (the engine's internals answer those): its message is the text.
    bool Fail(const Status& in_Failure);

private:
    Settings m_Settings;
    std::string m_LastError;
    plat::ErrorCode m_LastCode = plat::ErrorCode::Io;
    int m_lLastHostError = 0;
};

}  // namespace plat::xbase
