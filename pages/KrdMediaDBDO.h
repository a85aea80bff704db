// KrdMediaDBDO: a record of the library's media database (DO type 10). A list of search hits
// names such a record by its number; the list then shows it through the book's media object
// that refers to it (AttachMediaDO), whose title it takes as its own name.
#pragma once

#include <memory>

#include "pages/KrdMediaDO.h"

class KrdDOID;

class KrdMediaDBDO : public KrdMediaDO {
public:
    KrdMediaDBDO();
    // The record of the media-database number that in_ID holds (a copy is kept as the
    // object's identifier).
    explicit KrdMediaDBDO(const KrdDOID& in_ID);
    // Copies the attached media object too.
    KrdMediaDBDO(const KrdMediaDBDO& in_Other);
    ~KrdMediaDBDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    // Keeps a copy of the media object that refers to this record and takes its name and, from
    // a media object, its media type (the record is listed among that type's hits).
    void AttachMediaDO(const KrdDO& in_Holder);
    // The media object attached last, or null.
    const KrdDO* GetAttachedMediaDO() const { return m_pAttached.get(); }

private:
    std::unique_ptr<KrdDO> m_pAttached;
};
