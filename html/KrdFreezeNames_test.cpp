/*
 * Checks the names built for each kind, with and without a given extension, and the picture type
 * read from sample first bytes, including texts that must give no extension.
 */
#include "html/KrdFreezeNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KrdFreezeNamesTest, NamesByKindNumberAndWhatTheFileIs) {
    EXPECT_EQ(MakeFreezeName(KrdFreezeKind::Image, 3, ".png"), "Image3.png");
    EXPECT_EQ(MakeFreezeName(KrdFreezeKind::Image, 1), "Image1.gif");
    EXPECT_EQ(MakeFreezeName(KrdFreezeKind::Stylesheet, 2), "Stylesheet2.css");
    EXPECT_EQ(MakeFreezeName(KrdFreezeKind::Link, 4), "Link4.htm");
    EXPECT_EQ(MakeFreezeName(KrdFreezeKind::Frame, 1), "Frame1.htm");
}

// A picture is known by its bytes, whatever its address said; anything else is no picture.
TEST(KrdFreezeNamesTest, KnowsAPictureByItsBytes) {
    struct Case {
        std::string m_Start;
        const char* m_pExtension;
    };
    // Samples with zero bytes that matter are built with an explicit length, since a plain literal
    // ends at its first zero. The "WAVE" sample shows that "RIFF" alone is not enough, and "GIF8"
    // is shorter than any GIF signature.
    const Case cases[] = {
        {"GIF89a\x01\x00", ".gif"},
        {"GIF87a", ".gif"},
        {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR", ".png"},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF", ".jpg"},
        {"BM6\0\0\0", ".bmp"},
        {std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), ".webp"},
        {std::string("\0\0\1\0\1\0", 6), ".ico"},
        {std::string("RIFF\x24\0\0\0WAVEfmt ", 16), ""},
        {"<html><script>alert(1)</script>", ""},
        {"<?xml version=\"1.0\"?><rss><script>x</script></rss>", ""},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" onload=\"x()\"/>", ""},
        {"#!/bin/sh\nrm -rf ~", ""},
        {"[Desktop Entry]\nExec=x", ""},
        {"GIF8", ""},
        {"", ""},
    };
    for (const Case& test : cases) {
        // The result is a std::string, so this compares text, not pointers.
        EXPECT_EQ(FreezeImageExtension(test.m_Start), test.m_pExtension) << test.m_Start;
    }
}

}  // namespace
