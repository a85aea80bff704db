// Aligning two sequences of words: which word of one stands for which word of the other.
//
// The highlighting of search hits uses it to find the words of an item's index document inside
// a page built around the item's text (a page frame, a heading, child lists, notes, embedded
// objects and a footer add words; a page may leave the item's name out), so that a hit's
// position in the index names the word of the page that the index counted there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Words are given as numbers (equal words, equal numbers). The answer pairs (index in in_A,
// index in in_B) of matched words, both indices increasing: a longest common subsequence of
// the two (Myers' difference algorithm, time and memory growing with the number of words that
// differ). When more than in_lMaxEdits words would differ, the words are matched greedily
// instead: each word of in_A with the next equal word of in_B.
std::vector<std::pair<std::size_t, std::size_t>> AlignWords(const std::vector<std::uint32_t>& in_A,
                                                            const std::vector<std::uint32_t>& in_B,
                                                            std::size_t in_lMaxEdits = 2048);
