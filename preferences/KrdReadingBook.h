// KrdReadingBook: a loaded book as the last reading position sees it: a position is made back
// into an object of the book only while the book's attributes are loaded. The book implements
// it with its own operation.
#pragma once

class KrdReadingBook {
public:
    virtual ~KrdReadingBook() = default;

    // Attached and registered: the tables and sources of the book may be used.
    virtual bool IsAttributesLoaded() const = 0;
};
