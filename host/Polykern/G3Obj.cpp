#include "Polykern/G3Obj.h"

G3Obj::~G3Obj() = default;

bool G3Obj::ProviderOpenExData(G3Obj* target) {
    if (provider_ == nullptr || target == nullptr) {
        return false;
    }
    if (target != provider_) {
        target->exData_ = provider_->exData_;
    }
    return true;
}
