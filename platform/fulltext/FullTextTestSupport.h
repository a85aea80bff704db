// Test support for the full-text kit: a gateway that serves documents from a map, a sink that
// keeps the status texts, and xapian-delve (Debian's xapian-tools) as the independent reader
// of the databases the kit writes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fulltext/FullText.h"
#include "testsupport/TestEnvironment.h"

namespace quillora::testing {

// One document as the gateway hands it out (code page 1252).
struct TestDocument {
    std::string m_Title;
    std::string m_Media;
    std::string m_Text;  // the index document
};

// Serves the documents of its map; a key it lacks fails with NotFound. Text streams hand out
// at most m_lChunkLimit bytes a read, and the sizes of the reads are recorded.
class MapGateway : public plat::fulltext::Gateway {
public:
    std::map<std::string, TestDocument> m_Documents;
    std::vector<void*> m_Contexts;  // the context of every field read
    std::size_t m_lChunkLimit = 32768;

    plat::Result<std::string> ReadField(void* in_pContext, std::string_view in_Key,
                                        std::string_view in_Field) override {
        m_Contexts.push_back(in_pContext);
        auto found = m_Documents.find(std::string(in_Key));
        if (found == m_Documents.end()) {
            return plat::Status::Failure(plat::ErrorCode::NotFound,
                                         "no document " + std::string(in_Key));
        }
        if (in_Field == "TITLE") {
            return found->second.m_Title;
        }
        return in_Field == "MEDIA" ? found->second.m_Media : std::string();
    }

    plat::Result<std::unique_ptr<plat::fulltext::TextStream>> OpenText(
        void*, std::string_view in_Key) override {
        auto found = m_Documents.find(std::string(in_Key));
        if (found == m_Documents.end()) {
            return plat::Status::Failure(plat::ErrorCode::NotFound,
                                         "no document " + std::string(in_Key));
        }
        return std::unique_ptr<plat::fulltext::TextStream>(
            std::make_unique<Stream>(found->second.m_Text, m_lChunkLimit));
    }

private:
    class Stream : public plat::fulltext::TextStream {
    public:
        Stream(std::string in_Text, std::size_t in_lLimit)
            : m_Text(std::move(in_Text)), m_lLimit(in_lLimit) {}
        plat::Result<std::size_t> Read(char* io_pBuffer, std::size_t in_lMaximum) override {
            const std::size_t lCount = std::min({in_lMaximum, m_lLimit, m_Text.size() - m_lAt});
            std::copy_n(m_Text.data() + m_lAt, lCount, io_pBuffer);
            m_lAt += lCount;
            return lCount;
        }

    private:
        std::string m_Text;
        std::size_t m_lLimit;
        std::size_t m_lAt = 0;
    };
};

// A session of the kit in English over the gateway, its locale folder made under in_Folder
// ("Verity\english"); null (with a test failure) when the kit or the session cannot start.
inline std::unique_ptr<plat::fulltext::Session> OpenEnglishSession(
    const std::filesystem::path& in_Folder, plat::fulltext::Gateway& io_Gateway) {
    plat::Result<plat::fulltext::Kit*> kit = plat::fulltext::LoadKit();
    EXPECT_TRUE(kit) << kit.Message();
    if (!kit) {
        return nullptr;
    }
    std::filesystem::create_directories(in_Folder / "Verity" / "english");
    plat::Result<std::unique_ptr<plat::fulltext::Session>> session =
        (*kit)->OpenSession({2, in_Folder / "Verity" / "english", &io_Gateway, nullptr});
    EXPECT_TRUE(session) << session.Message();
    return session ? std::move(session).Value() : nullptr;
}

class RecordingSink : public plat::fulltext::StatusSink {
public:
    std::vector<std::string> m_Texts;
    void OnStatus(std::string_view in_Text) override { m_Texts.emplace_back(in_Text); }
};

// Whether a status text has the per-document form that the program counts progress by:
// "Document ", digits, a blank, "(", blanks, digits.
inline bool HasDocumentStatusForm(std::string_view in_Text) {
    constexpr std::string_view kStart = "Document ";
    if (in_Text.substr(0, kStart.size()) != kStart) {
        return false;
    }
    std::size_t lAt = kStart.size();
    const auto digits = [&] {
        const std::size_t lFrom = lAt;
        while (lAt < in_Text.size() && in_Text[lAt] >= '0' && in_Text[lAt] <= '9') {
            ++lAt;
        }
        return lAt > lFrom;
    };
    if (!digits() || in_Text.substr(lAt, 2) != " (") {
        return false;
    }
    lAt += 2;
    while (lAt < in_Text.size() && in_Text[lAt] == ' ') {
        ++lAt;
    }
    return digits();
}

// The lines that xapian-delve prints for the arguments (one entry a line with -1); the test
// fails when it does not run.
inline std::vector<std::string> Delve(const std::filesystem::path& in_Database,
                                      std::vector<std::string> in_Arguments) {
    std::vector<std::string> argv = {"xapian-delve"};
    argv.insert(argv.end(), in_Arguments.begin(), in_Arguments.end());
    argv.push_back(in_Database.string());
    const CommandResult result = RunCommand(argv);
    EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
    std::vector<std::string> lines;
    std::istringstream stream(result.m_Output);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The number of documents, from the summary that xapian-delve prints.
inline long DelveDocumentCount(const std::filesystem::path& in_Database) {
    for (const std::string& line : Delve(in_Database, {})) {
        if (line.rfind("number of documents = ", 0) == 0) {
            return std::stol(line.substr(22));
        }
    }
    ADD_FAILURE() << "no document count for " << in_Database;
    return -1;
}

// The terms of the document of that number (xapian-delve -r N -1: a heading, then a term a
// line), sorted.
inline std::vector<std::string> DelveTerms(const std::filesystem::path& in_Database,
                                           unsigned in_lDocument) {
    std::vector<std::string> lines = Delve(in_Database, {"-1", "-r", std::to_string(in_lDocument)});
    if (!lines.empty() && lines.front().rfind("Term List for record", 0) == 0) {
        lines.erase(lines.begin());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace quillora::testing
