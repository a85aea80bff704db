// KrdQryControl: the control of a search engine kind, shared by the query handlers of that kind
// (sessions, collections). The object factory makes the full-text one.
#pragma once

class KrdQryControl {
public:
    KrdQryControl();
    KrdQryControl(const KrdQryControl&) = delete;
    KrdQryControl& operator=(const KrdQryControl&) = delete;
    virtual ~KrdQryControl();
};
