#pragma once
// A geometry object with extended data (G3ExData) and an optional extended-data provider.
//
// Copying extended data between objects goes through a provider:
//   target->ProviderSetExData(source);   // source becomes target's provider
//   target->ProviderOpenExData(target);  // copies the provider's data onto target
//   target->ProviderSetExData(nullptr);  // target has no provider again
// After these three calls target holds a copy of source's data and keeps no pointer to source.
//
// The provider is not owned; it must stay alive while it is set.

#include "Polykern/G3ExData.h"
#include "ovHeap/GObj.h"

class G3Obj : public GObj {
public:
    G3Obj() = default;
    ~G3Obj() override;

    // The object's data; a default G3ExData when none was set. The reference stays valid until
    // the object's data next changes or the object is deleted.
    const G3ExData& GetExData() const;
    // May throw std::bad_alloc (for data other than the default), changing nothing.
    void SetExData(const G3ExData& data);

    // Remembers provider as this object's provider (null: none). Copies nothing.
    void ProviderSetExData(G3Obj* provider) { provider_ = provider; }
    G3Obj* GetExDataProvider() const { return provider_; }
    // Copies the extended data of this object's provider onto target. Returns false, changing
    // nothing, when this object has no provider or target is null.
    bool ProviderOpenExData(G3Obj* target);

private:
    friend class G3Surface;
    struct SharedExData;

    // Makes this object hold the same data as source (shared, not copied).
    void ShareExData(const G3Obj& source);
    void ReleaseExData();

    // Held out of line and only when not the default (most objects carry none); immutable and
    // shared between the objects that copied it, freed with the last of them.
    SharedExData* exData_ = nullptr;
    G3Obj* provider_ = nullptr;
};
