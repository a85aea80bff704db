// Test support of the HTML parser: a parser that records its hook calls and collects the
// document output it flushes. Shared by the parser's tests and its fuzz target.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "html/KruHTMLParse.h"

class RecordingParser : public KruHTMLParse {
public:
    explicit RecordingParser(bool in_bPassThrough = false) : KruHTMLParse(in_bPassThrough) {}

    using KruHTMLParse::SetReadBlockSize;

    // Each call as one line: "+name" a start tag, "-name[content]" an end tag ("-name!"
    // when the element was dropped), "+!--" and "-!--[content]" a comment.
    std::vector<std::string> m_Calls;
    // Everything Flush was given, in order.
    std::string m_Written;
    // Start tags of these names (lower case) answer "drop".
    std::set<std::string> m_DropNames;
    // A start tag of this name stops the parse.
    std::string m_StopAt;
    // Called inside the hooks, after the call is recorded.
    std::function<void(RecordingParser&, const std::string& in_Name)> m_OnStart;
    std::function<void(RecordingParser&, const std::string& in_Name)> m_OnEnd;
    // Record content in the end lines (off for the large fuzz inputs).
    bool m_bRecordContent = true;

    std::string CallText() const {
        std::string text;
        for (const std::string& call : m_Calls) {
            text += text.empty() ? "" : " ";
            text += call;
        }
        return text;
    }

    bool OnStartTag(const std::string& in_Name, const std::string& in_TagText) override {
        m_Calls.push_back("+" + in_Name);
        std::string lower = in_Name;
        for (char& c : lower) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (!m_StopAt.empty() && lower == m_StopAt) {
            Stop();
        }
        if (m_OnStart) {
            m_OnStart(*this, in_Name);
        }
        (void)in_TagText;
        return m_DropNames.count(lower) == 0;
    }
    void OnEndTag(const std::string& in_Name, std::string_view in_Content, bool in_bKept) override {
        m_Calls.push_back("-" + in_Name + (in_bKept ? "" : "!") +
                          (m_bRecordContent ? "[" + std::string(in_Content) + "]" : ""));
        if (m_OnEnd) {
            m_OnEnd(*this, in_Name);
        }
    }
    bool OnCommentStart() override {
        m_Calls.push_back("+!--");
        return true;
    }
    void OnCommentEnd(std::string_view in_Content, bool in_bKept) override {
        m_Calls.push_back(std::string("-!--") + (in_bKept ? "" : "!") +
                          (m_bRecordContent ? "[" + std::string(in_Content) + "]" : ""));
    }
    void Flush() override {
        m_Written += GetEntryOutput(0);
        KruHTMLParse::Flush();
    }
};
