#pragma once
// Removal hook of a List, and the polymorphic base of the state such a hook carries.

#include "framework/List.h"

namespace MO {

class ListCommandsDataBase {
public:
    ListCommandsDataBase() = default;
    virtual ~ListCommandsDataBase() = default;
    ListCommandsDataBase(const ListCommandsDataBase&) = delete;
    ListCommandsDataBase& operator=(const ListCommandsDataBase&) = delete;

    // Keeps the type polymorphic so that a hook can down-cast its data with a run-time test.
    virtual void Nop() {}
};

class ListCommandsBase {
public:
    ListCommandsBase() = default;
    // Destroys the data object first.
    virtual ~ListCommandsBase();
    ListCommandsBase(const ListCommandsBase&) = delete;
    ListCommandsBase& operator=(const ListCommandsBase&) = delete;

    // Called by List::Remove with a node that is already unlinked but not yet deleted.
    virtual void OnRemove(List::Node* node);

    ListCommandsDataBase* data = nullptr;  // owned, may be null
};

}  // namespace MO
