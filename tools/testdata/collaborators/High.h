#pragma once

#include "Low.h"

class Thing;

class High {
public:
    High(Thing& io_Thing, Low& io_Low) : m_Thing(io_Thing), m_Low(io_Low) {}
    void Work();

private:
    Thing& m_Thing;
    Low& m_Low;
};
