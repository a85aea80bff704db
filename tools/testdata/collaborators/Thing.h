// An object with two collaborators in layers: Low below High.
#pragma once

#include "Low.h"
#include "High.h"

class Thing {
public:
    void LowWork() { m_Low.Work(); }
    void HighWork();
    // Reaches High through HighWork.
    void Both();
    int Own() const { return m_lValue; }
    int Count() const;

private:
    int m_lValue = 1;
    Low m_Low{*this};
    High m_High{*this, m_Low};
};
