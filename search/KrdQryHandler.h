// KrdQryHandler: runs searches of one kind for one book and hands out the hits. The book is
// borrowed; the handler belongs to whoever the object factory gave it to.
#pragma once

class KrdBook;

class KrdQryHandler {
public:
    explicit KrdQryHandler(KrdBook* in_pBook);
    KrdQryHandler(const KrdQryHandler&) = delete;
    KrdQryHandler& operator=(const KrdQryHandler&) = delete;
    virtual ~KrdQryHandler();

    KrdBook* GetBook() const { return m_pBook; }

private:
    KrdBook* m_pBook;
};
