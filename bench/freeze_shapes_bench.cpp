// The web-page freeze (html/KrdFreezeURL.h) over pages of hostile shapes, served from a local
// server: the whole freeze of one page (download, freeze parser, bounds, parse, cleaning,
// writing), for five shapes at three sizes:
//   flat          ordinary markup (paragraphs, links, pictures, tables, scripts)
//   attrs100      every tag with 100 attributes
//   blocks10000   blocks 10,000 levels deep, one after another
//   onetag        one tag with all the attributes
//   onediv        one <div> nesting all the way down
//   paragraphs    closed paragraphs of one word, the densest in nodes
//   table         a plain data table
//   style-urls    one <style> of "url(a)@" repeated
// Arguments, when given, name the shapes to run (all by default). Prints a line per page
//   freeze-hostile-shapes <shape>@<size> <s> s peak +<MB> MB (<n>x the page)[ OVER THE BOUND]
// (the peak is the resident memory the freeze added, from /proc/self; the bound is the one
// KrdFreezeURL.h states, kFreezeBytesPerPageByte times the page and kFreezeBytesBase), then the
// largest page once more, cancelled from the progress callback within the work on the page
// after its download (halfway through its last run's time, or a quarter of its calls):
//   freeze-hostile-shapes <shape>@10M cancel at <s> s returned <s> s later ok|SLOW|NOT ASKED
// (ok: within a second), then per shape
//   freeze-hostile-shapes <shape> growth <a> <b> (time's growth over size's) ok|SLOW
// where a and b are how much faster than the size the time grew from 200K to 2M and from 2M to
// 10M, measured against the size each page came to, and ok means neither is above 1.2 (10x the
// size within 12x the time). Each time is the best of several runs (at least three, and two
// seconds of them). Exit status 1 when a shape grew faster, a page failed to freeze or went
// over the bound, or a cancel came back late.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "html/KrdFreezeURL.h"
#include "testsupport/HttpTestServer.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kAllowedGrowth = 1.2;  // time may grow this much faster than the size
// Each page is frozen at least kMinRuns times and until kMinSeconds have passed (at most
// kMaxRuns times); the best run counts.
constexpr int kMinRuns = 3;
constexpr int kMaxRuns = 50;
constexpr double kMinSeconds = 2.0;
// A cancel returns within this many seconds.
constexpr double kCancelSeconds = 1.0;

std::string Fill(std::size_t in_lBytes, const std::string& in_Start, const std::string& in_Piece,
                 const std::string& in_End = {}) {
    std::string page = in_Start;
    page.reserve(in_lBytes + in_End.size());
    while (page.size() + in_Piece.size() + in_End.size() <= in_lBytes) {
        page += in_Piece;
    }
    return page + in_End;
}

std::string Flat(std::size_t in_lBytes) {
    return Fill(in_lBytes, "<!DOCTYPE html><html><head><title>flat</title></head><body>",
                "<h2 id=s onclick=\"go()\">Section</h2>\n<p class=lead style=\"color:#333\">Some "
                "text with <a href=\"http://example.org/a?b=1&amp;c=2\">a link</a>, <b>bold</b> "
                "and <i>italic</i> words &amp; an entity.</p>\n<!-- a comment -->\n"
                "<table border=1><tr><td>one</td><td>two</td></tr></table>\n"
                "<script>var x = 1 < 2;</script>\n<ul><li>first<li>second</ul>\n",
                "</body></html>");
}

std::string HundredAttributes(std::size_t in_lBytes) {
    std::string tag = "<p";
    for (int i = 0; i < 100; ++i) {
        tag += " data-a" + std::to_string(i) + "=v";
    }
    return Fill(in_lBytes, "<!DOCTYPE html><title>attrs</title>", tag + ">text</p>\n");
}

std::string DeepBlocks(std::size_t in_lBytes) {
    std::string block;
    for (int i = 0; i < 10000; ++i) {
        block += "<div>";
    }
    block += "text";
    for (int i = 0; i < 10000; ++i) {
        block += "</div>";
    }
    return Fill(in_lBytes, "<!DOCTYPE html><title>blocks</title>", block);
}

std::string OneTag(std::size_t in_lBytes) {
    std::string page = "<!DOCTYPE html><title>one tag</title><p";
    for (int i = 0; page.size() + 32 < in_lBytes; ++i) {
        page += " a" + std::to_string(i) + "=x";
    }
    return page + ">text";
}

std::string OneDiv(std::size_t in_lBytes) {
    return Fill(in_lBytes, "<!DOCTYPE html><title>one div</title>", "<div>", "bottom");
}

std::string Paragraphs(std::size_t in_lBytes) {
    return Fill(in_lBytes, "<!DOCTYPE html><title>paragraphs</title>", "<p>w</p>");
}

std::string DataTable(std::size_t in_lBytes) {
    return Fill(in_lBytes, "<!DOCTYPE html><title>table</title><table>",
                "<tr><td>1</td><td>2</td><td>3</td></tr>\n", "</table>");
}

std::string StyleUrls(std::size_t in_lBytes) {
    return Fill(in_lBytes, "<!DOCTYPE html><title>style urls</title><style>", "url(a)@",
                "</style><p>text</p>");
}

// The resident memory now and at its peak, in bytes (VmRSS, VmHWM).
std::size_t ProcStatus(const char* in_pField) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(in_pField)) {
            return std::stoull(line.substr(line.find(':') + 1)) * 1024;
        }
    }
    return 0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The progress callback of the bench. The calls that come after the page's download (the last
// call of which reports the page whole) are the work on the page; the callback notes when each
// came (since the download ended), and from g_lCancelAfter seconds or work call
// g_lCancelAtCall on (whichever comes first: a run may be much faster or slower than the last
// on a loaded machine) answers false, noting when it first did.
Clock::time_point g_Start;
std::uint32_t g_lPageBytes = 0;
double g_lDownloaded = -1;  // seconds from g_Start to the download's last call; -1 before
std::vector<double> g_WorkSeconds;
double g_lCancelAfter = 1e30;
std::size_t g_lCancelAtCall = SIZE_MAX;
Clock::time_point g_CancelledAt;
bool g_bCancelled = false;

void StartRun(std::size_t in_lPageBytes) {
    g_Start = Clock::now();
    g_lPageBytes = static_cast<std::uint32_t>(in_lPageBytes);
    g_lDownloaded = -1;
    g_WorkSeconds.clear();
}

bool Progress(std::uint32_t in_lBytes, std::uint32_t in_lLength, std::uint32_t /*in_lUserData*/) {
    const Clock::time_point now = Clock::now();
    const double lSeconds = std::chrono::duration<double>(now - g_Start).count();
    if (g_lDownloaded < 0) {
        if (in_lLength == g_lPageBytes && in_lBytes == in_lLength) {
            g_lDownloaded = lSeconds;
        }
        return true;
    }
    if (lSeconds - g_lDownloaded >= g_lCancelAfter || g_WorkSeconds.size() >= g_lCancelAtCall) {
        if (!g_bCancelled) {
            g_bCancelled = true;
            g_CancelledAt = now;
        }
        return false;
    }
    g_WorkSeconds.push_back(lSeconds - g_lDownloaded);
    return true;
}

struct Shape {
    const char* m_pName;
    std::function<std::string(std::size_t)> m_Make;
};

}  // namespace

int main(int in_lArgs, char** in_ppArgs) {
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
    const Shape shapes[] = {{"flat", Flat},
                            {"attrs100", HundredAttributes},
                            {"blocks10000", DeepBlocks},
                            {"onetag", OneTag},
                            {"onediv", OneDiv},
                            {"paragraphs", Paragraphs},
                            {"table", DataTable},
                            {"style-urls", StyleUrls}};
    const std::size_t sizes[] = {200u << 10, 2u << 20, 10u << 20};
    const char* const sizeNames[] = {"200K", "2M", "10M"};
    const stdfs::path folder = stdfs::temp_directory_path() / "freeze_shapes_bench";
    quillora::testing::HttpTestServer server;
    bool bAllOk = true;
    for (const Shape& shape : shapes) {
        if (in_lArgs > 1 &&
            std::find_if(in_ppArgs + 1, in_ppArgs + in_lArgs, [&](const char* in_pArg) {
                return std::string_view(in_pArg) == shape.m_pName;
            }) == in_ppArgs + in_lArgs) {
            continue;  // not one of the shapes asked for
        }
        std::vector<double> seconds;
        std::vector<double> bytes;
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            const std::string page = shape.m_Make(sizes[i]);
            bytes.push_back(static_cast<double>(page.size()));
            server.Serve("/page.html", quillora::testing::Reply(200, page));
            double lBest = 1e30;
            double lAdded = 0;
            bool bFrozen = true;
            double lSpent = 0;
            for (int lRun = 0; lRun < kMaxRuns && (lRun < kMinRuns || lSpent < kMinSeconds);
                 ++lRun) {
                stdfs::remove_all(folder);
                stdfs::create_directories(folder);
                malloc_trim(0);  // what earlier runs freed does not count as resident
                const std::size_t lBefore = ProcStatus("VmRSS");
                ResetPeak();
                KrdFreezeURL freezer;
                freezer.SetProgress(&Progress, 0);
                wstring fileName;
                StartRun(page.size());
                const Clock::time_point start = g_Start;
                bFrozen = bFrozen &&
                          freezer.Freeze(fileName, WidenText(server.Url("/page.html")),
                                         quillora::testing::WinPath(folder) + u"\\", u"", u"", u"");
                const double lTook = std::chrono::duration<double>(Clock::now() - start).count();
                lBest = std::min(lBest, lTook);
                lSpent += lTook;
                const std::size_t lPeak = ProcStatus("VmHWM");
                lAdded =
                    std::max(lAdded, lPeak > lBefore ? static_cast<double>(lPeak - lBefore) : 0.0);
            }
            seconds.push_back(lBest);
            const bool bWithin =
                lAdded <= static_cast<double>(kFreezeBytesPerPageByte) * bytes.back() +
                              static_cast<double>(kFreezeBytesBase);
            std::printf("freeze-hostile-shapes %s@%s %.3f s peak +%.0f MB (%.1fx the page)%s%s\n",
                        shape.m_pName, sizeNames[i], lBest, lAdded / (1 << 20),
                        lAdded / bytes.back(), bWithin ? "" : " OVER THE BOUND",
                        bFrozen ? "" : " NOT FROZEN");
            std::fflush(stdout);
            bAllOk = bAllOk && bFrozen && bWithin;
        }
        // The largest page once more, cancelled halfway through the time of the work on the
        // page in its last run, after the download, or at a quarter of its calls (some are
        // asked by time, so a faster run makes fewer).
        {
            stdfs::remove_all(folder);
            stdfs::create_directories(folder);
            g_lCancelAfter = g_WorkSeconds.empty() ? 0 : g_WorkSeconds.back() / 2;
            g_lCancelAtCall = g_WorkSeconds.size() / 4;
            g_bCancelled = false;
            KrdFreezeURL freezer;
            freezer.SetProgress(&Progress, 0);
            wstring fileName;
            StartRun(static_cast<std::size_t>(bytes.back()));
            const Clock::time_point start = g_Start;
            freezer.Freeze(fileName, WidenText(server.Url("/page.html")),
                           quillora::testing::WinPath(folder) + u"\\", u"", u"", u"");
            const Clock::time_point end = Clock::now();
            const double lAfter =
                g_bCancelled ? std::chrono::duration<double>(end - g_CancelledAt).count() : 0;
            const bool bPrompt = g_bCancelled && freezer.IsCancelled() && lAfter <= kCancelSeconds;
            std::printf(
                "freeze-hostile-shapes %s@%s cancel at %.3f s returned %.3f s later %s\n",
                shape.m_pName, sizeNames[std::size(sizes) - 1],
                g_bCancelled ? std::chrono::duration<double>(g_CancelledAt - start).count() : 0.0,
                lAfter,
                bPrompt        ? "ok"
                : g_bCancelled ? "SLOW"
                               : "NOT ASKED");
            bAllOk = bAllOk && bPrompt;
            g_lCancelAfter = 1e30;
            g_lCancelAtCall = SIZE_MAX;
        }
        // Time against the size each page came to (a page is whole pieces of its shape).
        const double lFirst = (seconds[1] / seconds[0]) / (bytes[1] / bytes[0]);
        const double lSecond = (seconds[2] / seconds[1]) / (bytes[2] / bytes[1]);
        const bool bLinear = lFirst <= kAllowedGrowth && lSecond <= kAllowedGrowth;
        std::printf("freeze-hostile-shapes %s growth %.2f %.2f (time's growth over size's) %s\n",
                    shape.m_pName, lFirst, lSecond, bLinear ? "ok" : "SLOW");
        bAllOk = bAllOk && bLinear;
    }
    stdfs::remove_all(folder);
    return bAllOk ? 0 : 1;
}
