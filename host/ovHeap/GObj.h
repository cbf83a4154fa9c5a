#pragma once
// Root of every host object kept in a GArrayCollection.
//
// It lives in the pool-heap library, below the geometry library, because the collection class
// that holds GObj pointers lives here too. Objects are identities: not copyable.

class GObj {
public:
    GObj() = default;
    virtual ~GObj();
    GObj(const GObj&) = delete;
    GObj& operator=(const GObj&) = delete;
};
