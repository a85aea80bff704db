#pragma once

class Thing;

class Low {
public:
    explicit Low(Thing& io_Thing) : m_Thing(io_Thing) {}
    void Work();

private:
    Thing& m_Thing;
};
