/*
 * Holds extended data in an immutable, reference-counted block that objects share, with no block
 * at all for the default value. SetExData makes a fresh block, ShareExData adds a reference to
 * another object's block, and ReleaseExData drops one, deleting the block with its last reference.
 */
#include "Polykern/G3Obj.h"

#include <atomic>

// Objects of different surfaces may share one block and be deleted on different threads.
struct G3Obj::SharedExData {
    explicit SharedExData(const G3ExData& d) : data(d) {}
    std::atomic<int> references{1};
    const G3ExData data;
};

void G3Obj::ReleaseExData() {
    // acq_rel lets the thread that deletes see every other holder's earlier use of the block.
    if (exData_ != nullptr && exData_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete exData_;
    }
    exData_ = nullptr;
}

G3Obj::~G3Obj() {
    ReleaseExData();
}

const G3ExData& G3Obj::GetExData() const {
    static const G3ExData none;
    return exData_ != nullptr ? exData_->data : none;
}

void G3Obj::SetExData(const G3ExData& data) {
    if (exData_ != nullptr && exData_->data == data) {
        return;
    }
    // Made before the old block is released, so a bad_alloc leaves the object unchanged.
    SharedExData* block = data.IsDefault() ? nullptr : new SharedExData(data);
    ReleaseExData();
    exData_ = block;
}

void G3Obj::ShareExData(const G3Obj& source) {
    SharedExData* block = source.exData_;
    if (block == exData_) {
        return;
    }
    if (block != nullptr) {
        block->references.fetch_add(1, std::memory_order_relaxed);
    }
    ReleaseExData();
    exData_ = block;
}

bool G3Obj::ProviderOpenExData(G3Obj* target) {
    if (provider_ == nullptr || target == nullptr) {
        return false;
    }
    if (target != provider_) {
        target->ShareExData(*provider_);
    }
    return true;
}
