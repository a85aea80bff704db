// The media type numbers: the category of a book's item (the tree byte "MEDIATYP", a
// MediaCategory), which every media object answers as its media type (KrdMediaDO::GetMediaType,
// a MediaType of which the names use the low byte). 0 to 16 are fixed; from 100 up a number is
// 100 + the position of its name in the category list of settings file 4 (KrdMediaCodes.h). The
// media type of an unloaded book's entry tells where the book is (18, 105). The numbers are
// stored in the tables and in the search collections: never renumber them.
#pragma once

struct KrdMediaType {
    static constexpr int kUndefined = 0;  // no type ("UNDEF")
    static constexpr int kAnimation = 1;
    static constexpr int kFlag = 2;
    static constexpr int kMap = 3;
    static constexpr int kSound = 4;
    static constexpr int kMusic = 5;
    static constexpr int kPhoto = 6;
    static constexpr int kSpeech = 7;
    static constexpr int kVideo = 8;
    static constexpr int kText = 9;    // a text article
    static constexpr int kNone = 10;   // "na" or "other" in a book source ("NONE")
    static constexpr int kOther = 11;  // only ever written, never read from a name ("OTHER")
    static constexpr int kUrl = 12;    // a web page kept in a binder
    static constexpr int kBubble = 13;
    static constexpr int kAnnotation = 14;            // a user's note; it has no name of its own
    static constexpr int kFrozenPage = 16;            // a web page frozen into a local copy
    static constexpr int kBookElsewhere = 18;         // an unloaded book kept at another place
    static constexpr int kFirstListed = 100;          // the first type of the settings file's list
    static constexpr int kBookOnRemovableDisk = 105;  // an unloaded book on a removable disk
};
