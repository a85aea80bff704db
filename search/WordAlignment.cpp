#include "search/WordAlignment.h"

#include <algorithm>
#include <unordered_set>

namespace {

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

// Each word of in_A matched with the next equal word of in_B that follows the last match.
Pairs AlignGreedily(const std::vector<std::uint32_t>& in_A,
                    const std::vector<std::uint32_t>& in_B) {
    Pairs pairs;
    std::size_t lNext = 0;
    for (std::size_t i = 0; i < in_A.size() && lNext < in_B.size(); ++i) {
        const auto found =
            std::find(in_B.begin() + static_cast<std::ptrdiff_t>(lNext), in_B.end(), in_A[i]);
        if (found != in_B.end()) {
            const auto j = static_cast<std::size_t>(found - in_B.begin());
            pairs.emplace_back(i, j);
            lNext = j + 1;
        }
    }
    return pairs;
}

// Myers' algorithm over the two sequences; false when they differ in more than in_lMaxEdits
// words.
bool AlignShortest(const std::vector<std::uint32_t>& in_A, const std::vector<std::uint32_t>& in_B,
                   std::size_t in_lMaxEdits, Pairs& io_Pairs) {
    const auto n = static_cast<std::ptrdiff_t>(in_A.size());
    const auto m = static_cast<std::ptrdiff_t>(in_B.size());
    const std::ptrdiff_t lMax =
        std::min<std::ptrdiff_t>(n + m, static_cast<std::ptrdiff_t>(in_lMaxEdits));
    // V[k + lMax + 1]: the furthest x on diagonal k = x - y; trace[d] keeps V over -d..d after
    // step d, for the walk back.
    std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * lMax + 3), 0);
    const std::ptrdiff_t lOffset = lMax + 1;
    std::vector<std::vector<std::ptrdiff_t>> trace;
    std::ptrdiff_t lFound = -1;
    for (std::ptrdiff_t d = 0; d <= lMax && lFound < 0; ++d) {
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            std::ptrdiff_t x = 0;
            if (k == -d || (k != d && v[k - 1 + lOffset] < v[k + 1 + lOffset])) {
                x = v[k + 1 + lOffset];
            } else {
                x = v[k - 1 + lOffset] + 1;
            }
            std::ptrdiff_t y = x - k;
            while (x < n && y < m &&
                   in_A[static_cast<std::size_t>(x)] == in_B[static_cast<std::size_t>(y)]) {
                ++x;
                ++y;
            }
            v[k + lOffset] = x;
            if (x >= n && y >= m) {
                lFound = d;
            }
        }
        trace.emplace_back(v.begin() + (lOffset - d), v.begin() + (lOffset + d + 1));
    }
    if (lFound < 0) {
        return false;
    }
    Pairs reversed;
    std::ptrdiff_t x = n;
    std::ptrdiff_t y = m;
    for (std::ptrdiff_t d = lFound; d >= 0; --d) {
        const std::ptrdiff_t k = x - y;
        std::ptrdiff_t lStartX = 0;
        std::ptrdiff_t lPrevX = 0;
        std::ptrdiff_t lPrevY = 0;
        if (d > 0) {
            const std::vector<std::ptrdiff_t>& prev = trace[static_cast<std::size_t>(d - 1)];
            const auto at = [&](std::ptrdiff_t in_lK) {
                return prev[static_cast<std::size_t>(in_lK + d - 1)];
            };
            const bool bDown = k == -d || (k != d && at(k - 1) < at(k + 1));
            const std::ptrdiff_t lPrevK = bDown ? k + 1 : k - 1;
            lPrevX = at(lPrevK);
            lPrevY = lPrevX - lPrevK;
            lStartX = bDown ? lPrevX : lPrevX + 1;
        }
        // The diagonal run from the step's end point back to where the step began.
        while (x > lStartX) {
            --x;
            --y;
            reversed.emplace_back(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
        }
        x = lPrevX;
        y = lPrevY;
    }
    io_Pairs.assign(reversed.rbegin(), reversed.rend());
    return true;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> AlignWords(const std::vector<std::uint32_t>& in_A,
                                                            const std::vector<std::uint32_t>& in_B,
                                                            std::size_t in_lMaxEdits) {
    // Words that only one side holds can match nothing: leaving them out first keeps the
    // differences, and so the work, small where one side adds much text of its own.
    const std::unordered_set<std::uint32_t> inA(in_A.begin(), in_A.end());
    const std::unordered_set<std::uint32_t> inB(in_B.begin(), in_B.end());
    std::vector<std::uint32_t> a;
    std::vector<std::uint32_t> b;
    std::vector<std::size_t> fromA;
    std::vector<std::size_t> fromB;
    for (std::size_t i = 0; i < in_A.size(); ++i) {
        if (inB.count(in_A[i]) != 0) {
            a.push_back(in_A[i]);
            fromA.push_back(i);
        }
    }
    for (std::size_t j = 0; j < in_B.size(); ++j) {
        if (inA.count(in_B[j]) != 0) {
            b.push_back(in_B[j]);
            fromB.push_back(j);
        }
    }
    Pairs pairs;
    if (!AlignShortest(a, b, in_lMaxEdits, pairs)) {
        pairs = AlignGreedily(a, b);
    }
    for (auto& [i, j] : pairs) {
        i = fromA[i];
        j = fromB[j];
    }
    return pairs;
}
