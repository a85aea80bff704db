// KrdMediaDBRecord: a record of the library's media table shown as a media object, as the id
// lists make it: the list has the object factory make the record (DO type 10) and hands it the
// book's media object that refers to it. The media-table record (KrdMediaDBDO) implements it
// with its own operation.
#pragma once

class KrdDO;

class KrdMediaDBRecord {
public:
    virtual ~KrdMediaDBRecord() = default;

    // Replaces the inner object by the holder's clone when that is a media object, and takes
    // its title as the record's name. False, with no inner object, otherwise.
    virtual bool AttachMediaDO(const KrdDO& in_Holder) = 0;
};
