// The built-in media format codes (a medium's "FORMAT" and "FORMAT2") by name, and the
// presentation kinds that say how a medium of a format is shown in a page.
//
// Codes 0 to 23 are fixed (storage/KrdMediaCodes.h holds their names); a template set with
// "FlexibleFormats" describes its formats itself and gives each one its presentation kind.
#pragma once

#include <cstdint>

#include "storage/KrdMediaCodes.h"

inline constexpr MediaFormat kMediaFormatGif = 1;
inline constexpr MediaFormat kMediaFormatJpg = 2;
inline constexpr MediaFormat kMediaFormatAvi = 3;
inline constexpr MediaFormat kMediaFormatQuick = kMediaFormatQuickTime;
inline constexpr MediaFormat kMediaFormatMpg1 = 5;
inline constexpr MediaFormat kMediaFormatMpg2 = kMediaFormatMpeg2;
inline constexpr MediaFormat kMediaFormatWav = 7;
inline constexpr MediaFormat kMediaFormatNone = 9;
inline constexpr MediaFormat kMediaFormatFlash = 10;
inline constexpr MediaFormat kMediaFormatSwa = 11;
inline constexpr MediaFormat kMediaFormatAc3 = 12;
inline constexpr MediaFormat kMediaFormatMidi = 13;
inline constexpr MediaFormat kMediaFormatFpix = 14;
inline constexpr MediaFormat kMediaFormatIpix = 15;
inline constexpr MediaFormat kMediaFormatFlashSF = 16;
inline constexpr MediaFormat kMediaFormatWav16 = 17;
inline constexpr MediaFormat kMediaFormatFlashHL = 18;
inline constexpr MediaFormat kMediaFormatQuickVR = kMediaFormatQuickTimeVR;
inline constexpr MediaFormat kMediaFormatRealAudio = 22;
inline constexpr MediaFormat kMediaFormatDShock = 23;

// How a medium of a format is shown.
enum MediaPresentationKind : int {
    kPresentationUndefined = 0,
    kPresentationNone = 1,
    // A player: film, sound, animation and every other medium that is not a picture or HTML.
    kPresentationPlayer = 2,
    kPresentationHtml = 3,
    kPresentationJpeg = 4,
    kPresentationGif = 5,
    // (Template sets with "FlexibleFormats" only.) The medium's own file is its player HTML.
    kPresentationOwnPlayerFile = 6,
};
