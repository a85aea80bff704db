// The media type: the category of a book's item (the tree byte "MEDIATYP", a MediaCategory),
// which every media object answers as its media type (KrdMediaDO::GetMediaType, a MediaType of
// which the names use the low byte). 0 to 16 are fixed; from 100 up a type is 100 + the
// position of its name in the category list of settings file 4 (KrdMediaCodes.h), made and
// taken apart by ListedMediaType and MediaTypeListPosition. The media type of an unloaded
// book's entry tells where the book is (18, 105). The numbers are stored in the tables and in
// the search collections: never renumber them.
//
// An unsigned 32-bit number, stored as its low byte; a record may hold a number that no name
// below has (MediaTypeFromStored keeps it, and the names of such a type are "CORUP").
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/KrdKindField.h"

enum class KrdMediaType : std::uint32_t {
    kUndefined = 0,  // no type ("UNDEF")
    kAnimation = 1,
    kFlag = 2,
    kMap = 3,
    kSound = 4,
    kMusic = 5,
    kPhoto = 6,
    kSpeech = 7,
    kVideo = 8,
    kText = 9,    // a text article
    kNone = 10,   // "na" or "other" in a book source ("NONE")
    kOther = 11,  // only ever written, never read from a name ("OTHER")
    kUrl = 12,    // a web page kept in a binder
    kBubble = 13,
    kAnnotation = 14,            // a user's note; it has no name of its own
    kFrozenPage = 16,            // a web page frozen into a local copy
    kBookElsewhere = 18,         // an unloaded book kept at another place
    kFirstListed = 100,          // the first type of the settings file's list
    kBookOnRemovableDisk = 105,  // an unloaded book on a removable disk
};

// The type of a stored number: a record's "MEDIATYP" byte, or the 32-bit value of a media-type
// identifier (KrdMediaTypeID).
constexpr KrdMediaType MediaTypeFromStored(std::uint32_t in_Stored) {
    return static_cast<KrdMediaType>(in_Stored);
}

// The byte "MEDIATYP" of a type: its low byte.
constexpr KrdKindByte StoredMediaType(KrdMediaType in_Type) {
    return KrdKindByte::Of(in_Type);
}

// The type of the settings list's entry at in_Position (0 for the first).
constexpr KrdMediaType ListedMediaType(std::size_t in_Position) {
    return static_cast<KrdMediaType>(KindNumber(KrdMediaType::kFirstListed) + in_Position);
}

// Whether the type is one of the settings list's (100 and up).
constexpr bool IsListedMediaType(KrdMediaType in_Type) {
    return in_Type >= KrdMediaType::kFirstListed;
}

// The position in the settings list of a listed type: the type's low byte less 100, as a byte
// (so that a type below 100 falls beyond any list).
constexpr std::uint8_t MediaTypeListPosition(KrdMediaType in_Type) {
    return static_cast<std::uint8_t>(StoredMediaType(in_Type).GetValue() -
                                     KindNumber(KrdMediaType::kFirstListed));
}
