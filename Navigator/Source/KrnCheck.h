// KrnCheck: how the navigator reports a broken invariant.
//
// A failed check is reported with the text of the expression, the source unit of the class
// ("Navigator\Source\KrnNode" and so on) and the line, and the operation then goes on with its
// own fallback (a null object, false, 0, an unchanged position): a check never throws and
// never ends the process. The report goes to the current sink: by default one line on the
// standard error stream; tests put in a sink of their own to see which checks fired.
//
// One thread uses the navigator; the sink is a process-wide setting.
#pragma once

#include <functional>
#include <string>

struct KrnCheckReport {
    std::string m_Expression;
    std::string m_Unit;
    int m_lLine = 0;
};

using KrnCheckSink = std::function<void(const KrnCheckReport&)>;

// Reports one failed check to the current sink.
void KrnReportCheck(const char* in_pExpression, const char* in_pUnit, int in_lLine);
// Replaces the sink (an empty one restores the default) and answers the one it replaced.
KrnCheckSink KrnSetCheckSink(KrnCheckSink in_Sink);

// Evaluates the condition once; when it is false, reports its text with the unit that the
// calling source file defines as KRN_CHECK_UNIT (a string literal, #undef'd again at the end
// of the file, so that files compiled together each keep their own) and the line. Answers the
// condition, so that the caller can take its fallback: `if (!KRN_CHECK(pParent)) return false;`.
#define KRN_CHECK(condition)             \
    (static_cast<bool>(condition) ? true \
                                  : (KrnReportCheck(#condition, KRN_CHECK_UNIT, __LINE__), false))

// Reports a check whose text is given rather than taken from an expression (the plain "0" or
// "false" of a path that must not be reached, or the text of a condition written otherwise).
#define KRN_REPORT(text) KrnReportCheck(text, KRN_CHECK_UNIT, __LINE__)
